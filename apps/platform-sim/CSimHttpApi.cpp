/*
 * Serves the simulated platform's HTTP API: Register binds each route to a handler that checks the
 * session token, validates the query or JSON body, calls into CSimPlatform's accounts, sessions,
 * events, alarms, catalog or pictures, and answers. Most answers use the envelope {code, desc[,
 * data]} built by SendEnvelope; the event poll, alarm plans, pictures and successful /sim answers
 * are bare JSON or JPEG. Each helper that returns false has already sent its answer, so a handler
 * just returns at the first failed check. The error and exception handlers put unrouted, oversized
 * and thrown requests into the same envelope.
 */
#include "CSimHttpApi.h"

#include "CSimJson.h"
#include "CSimNumber.h"
#include "CSimPlatform.h"

#include <QByteArray>

#include <chrono>
#include <cstdlib>
#include <iostream>

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeWrongCredentials = 1003;
constexpr int kCodeBadToken = 1004;
constexpr int kCodeNotFound = 1404;
constexpr const char* kTokenHeader = "X-Subject-Token";

// An optional numeric query parameter; false (with the 400 answer sent) when present but bad.
bool QueryNumber(const httplib::Request& req, httplib::Response& res, const char* szName, long long nMin,
                 long long nDefault, long long& nValue)
{
    // nValue holds the default first, so an absent parameter returns true with nDefault;
    // ParseWhole gets the range nMin to 2^53, and anything it rejects gets a 400/1400 naming the
    // parameter and its minimum.
    nValue = nDefault;
    if (!req.has_param(szName))
        return true;
    if (CSimNumber::ParseWhole(req.get_param_value(szName), nMin, 1LL << 53, nValue))
        return true;
    CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest,
                              std::string("query parameter ") + szName
                                  + " must be a whole number >= " + std::to_string(nMin));
    return false;
}

} // namespace

CSimHttpApi::CSimHttpApi(CSimPlatform& platform, SAddresses addresses)
    : m_platform(platform)
    , m_addresses(std::move(addresses))
{
}

void CSimHttpApi::SendJson(httplib::Response& res, int nStatus, const Json::Value& body)
{
    res.status = nStatus;
    res.set_content(CSimJson::Compact(body), kJsonType);
}

void CSimHttpApi::SendEnvelope(httplib::Response& res, int nStatus, int nCode, const std::string& strDesc,
                               const Json::Value* pData)
{
    Json::Value body(Json::objectValue);
    body["code"] = nCode;
    body["desc"] = strDesc;
    if (pData)
        body["data"] = *pData;
    SendJson(res, nStatus, body);
}

bool CSimHttpApi::CheckToken(const httplib::Request& req, httplib::Response& res, bool bPercentEncoded,
                             std::string* pUserName) const
{
    return CheckSession(m_platform.Sessions(), req, res, bPercentEncoded, pUserName);
}

bool CSimHttpApi::CheckSession(const CSimSessions& sessions, const httplib::Request& req, httplib::Response& res,
                               bool bPercentEncoded, std::string* pUserName)
{
    // A missing header and an unknown or expired token both answer HTTP 401 with code 1004,
    // differing only in desc.
    if (!req.has_header(kTokenHeader)) {
        SendEnvelope(res, 401, kCodeBadToken, "missing X-Subject-Token");
        return false;
    }
    std::string strToken = req.get_header_value(kTokenHeader);
    // cpp-httplib 0.11 already percent-decodes header values; decoding here keeps alarm plans
    // right with versions that do not. Tokens never hold '%', so a second pass changes nothing.
    if (bPercentEncoded)
        strToken = QByteArray::fromPercentEncoding(QByteArray::fromStdString(strToken)).toStdString();
    // pUserName is passed through to Find; OnSubscribeAddress, OnHandleAlarm and the lock route
    // read the user name from it.
    if (!sessions.Find(strToken, pUserName)) {
        SendEnvelope(res, 401, kCodeBadToken, "invalid or expired token");
        return false;
    }
    return true;
}

