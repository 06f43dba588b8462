#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Lumora {

class CMjpegStreamReader;

// One thread that holds the time limits of every running stream request: no answer within the
// request time-out, no data within the stall time. A reader blocked in a socket cannot watch its
// own clock, so this thread checks each registered reader a few times a second, and the reader
// cuts its own connection when a limit has passed. The thread starts with the first reader.
class CStreamWatchdog
{
public:
    explicit CStreamWatchdog(std::chrono::milliseconds period = std::chrono::milliseconds(100));
    ~CStreamWatchdog();
    CStreamWatchdog(const CStreamWatchdog&) = delete;
    CStreamWatchdog& operator=(const CStreamWatchdog&) = delete;

    void Add(CMjpegStreamReader* pReader);
    // Returns once no check of the reader runs any more.
    void Remove(CMjpegStreamReader* pReader);

private:
    void Run();

    const std::chrono::milliseconds m_period;
    std::mutex m_mutex;
    std::condition_variable m_cvWake;
    std::vector<CMjpegStreamReader*> m_vecReader;
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace Lumora
