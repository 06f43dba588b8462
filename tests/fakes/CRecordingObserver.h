#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "orvex/IObserver.h"

namespace PyrandelTest {

// Records every notification with the thread it arrived on; tests wait for what they expect.
class CRecordingObserver : public Orvex::IObserver
{
public:
    struct Event
    {
        int nBusiness = 0;
        int nType = 0;
        int nResult = 0;
        std::thread::id idThread;
    };

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

    std::vector<Event> Events() const;
    std::vector<Event> Events(int nBusiness, int nType) const;
    // Waits until at least nCount events of that business and type arrived; false on time-out.
    bool WaitFor(int nBusiness, int nType, size_t nCount = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Event> m_vecEvent;
};

} // namespace PyrandelTest
