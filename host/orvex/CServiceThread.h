#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Orvex {

// A worker thread of a host service: runs posted tasks in order and, when a period is set, a periodic
// task whenever that much time passed since its last run. Services notify their observers from here, so
// observers really are called off the GUI thread.
// Stop() (and the destructor) wakes the thread, lets the running task finish, drops the tasks not yet
// started and joins. Never call Stop() from a task of the same thread.
class CServiceThread
{
public:
    explicit CServiceThread(std::string strName);
    ~CServiceThread();
    CServiceThread(const CServiceThread&) = delete;
    CServiceThread& operator=(const CServiceThread&) = delete;

    // nPeriodMs <= 0 switches the periodic task off. May be called while running; the first periodic
    // run comes one period after the call.
    void SetPeriodic(int nPeriodMs, std::function<void()> fnPeriodic);
    void Start();
    void Stop();
    bool IsRunning() const;
    // false when the thread does not run (the task is dropped).
    bool Post(std::function<void()> fnTask);
    bool IsCurrentThread() const;

private:
    void Run();

    const std::string m_strName;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvWake;
    std::deque<std::function<void()>> m_dequeTask;
    std::function<void()> m_fnPeriodic;
    std::chrono::milliseconds m_period{0};
    std::chrono::steady_clock::time_point m_tpNextPeriodic;
    bool m_bStopping = false;
    bool m_bRunning = false;
    std::thread m_thread;
};

} // namespace Orvex
