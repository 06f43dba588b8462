/*
 * Serves the rights, operation-log and device-recording endpoints, plus /sim routes for tests.
 * Token endpoints go through Accept, which checks the session, parses the JSON and requires an
 * object. Recording endpoints then pass ReadTarget for the channel and stream type before the
 * recorder is called. A test-set delay, shared through a mutex and a condition variable, can hold
 * back the rights answer: OnSimRightsHold sets it and WaitRightsHold blocks on it. Log entries and
 * recorder calls get the server's wall clock in milliseconds.
 */
#include "CSimOperationsApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimNumber.h"
#include "CSimPlatform.h"
#include "CSimRights.h"

#include <chrono>

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeConflict = 1409;
// Texts the log keeps: enough for any sentence a client writes, not a way to fill the memory.
constexpr Json::ArrayIndex kMaxTextBytes = 4096;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SendBad(httplib::Response& res, const std::string& strDesc)
{
    CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, strDesc);
}

void SendOk(httplib::Response& res)
{
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success");
}

// "duration" as the API gives it (text of whole seconds); a number is taken too.
bool ReadDuration(const Json::Value& value, long long& nSeconds)
{
    // Integers are range-checked directly and strings go through ParseWhole, so "60" and 60 both
    // give 60, while "60s" and 0 fail.
    if (value.isIntegral()) {
        nSeconds = value.asInt64();
        return nSeconds >= 1 && nSeconds <= CSimOperationsApi::kMaxDurationSec;
    }
    return value.isString()
           && CSimNumber::ParseWhole(value.asString(), 1, CSimOperationsApi::kMaxDurationSec, nSeconds);
}

} // namespace

CSimOperationsApi::CSimOperationsApi(CSimPlatform& platform)
    : m_platform(platform)
{
}

void CSimOperationsApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    server.Get("/videoService/accounts/rights", [this](const Request& q, Response& r) { OnRights(q, r); });
    server.Post("/videoService/logs/operations", [this](const Request& q, Response& r) { OnOperationLog(q, r); });
    server.Post("/videoService/record/device/start", [this](const Request& q, Response& r) { OnRecordStart(q, r); });
    server.Post("/videoService/record/device/stop", [this](const Request& q, Response& r) { OnRecordStop(q, r); });
    // The /sim routes take no token; any input they use comes from the query.
    server.Get("/sim/rights", [this](const Request& q, Response& r) { OnSimRights(q, r); });
    server.Get("/sim/operationLog", [this](const Request& q, Response& r) { OnSimOperationLog(q, r); });
    server.Get("/sim/deviceRecords", [this](const Request& q, Response& r) { OnSimDeviceRecords(q, r); });
    server.Post("/sim/rights/hold", [this](const Request& q, Response& r) { OnSimRightsHold(q, r); });
}

bool CSimOperationsApi::Accept(const httplib::Request& req, httplib::Response& res, std::string& strUser,
                               Json::Value& body) const
{
    // Each failure writes its own answer, so callers just return on false.
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res, false, &strUser))
        return false;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError)) {
        SendBad(res, "malformed JSON body: " + strError);
        return false;
    }
    if (!body.isObject()) {
        SendBad(res, "the body must be a JSON object");
        return false;
    }
    return true;
}

bool CSimOperationsApi::ReadTarget(const Json::Value& body, httplib::Response& res, std::string& strChannel,
                                   int& nStreamType) const
{
    if (!body["channel"].isString() || body["channel"].asString().empty()) {
        SendBad(res, "channel must be a non-empty string");
        return false;
    }
    const Json::Value& stream = body["streamType"];
    // streamType must be a JSON integer, so "2" as text fails here, although duration accepts
    // text.
    if (!stream.isIntegral() || stream.asInt64() < 1 || stream.asInt64() > 3) {
        SendBad(res, "streamType must be 1, 2 or 3");
        return false;
    }
    strChannel = body["channel"].asString();
    nStreamType = stream.asInt();
    // Field errors (400) are reported before an unknown channel (404).
    if (!m_platform.Catalog().FindChannel(strChannel)) {
        CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "unknown channel " + strChannel);
        return false;
    }
    return true;
}

void CSimOperationsApi::OnRights(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res, false, &strUser))
        return;
    // The hold delays the answer after the session check and before the rights are built.
    WaitRightsHold();
    const Json::Value data = CSimRights::ForUser(strUser);
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

