/*
 * Stores published alarms in a map keyed by code, with a deque keeping first-publish order so the
 * oldest alarm is evicted once the count passes the capacity. A separate deque, bounded by the
 * same capacity, keeps the handling records. Every method holds the one mutex.
 */
#include "CSimAlarmBook.h"

#include <algorithm>

namespace PyrandelSim {

CSimAlarmBook::CSimAlarmBook(size_t nCapacity)
    : m_nCapacity(std::max<size_t>(nCapacity, 1))
{
}

std::string CSimAlarmBook::NewCode()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The counter skips codes already added by hand, so if "ALM-3" exists, 3 is passed over.
    for (;;) {
        std::string strCode = "ALM-" + std::to_string(m_nNextCode++);
        if (m_mapAlarms.find(strCode) == m_mapAlarms.end())
            return strCode;
    }
}

void CSimAlarmBook::Add(const std::string& strAlarmCode, const std::string& strDescribe)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SAlarm alarm;
    alarm.m_strAlarmCode = strAlarmCode;
    alarm.m_strDescribe = strDescribe;
    // Republishing keeps the code's place in the order but replaces the entry, which resets its
    // handling state.
    if (m_mapAlarms.find(strAlarmCode) == m_mapAlarms.end())
        m_dequeOrder.push_back(strAlarmCode);
    m_mapAlarms[strAlarmCode] = alarm;
    // With capacity 2 and codes A, B, C added in turn, A is erased from both the map and the
    // order.
    while (m_dequeOrder.size() > m_nCapacity) {
        m_mapAlarms.erase(m_dequeOrder.front());
        m_dequeOrder.pop_front();
    }
}

bool CSimAlarmBook::Find(const std::string& strAlarmCode, SAlarm& alarm) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapAlarms.find(strAlarmCode);
    if (it == m_mapAlarms.end())
        return false;
    alarm = it->second;
    return true;
}

bool CSimAlarmBook::Handle(const std::string& strAlarmCode, int nHandleStat, const std::string& strMessage,
                           const std::string& strUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapAlarms.find(strAlarmCode);
    if (it == m_mapAlarms.end())
        return false;
    it->second.m_nHandleStatus = nHandleStat;
    it->second.m_strHandleMessage = strMessage;
    it->second.m_strHandleUser = strUser;

    Json::Value record(Json::objectValue);
    record["alarmCode"] = strAlarmCode;
    record["handleStat"] = nHandleStat;
    record["handleMessage"] = strMessage;
    record["handleUser"] = strUser;
    m_dequeHandled.push_back(record);
    // Handling records are trimmed on their own, independent of which alarms remain in the map.
    while (m_dequeHandled.size() > m_nCapacity)
        m_dequeHandled.pop_front();
    return true;
}

Json::Value CSimAlarmBook::HandledLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value root(Json::objectValue);
    Json::Value& alarms = root["alarms"] = Json::Value(Json::arrayValue);
    for (const auto& record : m_dequeHandled)
        alarms.append(record);
    return root;
}

} // namespace PyrandelSim
