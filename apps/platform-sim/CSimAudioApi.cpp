/*
 * Serves the simulator's audio HTTP routes: a live G.711 tone per channel, and talk sessions with
 * an uplink body, a paced downlink and closing, plus /sim routes that show talk state or break a
 * downlink. Each streaming handler enters its connection into the stream hub before answering and
 * leaves it when the answer ends, so the hub can end waiting streams when the server stops.
 * Session state, formats and encoding come from the talk book, and the platform supplies login
 * sessions and the device catalog.
 */
#include "CSimAudioApi.h"

#include "CSimHttpApi.h"
#include "CSimJson.h"
#include "CSimPeerSocket.h"
#include "CSimPlatform.h"
#include "CSimStreamHub.h"
#include "CSimTalkBook.h"
#include "CSimToneSource.h"

#include <cstdlib>

namespace PyrandelSim {

namespace {

constexpr int kCodeSuccess = 1000;
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeBusy = 1409;
constexpr int kCodeFormat = 1701;
constexpr int kCodeStopping = 1503;
// Piece length in samples is counted at 8000 samples per second times kPieceMs.
constexpr int kSamplesPerPiece = 8000 * CSimAudioApi::kPieceMs / 1000;
constexpr const char* kAudioType = "audio/basic";

// One paced stream of G.711 pieces; leaves the hub when the answer ends.
struct SPacedAudio
{
    CSimStreamHub& m_hub;
    uint64_t m_nTicket = 0;
    CSimToneSource m_tone;
    CSimTalkBook::SFormat m_format;
    // The first due time is the construction time, so the first piece goes out at once.
    CSimStreamHub::Clock::time_point m_tNext = CSimStreamHub::Clock::now();

    SPacedAudio(CSimStreamHub& hub, double dToneHz, CSimTalkBook::SFormat format)
        : m_hub(hub)
        , m_tone(dToneHz)
        , m_format(format)
    {
    }
    // Sends the next piece once it is due; false when the server stops or the peer is gone.
    bool Step(httplib::DataSink& sink)
    {
        if (!m_hub.WaitUntil(m_tNext))
            return false;
        // The next due time advances from the previous one, not from now, so slow sends do not
        // make the pacing drift.
        m_tNext += std::chrono::milliseconds(CSimAudioApi::kPieceMs);
        const std::string strPiece = CSimTalkBook::Encode(m_format, m_tone.Next(kSamplesPerPiece));
        return sink.write(strPiece.data(), strPiece.size());
    }
};

void SendError(httplib::Response& res, int nStatus, int nCode, const std::string& strDesc)
{
    CSimHttpApi::SendEnvelope(res, nStatus, nCode, strDesc);
}

std::string ClientOf(const httplib::Request& req)
{
    // Sessions of one login are one client.
    return req.get_header_value("X-Subject-Token");
}

// A missing or null field yields nDefault; a present field that is not an int fails, so
// "bits":"16" is refused while an absent bits becomes 16.
bool ReadInt(const Json::Value& body, const char* szName, int nDefault, int& nValue)
{
    const Json::Value& value = body[szName];
    if (value.isNull()) {
        nValue = nDefault;
        return true;
    }
    if (!value.isInt())
        return false;
    nValue = value.asInt();
    return true;
}

} // namespace

CSimAudioApi::CSimAudioApi(CSimPlatform& platform, CSimStreamHub& hub, CSimTalkBook& talk)
    : m_platform(platform)
    , m_hub(hub)
    , m_talk(talk)
{
}

void CSimAudioApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    // The session routes capture the numeric id as matches[1], which SessionOf reads.
    server.Get("/videoService/media/audio", [this](const Request& q, Response& r) { OnAudio(q, r); });
    server.Post("/videoService/talk/sessions", [this](const Request& q, Response& r) { OnOpenSession(q, r); });
    server.Put("/videoService/talk/sessions/([0-9]+)/uplink",
               [this](const Request& q, Response& r, const httplib::ContentReader& reader) { OnUplink(q, r, reader); });
    server.Get("/videoService/talk/sessions/([0-9]+)/downlink",
               [this](const Request& q, Response& r) { OnDownlink(q, r); });
    server.Delete("/videoService/talk/sessions/([0-9]+)",
                  [this](const Request& q, Response& r) { OnCloseSession(q, r); });
    server.Get("/sim/talk", [this](const Request& q, Response& r) { OnSimTalk(q, r); });
    server.Post("/sim/talk/break", [this](const Request& q, Response& r) { OnSimTalkBreak(q, r); });
}

