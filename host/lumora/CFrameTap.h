#pragma once
#include <cstddef>
#include <memory>
#include <mutex>

#include <QByteArray>

namespace Lumora {

// The pictures of a stream as the platform sent them, for snapshots and local recordings: keeps the
// newest one and hands every one to the sink that records. The player's thread offers them; any thread
// reads. Thread-safe.
class CFrameTap
{
public:
    struct Frame
    {
        QByteArray bytes;                    // the part's body, unchanged
        unsigned long long nFrameTimeMs = 0; // the platform's frame time, or the arrival time without one
        unsigned long long nSequence = 0;    // 1, 2, ... in arrival order within a stream
        long long nArrivalMs = 0;            // steady clock when it arrived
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
    // Player thread: the stream ended (lost, ended, failed); the sink hears it.
    void EndStream();
    // A new stream begins: no newest picture until it sends one.
    void Reset();

    // Null before the stream's first picture.
    FramePtr Newest() const;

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
    std::shared_ptr<ISink> m_pSink;
};

} // namespace Lumora
