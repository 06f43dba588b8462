list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLivePreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLiveStreamRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMjpegStreamReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CStreamWatchdog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMultipartParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CJpegFrameDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewPresenter.h
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewPresenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPresenterLink.cpp)

# Video locks of the live player.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewLock.cpp)

# Split trace: the panorama and its regions painted into the live picture.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CSplitTracePainter.cpp)

# Player of recordings: the live player asking for a recorded window.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPlaybackPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/CPlaybackPreview.cpp)

# Snapshots and local recordings (Matroska through libavformat) of the live player.
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CLivePreviewCapture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFrameTap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCaptureWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSnapshotFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRecordClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMatroskaJpegWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLocalRecorder.cpp)

# Play modes (buffered, evenly timed pictures) and the picture colour of the live player.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CLivePreviewPicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFramePacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFramePacing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPictureColor.cpp)

# The live sound of a preview's channel.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewSound.cpp)
# Preview tours: the steps of a channel or view group (CTourPlan) reported on a thread of the tour's own.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CTourPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPreviewTour.cpp)

# Intelligent-video overlays: the stream's metadata parts read (CIvsMetadata) and drawn over the pictures
# they describe (CIvsOverlay).
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CIvsMetadata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CIvsOverlay.cpp)
# Fisheye streams: the answer's fisheye description.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeHeader.h
  ${CMAKE_CURRENT_LIST_DIR}/CFisheyeHeader.cpp
  ${HOSTAPI_DIR}/lumora/IFrameFilter.h
  ${HOSTAPI_DIR}/lumora/FisheyeFrameRequest.h)
# H.264 and H.265 over RTSP: the channel's one-time URL, the session read, decoded and converted for
# the surface on the run's own thread; recordings copy its packets.
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/IStreamRun.h
  ${CMAKE_CURRENT_LIST_DIR}/CCodedStream.h
  ${CMAKE_CURRENT_LIST_DIR}/CRtspStreamRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRtspDemuxReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AvErrorText.h
  ${CMAKE_CURRENT_LIST_DIR}/CAvLogBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVideoDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFrameConverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMatroskaPacketWriter.cpp)
