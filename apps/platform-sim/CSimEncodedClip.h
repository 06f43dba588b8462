#pragma once

#include "CSimDeviceCatalog.h"

#include <QSize>
#include <QString>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PyrandelSim {

// A loop of one channel's scene (CSimVideoScene) encoded once as H.264 or H.265 of one frame size, which every
// RTSP session of that channel, size and codec plays over and over with fresh timestamps: encoding 16 live
// 1080p streams would take more than the machine has. The encoder runs on a thread of its own from the
// constructor on, faster than real time, so a session can start on the first access unit while the rest is
// still being made. Access units are in byte-stream form, one per frame, key frames (with their parameter
// sets in band) every kKeyFrames; no B-frames, so decoding order is presentation order.
// Thread-safe; the destructor stops the encoder.
class CSimEncodedClip
{
public:
    static constexpr int kFps = 25;
    static constexpr int kKeyFrames = 25; // one key frame a second: a new session shows a picture at once
    static constexpr int kLoopFrames = 10 * kFps;

    CSimEncodedClip(const std::string& strChannelCode, const QString& strChannelName, QSize size,
                    CSimDeviceCatalog::ECodec eCodec);
    ~CSimEncodedClip();

    CSimEncodedClip(const CSimEncodedClip&) = delete;
    CSimEncodedClip& operator=(const CSimEncodedClip&) = delete;

    enum class EUnit
    {
        Ready,
        NotYet, // still being encoded
        Failed, // the encoder failed: this clip gives nothing
    };
    // Access unit nIndex of the endless loop (wraps round once the loop is complete). Ready gives a new
    // reference to its buffer (the caller unrefs it), whether it is a key frame, and the stream's caps
    // (a new reference too).
    EUnit Unit(uint64_t nIndex, GstBuffer*& pBuffer, bool& bKey, GstCaps*& pCaps) const;

    QSize Size() const { return m_size; }

    // The GStreamer encoder pipeline of a codec, between appsrc "src" and appsink "sink".
    static std::string EncoderDescription(CSimDeviceCatalog::ECodec eCodec, QSize size);

private:
    struct SUnit
    {
        GstBuffer* m_pBuffer = nullptr;
        bool m_bKey = false;
    };

    void Encode();
    bool PushFrames(GstElement* pSource);
    // Waits until the encoder has taken all but a few frames; false when it failed or the clip is stopped.
    bool WaitForRoom(GstElement* pSource, GstBus* pBus, gsize nFrameBytes) const;
    static GstFlowReturn OnNewSample(GstElement* pSink, gpointer pSelf);
    void Store(GstSample* pSample);

    const std::string m_strCode;
    const QString m_strName;
    const QSize m_size;
    const CSimDeviceCatalog::ECodec m_eCodec;

    mutable std::mutex m_mutex;
    std::vector<SUnit> m_vecUnits;
    GstCaps* m_pCaps = nullptr;
    bool m_bComplete = false;
    bool m_bFailed = false;

    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

} // namespace PyrandelSim
