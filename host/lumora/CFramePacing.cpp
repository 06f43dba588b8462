/*
 * Puts CFramePacer behind m_mutex with a worker thread: SetBuffer starts the thread, and Offer
 * pushes a picture and wakes it. Run sleeps until the next due time, pops, and calls the deliver
 * function while holding m_mutexDeliver but not m_mutex. Clear takes m_mutexDeliver to wait out a
 * delivery in progress.
 */
#include "lumora/CFramePacing.h"

#include <chrono>

namespace Lumora {

CFramePacing::~CFramePacing()
{
    Stop();
}

long long CFramePacing::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CFramePacing::SetDeliver(DeliverFn fnDeliver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnDeliver = std::move(fnDeliver);
}

void CFramePacing::SetBuffer(int nBufferMs)
{
    if (nBufferMs <= 0) {
        Stop();
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pacer.SetBuffer(nBufferMs);
    if (!m_thread.joinable()) {
        // The flag is reset before a new thread starts, so a thread started after Stop does not
        // end at once.
        m_bStop = false;
        m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

int CFramePacing::GetBuffer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reports 0 while no thread runs, whatever buffer the pacer last kept.
    return m_thread.joinable() ? m_pacer.GetBuffer() : 0;
}

bool CFramePacing::Offer(const QImage& image, long long nStampMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread.joinable() || m_bStop)
        return false;
    m_pacer.Push(image, nStampMs, NowMs());
    m_wake.notify_all();
    return true;
}

void CFramePacing::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pacer.Clear();
    }
    // A picture popped before the clear is shown before the caller goes on (it clears the surface next).
    std::lock_guard<std::mutex> lockDeliver(m_mutexDeliver);
}

void CFramePacing::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_pacer.Clear();
        // The thread is moved out under the lock and joined after the lock is released, because
        // Run needs m_mutex to see m_bStop.
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // stopped from its own deliver function: the loop ends on its own
    else
        thread.join();
}

void CFramePacing::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStop) {
        const long long nDue = m_pacer.NextDue();
        if (nDue == LLONG_MAX) {
            m_wake.wait(lock);
            continue;
        }
        const long long nNow = NowMs();
        if (nDue > nNow) {
            // Offer, SetBuffer and Stop cut the wait short, and the loop then checks the due time
            // again.
            m_wake.wait_for(lock, std::chrono::milliseconds(nDue - nNow));
            continue;
        }
        QImage image;
        if (!m_pacer.Pop(nNow, image))
            continue;
        DeliverFn fnDeliver = m_fnDeliver;
        // The deliver lock is taken before m_mutex is released, so a Clear that follows the pop
        // always waits for this picture.
        std::unique_lock<std::mutex> lockDeliver(m_mutexDeliver);
        lock.unlock();
        if (fnDeliver)
            fnDeliver(image);
        lockDeliver.unlock();
        lock.lock();
    }
}

} // namespace Lumora
