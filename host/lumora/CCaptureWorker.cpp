/*
 * Runs posted tasks at their due times on one worker thread, which Post starts on demand and Stop
 * joins. Run waits on the condition variable until the first entry's time, and releases the mutex
 * while a task runs so that tasks and other threads can post in the meantime.
 */
#include "lumora/CCaptureWorker.h"

namespace Lumora {

CCaptureWorker::~CCaptureWorker()
{
    Stop();
}

void CCaptureWorker::Post(Task fnTask, Clock::time_point when)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.emplace(when, std::move(fnTask));
    if (!m_thread.joinable()) {
        m_bStopping = false;
        m_thread = std::thread([this] { Run(); });
    }
    m_cv.notify_one();
}

void CCaptureWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return;
        m_bStopping = true;
        // Tasks not yet started are dropped; a task already running finishes before join returns.
        m_tasks.clear();
    }
    m_cv.notify_one();
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reset so that the next Post starts a fresh thread.
    m_thread = std::thread();
    m_bStopping = false;
}

void CCaptureWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopping) {
        if (m_tasks.empty()) {
            m_cv.wait(lock);
            continue;
        }
        const auto itFirst = m_tasks.begin();
        if (itFirst->first > Clock::now()) {
            // Waits rather than runs; continue rechecks, since a wakeup may mean a new earlier
            // task or Stop.
            m_cv.wait_until(lock, itFirst->first);
            continue;
        }
        Task fnTask = std::move(itFirst->second);
        m_tasks.erase(itFirst);
        lock.unlock();
        fnTask();
        lock.lock();
    }
}

} // namespace Lumora
