/*
 * Tracks which channel and stream-type pairs the simulated devices are recording and keeps a
 * bounded log of start and stop requests. Every public method takes the mutex. Start and Stop
 * first drop recordings whose time is up, then act on the key and log the outcome; ToJson only
 * hides expired entries and leaves them in place. Times are milliseconds supplied by the caller,
 * so the clock is whatever the caller passes.
 */
#include "CSimDeviceRecorder.h"

namespace PyrandelSim {

namespace {

// These strings appear as "result" in the history; the empty string only serves values outside the
// enum.
const char* OutcomeName(CSimDeviceRecorder::EOutcome eOutcome)
{
    switch (eOutcome) {
    case CSimDeviceRecorder::Started: return "started";
    case CSimDeviceRecorder::AlreadyRecording: return "alreadyRecording";
    case CSimDeviceRecorder::Stopped: return "stopped";
    case CSimDeviceRecorder::NotRecording: return "notRecording";
    }
    return "";
}

} // namespace

// The caller holds m_mutex. A recording started at 1,000 ms for 5 s is removed once now reaches
// 6,000 ms; a duration of 0 expires at the next call.
void CSimDeviceRecorder::Expire(int64_t nNowMs)
{
    for (auto it = m_mapRecording.begin(); it != m_mapRecording.end();) {
        if (nNowMs - it->second.m_nStartedMs >= it->second.m_nDurationSec * 1000)
            it = m_mapRecording.erase(it);
        else
            ++it;
    }
}

// The caller holds m_mutex; once the log grows past kMaxHistory, the oldest entries are dropped
// from the front.
void CSimDeviceRecorder::Remember(const char* szAction, const Key& key, EOutcome eOutcome, const std::string& strUser,
                                  int64_t nNowMs)
{
    Json::Value item(Json::objectValue);
    item["action"] = szAction;
    item["channel"] = key.first;
    item["streamType"] = key.second;
    item["result"] = OutcomeName(eOutcome);
    item["userName"] = strUser;
    item["timeMs"] = Json::Int64(nNowMs);
    m_dequeHistory.push_back(item);
    while (m_dequeHistory.size() > kMaxHistory)
        m_dequeHistory.pop_front();
}

// Starting an active key neither extends nor replaces it: the first user and duration remain, and
// the attempt is logged as alreadyRecording.
CSimDeviceRecorder::EOutcome CSimDeviceRecorder::Start(const std::string& strChannel, int nStreamType,
                                                       int64_t nDurationSec, const std::string& strUser, int64_t nNowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Expire(nNowMs);
    const Key key(strChannel, nStreamType);
    EOutcome eOutcome = AlreadyRecording;
    if (m_mapRecording.count(key) == 0) {
        m_mapRecording[key] = SRecording{nDurationSec, nNowMs, strUser};
        eOutcome = Started;
    }
    Remember("start", key, eOutcome, strUser, nNowMs);
    return eOutcome;
}

CSimDeviceRecorder::EOutcome CSimDeviceRecorder::Stop(const std::string& strChannel, int nStreamType,
                                                      const std::string& strUser, int64_t nNowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Expire(nNowMs);
    const Key key(strChannel, nStreamType);
    // erase returns how many entries it removed, 0 or 1, which picks the outcome.
    const EOutcome eOutcome = m_mapRecording.erase(key) != 0 ? Stopped : NotRecording;
    Remember("stop", key, eOutcome, strUser, nNowMs);
    return eOutcome;
}

Json::Value CSimDeviceRecorder::ToJson(int64_t nNowMs) const
{
    Json::Value body(Json::objectValue);
    // References into body, so filling them fills the answer directly.
    Json::Value& recordings = body["recordings"] = Json::Value(Json::arrayValue);
    Json::Value& history = body["history"] = Json::Value(Json::arrayValue);
    // The lock is taken only after the empty body is built; the history is copied oldest first.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& item : m_mapRecording) {
        if (nNowMs - item.second.m_nStartedMs >= item.second.m_nDurationSec * 1000)
            continue;
        Json::Value recording(Json::objectValue);
        recording["channel"] = item.first.first;
        recording["streamType"] = item.first.second;
        recording["durationSec"] = Json::Int64(item.second.m_nDurationSec);
        recording["startedMs"] = Json::Int64(item.second.m_nStartedMs);
        recording["userName"] = item.second.m_strUserName;
        recordings.append(recording);
    }
    for (const Json::Value& item : m_dequeHistory)
        history.append(item);
    return body;
}

} // namespace PyrandelSim
