# The local record catalogue: SQLite through Qt SQL.
find_package(Qt5 5.12 REQUIRED COMPONENTS Sql)
list(APPEND HOST_LINK_LIBRARIES Qt5::Sql)
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CLocalDBManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalRecordDB.cpp)
