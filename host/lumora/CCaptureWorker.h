#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Lumora {

// The thread a preview writes its snapshots on, so neither the GUI thread nor the stream's thread waits
// for the disk. Runs tasks at the time each was posted for (a burst posts its later pictures ahead),
// in time order. The thread starts with the first task.
class CCaptureWorker
{
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    CCaptureWorker() = default;
    ~CCaptureWorker();
    CCaptureWorker(const CCaptureWorker&) = delete;
    CCaptureWorker& operator=(const CCaptureWorker&) = delete;

    void Post(Task fnTask, Clock::time_point when = Clock::now());
    // Lets a task that runs finish, drops those not yet due, and ends the thread. Post() after Stop()
    // starts it again. Not from a task.
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multimap<Clock::time_point, Task> m_tasks;
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace Lumora
