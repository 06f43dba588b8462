#pragma once

#include <httplib.h>
#include <json/json.h>

#include <string>

namespace PyrandelSim {

class CSimPlatform;
class CSimSessions;

// The platform's HTTP API: registers one handler per endpoint on a cpp-httplib server and turns
// requests into calls on CSimPlatform. Handlers run on the server's worker threads.
class CSimHttpApi
{
public:
    // What subscribeAddress tells the client.
    struct SAddresses
    {
        std::string m_strSubscribeAddress;  // HOST:PORT of the event center
        std::string m_strImageAddress;      // SCHEME://HOST:PORT of the picture server
        std::string m_strSubscribePassword; // random per run: nothing real to give away
    };

    static constexpr int kMaxWaitSec = 60;
    static constexpr int kDefaultMsgNum = 100;
    static constexpr int kMaxMsgNum = 1000;
    static constexpr const char* kJsonType = "application/json;charset=UTF-8";

    CSimHttpApi(CSimPlatform& platform, SAddresses addresses);

    // Adds every route to server, plus the error and exception handlers that keep error answers
    // in the envelope form.
    void Register(httplib::Server& server);

    // Envelope {"code","desc"[,"data"]}; pData null leaves "data" out.
    static void SendEnvelope(httplib::Response& res, int nStatus, int nCode, const std::string& strDesc,
                             const Json::Value* pData = nullptr);
    static void SendJson(httplib::Response& res, int nStatus, const Json::Value& body);

    // True when the X-Subject-Token header names a live session of sessions; answers 401/1004
    // otherwise. bPercentEncoded: the header is percent-decoded first.
    static bool CheckSession(const CSimSessions& sessions, const httplib::Request& req, httplib::Response& res,
                             bool bPercentEncoded = false, std::string* pUserName = nullptr);

private:
    // CheckSession on this platform's sessions (alarm-plan requests percent-encode the token).
    bool CheckToken(const httplib::Request& req, httplib::Response& res, bool bPercentEncoded,
                    std::string* pUserName = nullptr) const;
    static bool ParseBody(const httplib::Request& req, httplib::Response& res, Json::Value& body);

    void OnAuthorize(const httplib::Request& req, httplib::Response& res);
    void OnDeviceTree(const httplib::Request& req, httplib::Response& res);
    void OnSubscribeAddress(const httplib::Request& req, httplib::Response& res);
    void OnSubscribe(const httplib::Request& req, httplib::Response& res);
    void OnGetAlarmMessage(const httplib::Request& req, httplib::Response& res);
    void OnHandleAlarm(const httplib::Request& req, httplib::Response& res);
    void OnAlarmPlan(const httplib::Request& req, httplib::Response& res);
    void OnPicture(const httplib::Request& req, httplib::Response& res);
    void OnSimAlarms(const httplib::Request& req, httplib::Response& res);
    void OnSimHandled(const httplib::Request& req, httplib::Response& res);

    CSimPlatform& m_platform;
    const SAddresses m_addresses;
};

} // namespace PyrandelSim
