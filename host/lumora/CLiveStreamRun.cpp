/*
 * Plays one MJPEG stream request on its own thread and turns its result into preview events.
 * Execute runs the reader, which calls back OnStreamStarted and OnPart. When a sub stream is
 * refused with 403 and a main-stream target is configured, it runs a second reader at that target,
 * then reports the end through ReportEnd. Each picture part goes first to the frame tap for
 * snapshots and recordings. Real-time mode may skip it; otherwise it is decoded, painted with
 * split trace, colour and intelligent-video overlays, optionally filtered, and presented through
 * pacing or the presenter link. Every event passes through Emit under m_mutexEmit, where
 * m_bClosing, set by Close, silences the run.
 */
#include "lumora/CLiveStreamRun.h"

#include <signal.h>

#include <chrono>

#include "kvl/HostLog.h"
#include "lumora/CFisheyeHeader.h"
#include "lumora/CJpegFrameDecoder.h"
#include "lumora/CPresenterLink.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewLock.h"
#include "lumora/CPreviewParam.h"
#include "lumora/CPreviewStatus.h"

namespace Lumora {

namespace {

// Undecodable pictures in a row that make the stream bad data; fewer are skipped as damaged frames.
constexpr int kMaxBadInRow = 3;
// Pictures skipped in a row because a newer one had arrived; then one is shown regardless.
constexpr int kMaxSkippedInRow = 4;
// Without a surface the pictures are only checked, at this size (libjpeg decodes at 1/8 then).
const QSize kCheckSize(32, 32);
// One-second window over which CountBytes averages the bit rate.
constexpr long long kRateWindowNs = 1000LL * 1000 * 1000;

// A write to a socket the platform already closed raises SIGPIPE, which would end the whole client;
// blocked in this thread, it turns into an error of the write instead.
void BlockBrokenPipe()
{
    // pthread_sigmask changes only the calling thread's mask, so this must run on the stream
    // thread itself, as Execute does first.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

unsigned long long NowMs()
{
    // Wall-clock milliseconds since the epoch, used as a picture's time when its part carries
    // none.
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Pictures come as image/jpeg parts or parts that name no type; metadata and other parts are not pictures.
bool IsPicturePart(const std::string& strContentType)
{
    // An empty type or any type starting with "image/" counts as a picture; "image/jpeg" matches,
    // "imagefoo" does not.
    return strContentType.empty() || strContentType.compare(0, 6, "image/") == 0;
}

bool IsJsonPart(const std::string& strContentType)
{
    // A prefix match, so "application/json; charset=utf-8" also counts as metadata. The lock check
    // in OnPart instead needs the exact type.
    return strContentType.compare(0, 16, "application/json") == 0;
}

const char* OutcomeName(CMjpegStreamReader::Outcome eOutcome)
{
    switch (eOutcome) {
    case CMjpegStreamReader::Outcome_Stopped: return "stopped";
    case CMjpegStreamReader::Outcome_ConnectFailed: return "no connection";
    case CMjpegStreamReader::Outcome_RequestTimeout: return "request time-out";
    case CMjpegStreamReader::Outcome_HttpError: return "refused by the platform";
    case CMjpegStreamReader::Outcome_NotAStream: return "no video stream";
    case CMjpegStreamReader::Outcome_Ended: return "stream ended";
    case CMjpegStreamReader::Outcome_Stalled: return "stream stalled";
    case CMjpegStreamReader::Outcome_BadData: return "bad stream data";
    }
    // Reached only for a value outside the listed outcomes.
    return "?";
}

} // namespace

// m_strHost, m_nPort and m_request copy from request, and m_reader then moves from it. m_ivs reads
// m_config. This holds only while those members are declared before m_reader and m_ivs, since
// initializers run in declaration order.
CLiveStreamRun::CLiveStreamRun(Config config, CMjpegStreamReader::Request request,
                               std::shared_ptr<CPreviewContext> pContext, std::shared_ptr<CPreviewStatus> pStatus,
                               std::shared_ptr<CPresenterLink> pLink)
    : m_config(std::move(config))
    , m_strHost(request.strHost)
    , m_nPort(request.nPort)
    , m_pContext(std::move(pContext))
    , m_pStatus(std::move(pStatus))
    , m_pLink(std::move(pLink))
    , m_request(request)
    , m_reader(std::move(request), m_pContext->Watchdog())
    , m_ivs(m_config.nObjectHandle, m_config.strChannelId)
{
}

CLiveStreamRun::~CLiveStreamRun()
{
    // Only a run closed from its own thread gets here with the thread still joinable (it is the one
    // running this destructor then).
    if (m_thread.joinable())
        m_thread.detach();
}

void CLiveStreamRun::Start()
{
    // The thread keeps the run alive until it ends, even when the preview has let go of it.
    std::shared_ptr<CLiveStreamRun> pSelf = shared_from_this();
    // shared_from_this requires the run to be owned by a shared_ptr already. Start must be called
    // once: assigning to a joinable std::thread ends the program.
    m_thread = std::thread([pSelf] { pSelf->Execute(); });
}

void CLiveStreamRun::Close(bool bReportClose)
{
    {
        // The mutex is recursive because an observer may call Close from inside Notify on this
        // thread while Emit already holds it. After this block, every Emit and SetState sees
        // m_bClosing and does nothing.
        std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
        m_bClosing = true;
        m_bReportClose = bReportClose;
        // The main-stream reader may be the one running, so it is stopped as well. It is created
        // under this same lock, so it is either seen here or never started.
        if (m_pMainReader)
            m_pMainReader->Stop();
    }
    m_reader.Stop();
    if (!m_thread.joinable())
        return;
    // Joining its own thread would throw, so a close from inside a callback detaches instead.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        HOST_LOG_ERROR("preview %d closed from its own thread (an observer must not close a preview in "
                       "NotifyObserver); the thread ends on its own",
                       m_config.nObjectHandle);
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void CLiveStreamRun::Execute()
{
    BlockBrokenPipe();
    // A stream-type change first reports the old stream's stop and the handle change, before the
    // new request.
    if (m_config.bStreamChange) {
        Emit(CPreviewParam::Event_StreamStopped, 0);
        Emit(CPreviewParam::Event_HandleChanged, 0);
    }
    Emit(CPreviewParam::Event_StreamRequesting, 0);
    // Blocks until the stream ends or is stopped, calling this run's callbacks on this thread.
    CMjpegStreamReader::Result result = m_reader.Run(*this);
    if (CMjpegStreamReader* pMainReader = MainStreamReader(result)) {
        HOST_LOG_INFO("preview %d (channel %s): stream %d refused, the main stream is asked for instead",
                      m_config.nObjectHandle, m_config.strChannelId.c_str(), m_config.nStreamType);
        result = pMainReader->Run(*this);
    }
    // A deliberate stop is logged at debug level; every other ending is logged at info level.
    const int nLevel = result.eOutcome == CMjpegStreamReader::Outcome_Stopped ? kvl::DPrintLog::LevelDebug
                                                                              : kvl::DPrintLog::LevelInfo;
    HOST_LOG(nLevel, "preview %d (channel %s, stream %d): %s%s%s", m_config.nObjectHandle,
             m_config.strChannelId.c_str(), m_config.nStreamType, OutcomeName(result.eOutcome),
             result.strDetail.empty() ? "" : ": ", result.strDetail.c_str());
    ReportEnd(result);

    // The lock is held while the close result is sent, so it is sent at most once and only after
    // Close has recorded that it wants it.
    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    if (m_bClosing && m_bReportClose) {
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_CloseStreamResult, 0,
                                                      m_config.nObjectHandle);
        pParam->SetCodeId(m_config.strChannelId);
        m_pContext->Notify(pParam);
    }
}

CMjpegStreamReader* CLiveStreamRun::MainStreamReader(const CMjpegStreamReader::Result& result)
{
    // For example, a sub stream refused with 403 and a non-empty strMainTarget gets a second
    // reader. A 404, or a 403 without a main target, ends the run.
    if (result.eOutcome != CMjpegStreamReader::Outcome_HttpError || result.nHttpStatus != 403
        || m_config.strMainTarget.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    // The check runs under the lock that Close also takes, so no second reader starts once closing
    // began.
    if (m_bClosing)
        return nullptr;
    CMjpegStreamReader::Request request = m_request;
    request.strTarget = m_config.strMainTarget;
    m_pMainReader.reset(new CMjpegStreamReader(std::move(request), m_pContext->Watchdog()));
    return m_pMainReader.get();
}

void CLiveStreamRun::ReportEnd(const CMjpegStreamReader::Result& result)
{
    using Reader = CMjpegStreamReader;
    // A stopped stream was ended by Close, which reports for itself when asked.
    if (result.eOutcome == Reader::Outcome_Stopped)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
        if (m_bClosing)
            return; // a close raced with the end: the close speaks for it
    }
    // The state, pacing buffer, shown picture and frame tap are all reset before the event, so
    // observers see a stopped preview.
    SetState(VideoState_Stopped);
    m_pStatus->pacing.Clear();
    // The picture is cleared for this run's generation only.
    m_pLink->ClearPicture(m_config.nGeneration);
    m_pStatus->frameTap.EndStream();

    int nEventType = CPreviewParam::Event_GetStreamResult;
    int nResult = CPreviewParam::StreamResult_Failed;
    switch (result.eOutcome) {
    case Reader::Outcome_ConnectFailed: nResult = CPreviewParam::StreamResult_ConnectFailed; break;
    case Reader::Outcome_RequestTimeout:
        nEventType = CPreviewParam::Event_RequestTimeout;
        nResult = CPreviewParam::StreamResult_TimedOut;
        break;
    // For example, 403 gives Event_NoDeviceRight with result 403; 404 gives Event_GetStreamResult
    // with result 404.
    case Reader::Outcome_HttpError:
        // A refused stream is a missing right to the device; any other status fails the request.
        nEventType = result.nHttpStatus == 403 ? CPreviewParam::Event_NoDeviceRight
                                               : CPreviewParam::Event_GetStreamResult;
        nResult = result.nHttpStatus;
        break;
    case Reader::Outcome_NotAStream: nResult = CPreviewParam::StreamResult_PullFailed; break;
    case Reader::Outcome_Ended:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_Ok;
        break;
    case Reader::Outcome_Stalled:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_TimedOut;
        break;
    case Reader::Outcome_BadData:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_BadData;
        break;
    case Reader::Outcome_Stopped: return;
    }
    // Host and port come from the first request, also when the main-stream reader produced the
    // result.
    auto pParam = std::make_shared<CPreviewParam>(nEventType, nResult, m_config.nObjectHandle);
    pParam->SetCodeId(m_config.strChannelId);
    pParam->SetConnectAddress(m_strHost, m_nPort);
    pParam->SetUserErrorCode(result.nPlatformCode);
    Emit(pParam);
}

void CLiveStreamRun::OnStreamStarted(int nDeliveredStream)
{
    // The bit-rate window starts when the stream starts, so the first rate excludes connection
    // time.
    m_nRateStartNs = CPreviewStatus::NowNs();
    SetState(VideoState_Playing);
    auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_GetStreamResult, CPreviewParam::StreamResult_Ok,
                                                  m_config.nObjectHandle);
    pParam->SetConnectAddress(m_strHost, m_nPort);
    pParam->SetCodeId(m_config.strChannelId);
    // The platform sends the main stream when the channel has no right to the sub stream asked for.
    pParam->SetForceMainStream(nDeliveredStream == StreamType_Main && m_config.nStreamType != StreamType_Main);
    Emit(pParam);
    ReportFisheye();
}

void CLiveStreamRun::ReportFisheye()
{
    const std::string& strHeader = m_reader.FisheyeHeader();
    // A stream without a fisheye description sends no fisheye event.
    if (strHeader.empty())
        return;
    CPreviewParam::FisheyeInfo_t info;
    std::string strProblem;
    // A description that fails to parse is only logged; the event below is still sent with
    // whatever Parse left in info.
    if (!CFisheyeHeader::Parse(strHeader, info, strProblem))
        HOST_LOG_INFO("preview %d (channel %s): fisheye description \"%.64s\": %s", m_config.nObjectHandle,
                      m_config.strChannelId.c_str(), strHeader.c_str(), strProblem.c_str());
    auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_FisheyeInfo, CPreviewParam::StreamResult_Ok,
                                                  m_config.nObjectHandle);
    pParam->SetCodeId(m_config.strChannelId);
    pParam->SetFisheyeInfo(info);
    Emit(pParam);
}

