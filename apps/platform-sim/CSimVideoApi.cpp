/*
 * HTTP handlers that serve simulated cameras as MJPEG: live, playback and single-frame snapshots.
 * Each handler checks the login session first, then resolves the channel and parses its query.
 * Each helper writes its own error envelope, so a handler just returns on failure. Streams build a
 * CSimVideoScene and hand it to a CSimMjpegStream entered in the shared hub. A chunked content
 * provider then keeps the worker thread until the answer ends. Live answers are also counted in
 * m_pLive while they run.
 */
#include "CSimVideoApi.h"

#include "CSimFisheyeLens.h"
#include "CSimHttpApi.h"
#include "CSimNumber.h"
#include "CSimPeerSocket.h"
#include "CSimPlatform.h"
#include "CSimStreamHub.h"
#include "CSimVideoScene.h"

#include <QDateTime>

#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace PyrandelSim {

namespace {

// Application codes sent in the envelope next to the HTTP status.
constexpr int kCodeBadRequest = 1400;
constexpr int kCodeRefused = 1403;
constexpr int kCodeNotFound = 1404;
constexpr int kCodeInternal = 1500;
constexpr int kCodeStopping = 1503;
constexpr int kCodeNoAnswer = 1504;
// 9999-12-31 23:59:59 UTC: as far as a date is worth showing.
constexpr long long kLatestSec = 253402300799LL;
// How often a held request looks whether its client is still there.
constexpr std::chrono::milliseconds kHoldCheck{200};

void SendError(httplib::Response& res, int nStatus, int nCode, const std::string& strDesc)
{
    CSimHttpApi::SendEnvelope(res, nStatus, nCode, strDesc);
}

// Wall-clock milliseconds since 1970; used both as the scene's time and as the shown stamp.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// TextAvailable caches its answer in a static on first call, so calling it here fixes it on the
// starting thread.
CSimVideoApi::CSimVideoApi(CSimPlatform& platform, CSimStreamHub& hub, int nFps)
    : m_platform(platform)
    , m_hub(hub)
    , m_nFps(nFps)
{
    // Settles the font question here, on the thread that starts the server.
    if (!CSimVideoScene::TextAvailable())
        std::cerr << "platform-sim: no fonts; video frames are drawn without text" << std::endl;
}

QSize CSimVideoApi::FrameSize(int nStream)
{
    // Any stream other than 1 gets the sub-stream size.
    return nStream == kMainStream ? QSize(1280, 720) : QSize(640, 360);
}

bool CSimVideoApi::HasStreamRight(int nSubStreamRight, int nStream)
{
    // Example: subStreamRight 2 allows stream 2 but not stream 3.
    switch (nStream) {
    case kMainStream: return true;
    case 2: return nSubStreamRight == 0 || nSubStreamRight == 2 || nSubStreamRight == 3;
    case 3: return nSubStreamRight == 0 || nSubStreamRight == 3;
    default: return false;
    }
}

void CSimVideoApi::Register(httplib::Server& server)
{
    using httplib::Request;
    using httplib::Response;
    // The lambdas capture this, so the object must outlive the server.
    server.Get("/videoService/media/live", [this](const Request& q, Response& r) { OnLive(q, r); });
    server.Get("/videoService/media/playback", [this](const Request& q, Response& r) { OnPlayback(q, r); });
    server.Get("/videoService/media/snapshot", [this](const Request& q, Response& r) { OnSnapshot(q, r); });
    // Unlike the media routes, this one does not check a session.
    server.Get("/sim/streams",
               [this](const Request&, Response& r) { CSimHttpApi::SendJson(r, 200, m_pLive->ToJson()); });
}

const CSimDeviceCatalog::SChannel* CSimVideoApi::FindChannel(const httplib::Request& req, httplib::Response& res) const
{
    // An empty value is treated like a missing one.
    if (!req.has_param("channel") || req.get_param_value("channel").empty()) {
        SendError(res, 400, kCodeBadRequest, "query parameter channel is missing");
        return nullptr;
    }
    const CSimDeviceCatalog::SChannel* pChannel = m_platform.Catalog().FindChannel(req.get_param_value("channel"));
    // On null the answer is already written; callers only return.
    if (!pChannel)
        SendError(res, 404, kCodeNotFound, "unknown channel");
    return pChannel;
}

bool CSimVideoApi::RefuseRtspChannel(const CSimDeviceCatalog::SChannel& channel, httplib::Response& res)
{
    // Only MJPEG channels can be served by these routes.
    if (channel.m_eCodec == CSimDeviceCatalog::ECodec::Mjpeg)
        return false;
    SendError(res, 403, kCodeRefused, "the channel sends RTSP video: ask /videoService/media/url");
    return true;
}

bool CSimVideoApi::ReadStream(const httplib::Request& req, httplib::Response& res,
                              const CSimDeviceCatalog::SChannel& channel, int& nStream)
{
    long long nValue = kMainStream;
    // Absent stream keeps the default 1; a present value must parse as a whole number from 1 to 3.
    if (req.has_param("stream") && !CSimNumber::ParseWhole(req.get_param_value("stream"), 1, 3, nValue)) {
        SendError(res, 400, kCodeBadRequest, "query parameter stream must be 1, 2 or 3");
        return false;
    }
    nStream = static_cast<int>(nValue);
    if (!HasStreamRight(channel.m_nSubStreamRight, nStream)) {
        SendError(res, 403, kCodeRefused, "the channel has no right to this sub stream");
        return false;
    }
    return true;
}

bool CSimVideoApi::ReadWindow(const httplib::Request& req, httplib::Response& res, long long& nStart, long long& nEnd,
                              double& dSpeed)
{
    // Both bounds are required and limited to 0..kLatestSec, so the later *1000 in OnPlayback
    // cannot overflow.
    if (!CSimNumber::ParseWhole(req.get_param_value("start"), 0, kLatestSec, nStart)
        || !CSimNumber::ParseWhole(req.get_param_value("end"), 0, kLatestSec, nEnd)) {
        SendError(res, 400, kCodeBadRequest, "query parameters start and end must be whole seconds since 1970");
        return false;
    }
    // A zero-length window (end == start) is refused too.
    if (nEnd <= nStart) {
        SendError(res, 400, kCodeBadRequest, "end must be after start");
        return false;
    }
    // Example: start 0 and end 86400 pass; end 86401 is refused.
    if (nEnd - nStart > kMaxWindowSec) {
        SendError(res, 400, kCodeBadRequest, "the window is longer than 24 hours");
        return false;
    }
    dSpeed = 1.0;
    // Speed defaults to 1.0; when given, it must lie in kMinSpeed..kMaxSpeed.
    if (req.has_param("speed")
        && !CSimNumber::ParseNumber(req.get_param_value("speed"), kMinSpeed, kMaxSpeed, dSpeed)) {
        SendError(res, 400, kCodeBadRequest, "query parameter speed must be a number from 0.0625 to 64");
        return false;
    }
    return true;
}

void CSimVideoApi::OnLive(const httplib::Request& req, httplib::Response& res)
{
    std::string strUser;
    // The user name returned here is what the video lock is checked against below.
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res, false, &strUser))
        return;
    const CSimDeviceCatalog::SChannel* pChannel = FindChannel(req, res);
    int nStream = kMainStream;
    // Short-circuit order matters: each check answers its own error, and later checks run only
    // when earlier ones pass.
    if (!pChannel || RefuseRtspChannel(*pChannel, res) || !ReadStream(req, res, *pChannel, nStream))
        return;
    CSimMjpegStream::SPlan plan;
    plan.m_nFps = m_nFps;
    using EBehaviour = CSimDeviceCatalog::ELiveBehaviour;
    switch (pChannel->m_eLive) {
    case EBehaviour::Offline: SendError(res, 404, kCodeNotFound, "channel offline"); return;
    case EBehaviour::Refuses: SendError(res, 403, kCodeRefused, "stream refused"); return;
    // No stream is built; the request just waits, and the handler returns only once the hold ends.
    case EBehaviour::NeverAnswers: HoldWithoutAnswer(req, res); return;
    // The stream plays normally and is cut after the channel's configured seconds.
    case EBehaviour::DropsAfter: plan.m_dDropAfterSec = pChannel->m_dDropAfterSec; break;
    case EBehaviour::Normal: break;
    }
    // Video lock: another user's lock refuses the stream, and a lock taken later ends it.
    plan.m_pLockViewer = m_platform.Locks().Watch(pChannel->m_strCode, strUser);
    // A null watcher means another user holds the lock.
    if (!plan.m_pLockViewer) {
        SendError(res, 403, kCodeRefused, "the channel is locked by another user");
        return;
    }
    plan.m_bIvs = pChannel->m_bIvs;
    StartStream(req, res, *pChannel, nStream, plan);
}

