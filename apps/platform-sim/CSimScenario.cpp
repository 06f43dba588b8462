/*
 * Publishes a made-up alarm on a background thread once a period. Run takes a running index and a
 * new code from the platform's alarm store, builds the alarm with MakeAlarm, publishes it, and
 * then waits out the period on a condition variable that Stop signals. The index drives the type
 * cycle, the missing-picture pattern and the choice of plan. The random engine, seeded with the
 * time at construction, picks the temperatures and the source channel. Start does nothing while a
 * thread is already running; the destructor calls Stop.
 */
#include "CSimScenario.h"

#include "CSimPlatform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>

namespace PyrandelSim {

namespace {

// One cycle: two over, one under, one over, one under, one of another type.
constexpr const char* kCycle[] = {"15771", "15771", "5129", "15771", "5129", "1"};

// Rounds to one decimal: 37.46 becomes 374.6, then 375, then 37.5.
double Round1(double dValue)
{
    return std::round(dValue * 10.0) / 10.0;
}

} // namespace

// A period of zero or less becomes 1 second.
CSimScenario::CSimScenario(CSimPlatform& platform, int nPeriodSec)
    : m_platform(platform)
    , m_nPeriodSec(std::max(nPeriodSec, 1))
    , m_random(static_cast<uint32_t>(std::time(nullptr)))
{
}

CSimScenario::~CSimScenario()
{
    Stop();
}

void CSimScenario::Start()
{
    if (m_thread.joinable())
        return;
    // Reset so that a Start after Stop runs again.
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
}

void CSimScenario::Stop()
{
    {
        // The flag is set under the mutex, so Run, which waits with a predicate, cannot miss the
        // stop between its check and its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_condStop.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

Json::Value CSimScenario::MakeAlarm(uint64_t nIndex, const std::string& strAlarmCode)
{
    const CSimDeviceCatalog& catalog = m_platform.Catalog();
    const auto vecSources = catalog.AlarmSources();
    const auto vecPlans = catalog.PlanIds();
    // Index 0 gives "15771", index 2 gives "5129" and index 5 gives "1"; index 6 starts the cycle
    // again.
    const std::string strType = kCycle[nIndex % std::size(kCycle)];

    Json::Value alarm(Json::objectValue);
    alarm["alarmCode"] = strAlarmCode;
    alarm["alarmType"] = strType;
    alarm["alarmDate"] = std::to_string(static_cast<long long>(std::time(nullptr)));
    std::uniform_real_distribution<double> over(37.3, 40.2);
    std::uniform_real_distribution<double> under(32.5, 35.4);
    // "15771" draws from [37.3, 40.2), "5129" from [32.5, 35.4), and any other type gets 36.5.
    const double dTemp = strType == "15771" ? over(m_random) : strType == "5129" ? under(m_random) : 36.5;
    alarm["info"]["highTemp"] = Round1(dTemp);
    // Every fourth alarm, from the second on, has pictures that cannot be had (404), as when a picture
    // server lost them.
    const std::string strFolder = nIndex % 4 == 1 ? std::string(kMissingPictureFolder) : std::string("/pictures/");
    alarm["alarmPicture"] = strFolder + strAlarmCode + "_1.jpg," + strFolder + strAlarmCode + "_2.jpg";
    alarm["planIds"] = Json::Value(Json::arrayValue);
    alarm["linkVideoChannels"] = Json::Value(Json::arrayValue);
    alarm["linkRealMonitors"] = Json::Value(Json::arrayValue);
    // With no alarm sources, the alarm has no device or channel fields and empty link arrays.
    if (vecSources.empty())
        return alarm;

    const auto& source = vecSources[std::uniform_int_distribution<size_t>(0, vecSources.size() - 1)(m_random)];
    alarm["deviceName"] = source.m_strDeviceName;
    alarm["channelName"] = source.m_strName;
    alarm["channelId"] = source.m_strCode;

    // The source comes first, then the codes linked by the plan, in order and without duplicates.
    // The plan is chosen by index: with 3 plans, index 4 uses vecPlans[1].
    std::vector<std::string> vecLinked = {source.m_strCode};
    if (!vecPlans.empty()) {
        const int nPlanId = vecPlans[nIndex % vecPlans.size()];
        alarm["planIds"].append(nPlanId);
        Json::Value plan;
        catalog.Plan(nPlanId, plan);
        for (const Json::Value& record : plan["alarmLinkedRecord"]) {
            const std::string strCode = record["code"].asString();
            if (std::find(vecLinked.begin(), vecLinked.end(), strCode) == vecLinked.end())
                vecLinked.push_back(strCode);
        }
    }
    for (const auto& strCode : vecLinked) {
        Json::Value link(Json::objectValue);
        link["channelId"] = strCode;
        link["streamType"] = 1;
        alarm["linkVideoChannels"].append(link);
    }
    Json::Value monitor(Json::objectValue);
    monitor["channelCode"] = source.m_strCode;
    alarm["linkRealMonitors"].append(monitor);
    return alarm;
}

void CSimScenario::Run()
{
    for (uint64_t nIndex = 0;; ++nIndex) {
        CSimPlatform::SPublishResult result;
        std::string strError;
        // A failed publish is only logged; the index still advances.
        if (!m_platform.Publish(MakeAlarm(nIndex, m_platform.Alarms().NewCode()), result, strError))
            std::cerr << "platform-sim: scenario alarm not published: " << strError << std::endl;
        std::unique_lock<std::mutex> lock(m_mutex);
        // True means stopped. Otherwise it times out after the period, so the period runs from the
        // end of one publish to the next one rather than at a fixed rate.
        if (m_condStop.wait_for(lock, std::chrono::seconds(m_nPeriodSec), [this] { return m_bStop; }))
            return;
    }
}

} // namespace PyrandelSim
