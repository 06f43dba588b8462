# The REST codec (records described by meta-info, JSON bodies, URIs) and the pass-through over the
# platform session.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ConstString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MetaInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/MetaInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRecordAccess.h
  ${CMAKE_CURRENT_LIST_DIR}/CRecordJson.h
  ${CMAKE_CURRENT_LIST_DIR}/CRecordJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRequestUri.h
  ${CMAKE_CURRENT_LIST_DIR}/CRequestUri.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RestCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRestPassThrough.h
  ${CMAKE_CURRENT_LIST_DIR}/CRestPassThrough.cpp)
