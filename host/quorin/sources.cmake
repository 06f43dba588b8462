list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CDeviceDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGroupManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CViewDirectory.cpp)
