/*
 * Runs one live preview cell: it keeps the caller's video parameters under m_mutex, starts and
 * replaces the stream run that fetches pictures, and answers queries from the shared
 * CPreviewStatus the run updates. The run is RTSP for channels whose codec is h264 or h265, and
 * otherwise an HTTP live request built from the logged-in platform session. The presenter lives on
 * the GUI thread and is reached either directly or through the CPresenterLink. Each new run and
 * each close bumps the status generation. Sound has its own mutex and lifetime. SetVideoParam must
 * have found a surface and a channel before OpenVideo succeeds.
 */
#include "lumora/CLivePreview.h"

#include <QCoreApplication>
#include <QRect>
#include <QThread>

#include "kvl/HostLog.h"
#include "lumora/CCaptureWorker.h"
#include "lumora/CLiveStreamRun.h"
#include "lumora/CPresenterLink.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewLock.h"
#include "lumora/CPreviewPresenter.h"
#include "lumora/CPreviewStatus.h"
#include "lumora/CPreviewSound.h"
#include "lumora/CRtspStreamRun.h"
#include "orvex/CPlatformSession.h"
#include "velmo/CFisheyeLayout.h"

namespace Lumora {

namespace {

// Path of the platform's live video request; BuildTarget adds the channel and stream query to it.
const char* const kLivePath = "/videoService/media/live";
// A bit rate older than this belongs to a stream that stalled or ended.
constexpr int kBitRateMaxAgeMs = 3000;

bool IsStreamType(int nStreamType)
{
    // Relies on StreamType_Main through StreamType_Sub2 being consecutive values.
    return nStreamType >= StreamType_Main && nStreamType <= StreamType_Sub2;
}

} // namespace

CLivePreview::CLivePreview(std::shared_ptr<CPreviewContext> pContext)
    : m_pContext(std::move(pContext))
    , m_pStatus(std::make_shared<CPreviewStatus>())
    , m_pLink(std::make_shared<CPresenterLink>(m_pStatus))
    , m_nObjectHandle(CPreviewContext::NextObjectHandle())
{
    // Pictures of a buffered play mode reach the surface from the pacing's thread, through the link.
    std::weak_ptr<CPresenterLink> pWeakLink = m_pLink;
    // The status owns the pacing, which keeps this callback, and the link was built from the
    // status. Capturing the link weakly keeps the callback from owning it; once the link is gone,
    // frames are dropped.
    m_pStatus->pacing.SetDeliver([pWeakLink](const QImage& image) {
        if (std::shared_ptr<CPresenterLink> pLink = pWeakLink.lock())
            pLink->OfferFrame(image);
    });
    QCoreApplication* pApplication = QCoreApplication::instance();
    // Without a Qt application there is no presenter. m_pPresenter stays null and ApplySurface
    // then only accepts a null handle.
    if (pApplication == nullptr)
        return;
    m_pPresenter = new CPreviewPresenter(m_pStatus);
    // The presenter must live on the application's thread, whichever thread constructs the
    // preview.
    if (m_pPresenter->thread() != pApplication->thread())
        m_pPresenter->moveToThread(pApplication->thread());
    m_pLink->Attach(m_pPresenter);
}

CLivePreview::~CLivePreview()
{
    // Pacing stops first so no buffered frame is delivered while the rest is torn down.
    m_pStatus->pacing.Stop();
    StopSound();
    EndCaptureAndRecord();
    std::shared_ptr<IStreamRun> pRun;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The run is taken out under the lock but closed outside it, so the close never runs while
        // m_mutex is held.
        pRun = std::move(m_pRun);
    }
    if (pRun)
        pRun->Close(false);
    // Detaching before the presenter is deleted leaves the link nothing to reach it through.
    m_pLink->Detach();
    if (m_pPresenter != nullptr) {
        // A QObject is deleted on its own thread; from any other thread deleteLater defers the
        // deletion to it.
        if (OnPresenterThread())
            delete m_pPresenter;
        else
            m_pPresenter->deleteLater();
    }
}

bool CLivePreview::OnPresenterThread() const
{
    return m_pPresenter != nullptr && QThread::currentThread() == m_pPresenter->thread();
}

bool CLivePreview::ApplySurface(NativeHandle hWnd)
{
    if (m_pPresenter == nullptr)
        return hWnd == nullptr; // without a Qt application there are no widgets
    // Off the GUI thread the lookup is only queued, so true is returned before the handle is
    // checked.
    if (OnPresenterThread())
        return m_pPresenter->SetSurface(hWnd);
    // Widgets belong to the GUI thread: the surface is looked up there.
    CPreviewPresenter* pPresenter = m_pPresenter;
    QMetaObject::invokeMethod(
        pPresenter, [pPresenter, hWnd] { pPresenter->SetSurface(hWnd); }, Qt::QueuedConnection);
    return true;
}

