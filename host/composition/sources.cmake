# The host's composition: builds every service of the folders below it. Nothing below includes it; the
# client and the tests reach its header through pyrandel_host_composition.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CHostServices.cpp)