bool CSimHttpApi::ParseBody(const httplib::Request& req, httplib::Response& res, Json::Value& body)
{
    std::string strError;
    // Only syntax is checked here; each handler checks the shape of the value itself.
    if (!CSimJson::Parse(req.body, body, strError)) {
        SendEnvelope(res, 400, kCodeBadRequest, "malformed JSON body: " + strError);
        return false;
    }
    return true;
}

void CSimHttpApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    server.Post("/videoService/accounts/authorize", [this](const Request& q, Response& r) { OnAuthorize(q, r); });
    server.Get("/videoService/devices/tree", [this](const Request& q, Response& r) { OnDeviceTree(q, r); });
    server.Get("/videoService/eventCenter/messages/subscribeAddress",
               [this](const Request& q, Response& r) { OnSubscribeAddress(q, r); });
    server.Get("/videoService/eventCenter/messages/subscribe",
               [this](const Request& q, Response& r) { OnSubscribe(q, r); });
    server.Get("/videoService/eventCenter/alarm/messages/getAlarmMessage/alarmCode",
               [this](const Request& q, Response& r) { OnGetAlarmMessage(q, r); });
    // The capture (.+) becomes req.matches[1], the alarm code in OnHandleAlarm; ([^/]+) on the
    // plan route likewise yields the plan id and stops at a slash.
    server.Put("/videoService/eventCenter/alarm/messages/(.+)",
               [this](const Request& q, Response& r) { OnHandleAlarm(q, r); });
    server.Get("/eventManage/alarm/plans/([^/]+)", [this](const Request& q, Response& r) { OnAlarmPlan(q, r); });
    // The two /sim routes here call no token check.
    server.Post("/sim/alarms", [this](const Request& q, Response& r) { OnSimAlarms(q, r); });
    server.Get("/sim/handled", [this](const Request& q, Response& r) { OnSimHandled(q, r); });
    // Last: every other GET is a picture the picture server may hold.
    server.Get(".*", [this](const Request& q, Response& r) { OnPicture(q, r); });

    // Answers the handlers did not fill (no route, body too large) still get an envelope, whose
    // code is 1000 plus the HTTP status, as 1400 and 1404 are.
    const httplib::Server::HandlerWithResponse errorHandler = [](const Request&, Response& res) {
        // A non-empty body means a handler already answered, for example OnPicture's 404 envelope,
        // so it is left as it is.
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        const char* szDesc = res.status == 404   ? "no such resource"
                             : res.status == 413 ? "request body too large"
                             : res.status == 400 ? "bad request"
                                                 : "request refused";
        // Example: a 413 becomes code 1413 with desc "request body too large".
        SendEnvelope(res, res.status, 1000 + res.status, szDesc);
        return httplib::Server::HandlerResponse::Handled;
    };
    server.set_error_handler(errorHandler);
    server.set_exception_handler([](const Request& req, Response& res, std::exception_ptr pException) {
        std::string strWhat = "unknown error";
        // The exception is rethrown only to read what(); anything not derived from std::exception
        // keeps "unknown error".
        try {
            if (pException)
                std::rethrow_exception(pException);
        } catch (const std::exception& e) {
            strWhat = e.what();
        } catch (...) {
        }
        // The cause goes only to stderr; the client sees a fixed 500/1500 envelope.
        std::cerr << "platform-sim: " << req.method << " " << req.path << " failed: " << strWhat << std::endl;
        SendEnvelope(res, 500, 1500, "internal error");
    });
}

