list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CAudioTalkManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTalkSessionAnswer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTalkSettings.cpp)

# Sound devices (Qt Multimedia, or WAV files standing in for them) and G.711 through libavcodec.
find_package(Qt5 REQUIRED COMPONENTS Multimedia)
list(APPEND HOST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CAudioEndpoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CG711Codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWavFileSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWavFileSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CAudioDeviceThread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQtAudioSink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQtAudioSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CAudioHttpStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTalkSession.cpp)
list(APPEND HOST_LINK_LIBRARIES Qt5::Multimedia)
