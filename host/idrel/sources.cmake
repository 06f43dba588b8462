list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CLoginManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CUserManager.cpp)

# The user's rights and the platform's operation log.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CMenuRights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMenuRightStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLoginManagerRights.cpp
  ${CMAKE_CURRENT_LIST_DIR}/COperationLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CUserManagerLog.cpp)