int CLivePreview::SetVideoParam(const VideoParam& param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The surface is looked up only when the handle changes. Repeating the same handle keeps the
    // earlier m_bSurfaceFound.
    const bool bNewSurface = param.hWnd != m_param.hWnd;
    m_param = param;
    if (bNewSurface) {
        m_bSurfaceFound = ApplySurface(param.hWnd);
        if (!m_bSurfaceFound)
            HOST_LOG_ERROR("preview %d: the native handle %p is no widget", m_nObjectHandle.load(),
                           static_cast<void*>(param.hWnd));
    }
    // -1 when either no channel is set or the surface was not found; the parameters are stored in
    // both cases.
    return param.strChannelId.empty() || !m_bSurfaceFound ? -1 : 0;
}

VideoParam CLivePreview::GetVideoParam() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_param;
}

int CLivePreview::SetVideoRouteParam(const VideoRouteParam& param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_route = param;
    return 0;
}

VideoRouteParam CLivePreview::GetVideoRouteParam() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_route;
}

int CLivePreview::SetPreviewVideoParam(const std::string& strChannelId, NativeHandle hWnd, int /*nPlayMode*/,
                                       int nStreamType, const std::string& /*strExtra*/)
{
    // Starts from the current parameters, so fields this call does not take keep their values. An
    // out-of-range stream type becomes the main stream.
    VideoParam param = GetVideoParam();
    param.strChannelId = strChannelId;
    param.hWnd = hWnd;
    param.nStreamType = IsStreamType(nStreamType) ? nStreamType : StreamType_Main;
    return SetVideoParam(param);
}

int CLivePreview::OpenVideo()
{
    std::shared_ptr<IStreamRun> pOld;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both checks run under the lock so they see the same m_param the run is started with.
        if (m_param.strChannelId.empty()) {
            HOST_LOG_ERROR("preview %d: OpenVideo without a channel", m_nObjectHandle.load());
            return -1;
        }
        if (!m_bSurfaceFound) {
            HOST_LOG_ERROR("preview %d: OpenVideo of channel %s without a surface to show it in",
                           m_nObjectHandle.load(), m_param.strChannelId.c_str());
            return -1;
        }
        pOld = std::move(m_pRun);
    }
    // A stream still running is replaced without a word: the caller asked for the new one.
    if (pOld)
        pOld->Close(false);
    // Relocked because StartRun reads m_param and replaces m_pRun, and its callers hold m_mutex
    // while it does.
    std::lock_guard<std::mutex> lock(m_mutex);
    return StartRun(false);
}

int CLivePreview::StartRun(bool bStreamChange)
{
    // Cleared first, so every failure path leaves the preview not opened.
    m_bOpened = false;
    const std::shared_ptr<Orvex::CPlatformSession> pSession = m_pContext->FindSession();
    // A missing session, an invalid address or a session that is not logged in all leave the state
    // Idle and return -1.
    if (!pSession || !pSession->IsAddressValid() || !pSession->IsLoggedIn()) {
        HOST_LOG_ERROR("preview %d: no logged-in platform session to play channel %s from", m_nObjectHandle.load(),
                       m_param.strChannelId.c_str());
        m_pStatus->nState = VideoState_Idle;
        m_pStatus->nVisibleState = VideoState_Idle;
        return -1;
    }
    const int nStreamType = IsStreamType(m_param.nStreamType) ? m_param.nStreamType : StreamType_Main;
    const CPreviewContext::Settings settings = m_pContext->GetSettings();
    const std::string strCodec = m_pContext->ChannelCodec(m_param.strChannelId);
    // Any other codec, including an empty one, falls through to the HTTP live stream.
    if (strCodec == "h264" || strCodec == "h265") {
        const int nHandle = CPreviewContext::NextObjectHandle();
        m_pRun = MakeRtspRun(pSession, nHandle, nStreamType, bStreamChange);
        m_pRun->Start();
        m_bOpened = true;
        return 0;
    }

    // The request carries the session's host, port, scheme, CA file and token, plus the live path
    // with this channel and stream.
    CMjpegStreamReader::Request request;
    request.strHost = pSession->GetHost();
    request.nPort = pSession->GetPort();
    request.bHttps = pSession->IsHttps();
    request.strCaFile = pSession->GetCaFile();
    request.strToken = pSession->GetToken();
    request.strTarget = BuildTarget(m_param.strChannelId, nStreamType);
    request.nRequestTimeoutMs = settings.nRequestTimeoutMs;
    request.nStallTimeoutMs = settings.nStallTimeoutMs;
    request.nMaxPartBytes = settings.nMaxPartBytes;

    CLiveStreamRun::Config config;
    config.nObjectHandle = CPreviewContext::NextObjectHandle();
    config.strChannelId = m_param.strChannelId;
    config.nStreamType = nStreamType;
    config.bStreamChange = bStreamChange;
    // Only a substream run is also given the main stream's target.
    if (nStreamType != StreamType_Main)
        config.strMainTarget = BuildTarget(m_param.strChannelId, StreamType_Main);
    // Each run gets a fresh generation before the status is reset for it. The object handle
    // likewise changes per run, so logs and GetObjectHandle name the current run.
    config.nGeneration = ++m_pStatus->nGeneration;
    m_nObjectHandle = config.nObjectHandle;
    m_pStatus->ResetStream();
    m_pStatus->nState = VideoState_Requesting;
    m_pStatus->nVisibleState = VideoState_Requesting;

    HOST_LOG_INFO("preview %d: channel %s, stream %d, for module \"%s\", from %s%s:%d", config.nObjectHandle,
                  m_param.strChannelId.c_str(), nStreamType, m_param.strModuleName.c_str(),
                  pSession->GetUrlScheme().c_str(), request.strHost.c_str(), request.nPort);
    m_pRun = std::make_shared<CLiveStreamRun>(config, std::move(request), m_pContext, m_pStatus, m_pLink);
    m_pRun->Start();
    m_bOpened = true;
    return 0;
}

