list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CIniFile.cpp)

# Safe file names from platform names.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSafeFileName.cpp)