// Returning false asks the reader to end the stream; only the third undecodable picture in a row
// does that.
bool CLiveStreamRun::OnPart(const CMultipartParser::Part& part, bool bNewerWaiting)
{
    // Sent once per run, on the first part of any type.
    if (!m_bFirstPart) {
        m_bFirstPart = true;
        m_pStatus->nDemuxType = DemuxDecType_Mjpeg;
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_FirstDataParse,
                                                      CPreviewParam::StreamResult_Ok, m_config.nObjectHandle);
        pParam->SetStreamManufacture(CPreviewParam::StreamManufacture_Generic);
        Emit(pParam);
    }
    // Every part, metadata included, counts toward the bit rate.
    CountBytes(part.nSize);
    // Video lock: the platform's last part before it ends the stream for another user's lock.
    std::string strLockedBy;
    // A lock notice is reported and then consumed; it is neither a picture nor metadata.
    if (part.strContentType == "application/json"
        && CPreviewLock::IsLockedNotice(part.pData, part.nSize, strLockedBy)) {
        HOST_LOG_INFO("preview %d (channel %s): locked by %s", m_config.nObjectHandle, m_config.strChannelId.c_str(),
                      strLockedBy.c_str());
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_LockedNotify, CPreviewParam::StreamResult_Ok,
                                                      m_config.nObjectHandle);
        pParam->SetCodeId(m_config.strChannelId);
        pParam->SetParam(CPreviewLock::kParamLock);
        Emit(pParam);
        return true;
    }
    // Every picture part, before any is skipped for display: snapshots and recordings keep them all.
    const unsigned long long nFrameTimeMs = part.nFrameTimeMs > 0 ? static_cast<unsigned long long>(part.nFrameTimeMs)
                                                                  : NowMs();
    // Metadata and other parts are no pictures; intelligent-video metadata describes the picture after it.
    if (!IsPicturePart(part.strContentType)) {
        if (IsJsonPart(part.strContentType))
            m_ivs.OnMetadataPart(part.pData, part.nSize);
        return true;
    }
    // The tap gets the part before any skipping or decoding, so snapshots and recordings see every
    // picture, even undecodable ones.
    m_pStatus->frameTap.Offer(part.pData, part.nSize, nFrameTimeMs);
    // The overlay receives the part's own time, which can be zero, not the wall-clock fallback.
    m_ivs.OnPicture(part.nFrameTimeMs);
    // A buffered play mode keeps every picture: its buffer evens out the bursts.
    const bool bRealtime = m_pStatus->nPlayMode.load() == 0;
    // A picture is skipped only in real-time mode, only once a picture has been shown, and at most
    // four times in a row. Under a steady backlog, four are skipped and the fifth is shown.
    if (bRealtime && bNewerWaiting && m_bFirstPicture && m_nSkippedInRow < kMaxSkippedInRow) {
        ++m_nSkippedInRow;
        return true;
    }
    m_nSkippedInRow = 0;

    CJpegFrameDecoder::Frame frame;
    // Without a presenter, pictures are decoded only to check them, at the small check size.
    const QSize target = m_pLink->HasPresenter() ? m_pStatus->TargetSize() : kCheckSize;
    // A split-trace picture is painted from the whole picture, whatever the display region says.
    const QRect rcRegion = m_pStatus->splitTrace.IsOn() ? QRect() : m_pStatus->Region();
    switch (CJpegFrameDecoder::Decode(part.pData, part.nSize, rcRegion, target, frame)) {
    case CJpegFrameDecoder::Result_Picture:
        // Split trace paints before colour and overlays, so it works on the decoded picture.
        frame.image = m_pStatus->splitTrace.Paint(frame.image, frame.pictureSize);
        // Only a decoded picture resets the undecodable count; empty pictures neither reset nor
        // raise it.
        m_nBadInRow = 0;
        // The operator's colour first, so the overlays keep theirs.
        frame.image = CPictureColor::Apply(frame.image, m_pStatus->Color());
        m_ivs.Paint(frame.image, frame.pictureSize, rcRegion, m_pStatus->bIvsRuleShow, m_pStatus->bIvsObjShow);
        // The size recorded is the full picture's size, not the decoded target size.
        m_pStatus->nPictureWidth = frame.pictureSize.width();
        m_pStatus->nPictureHeight = frame.pictureSize.height();
        m_pStatus->nFrameTimeMs = nFrameTimeMs;
        ShowFrame(frame);
        if (!m_bFirstPicture) {
            m_bFirstPicture = true;
            Emit(CPreviewParam::Event_FirstStreamOccur, CPreviewParam::StreamResult_Ok);
        }
        // The callback runs only after a decoded picture was shown.
        if (IFrameNotifyFun fnNotify = m_pStatus->TakeIFrameNotify())
            fnNotify(m_config.nObjectHandle);
        return true;
    case CJpegFrameDecoder::Result_Empty:
        // Reported once, and only when no picture has been decoded yet.
        if (!m_bFirstPicture && !m_bEmptyReported) {
            m_bEmptyReported = true;
            HOST_LOG_INFO("preview %d (channel %s): the stream sends pictures of zero size", m_config.nObjectHandle,
                          m_config.strChannelId.c_str());
            Emit(CPreviewParam::Event_FirstStreamOccur, CPreviewParam::StreamResult_EmptyPicture);
        }
        return true;
    case CJpegFrameDecoder::Result_Undecodable:
        if (!m_bBadDataLogged) {
            m_bBadDataLogged = true;
            HOST_LOG_INFO("preview %d (channel %s): a picture of %zu bytes (%s) cannot be decoded",
                          m_config.nObjectHandle, m_config.strChannelId.c_str(), part.nSize,
                          part.strContentType.empty() ? "no type" : part.strContentType.c_str());
        }
        // For example, two undecodable pictures raise the count to 1 and 2 and the stream goes on;
        // the third makes it 3, and 3 < 3 is false.
        return ++m_nBadInRow < kMaxBadInRow;
    }
    return true;
}

