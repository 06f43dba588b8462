/*
 * Hands out RTSP URLs for H.264 and H.265 channels. OnUrl checks the session, then reads and
 * validates the body through ReadRequest and ReadWindow. It then looks the channel up in the
 * catalog and checks its codec, sub-stream right, live state and lock, and whether the RTSP server
 * can serve the codec. Only when every check passes does it complete the grant with the session
 * user and the channel's name and codec and ask the server for a ticketed URL. The first failing
 * check decides the error envelope.
 */
#include "CSimMediaUrlApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimPlatform.h"
#include "CSimRtspServer.h"
#include "CSimVideoApi.h"

#include <cmath>

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeRefused = 1403;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeUnavailable = 1503;
// 9999-12-31 23:59:59 UTC: as far as a date is worth showing.
constexpr double kLatestSec = 253402300799.0;

bool IsWhole(const Json::Value& value, double dMin, double dMax)
{
    return value.isNumeric() && std::floor(value.asDouble()) == value.asDouble() && value.asDouble() >= dMin
           && value.asDouble() <= dMax;
}

bool ReadWindow(const Json::Value& body, CSimRtspTickets::SGrant& grant, std::string& strError)
{
    // Capping both values at kLatestSec keeps the asInt64 calls below within range.
    if (!IsWhole(body["start"], 0, kLatestSec) || !IsWhole(body["end"], 0, kLatestSec)) {
        strError = "start and end must be whole seconds since 1970";
        return false;
    }
    grant.m_nStartSec = body["start"].asInt64();
    grant.m_nEndSec = body["end"].asInt64();
    // An empty or reversed window is refused, so start 1000 with end 1000 fails here.
    if (grant.m_nEndSec <= grant.m_nStartSec) {
        strError = "end must be after start";
        return false;
    }
    if (grant.m_nEndSec - grant.m_nStartSec > CSimVideoApi::kMaxWindowSec) {
        strError = "the window is longer than 24 hours";
        return false;
    }
    // A missing speed means 1.0. The comparisons are negated so that a value comparing false both
    // ways is refused as well.
    const Json::Value speed = body.get("speed", 1.0);
    if (!speed.isNumeric() || !(speed.asDouble() >= CSimVideoApi::kMinSpeed)
        || !(speed.asDouble() <= CSimVideoApi::kMaxSpeed)) {
        strError = "speed must be a number from 0.0625 to 64";
        return false;
    }
    grant.m_dSpeed = speed.asDouble();
    return true;
}

} // namespace

CSimMediaUrlApi::CSimMediaUrlApi(CSimPlatform& platform, CSimRtspServer& rtsp)
    : m_platform(platform)
    , m_rtsp(rtsp)
{
}

void CSimMediaUrlApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    server.Post("/videoService/media/url", [this](const Request& q, Response& r) { OnUrl(q, r); });
    server.Get("/sim/rtsp",
               [this](const Request&, Response& r) { CSimHttpApi::SendJson(r, 200, m_rtsp.SessionsJson()); });
}

bool CSimMediaUrlApi::ReadRequest(const Json::Value& body, CSimRtspTickets::SGrant& grant, std::string& strError)
{
    // channel must be a non-empty string; stream defaults to 1 and mode to live, so {"channel":
    // "c1"} yields a live grant for sub stream 1.
    if (!body.isObject() || !body["channel"].isString() || body["channel"].asString().empty()) {
        strError = "the body needs a channel";
        return false;
    }
    grant.m_strChannel = body["channel"].asString();
    const Json::Value stream = body.get("stream", 1);
    if (!IsWhole(stream, 1, 3)) {
        strError = "stream must be 1, 2 or 3";
        return false;
    }
    grant.m_nStream = stream.asInt();
    const Json::Value mode = body.get("mode", "live");
    if (!mode.isString() || (mode.asString() != "live" && mode.asString() != "playback")) {
        strError = "mode must be live or playback";
        return false;
    }
    grant.m_bPlayback = mode.asString() == "playback";
    // start, end and speed mean nothing to a live session and are left alone there.
    return !grant.m_bPlayback || ReadWindow(body, grant, strError);
}

void CSimMediaUrlApi::OnUrl(const httplib::Request& req, httplib::Response& res)
{
    CSimRtspTickets::SGrant grant;
    // The session's user goes straight into the grant; on failure the early return leaves the
    // answer to CheckSession.
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res, false, &grant.m_strUser))
        return;
    Json::Value body;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError)) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, "malformed JSON body: " + strError);
        return;
    }
    if (!ReadRequest(body, grant, strError)) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, strError);
        return;
    }
    // The catalog lookup comes after all body checks, so a malformed request answers 400 even when
    // the channel is unknown.
    const CSimDeviceCatalog::SChannel* pChannel = m_platform.Catalog().FindChannel(grant.m_strChannel);
    if (!pChannel) {
        CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "unknown channel");
        return;
    }
    // MJPEG channels are refused before the stream right is checked, with a pointer to the HTTP
    // live endpoint.
    if (pChannel->m_eCodec == CSimDeviceCatalog::ECodec::Mjpeg) {
        CSimHttpApi::SendEnvelope(res, 400, kCodeBadRequest, "the channel sends MJPEG: use /videoService/media/live");
        return;
    }
    // The sub-stream right is checked for playback as well as for live.
    if (!CSimVideoApi::HasStreamRight(pChannel->m_nSubStreamRight, grant.m_nStream)) {
        CSimHttpApi::SendEnvelope(res, 403, kCodeRefused, "the channel has no right to this sub stream");
        return;
    }
    // As for MJPEG: recordings play whatever the camera does now; live video follows the channel.
    using EBehaviour = CSimDeviceCatalog::ELiveBehaviour;
    // Playback skips the offline, refusing and lock checks, so a recording can be fetched while
    // another user holds the channel's lock.
    if (!grant.m_bPlayback) {
        if (pChannel->m_eLive == EBehaviour::Offline) {
            CSimHttpApi::SendEnvelope(res, 404, kCodeNotFound, "channel offline");
            return;
        }
        if (pChannel->m_eLive == EBehaviour::Refuses) {
            CSimHttpApi::SendEnvelope(res, 403, kCodeRefused, "stream refused");
            return;
        }
        // The lock is keyed by the catalog's channel code and is tested when the URL is issued.
        if (m_platform.Locks().IsLockedAgainst(pChannel->m_strCode, grant.m_strUser)) {
            CSimHttpApi::SendEnvelope(res, 403, kCodeRefused, "the channel is locked by another user");
            return;
        }
    }
    // An empty text means the server can serve this codec; any other text becomes the 503
    // description.
    const std::string strUnavailable = m_rtsp.Unavailable(pChannel->m_eCodec);
    if (!strUnavailable.empty()) {
        CSimHttpApi::SendEnvelope(res, 503, kCodeUnavailable, strUnavailable);
        return;
    }
    grant.m_strChannelName = pChannel->m_strName;
    grant.m_eCodec = pChannel->m_eCodec;
    Json::Value data(Json::objectValue);
    // IssueUrl receives the complete grant, with user, stream, mode and, for playback, window and
    // speed. expires reports the ticket lifetime in seconds.
    data["url"] = m_rtsp.IssueUrl(grant);
    data["expires"] = m_rtsp.TicketLifetimeSec();
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &data);
}

} // namespace PyrandelSim
