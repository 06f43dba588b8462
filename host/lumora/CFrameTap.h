#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "lumora/CCodedStream.h"

namespace Lumora {

// The pictures of a stream as the platform sent them, for snapshots and local recordings: keeps the
// newest one and hands every one to the sink that records. The player's thread offers them; any thread
// reads. Thread-safe.
// A coded stream (H.264, H.265) offers its packets (OfferPacket) for recordings, which copy them, and
// its decoded pictures (OfferPicture), which become a JPEG only when a snapshot asks for one; the
// packets since the last key frame are kept, so that a recording starts with the key frame it needs.
class CFrameTap
{
public:
    struct Frame
    {
        QByteArray bytes;                    // the part's body, unchanged
        unsigned long long nFrameTimeMs = 0; // the platform's frame time, or the arrival time without one
        unsigned long long nSequence = 0;    // 1, 2, ... in arrival order within a stream
        long long nArrivalMs = 0;            // steady clock when it arrived
        // Coded video only (null for JPEG pictures): the stream, the packet's stamps in its time base
        // (INT64_MIN when the stream gave none) and whether it is a key frame.
        std::shared_ptr<const CCodedStream> pCoded;
        int64_t nPts = INT64_MIN;
        int64_t nDts = INT64_MIN;
        bool bKeyFrame = false;
    };
    using FramePtr = std::shared_ptr<const Frame>;

    // Receives every picture of the stream on the player's thread, and the end of the stream. Must
    // return quickly (queue the work).
    class ISink
    {
    public:
        virtual ~ISink() = default;
        virtual void OnFrame(const FramePtr& pFrame) = 0;
        virtual void OnStreamEnd() = 0;
    };

    // Player thread: a picture part arrived.
    void Offer(const char* pData, size_t nSize, unsigned long long nFrameTimeMs);
    // Player thread: a packet of a coded stream (pCoded set) arrived; goes to the sink and, from its key
    // frame on, into the packets a new recording starts with.
    void OfferPacket(const std::shared_ptr<Frame>& pPacket);
    // Player thread: a decoded picture of a coded stream; fnJpeg encodes it when a snapshot asks for it
    // (on the asking thread; it must own what it needs).
    void OfferPicture(std::function<QByteArray()> fnJpeg, unsigned long long nFrameTimeMs);
    // Player thread: the stream ended (lost, ended, failed); the sink hears it.
    void EndStream();
    // A new stream begins: no newest picture until it sends one.
    void Reset();

    // Null before the stream's first picture. The newest decoded picture of a coded stream is encoded
    // as a JPEG by this call (null when that fails).
    FramePtr Newest() const;
    // What a recording starting now begins with: the packets since the last key frame of a coded stream,
    // else the newest picture (none before the first).
    std::vector<FramePtr> StartFrames() const;

    // Packets since a key frame kept for a starting recording, at most: more (a stream without key
    // frames) and they are dropped until the next key frame.
    static constexpr size_t kMaxGopPackets = 1024;
    static constexpr size_t kMaxGopBytes = 32 * 1024 * 1024;

    // One sink at a time; it receives the pictures offered from now on.
    void SetSink(std::shared_ptr<ISink> pSink);
    // Removes pSink when it is the one set.
    void RemoveSink(const ISink* pSink);

    // True for bytes that start as a JPEG (start of image, then a marker).
    static bool IsJpeg(const QByteArray& bytes);

private:
    mutable std::mutex m_mutex;
    FramePtr m_pNewest;
    unsigned long long m_nSequence = 0;
    // Coded streams: the newest decoded picture, and the packets since the last key frame.
    std::function<QByteArray()> m_fnNewestJpeg;
    unsigned long long m_nNewestPictureMs = 0;
    std::vector<FramePtr> m_vecGop;
    size_t m_nGopBytes = 0;
    std::shared_ptr<ISink> m_pSink;
};

} // namespace Lumora
