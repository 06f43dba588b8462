/*
 * Implements a worker loop guarded by one mutex. Post and SetPeriodic change the queue or the
 * schedule under that mutex and signal m_cvWake. Run holds the mutex except while a task executes,
 * takes queued tasks first, and runs the periodic task only when the queue is empty and its time
 * has come.
 */
#include "orvex/CServiceThread.h"

#include <exception>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "kvl/HostLog.h"

namespace Orvex {

CServiceThread::CServiceThread(std::string strName)
    : m_strName(std::move(strName))
{
}

CServiceThread::~CServiceThread()
{
    Stop();
}

void CServiceThread::SetPeriodic(int nPeriodMs, std::function<void()> fnPeriodic)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A period of zero or less clears the function, so Run waits without a deadline; the notify
    // makes a waiting Run recompute its deadline.
    m_period = std::chrono::milliseconds(nPeriodMs > 0 ? nPeriodMs : 0);
    m_fnPeriodic = nPeriodMs > 0 ? std::move(fnPeriodic) : std::function<void()>();
    m_tpNextPeriodic = std::chrono::steady_clock::now() + m_period;
    m_cvWake.notify_all();
}

void CServiceThread::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRunning)
        return;
    // The flags are reset before the thread starts so that a Start after Stop runs again.
    m_bStopping = false;
    m_bRunning = true;
    m_tpNextPeriodic = std::chrono::steady_clock::now() + m_period;
    m_thread = std::thread(&CServiceThread::Run, this);
}

void CServiceThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bRunning)
            return;
        m_bStopping = true;
        m_dequeTask.clear();
        m_cvWake.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A task asked to stop its own thread: the loop ends after it; joining here would deadlock.
        HOST_LOG_ERROR("%s: Stop() called from its own thread; the thread is detached", m_strName.c_str());
        m_thread.detach();
    } else if (m_thread.joinable()) {
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared only after the join, so Post keeps refusing tasks until the thread has ended; Start
    // can then launch a new one.
    m_bRunning = false;
}

bool CServiceThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bRunning && !m_bStopping;
}

bool CServiceThread::Post(std::function<void()> fnTask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bRunning || m_bStopping || !fnTask)
        return false;
    m_dequeTask.push_back(std::move(fnTask));
    m_cvWake.notify_all();
    return true;
}

bool CServiceThread::IsCurrentThread() const
{
    return m_thread.get_id() == std::this_thread::get_id();
}

void CServiceThread::Run()
{
#if defined(__linux__)
    // Linux limits thread names to 15 characters plus the terminator, and a longer name makes the
    // call fail, so the name is cut.
    pthread_setname_np(pthread_self(), m_strName.substr(0, 15).c_str());
#endif
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopping) {
        std::function<void()> fnTask;
        bool bPeriodic = false;
        if (!m_dequeTask.empty()) {
            fnTask = std::move(m_dequeTask.front());
            m_dequeTask.pop_front();
        } else if (m_fnPeriodic && std::chrono::steady_clock::now() >= m_tpNextPeriodic) {
            fnTask = m_fnPeriodic;
            bPeriodic = true;
        } else {
            // Returns at the deadline, on any notify or spuriously; the loop then re-checks
            // everything, including m_bStopping.
            if (m_fnPeriodic)
                m_cvWake.wait_until(lock, m_tpNextPeriodic);
            else
                m_cvWake.wait(lock);
            continue;
        }

        // Unlocked while the task runs so that Post, SetPeriodic and Stop from other threads do
        // not wait for it.
        lock.unlock();
        try {
            fnTask();
        } catch (const std::exception& e) {
            HOST_LOG_ERROR("%s: task failed: %s", m_strName.c_str(), e.what());
        } catch (...) {
            HOST_LOG_ERROR("%s: task failed", m_strName.c_str());
        }
        lock.lock();
        // Counted from the end of the run, so a slow run (a platform that does not answer) is not
        // followed by another one at once.
        if (bPeriodic)
            m_tpNextPeriodic = std::chrono::steady_clock::now() + m_period;
    }
}

} // namespace Orvex
