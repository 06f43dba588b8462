list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPlaybackManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CInstantPlayback.cpp)