void CSimHttpApi::OnAuthorize(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    if (!ParseBody(req, res, body))
        return;
    // Both fields are checked for being strings before Authenticate, so a number or a missing
    // field gets 400/1400 rather than 401/1003.
    if (!body.isObject() || !body["userName"].isString() || !body["password"].isString()) {
        SendEnvelope(res, 400, kCodeBadRequest, "userName and password must be strings");
        return;
    }
    const auto account = m_platform.Accounts().Authenticate(body["userName"].asString(), body["password"].asString());
    if (!account) {
        SendEnvelope(res, 401, kCodeWrongCredentials, "wrong user name or password");
        return;
    }
    Json::Value data(Json::objectValue);
    // Sessions().Open runs on every successful login, and its result is the token handed back.
    data["token"] = m_platform.Sessions().Open(account->m_strUserName);
    data["userId"] = account->m_strUserId;
    data["userName"] = account->m_strUserName;
    SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

void CSimHttpApi::OnDeviceTree(const httplib::Request& req, httplib::Response& res)
{
    if (!CheckToken(req, res, false))
        return;
    SendEnvelope(res, 200, kCodeSuccess, "success", &m_platform.Catalog().Tree());
}

void CSimHttpApi::OnSubscribeAddress(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    if (!CheckToken(req, res, false, &strUser))
        return;
    Json::Value data(Json::objectValue);
    data["subscribeAddress"] = m_addresses.m_strSubscribeAddress;
    data["imageAddress"] = m_addresses.m_strImageAddress;
    // subscribeUser echoes the token's own user name, while the password comes from m_addresses.
    data["subscribeUser"] = strUser;
    data["subscribePassword"] = m_addresses.m_strSubscribePassword;
    data["subscribeAddrType"] = 0;
    SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

void CSimHttpApi::OnSubscribe(const httplib::Request& req, httplib::Response& res)
{
    if (!CheckToken(req, res, false))
        return;
    // Defaults are msgId -1, waitSec 30 and msgNum 100; waitSec and msgNum are then capped at 60
    // and 1000, so waitSec=90&msgNum=5000 polls at most 60 s for at most 1000 messages.
    long long nMsgId = -1;
    long long nWaitSec = 0;
    long long nMsgNum = 0;
    // The checks short-circuit: the first bad parameter is the one reported and later ones are not
    // read.
    if (!QueryNumber(req, res, "msgId", -1, -1, nMsgId) || !QueryNumber(req, res, "waitSec", 0, 30, nWaitSec)
        || !QueryNumber(req, res, "msgNum", 1, kDefaultMsgNum, nMsgNum))
        return;
    const auto result = m_platform.Events().Poll(nMsgId, static_cast<size_t>(std::min<long long>(nMsgNum, kMaxMsgNum)),
                                                 std::chrono::seconds(std::min<long long>(nWaitSec, kMaxWaitSec)));
    Json::Value body(Json::objectValue);
    body["nextMsgId"] = static_cast<Json::Int64>(result.m_nNextMsgId);
    // totalCount is the number of messages in this answer.
    body["totalCount"] = static_cast<Json::UInt64>(result.m_vecMessages.size());
    Json::Value& results = body["results"] = Json::Value(Json::arrayValue);
    for (const auto& strMessage : result.m_vecMessages)
        results.append(strMessage);
    // The poll answer is bare JSON, not the envelope.
    SendJson(res, 200, body);
}

void CSimHttpApi::OnGetAlarmMessage(const httplib::Request& req, httplib::Response& res)
{
    if (!CheckToken(req, res, false))
        return;
    // A missing alarmCode is a 400; an alarmCode that Find does not know is a 404.
    if (!req.has_param("alarmCode")) {
        SendEnvelope(res, 400, kCodeBadRequest, "query parameter alarmCode is missing");
        return;
    }
    CSimAlarmBook::SAlarm alarm;
    if (!m_platform.Alarms().Find(req.get_param_value("alarmCode"), alarm)) {
        SendEnvelope(res, 404, kCodeNotFound, "unknown alarm");
        return;
    }
    Json::Value data(Json::objectValue);
    data["alarmCode"] = alarm.m_strAlarmCode;
    data["handleStatus"] = alarm.m_nHandleStatus;
    data["handleMessage"] = alarm.m_strHandleMessage;
    data["alarmDescribe"] = alarm.m_strDescribe;
    SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

void CSimHttpApi::OnHandleAlarm(const httplib::Request& req, httplib::Response& res)
{
    std::string strTokenUser;
    if (!CheckToken(req, res, false, &strTokenUser))
        return;
    Json::Value body;
    if (!ParseBody(req, res, body))
        return;
    if (!body.isObject()) {
        SendEnvelope(res, 400, kCodeBadRequest, "the body must be a JSON object");
        return;
    }
    const Json::Value& user = body["handleUser"];
    const Json::Value& message = body["handleMessage"];
    // Absent fields read as null and pass; only a present non-string is refused.
    if ((!user.isNull() && !user.isString()) || (!message.isNull() && !message.isString())) {
        SendEnvelope(res, 400, kCodeBadRequest, "handleUser and handleMessage must be strings");
        return;
    }
    const std::string strAlarmCode = req.matches[1];
    CSimAlarmBook::SAlarm alarm;
    // The alarm is looked up before handleStat is checked, so an unknown alarm with a bad
    // handleStat answers 404, not 400.
    if (!m_platform.Alarms().Find(strAlarmCode, alarm)) {
        SendEnvelope(res, 404, kCodeNotFound, "unknown alarm");
        return;
    }
    const Json::Value& stat = body["handleStat"];
    // isInt refuses fractions and strings; only 1 to 5 pass.
    if (!stat.isInt() || stat.asInt() < 1 || stat.asInt() > 5) {
        SendEnvelope(res, 400, kCodeBadRequest, "handleStat must be a whole number from 1 to 5");
        return;
    }
    // Who handled it: as sent, else the logged-in user.
    const std::string strUser = user.isString() && !user.asString().empty() ? user.asString() : strTokenUser;
    // A missing handleMessage is passed as an empty string; Handle returning false is also
    // answered as an unknown alarm.
    if (!m_platform.Alarms().Handle(strAlarmCode, stat.asInt(), message.isString() ? message.asString() : "",
                                    strUser)) {
        SendEnvelope(res, 404, kCodeNotFound, "unknown alarm");
        return;
    }
    SendEnvelope(res, 200, kCodeSuccess, "success");
}

void CSimHttpApi::OnAlarmPlan(const httplib::Request& req, httplib::Response& res)
{
    // Only this route percent-decodes the token before the session lookup.
    if (!CheckToken(req, res, true))
        return;
    long long nPlanId = 0;
    Json::Value plan;
    // A non-numeric or negative id is answered as an unknown plan, 404, not as a bad request.
    if (!CSimNumber::ParseWhole(req.matches[1], 0, 1LL << 31, nPlanId)
        || !m_platform.Catalog().Plan(static_cast<int>(nPlanId), plan)) {
        SendEnvelope(res, 404, kCodeNotFound, "unknown alarm plan");
        return;
    }
    SendJson(res, 200, plan);
}

void CSimHttpApi::OnPicture(const httplib::Request& req, httplib::Response& res)
{
    if (!CheckToken(req, res, false))
        return;
    std::string strJpeg;
    // Contains separates a path the picture store knows but Fetch could not produce (500/1500)
    // from one it has never held (404).
    if (!m_platform.Pictures().Fetch(req.path, strJpeg)) {
        if (m_platform.Pictures().Contains(req.path))
            SendEnvelope(res, 500, 1500, "the picture could not be drawn");
        else
            SendEnvelope(res, 404, kCodeNotFound, "no such picture");
        return;
    }
    res.status = 200;
    res.set_content(strJpeg, "image/jpeg");
}

void CSimHttpApi::OnSimAlarms(const httplib::Request& req, httplib::Response& res)
{
    Json::Value body;
    if (!ParseBody(req, res, body))
        return;
    CSimPlatform::SPublishResult result;
    std::string strError;
    // Publish validates the body itself; its error text goes to the client in a 400/1400 envelope.
    if (!m_platform.Publish(body, result, strError)) {
        SendEnvelope(res, 400, kCodeBadRequest, strError);
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["published"] = result.m_nPublished;
    answer["firstMsgId"] = static_cast<Json::Int64>(result.m_nFirstMsgId);
    SendJson(res, 200, answer);
}

void CSimHttpApi::OnSimHandled(const httplib::Request&, httplib::Response& res)
{
    // The handled log is sent as CSimAlarmBook returns it, without an envelope.
    SendJson(res, 200, m_platform.Alarms().HandledLog());
}

} // namespace PyrandelSim
