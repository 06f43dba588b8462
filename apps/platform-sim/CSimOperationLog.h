#pragma once

#include <json/json.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace PyrandelSim {

// The platform's operation log: entries in the order they arrived, the newest kMaxEntries kept.
// Thread-safe.
class CSimOperationLog
{
public:
    static constexpr size_t kMaxEntries = 10000;

    struct SEntry
    {
        int m_nType = 0;
        std::string m_strText;
        std::string m_strModule;
        std::string m_strUserName;
        int64_t m_nTimeMs = 0;
    };

    void Add(SEntry entry);
    // {"entries": [{"type", "text", "module", "userName", "timeMs"}...]}, oldest first.
    Json::Value ToJson() const;

private:
    mutable std::mutex m_mutex;
    std::deque<SEntry> m_dequeEntries;
};

} // namespace PyrandelSim
