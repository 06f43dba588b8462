#pragma once

#include <json/json.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace PyrandelSim {

// What the platform remembers about each published alarm (its handling state) and the log of
// handling requests. Thread-safe.
class CSimAlarmBook
{
public:
    static constexpr int kPending = 1;

    struct SAlarm
    {
        std::string m_strAlarmCode;
        int m_nHandleStatus = kPending;
        std::string m_strHandleMessage;
        std::string m_strHandleUser;
        std::string m_strDescribe;
    };

    // Keeps the newest nCapacity alarms and handling records.
    explicit CSimAlarmBook(size_t nCapacity = 100000);

    // "ALM-<n>" that no alarm uses yet.
    std::string NewCode();

    // A new alarm starts pending with an empty handling message; publishing a code again starts
    // it over.
    void Add(const std::string& strAlarmCode, const std::string& strDescribe);

    bool Find(const std::string& strAlarmCode, SAlarm& alarm) const;

    // Records a handling request; false (nothing recorded) for an unknown alarm.
    bool Handle(const std::string& strAlarmCode, int nHandleStat, const std::string& strMessage,
                const std::string& strUser);

    // {"alarms":[{"alarmCode","handleStat","handleMessage","handleUser"}...]} in arrival order.
    Json::Value HandledLog() const;

private:
    const size_t m_nCapacity;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, SAlarm> m_mapAlarms;
    std::deque<std::string> m_dequeOrder;
    std::deque<Json::Value> m_dequeHandled;
    uint64_t m_nNextCode = 1;
};

} // namespace PyrandelSim
