# Velmo: skin, style, INI, error texts, play bookkeeping, plugin messages, grid layout and the device tree.
set(VELMO_HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/VelmoSkin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalIniFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CErrorCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGlobalPlayInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CUIPluginMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/COperSequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSmartWndLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CGroupSortFilterProxyModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CBaseSortFilterProxyModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDeviceTreeBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDeviceTreeItemDelegate.h
  ${CMAKE_CURRENT_LIST_DIR}/CDeviceTreeItemDelegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeWndCtrl.cpp
  ${HOSTAPI_DIR}/velmo/CUIPluginMessage.h
  ${HOSTAPI_DIR}/velmo/CGroupSortFilterProxyModel.h
  ${HOSTAPI_DIR}/velmo/CBaseSortFilterProxyModel.h
  ${HOSTAPI_DIR}/velmo/TreeWndCtrl.h
)
list(APPEND HOST_SOURCES ${VELMO_HOST_SOURCES})

# Last fallback of GetSkinPath: the skin of the source tree this library was built from.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/VelmoSkin.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PYRANDEL_DEFAULT_SKIN_DIR="${PROJECT_SOURCE_DIR}/skin")

# Download manager: asynchronous HTTP(S) downloads into files (the task class is private to the host).
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CDownLoadManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDownLoadTask.h
  ${CMAKE_CURRENT_LIST_DIR}/CDownLoadTask.cpp
  ${HOSTAPI_DIR}/velmo/CDownLoadManager.h)

# Cell grid: layout and gesture rules, cells, drawing surfaces with their frame sink and drawing
# layer, cell toolbars.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSmartWndDivision.h
  ${CMAKE_CURRENT_LIST_DIR}/CSmartWndDivision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSmartWndGesture.h
  ${CMAKE_CURRENT_LIST_DIR}/CSmartWndGesture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSmartVideoCell.h
  ${CMAKE_CURRENT_LIST_DIR}/CSmartVideoCell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSurfaceDC.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFrameSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVideoSurface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVideoWndToolBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSmartVideoWnd.cpp
  ${HOSTAPI_DIR}/velmo/CVideoSurface.h
  ${HOSTAPI_DIR}/velmo/CVideoWndToolBar.h
  ${HOSTAPI_DIR}/velmo/CSmartVideoWnd.h)

# Ready-made players for dialogs: a live/playback grid and the record playback control.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPlayerWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPlayerCtrl.cpp
  ${HOSTAPI_DIR}/velmo/CPlayerWnd.h
  ${HOSTAPI_DIR}/velmo/CPlayerCtrl.h
  ${HOSTAPI_DIR}/revana/RecordQueryParam.h)

# Channel facts for file names, and the client's jump and light-module table.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CGlobalInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginJump_Param.cpp)

# The share-video dialog.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CVideoShareDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVideoShareDlg.ui
  ${HOSTAPI_DIR}/velmo/CVideoShareDlg.h)

# The colour adjustment panel of a video cell.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CVideoColorAdjustCtrl.cpp
  ${HOSTAPI_DIR}/velmo/CVideoColorAdjustCtrl.h)

# The talk parameter prompt.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QTalkMediaTranDlg.cpp
  ${HOSTAPI_DIR}/velmo/QTalkMediaTranDlg.h)
# Fisheye correction: layouts, remap tables, the per-cell correction, the drawing object and the
# display-mode popup.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeLayout.h
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeMap.h
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeCorrector.h
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeCorrector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeRealizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QFishEyeShowModelDlg.cpp
  ${HOSTAPI_DIR}/velmo/FisheyeTypes.h
  ${HOSTAPI_DIR}/velmo/CFisheyeRealizer.h
  ${HOSTAPI_DIR}/velmo/QFishEyeShowModelDlg.h)

# The platform's view tree as an item model (fetched on the thread pool).
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CViewTreeSortFilterProxyModel.cpp
  ${HOSTAPI_DIR}/velmo/CViewTreeSortFilterProxyModel.h)
list(APPEND HOST_LINK_LIBRARIES Qt5::Concurrent)
