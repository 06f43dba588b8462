#pragma once

#include <json/json.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace PyrandelSim {

// Recordings the simulated devices make on request, per channel and stream type. A recording runs
// until it is stopped or its duration has passed. Every start and stop request is kept in a history
// with its outcome (the newest kMaxHistory). Thread-safe.
class CSimDeviceRecorder
{
public:
    static constexpr size_t kMaxHistory = 10000;

    enum EOutcome
    {
        Started,
        AlreadyRecording,
        Stopped,
        NotRecording
    };

    EOutcome Start(const std::string& strChannel, int nStreamType, int64_t nDurationSec, const std::string& strUser,
                   int64_t nNowMs);
    EOutcome Stop(const std::string& strChannel, int nStreamType, const std::string& strUser, int64_t nNowMs);

    // {"recordings": [{"channel", "streamType", "durationSec", "startedMs", "userName"}...] running now,
    //  "history": [{"action": "start"|"stop", "channel", "streamType", "result": "started"|...,
    //               "userName", "timeMs"}...] oldest first}.
    Json::Value ToJson(int64_t nNowMs) const;

private:
    struct SRecording
    {
        int64_t m_nDurationSec = 0;
        int64_t m_nStartedMs = 0;
        std::string m_strUserName;
    };
    using Key = std::pair<std::string, int>;

    // Recordings whose duration has passed end by themselves.
    void Expire(int64_t nNowMs);
    void Remember(const char* szAction, const Key& key, EOutcome eOutcome, const std::string& strUser, int64_t nNowMs);

    mutable std::mutex m_mutex;
    std::map<Key, SRecording> m_mapRecording;
    std::deque<Json::Value> m_dequeHistory;
};

} // namespace PyrandelSim