std::shared_ptr<IStreamRun> CLivePreview::MakeRtspRun(const std::shared_ptr<Orvex::CPlatformSession>& pSession,
                                                      int nObjectHandle, int nStreamType, bool bStreamChange)
{
    // The RTSP path sets the same status fields as the HTTP path (generation, reset, Requesting)
    // before the run exists. StartRun calls Start on it.
    const CPreviewContext::Settings settings = m_pContext->GetSettings();
    CRtspStreamRun::Config config;
    config.nObjectHandle = nObjectHandle;
    config.bStreamChange = bStreamChange;
    config.query.strChannelId = m_param.strChannelId;
    config.query.nStreamType = nStreamType;
    FillUrlQuery(config.query);
    config.nRequestTimeoutMs = settings.nRequestTimeoutMs;
    config.nStallTimeoutMs = settings.nStallTimeoutMs;
    config.strFixedSource = m_pContext->FixedSource(m_param.strChannelId, nStreamType);
    config.nGeneration = ++m_pStatus->nGeneration;
    m_nObjectHandle = nObjectHandle;
    m_pStatus->ResetStream();
    m_pStatus->nState = VideoState_Requesting;
    m_pStatus->nVisibleState = VideoState_Requesting;
    HOST_LOG_INFO("preview %d: channel %s, stream %d (RTSP), for module \"%s\", URL from %s%s:%d", nObjectHandle,
                  m_param.strChannelId.c_str(), nStreamType, m_param.strModuleName.c_str(),
                  pSession->GetUrlScheme().c_str(), pSession->GetHost().c_str(), pSession->GetPort());
    return std::make_shared<CRtspStreamRun>(config, pSession, m_pContext, m_pStatus, m_pLink);
}

std::string CLivePreview::BuildTarget(const std::string& strChannelId, int nStreamType) const
{
    // Example: channel "7", stream 1 gives the live path, "?", then BuildQuery's rendering of
    // channel=7 and stream=1.
    return std::string(kLivePath) + "?"
           + Orvex::CPlatformSession::BuildQuery({{"channel", strChannelId}, {"stream", std::to_string(nStreamType)}});
}

int CLivePreview::CloseVideo()
{
    // The sound goes with the stream; a recording's file is completed and reported before the stream's close.
    StopSound();
    EndCaptureAndRecord();
    std::shared_ptr<IStreamRun> pRun;
    bool bWasOpened = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pRun = std::move(m_pRun);
        bWasOpened = m_bOpened;
        m_bOpened = false;
    }
    if (pRun)
        pRun->Close(true);
    m_pStatus->pacing.Clear();
    // After the thread is gone, so that nothing it posted can bring an old state back.
    ++m_pStatus->nGeneration;
    m_pStatus->nState = VideoState_Idle;
    m_pStatus->nVisibleState = VideoState_Idle;
    m_bSound = false;
    // On the GUI thread the picture is cleared at once. Otherwise the link is handed the new
    // generation along with the clear request.
    if (OnPresenterThread())
        m_pPresenter->ClearPicture();
    else
        m_pLink->ClearPicture(m_pStatus->nGeneration.load());
    return bWasOpened ? 0 : -1;
}