void CLiveStreamRun::ShowFrame(const CJpegFrameDecoder::Frame& frame)
{
    // A correction works on whole pictures: a display region (digital zoom) shows the plain picture.
    std::shared_ptr<IFrameFilter> pFilter = m_pStatus->FrameFilter();
    // A filter runs only when no display region is set; a null result from it falls back to the
    // plain picture.
    if (pFilter && m_pStatus->Region().isNull()) {
        const QImage corrected = pFilter->Filter(frame.image, frame.pictureSize);
        if (!corrected.isNull()) {
            Present(corrected);
            return;
        }
    }
    Present(frame.image);
}

void CLiveStreamRun::CountBytes(size_t nBytes)
{
    m_nRateBytes += nBytes;
    const long long nNowNs = CPreviewStatus::NowNs();
    const long long nElapsedNs = nNowNs - m_nRateStartNs;
    // The rate is published only once at least a second has passed, then measured from the new
    // start.
    if (nElapsedNs < kRateWindowNs)
        return;
    // bits per millisecond is kbit/s
    m_pStatus->SetBitRate(static_cast<double>(m_nRateBytes) * 8.0 / (static_cast<double>(nElapsedNs) / 1e6));
    m_nRateBytes = 0;
    m_nRateStartNs = nNowNs;
}

void CLiveStreamRun::SetState(int nState)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
        // A closing run never changes the shared status, so a newer run's state is not
        // overwritten.
        if (m_bClosing)
            return;
    }
    m_pStatus->nState = nState;
    // The state is published with this run's generation.
    m_pLink->PublishState(nState, m_config.nGeneration);
}

void CLiveStreamRun::Emit(int nEventType, int nResult)
{
    auto pParam = std::make_shared<CPreviewParam>(nEventType, nResult, m_config.nObjectHandle);
    pParam->SetCodeId(m_config.strChannelId);
    Emit(pParam);
}

void CLiveStreamRun::Emit(const std::shared_ptr<CPreviewParam>& pParam)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    // Close sets m_bClosing under this lock, so no event leaves once Close's first block has
    // finished.
    if (m_bClosing)
        return;
    m_pContext->Notify(pParam);
}

} // namespace Lumora

namespace Lumora {

void CLiveStreamRun::Present(const QImage& image)
{
    // When pacing does not take the picture, it goes straight to the presenter link.
    if (!m_pStatus->pacing.Offer(image, static_cast<long long>(m_pStatus->nFrameTimeMs.load())))
        m_pLink->OfferFrame(image);
}

} // namespace Lumora
