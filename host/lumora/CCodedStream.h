#pragma once
#include <QByteArray>

namespace Lumora {

// What a coded video stream (H.264, H.265) says about itself, for copying its packets into a file
// without decoding them: the codec, the picture size, the parameter sets and the time base of the
// packets' stamps. Immutable once made; shared by every packet of the stream.
struct CCodedStream
{
    int nCodecId = 0; // libavcodec's AVCodecID
    int nWidth = 0;
    int nHeight = 0;
    QByteArray extradata; // the parameter sets as the SDP or container carried them
    int nTimeBaseNum = 1;
    int nTimeBaseDen = 90000;
};

} // namespace Lumora
