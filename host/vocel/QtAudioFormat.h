#pragma once
#include <QAudioFormat>

namespace Vocel {

// The one format the host's speaker and microphone use: 16-bit signed little-endian PCM, mono, 8000 Hz.
inline QAudioFormat QtAudioFormat8kMono()
{
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

} // namespace Vocel