void CSimAudioApi::OnAudio(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    if (!req.has_param("channel")) {
        SendError(res, 400, kCodeBadRequest, "query parameter channel is missing");
        return;
    }
    const CSimDeviceCatalog::SChannel* pChannel = m_platform.Catalog().FindChannel(req.get_param_value("channel"));
    if (pChannel == nullptr || !pChannel->m_bOnline || !pChannel->m_bAudio) {
        SendError(res, 404, kCodeNotFound, pChannel ? "the channel has no sound" : "no such channel");
        return;
    }
    CSimTalkBook::SFormat format;
    format.m_nAudioType = CSimTalkBook::kAudioG711Mu;
    // The stream state is shared because both provider lambdas hold it after this handler returns.
    auto pAudio = std::make_shared<SPacedAudio>(m_hub, CSimToneSource::kChannelToneHz, format);
    if (!m_hub.Enter(CSimPeerSocket::Find(req), pAudio->m_nTicket)) {
        SendError(res, 503, kCodeStopping, "the server is stopping");
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache, no-store");
    // Each provider call sends one paced piece, and returning false ends the answer; the release
    // lambda leaves the hub however the answer ends.
    res.set_chunked_content_provider(
        kAudioType, [pAudio](size_t, httplib::DataSink& sink) { return pAudio->Step(sink); },
        [pAudio](bool) { pAudio->m_hub.Leave(pAudio->m_nTicket); });
}

void CSimAudioApi::OnOpenSession(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    Json::Value body;
    std::string strError;
    if (!CSimJson::Parse(req.body, body, strError) || !body.isObject() || !body["target"].isString()) {
        SendError(res, 400, kCodeBadRequest, "the body must be an object with a \"target\" text");
        return;
    }
    CSimTalkBook::SFormat format;
    int nKind = 0;
    // Defaults are kind 0, audioType 0, bits 16 and sampleRate 8000; checking stops at the first
    // field that is not a whole number.
    if (!ReadInt(body, "kind", 0, nKind) || !ReadInt(body, "audioType", 0, format.m_nAudioType)
        || !ReadInt(body, "bits", 16, format.m_nBits) || !ReadInt(body, "sampleRate", 8000, format.m_nSampleRate)) {
        SendError(res, 400, kCodeBadRequest, "kind, audioType, bits and sampleRate are whole numbers");
        return;
    }
    int nSessionId = 0;
    const auto Describe = [](const CSimTalkBook::SFormat& f) {
        Json::Value value(Json::objectValue);
        value["audioType"] = f.m_nAudioType;
        value["bits"] = f.m_nBits;
        value["sampleRate"] = f.m_nSampleRate;
        return value;
    };
    // The reply describes format after Open, so it shows whatever Open left in it.
    switch (m_talk.Open(body["target"].asString(), nKind, ClientOf(req), format, nSessionId)) {
    case CSimTalkBook::EOpen::Opened: {
        Json::Value data = Describe(format);
        data["sessionId"] = nSessionId;
        CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success", &data);
        return;
    }
    case CSimTalkBook::EOpen::UnknownTarget: SendError(res, 404, kCodeNotFound, "no such target"); return;
    case CSimTalkBook::EOpen::Busy: SendError(res, 409, kCodeBusy, "the target talks with another client"); return;
    case CSimTalkBook::EOpen::FormatRefused: {
        const Json::Value data = Describe(format);
        CSimHttpApi::SendEnvelope(res, 400, kCodeFormat, "format not supported", &data);
        return;
    }
    case CSimTalkBook::EOpen::BadRequest: SendError(res, 400, kCodeBadRequest, "kind must be 1, 2 or 4"); return;
    }
}

bool CSimAudioApi::SessionOf(const httplib::Request& req, httplib::Response& res, int& nSessionId) const
{
    // A missing capture gives id 0, which then has to pass IsOpen like any other id.
    nSessionId = req.matches.size() > 1 ? std::atoi(req.matches[1].str().c_str()) : 0;
    if (!m_talk.IsOpen(nSessionId)) {
        SendError(res, 404, kCodeNotFound, "no such session");
        return false;
    }
    return true;
}

void CSimAudioApi::OnUplink(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
{
    int nSessionId = 0;
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res) || !SessionOf(req, res, nSessionId))
        return;
    // The body lasts as long as the talk; a session that ends stops taking it. The hub cuts the
    // connection when the server stops.
    uint64_t nTicket = 0;
    if (!m_hub.Enter(CSimPeerSocket::Find(req), nTicket)) {
        SendError(res, 503, kCodeStopping, "the server is stopping");
        return;
    }
    // The reader hands each received block to AddUplink, and a false return stops the reading.
    const bool bRead = reader(
        [&](const char* pData, size_t nSize) { return m_talk.AddUplink(nSessionId, pData, nSize); });
    m_hub.Leave(nTicket);
    // A read that stopped while the session is still open still gets the success answer.
    if (!bRead && !m_talk.IsOpen(nSessionId)) {
        SendError(res, 404, kCodeNotFound, "the session ended");
        return;
    }
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success");
}

