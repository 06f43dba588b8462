#pragma once

#include "CSimDeviceRecorder.h"
#include "CSimOperationLog.h"

#include <condition_variable>
#include <mutex>

#include <httplib.h>
#include <json/json.h>

namespace PyrandelSim {

class CSimPlatform;

// Account rights, the operation log and device recording:
//   GET  /videoService/accounts/rights              the caller's rights (CSimRights)
//   POST /videoService/logs/operations              {"type": int, "text": s, "module": s}
//   POST /videoService/record/device/start          {"channel": s, "streamType": int, "duration": s}
//   POST /videoService/record/device/stop           {"channel": s, "streamType": int}
// and, for tests and scripts, without token:
//   GET  /sim/rights?user=NAME                      what that account's rights request answers
//   GET  /sim/operationLog                          CSimOperationLog::ToJson
//   GET  /sim/deviceRecords                         CSimDeviceRecorder::ToJson
//   POST /sim/rights/hold?ms=N                      rights requests wait N ms (at most 120000) before they
//                                                   are answered, as a platform that does not answer; 0
//                                                   answers the waiting ones at once and ends the hold
// Handlers run on the server's worker threads.
class CSimOperationsApi
{
public:
    static constexpr int kCodeNotRecording = 101850;
    static constexpr long long kMaxDurationSec = 7LL * 24 * 3600;

    explicit CSimOperationsApi(CSimPlatform& platform);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

    CSimOperationLog& OperationLog() { return m_log; }
    CSimDeviceRecorder& DeviceRecorder() { return m_recorder; }

private:
    void OnRights(const httplib::Request& req, httplib::Response& res);
    void OnOperationLog(const httplib::Request& req, httplib::Response& res);
    void OnRecordStart(const httplib::Request& req, httplib::Response& res);
    void OnRecordStop(const httplib::Request& req, httplib::Response& res);
    void OnSimRights(const httplib::Request& req, httplib::Response& res);
    void OnSimOperationLog(const httplib::Request& req, httplib::Response& res);
    void OnSimDeviceRecords(const httplib::Request& req, httplib::Response& res);
    void OnSimRightsHold(const httplib::Request& req, httplib::Response& res);
    // Waits while a hold of rights requests lasts.
    void WaitRightsHold();

    // The token's user and the JSON object body; false with the answer sent.
    bool Accept(const httplib::Request& req, httplib::Response& res, std::string& strUser, Json::Value& body) const;
    // The channel and stream type of a device-record body; false with the answer sent.
    bool ReadTarget(const Json::Value& body, httplib::Response& res, std::string& strChannel, int& nStreamType) const;

    CSimPlatform& m_platform;
    CSimOperationLog m_log;
    CSimDeviceRecorder m_recorder;
    std::mutex m_mutexHold;
    std::condition_variable m_cvHold;
    long long m_nHoldMs = 0;
};

} // namespace PyrandelSim
