#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QImage>

#include "lumora/CFramePacer.h"

namespace Lumora {

// A preview's play mode in motion: in realtime mode (no buffer) Offer declines and the player shows each
// picture at once; with a buffer, Offer keeps the picture and a thread of the pacing's own hands the
// pictures to the deliver function when they are due (CFramePacer decides when). The thread runs only while
// a buffer is set. Thread-safe; the deliver function is called on the pacing's thread, never with its lock
// held.
class CFramePacing
{
public:
    using DeliverFn = std::function<void(const QImage&)>;

    CFramePacing() = default;
    // Ends the thread (see Stop).
    ~CFramePacing();
    CFramePacing(const CFramePacing&) = delete;
    CFramePacing& operator=(const CFramePacing&) = delete;

    // Set before the first buffered picture.
    void SetDeliver(DeliverFn fnDeliver);
    // 0 or less: realtime (held pictures are dropped and the thread ends); else a buffer of nBufferMs.
    void SetBuffer(int nBufferMs);
    int GetBuffer() const;
    // false in realtime mode: the caller shows the picture itself. nStampMs: the stream's time of the picture.
    bool Offer(const QImage& image, long long nStampMs);
    // Drops the held pictures (the stream stopped); a picture being delivered has arrived when it returns.
    void Clear();
    // Ends the thread and drops the held pictures; the deliver function is not called any more. A buffer set
    // later starts a new thread.
    void Stop();

    static long long NowMs();

private:
    void Run();

    mutable std::mutex m_mutex;
    std::mutex m_mutexDeliver; // held while a picture is delivered; taken after m_mutex, never before
    std::condition_variable m_wake;
    CFramePacer m_pacer;
    DeliverFn m_fnDeliver;
    std::thread m_thread;
    bool m_bStop = false;
};

} // namespace Lumora