int CLivePreview::ExchangeStreamType(int nStreamType)
{
    if (!IsStreamType(nStreamType))
        return -1;
    std::shared_ptr<IStreamRun> pOld;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A closed preview cannot switch streams. Asking for the stream already playing succeeds
        // without a restart.
        if (!m_bOpened)
            return -1;
        if (m_param.nStreamType == nStreamType)
            return 0;
        m_param.nStreamType = nStreamType;
        pOld = std::move(m_pRun);
    }
    // Same close-outside-the-lock order as OpenVideo. The new run is started with bStreamChange
    // true.
    if (pOld)
        pOld->Close(false);
    std::lock_guard<std::mutex> lock(m_mutex);
    return StartRun(true);
}

int CLivePreview::SetDisplayRegion(const DisplayRegion& region, NativeHandle hWnd, bool bEnable)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null handle matches any surface; any other handle must be the current one.
        if (hWnd != nullptr && hWnd != m_param.hWnd)
            return -1;
    }
    // The region's right and bottom are exclusive. Example: left 100, right 300 gives width 200.
    const int nWidth = region.right - region.left;
    const int nHeight = region.bottom - region.top;
    // A disabled or empty region becomes a null QRect, which the decoder reads as the whole
    // picture.
    m_pStatus->SetRegion(bEnable && nWidth > 0 && nHeight > 0 ? QRect(region.left, region.top, nWidth, nHeight)
                                                              : QRect());
    return 0;
}

int CLivePreview::GetVideoState() const
{
    return m_pStatus->nVisibleState.load();
}

bool CLivePreview::GetPictureSize(int& nWidth, int& nHeight) const
{
    const int nPictureWidth = m_pStatus->nPictureWidth.load();
    const int nPictureHeight = m_pStatus->nPictureHeight.load();
    // Reports failure until both sides are known and positive; the outputs are untouched then.
    if (nPictureWidth <= 0 || nPictureHeight <= 0)
        return false;
    nWidth = nPictureWidth;
    nHeight = nPictureHeight;
    return true;
}

int CLivePreview::GetDemuxDecType() const
{
    return m_pStatus->nDemuxType.load();
}

double CLivePreview::GetRealFrameBitRate() const
{
    // Reads 0 unless the stream is playing. Rates older than kBitRateMaxAgeMs belong to a stalled
    // stream.
    return m_pStatus->nState.load() == VideoState_Playing ? m_pStatus->BitRate(kBitRateMaxAgeMs) : 0.0;
}

int CLivePreview::GetObjectHandle() const
{
    return m_nObjectHandle.load();
}

unsigned long long CLivePreview::GetFrameTime() const
{
    return m_pStatus->nFrameTimeMs.load();
}

int CLivePreview::OpenSound()
{
    std::string strChannelId;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Sound needs an open stream with a channel. The channel is copied so m_mutex is released
        // before m_mutexSound is taken.
        if (!m_bOpened || m_param.strChannelId.empty())
            return -1;
        strChannelId = m_param.strChannelId;
    }
    std::lock_guard<std::mutex> lock(m_mutexSound);
    m_bSound = true;
    // The flag is set even when the channel has no live sound, and a sound already running is
    // kept. Both cases return 0.
    if (!HasLiveSound() || (m_pSound && m_pSound->IsRunning()))
        return 0;
    m_pSound.reset();
    // The owner is the address of the CPreviewExternal base, which need not equal this.
    const void* pOwner = static_cast<const CPreviewExternal*>(this);
    // The callback clears the flag when opening failed and reports Event_AudioOpen with the result
    // and the current object handle.
    m_pSound = std::make_unique<CPreviewSound>(m_pContext, strChannelId, pOwner, [this](int nResult) {
        if (nResult != 0)
            m_bSound = false;
        m_pContext->Notify(
            std::make_shared<CPreviewParam>(CPreviewParam::Event_AudioOpen, nResult, m_nObjectHandle.load()));
    });
    m_pSound->Start();
    return 0;
}

int CLivePreview::StopSound()
{
    std::unique_ptr<CPreviewSound> pSound;
    {
        std::lock_guard<std::mutex> lock(m_mutexSound);
        // Moved out under the lock and destroyed after it is released, so the sound's teardown
        // never runs while m_mutexSound is held.
        pSound = std::move(m_pSound);
        m_bSound = false;
    }
    pSound.reset();
    return 0;
}

