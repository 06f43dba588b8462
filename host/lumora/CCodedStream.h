#pragma once
#include <atomic>

#include <QByteArray>

namespace Lumora {

// What a coded video stream (H.264, H.265) says about itself, for copying its packets into a file
// without decoding them: the codec, the picture size, the parameter sets and the time base of the
// packets' stamps. Shared by every packet of the stream; only the picture size changes after it is made:
// the SDP need not state it, so the player's thread sets it when the first picture is decoded, and a
// recording that starts later (with packets offered before that) reads it then.
struct CCodedStream
{
    int nCodecId = 0; // libavcodec's AVCodecID
    std::atomic<int> nWidth{0};
    std::atomic<int> nHeight{0};
    QByteArray extradata; // the parameter sets as the SDP or container carried them
    int nTimeBaseNum = 1;
    int nTimeBaseDen = 90000;
};

} // namespace Lumora
