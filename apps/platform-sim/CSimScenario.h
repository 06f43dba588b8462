#pragma once

#include <json/json.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>

namespace PyrandelSim {

class CSimPlatform;

// The demo's own alarms: publishes one alarm right away and then one every period, on a thread
// of its own. Mostly over-temperature (15771) and under-temperature (5129), now and then another
// type; each names a real online thermal channel, an alarm plan, the linked channels and two
// snapshots.
class CSimScenario
{
public:
    CSimScenario(CSimPlatform& platform, int nPeriodSec);
    ~CSimScenario();

    void Start();
    // Returns once the thread has ended; safe to call twice.
    void Stop();

    // The nIndex-th alarm of the cycle (from 0), named strAlarmCode; its pictures carry that name.
    Json::Value MakeAlarm(uint64_t nIndex, const std::string& strAlarmCode);

private:
    void Run();

    CSimPlatform& m_platform;
    const int m_nPeriodSec;
    std::mt19937 m_random;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_condStop;
    bool m_bStop = false;
};

} // namespace PyrandelSim