void CSimVideoApi::OnPlayback(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    const CSimDeviceCatalog::SChannel* pChannel = FindChannel(req, res);
    int nStream = kMainStream;
    long long nStart = 0;
    long long nEnd = 0;
    double dSpeed = 1.0;
    // Playback ignores liveBehaviour and video locks; the window is read last, so its errors come
    // only for a valid channel and stream.
    if (!pChannel || RefuseRtspChannel(*pChannel, res) || !ReadStream(req, res, *pChannel, nStream)
        || !ReadWindow(req, res, nStart, nEnd, dSpeed))
        return;
    // Recordings live on the platform's storage: they play whatever the camera does now.
    CSimMjpegStream::SPlan plan;
    plan.m_nFps = m_nFps;
    plan.m_bRecorded = true;
    plan.m_nStartMs = nStart * 1000;
    plan.m_nEndMs = nEnd * 1000;
    plan.m_dSpeed = dSpeed;
    StartStream(req, res, *pChannel, nStream, plan);
}

void CSimVideoApi::OnSnapshot(const httplib::Request& req, httplib::Response& res)
{
    if (!CSimHttpApi::CheckSession(m_platform.Sessions(), req, res))
        return;
    const CSimDeviceCatalog::SChannel* pChannel = FindChannel(req, res);
    int nStream = kMainStream;
    // Snapshots skip RefuseRtspChannel, so H.264/H.265 channels still get a JPEG; offline is
    // judged by m_bOnline, not by m_eLive.
    if (!pChannel || !ReadStream(req, res, *pChannel, nStream))
        return;
    if (!pChannel->m_bOnline) {
        SendError(res, 404, kCodeNotFound, "channel offline");
        return;
    }
    // One time value drives the picture, the caption and the X-Frame-Time header, so they agree.
    const int64_t nNowMs = NowMs();
    CSimVideoScene scene(pChannel->m_strCode, QString::fromStdString(pChannel->m_strName), FrameSize(nStream));
    if (pChannel->m_bPtz)
        scene.SetPtzHead(m_platform.Ptz().Head(pChannel->m_strCode));
    // fisheye cameras
    if (pChannel->m_bFisheye)
        scene.SetFisheyeLens(std::make_shared<CSimFisheyeLens>(FrameSize(nStream)));
    // Jpeg returns a reference into the scene's buffer; set_content is called while the scene is
    // still alive.
    const QByteArray& jpeg = scene.Jpeg(
        nNowMs, QDateTime::fromMSecsSinceEpoch(nNowMs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        kSnapshotQuality);
    // An empty buffer is how the scene reports an encoder failure.
    if (jpeg.isEmpty()) {
        SendError(res, 500, kCodeInternal, "the snapshot could not be encoded");
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Time", std::to_string(nNowMs));
    res.set_header("X-Stream", std::to_string(nStream));
    res.set_content(jpeg.constData(), static_cast<size_t>(jpeg.size()), "image/jpeg");
}

void CSimVideoApi::StartStream(const httplib::Request& req, httplib::Response& res,
                               const CSimDeviceCatalog::SChannel& channel, int nStream,
                               const CSimMjpegStream::SPlan& plan)
{
    // The scene is moved into the stream, which draws every frame from it.
    auto pScene = std::make_unique<CSimVideoScene>(channel.m_strCode, QString::fromStdString(channel.m_strName),
                                                   FrameSize(nStream));
    if (channel.m_bPtz)
        pScene->SetPtzHead(m_platform.Ptz().Head(channel.m_strCode));
    // fisheye cameras: the picture through the lens, described in the answer
    std::shared_ptr<CSimFisheyeLens> pLens;
    if (channel.m_bFisheye) {
        pLens = std::make_shared<CSimFisheyeLens>(FrameSize(nStream));
        pScene->SetFisheyeLens(pLens);
    }
    bool bEntered = false;
    // bEntered comes back false when the hub refuses new entries.
    auto pStream = std::make_shared<CSimMjpegStream>(m_hub, CSimPeerSocket::Find(req), std::move(pScene), plan,
                                                     bEntered);
    if (!bEntered) {
        SendError(res, 503, kCodeStopping, "the server is stopping");
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache, no-store");
    res.set_header("X-Stream", std::to_string(nStream));
    if (pLens)
        res.set_header("X-Fisheye", pLens->Header());
    // The provider holds the stream; it ends (and leaves the hub) with the answer. A live answer is counted
    // as served for as long.
    std::shared_ptr<void> pLiveMark = plan.m_bRecorded ? nullptr : m_pLive->Open(channel.m_strCode, nStream);
    // The lambda holds pStream and pLiveMark by value, so both stay alive exactly as long as
    // httplib keeps the provider; releasing it ends the stream and the live count.
    res.set_chunked_content_provider(
        CSimMjpegStream::ContentType(),
        [pStream, pLiveMark](size_t, httplib::DataSink& sink) { return pStream->Step(sink); });
}

void CSimVideoApi::HoldWithoutAnswer(const httplib::Request& req, httplib::Response& res)
{
    // Can be negative when the request's socket is not found; the peer check and shutdown are then
    // skipped.
    const int nSocket = CSimPeerSocket::Find(req);
    uint64_t nTicket = 0;
    // Entering the hub lets a server stop wake this wait.
    if (!m_hub.Enter(nSocket, nTicket)) {
        SendError(res, 503, kCodeStopping, "the server is stopping");
        return;
    }
    using Clock = CSimStreamHub::Clock;
    const auto tGiveUp = Clock::now() + kMaxHold;
    // The empty loop waits in slices of at most kHoldCheck, so a vanished client is noticed within
    // about 200 ms. It stops at the deadline, when the peer is gone, or when WaitUntil returns
    // false.
    while (Clock::now() < tGiveUp && !(nSocket >= 0 && CSimPeerSocket::PeerGone(nSocket))
           && m_hub.WaitUntil(std::min(tGiveUp, Clock::now() + kHoldCheck))) {
    }
    // Every successful Enter is paired with this Leave, whichever condition ended the loop.
    m_hub.Leave(nTicket);
    // Still no answer: the connection is closed under the client instead. The envelope below is
    // only for the log, or for the rare request whose socket could not be found.
    if (nSocket >= 0)
        ::shutdown(nSocket, SHUT_RDWR);
    SendError(res, 504, kCodeNoAnswer, "the device did not answer");
}

} // namespace PyrandelSim
