/*
 * Keeps a bounded, mutex-guarded deque of entries and renders it as JSON.
 */
#include "CSimOperationLog.h"

namespace PyrandelSim {

void CSimOperationLog::Add(SEntry entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dequeEntries.push_back(std::move(entry));
    // The oldest entries go first once the cap is exceeded, so the 10001st Add drops the very
    // first entry.
    while (m_dequeEntries.size() > kMaxEntries)
        m_dequeEntries.pop_front();
}

Json::Value CSimOperationLog::ToJson() const
{
    Json::Value body(Json::objectValue);
    Json::Value& entries = body["entries"] = Json::Value(Json::arrayValue);
    // The mutex is held only while the entries are copied into JSON.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SEntry& entry : m_dequeEntries) {
        Json::Value item(Json::objectValue);
        item["type"] = entry.m_nType;
        item["text"] = entry.m_strText;
        item["module"] = entry.m_strModule;
        item["userName"] = entry.m_strUserName;
        item["timeMs"] = Json::Int64(entry.m_nTimeMs);
        entries.append(item);
    }
    return body;
}

} // namespace PyrandelSim
