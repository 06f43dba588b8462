list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CBaseConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalConfigManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalcfgReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRecordConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPicAccessConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVideoConfig.cpp)