void CSimAudioApi::OnDownlink(const httplib::Request& req, httplib::Response& res)
{
    int nSessionId = 0;
    CSimTalkBook::SFormat format;
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res) || !SessionOf(req, res, nSessionId)
        || !m_talk.FormatOf(nSessionId, format))
        return;
    auto pAudio = std::make_shared<SPacedAudio>(m_hub, CSimToneSource::kDeviceToneHz, format);
    if (!m_hub.Enter(CSimPeerSocket::Find(req), pAudio->m_nTicket)) {
        SendError(res, 503, kCodeStopping, "the server is stopping");
        return;
    }
    // Only a pointer to the talk book is captured, so the talk book must outlive every running
    // downlink answer.
    CSimTalkBook* pTalk = &m_talk;
    res.status = 200;
    res.set_header("Cache-Control", "no-cache, no-store");
    res.set_chunked_content_provider(
        kAudioType,
        [pAudio, pTalk, nSessionId](size_t, httplib::DataSink& sink) {
            // A session closed meanwhile ends the chunked body normally.
            if (!pTalk->IsOpen(nSessionId)) {
                sink.done();
                return true;
            }
            // A cut connection: no end of the chunked body.
            if (pTalk->TakeDownlinkBreak(nSessionId))
                return false;
            // Otherwise the next tone piece is sent once it is due, in the session's format.
            return pAudio->Step(sink);
        },
        [pAudio](bool) { pAudio->m_hub.Leave(pAudio->m_nTicket); });
}

void CSimAudioApi::OnCloseSession(const httplib::Request& req, httplib::Response& res)
{
    int nSessionId = 0;
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res) || !SessionOf(req, res, nSessionId))
        return;
    m_talk.Close(nSessionId, "closed by the client");
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success");
}

void CSimAudioApi::OnSimTalk(const httplib::Request&, httplib::Response& res)
{
    // Neither /sim handler checks a login session, unlike the videoService routes.
    CSimHttpApi::SendJson(res, 200, m_talk.Describe());
}

void CSimAudioApi::OnSimTalkBreak(const httplib::Request& req, httplib::Response& res)
{
    // A missing or non-numeric session parameter becomes 0.
    const int nSessionId = req.has_param("session") ? std::atoi(req.get_param_value("session").c_str()) : 0;
    // The downlink provider checks TakeDownlinkBreak before each piece and drops its connection
    // when a break is pending.
    if (!m_talk.BreakDownlink(nSessionId)) {
        SendError(res, 404, kCodeNotFound, "no such open session");
        return;
    }
    CSimHttpApi::SendEnvelope(res, 200, kCodeSuccess, "success");
}

} // namespace PyrandelSim
