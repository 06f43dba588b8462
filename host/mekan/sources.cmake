list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CDeviceFunctionManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteRecordService.cpp)
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPtzPresetReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPtzRepeatFilter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPtzService.cpp)
