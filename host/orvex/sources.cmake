list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CGlobalDataCenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CExchangeWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CHttpTransport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CBrokenPipeGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CBudgetClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CBudgetStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CStreamBudget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTlsClientSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTrustStoreCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CInterfaceSetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMediaUrlRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CObserverList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPlatformSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CServiceDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSessionLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CServiceThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformReply.cpp)