bool CLivePreview::IsOpenSound() const
{
    return m_bSound.load();
}

int CLivePreview::SetFishInfoCallBack()
{
    return 0;
}

int CLivePreview::UpdateFisheyeOptParam(int nCenterX, int nCenterY, int nRadius, int nFovCenti, int nMount)
{
    // Centre coordinates and radius must all be positive. Otherwise nothing is stored and -1 is
    // returned.
    if (nCenterX <= 0 || nCenterY <= 0 || nRadius <= 0) {
        HOST_LOG_INFO("preview %d: fisheye centre %d,%d radius %d describe no lens", m_nObjectHandle.load(), nCenterX,
                      nCenterY, nRadius);
        return -1;
    }
    m_nFishRadius = nRadius;
    m_nFishMount = nMount;
    (void)nFovCenti;
    return 0;
}

int CLivePreview::GetFisheyeInfo(FisheyeFrameRequest_t& request)
{
    // The corrected picture fills the cell; its frames are the layout's rectangles over the cell.
    const QVector<QRectF> vecRect = Velmo::CFisheyeLayout::GridRects(request.nShowMode);
    // Returns 0 and leaves the request untouched when there is no layout, an empty window, or no
    // radius on either side.
    if (vecRect.isEmpty() || request.sizeWnd.isEmpty() || request.nRadius <= 0 || m_nFishRadius <= 0)
        return 0;
    const double dW = request.sizeWnd.width();
    const double dH = request.sizeWnd.height();
    request.nFrameWidth = request.sizeWnd.width();
    request.nFrameHeight = request.sizeWnd.height();
    request.vecPoint.clear();
    for (const QRectF& rc : vecRect) {
        // The layout rectangles are fractions of the cell. Example: (0,0)-(0.5,0.5) on 800×600
        // gives pixels 0..399 by 0..299.
        const QRect rcWnd(QPoint(qRound(rc.left() * dW), qRound(rc.top() * dH)),
                          QPoint(qRound(rc.right() * dW) - 1, qRound(rc.bottom() * dH) - 1));
        // Four corners per rectangle, clockwise from top-left.
        request.vecPoint << rcWnd.topLeft() << rcWnd.topRight() << rcWnd.bottomRight() << rcWnd.bottomLeft();
    }
    return 1;
}

int CLivePreview::SetFrameFilter(std::shared_ptr<IFrameFilter> pFilter)
{
    m_pStatus->SetFrameFilter(std::move(pFilter));
    return 0;
}

int CLivePreview::RegisterIFrameNotifyFun(IFrameNotifyFun fnNotify)
{
    m_pStatus->SetIFrameNotify(std::move(fnNotify));
    return 0;
}

int CLivePreview::LockVideo(bool bLock)
{
    std::string strChannel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bOpened) {
            HOST_LOG_ERROR("preview %d: %s without an open stream", m_nObjectHandle.load(), bLock ? "lock" : "unlock");
            return -1;
        }
        strChannel = m_param.strChannelId;
    }
    // The lock request uses the session found now, which may differ from the one the stream was
    // opened with.
    return m_pContext->Locks().Request(m_pContext->FindSession(), strChannel, m_nObjectHandle.load(), bLock);
}

bool CLivePreview::IsMulitcast() const
{
    return false;
}

// ---- split trace ----
int CLivePreview::SplitProc(int nMode)
{
    // Both split-trace calls forward to the status and return its result unchanged.
    return m_pStatus->splitTrace.SetMode(nMode);
}

int CLivePreview::SplitProcUpdate(const SplitTraceRegion* pRegion, int nCount)
{
    return m_pStatus->splitTrace.SetRegions(pRegion, nCount);
}

// ---- intelligent-video overlays ----

int CLivePreview::SetIVSShowFlag(int nKind, bool bShow)
{
    switch (nKind) {
    // The flags live in the shared status, where the drawing side reads them.
    case IvsKind_Rule: m_pStatus->bIvsRuleShow = bShow; return 0;
    case IvsKind_Object: m_pStatus->bIvsObjShow = bShow; return 0;
    default: HOST_LOG_ERROR("preview %d: SetIVSShowFlag of unknown kind %d", m_nObjectHandle.load(), nKind); return -1;
    }
}

bool CLivePreview::GetIVSShowFlag(int nKind) const
{
    if (nKind == IvsKind_Rule)
        return m_pStatus->bIvsRuleShow;
    // Any kind other than rule or object reads as not shown.
    return nKind == IvsKind_Object && m_pStatus->bIvsObjShow;
}

} // namespace Lumora