void CSimOperationsApi::WaitRightsHold()
{
    std::unique_lock<std::mutex> lock(m_mutexHold);
    // The hold is not cleared after waiting, so every rights request waits while it stays above
    // zero.
    if (m_nHoldMs <= 0)
        return;
    // The deadline is fixed from the value read on entry. Setting ms to 0 wakes waiters at once,
    // while a new nonzero value leaves them waiting until their first deadline. Example: with a
    // hold of 5000, a rights request waits up to 5 s unless ms=0 arrives first.
    m_cvHold.wait_for(lock, std::chrono::milliseconds(m_nHoldMs), [this] { return m_nHoldMs <= 0; });
}

void CSimOperationsApi::OnSimRightsHold(const httplib::Request& req, httplib::Response& res)
{
    long long nMs = 0;
    // A missing ms reads as empty text, which ParseWhole refuses, so the answer is 400.
    if (!CSimNumber::ParseWhole(req.get_param_value("ms"), 0, 120000, nMs)) {
        SendBad(res, "ms must be a whole number from 0 to 120000");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexHold);
        m_nHoldMs = nMs;
    }
    // The notification comes after the mutex is released; waiters re-check m_nHoldMs before
    // returning.
    m_cvHold.notify_all();
    SendOk(res);
}

void CSimOperationsApi::OnOperationLog(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    Json::Value body;
    if (!Accept(req, res, strUser, body))
        return;
    if (!body["type"].isIntegral() || !body["text"].isString() || !body["module"].isString()) {
        SendBad(res, "type must be a whole number, text and module strings");
        return;
    }
    // Each field is limited separately, so text and module together may reach twice the cap.
    if (body["text"].asString().size() > kMaxTextBytes || body["module"].asString().size() > kMaxTextBytes) {
        SendBad(res, "text and module hold at most 4096 bytes");
        return;
    }
    CSimOperationLog::SEntry entry;
    entry.m_nType = body["type"].asInt();
    entry.m_strText = body["text"].asString();
    entry.m_strModule = body["module"].asString();
    // The user comes from the session and the time from the server; the body cannot set either.
    entry.m_strUserName = strUser;
    entry.m_nTimeMs = NowMs();
    m_log.Add(std::move(entry));
    SendOk(res);
}

void CSimOperationsApi::OnRecordStart(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    Json::Value body;
    std::string strChannel;
    int nStreamType = 0;
    if (!Accept(req, res, strUser, body) || !ReadTarget(body, res, strChannel, nStreamType))
        return;
    long long nDuration = 0;
    if (!ReadDuration(body["duration"], nDuration)) {
        SendBad(res, "duration must be whole seconds from 1 to 604800");
        return;
    }
    // Only AlreadyRecording is refused; every other result answers success.
    if (m_recorder.Start(strChannel, nStreamType, nDuration, strUser, NowMs())
        == CSimDeviceRecorder::AlreadyRecording) {
        CSimHttpApi::SendEnvelope(res, 409, kCodeConflict, "the device already records this stream");
        return;
    }
    SendOk(res);
}

void CSimOperationsApi::OnRecordStop(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    Json::Value body;
    std::string strChannel;
    int nStreamType = 0;
    if (!Accept(req, res, strUser, body) || !ReadTarget(body, res, strChannel, nStreamType))
        return;
    // Stopping a stream the device is not recording answers 409 rather than success.
    if (m_recorder.Stop(strChannel, nStreamType, strUser, NowMs()) == CSimDeviceRecorder::NotRecording) {
        CSimHttpApi::SendEnvelope(res, 409, kCodeNotRecording, "the device does not record this stream");
        return;
    }
    SendOk(res);
}

void CSimOperationsApi::OnSimRights(const httplib::Request& req, httplib::Response& res)
{
    if (!req.has_param("user") || req.get_param_value("user").empty()) {
        SendBad(res, "query parameter user is missing");
        return;
    }
    // No session is checked; the user named in the query gets its rights.
    CSimHttpApi::SendJson(res, 200, CSimRights::ForUser(req.get_param_value("user")));
}

void CSimOperationsApi::OnSimOperationLog(const httplib::Request&, httplib::Response& res)
{
    CSimHttpApi::SendJson(res, 200, m_log.ToJson());
}

void CSimOperationsApi::OnSimDeviceRecords(const httplib::Request&, httplib::Response& res)
{
    // The recorder receives the current time, so its report can depend on when it is asked.
    CSimHttpApi::SendJson(res, 200, m_recorder.ToJson(NowMs()));
}

} // namespace PyrandelSim
