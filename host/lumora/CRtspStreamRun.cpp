/*
 * Runs one preview's H.264/H.265 stream on its own thread. Execute gets a URL from the platform or
 * from a fixed source, then opens the RTSP session, then reads and decodes packets until the
 * stream stops, ends or fails. Each packet goes to the frame tap and each decoded picture is
 * offered for snapshots; only pictures that are on time are converted and presented. Close sets
 * m_bClosing under m_mutexEmit, so that Emit, SetState and ReportEnd stay silent after it, and
 * then cancels the blocking calls. The one Result built along the way picks the single end event
 * that ReportEnd emits.
 */
#include "lumora/CRtspStreamRun.h"

#include <signal.h>

#include <chrono>

#include <QBuffer>
#include <QImageWriter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "kvl/HostLog.h"
#include "lumora/CCodedStream.h"
#include "lumora/CPresenterLink.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewParam.h"
#include "lumora/CPreviewStatus.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace Lumora {

namespace {

// The bit-rate window: CountBytes publishes a rate once at least one second has passed.
constexpr long long kRateWindowNs = 1000LL * 1000 * 1000;
// Packets in a row that give no picture (garbage the decoder cannot use): the stream is bad data.
constexpr int kMaxPacketsWithoutPicture = 300;
// Lag behind the stream's pace: shown up to kLateMs; beyond kFarBehindMs only key frames are decoded
// until the lag is back under kLateMs.
constexpr long long kLateMs = 250;
constexpr long long kFarBehindMs = 1500;
// JPEG quality on Qt's 0 to 100 scale, used for snapshots.
constexpr int kSnapshotQuality = 90;

// The signal mask is per thread, so this affects only the player thread. A write to a socket the
// server has closed then returns an error on this thread instead of raising SIGPIPE, which ends
// the process by default.
void BlockBrokenPipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Wall-clock milliseconds, stamped on tap packets and on the status' frame time.
unsigned long long NowMs()
{
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// Steady-clock microseconds, so LagMs is not thrown off when the wall clock is set.
long long SteadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The cases follow the order of the Outcome enum, from Outcome_Stopped (0) to Outcome_BadData (8).
// Any other value prints "?".
const char* OutcomeName(int eOutcome)
{
    switch (eOutcome) {
    case 0: return "stopped";
    case 1: return "no connection";
    case 2: return "request time-out";
    case 3: return "URL refused by the platform";
    case 4: return "session refused by the RTSP server";
    case 5: return "no video stream";
    case 6: return "stream ended";
    case 7: return "stream stalled";
    case 8: return "bad stream data";
    default: return "?";
    }
}

// The host and port of an RTSP URL, for the results (the default port 554 when none is named).
void HostAndPort(const std::string& strUrl, std::string& strHost, int& nPort)
{
    strHost.clear();
    nPort = 554;
    const size_t nStart = strUrl.find("://");
    if (nStart == std::string::npos)
        return;
    const size_t nHost = nStart + 3;
    const size_t nEnd = strUrl.find_first_of("/?#", nHost);
    std::string strAuthority = strUrl.substr(nHost, nEnd == std::string::npos ? std::string::npos : nEnd - nHost);
    const size_t nAt = strAuthority.rfind('@');
    if (nAt != std::string::npos)
        strAuthority.erase(0, nAt + 1);
    const size_t nColon = strAuthority.rfind(':');
    // A ':' followed by a later ']' lies inside an IPv6 literal. With "[::1]", for example, the
    // port stays 554. A non-numeric port gives 0 through atoi.
    if (nColon != std::string::npos && strAuthority.find(']', nColon) == std::string::npos) {
        nPort = std::atoi(strAuthority.c_str() + nColon + 1);
        strAuthority.erase(nColon);
    }
    strHost = strAuthority;
}

// A decoded picture as a JPEG at its full size, for a snapshot (on the asking thread).
QByteArray EncodeJpeg(const AVFrame* pFrame)
{
    // A local converter is used because m_converter belongs to the player thread, while this runs
    // on the asking thread.
    CFrameConverter converter;
    const QImage image = converter.Convert(pFrame, QRect(), QSize());
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kSnapshotQuality);
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

// Hysteresis: once key-only, a lag between 251 and 1500 ms keeps key-only mode, while without it
// the same lag only drops the picture. Examples: 800 ms with bKeyOnlyNow false gives Pace_Drop;
// 800 ms with it true gives Pace_KeyOnly; 200 ms gives Pace_Show either way; 1600 ms always gives
// Pace_KeyOnly.
CRtspStreamRun::Pace CRtspStreamRun::PaceOf(long long nLagMs, bool bKeyOnlyNow)
{
    if (nLagMs > kFarBehindMs)
        return Pace_KeyOnly;
    if (bKeyOnlyNow)
        return nLagMs > kLateMs ? Pace_KeyOnly : Pace_Show;
    return nLagMs > kLateMs ? Pace_Drop : Pace_Show;
}

CRtspStreamRun::CRtspStreamRun(Config config, std::shared_ptr<Orvex::CPlatformSession> pSession,
                               std::shared_ptr<CPreviewContext> pContext, std::shared_ptr<CPreviewStatus> pStatus,
                               std::shared_ptr<CPresenterLink> pLink)
    : m_config(std::move(config))
    , m_pSession(std::move(pSession))
    , m_pContext(std::move(pContext))
    , m_pStatus(std::move(pStatus))
    , m_pLink(std::move(pLink))
{
}

CRtspStreamRun::~CRtspStreamRun()
{
    // The thread's lambda holds a shared_ptr to this run, so the last reference can be dropped on
    // that very thread. A joinable std::thread would call std::terminate when destroyed, and
    // joining itself is not possible, so the thread is detached.
    if (m_thread.joinable())
        m_thread.detach();
}

void CRtspStreamRun::Start()
{
    std::shared_ptr<CRtspStreamRun> pSelf = shared_from_this();
    // The captured pSelf keeps the run, including its reader and decoder, alive until Execute
    // returns, even if every owner has dropped it.
    m_thread = std::thread([pSelf] { pSelf->Execute(); });
}

void CRtspStreamRun::Close(bool bReportClose)
{
    {
        // Taken first so that no event is emitted after Close returns; Emit checks m_bClosing
        // under the same mutex.
        std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
        m_bClosing = true;
        m_bReportClose = bReportClose;
    }
    // Both cancels end the blocking step in progress: the URL request through m_cancel, and the
    // RTSP open or read through the reader's interrupt.
    m_cancel.Cancel();
    m_reader.Stop();
    if (!m_thread.joinable())
        return;
    // An observer called from Emit runs on this thread; joining it would wait on itself.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        HOST_LOG_ERROR("preview %d closed from its own thread (an observer must not close a preview in "
                       "NotifyObserver); the thread ends on its own",
                       m_config.nObjectHandle);
        m_thread.detach();
        return;
    }
    m_thread.join();
}

bool CRtspStreamRun::IsClosing()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    return m_bClosing;
}

void CRtspStreamRun::Execute()
{
    // Must come before any socket work of the URL request or the session.
    BlockBrokenPipe();
    // On a stream change, observers first see the old stream stop and the handle change, then the
    // new request.
    if (m_config.bStreamChange) {
        Emit(CPreviewParam::Event_StreamStopped, 0);
        Emit(CPreviewParam::Event_HandleChanged, 0);
    }
    Emit(CPreviewParam::Event_StreamRequesting, 0);
    const Result result = Play();
    // On this thread: a session that ended on its own says TEARDOWN here, not where the run is dropped.
    m_reader.Close();
    const int nLevel = result.eOutcome == Outcome_Stopped ? kvl::DPrintLog::LevelDebug : kvl::DPrintLog::LevelInfo;
    HOST_LOG(nLevel, "preview %d (channel %s, stream %d): %s%s%s; %llu pictures decoded, %llu late ones not shown",
             m_config.nObjectHandle, m_config.query.strChannelId.c_str(), m_config.query.nStreamType,
             OutcomeName(result.eOutcome), result.strDetail.empty() ? "" : ": ", result.strDetail.c_str(), m_nDecoded,
             m_nDropped);
    ReportEnd(result);

    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    // Sent straight to the context: Emit would drop it, since m_bClosing is set. The lock ensures
    // this sees the m_bReportClose that Close stored.
    if (m_bClosing && m_bReportClose) {
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_CloseStreamResult, 0,
                                                      m_config.nObjectHandle);
        pParam->SetCodeId(m_config.query.strChannelId);
        m_pContext->Notify(pParam);
    }
}

CRtspStreamRun::Result CRtspStreamRun::Play()
{
    // A fixed source skips the platform, so no session is needed for tests and benchmarks.
    std::string strUrl = m_config.strFixedSource;
    bool bForcedMain = false;
    if (strUrl.empty()) {
        Result result = AskUrl(strUrl, bForcedMain);
        // An empty URL is how AskUrl signals failure; its Result then carries the outcome.
        if (strUrl.empty())
            return result;
    }
    Result result;
    if (!OpenSession(strUrl, result))
        return result;
    OnStreamStarted(bForcedMain);
    // Reached only after a successful open, so ReadAndDecode always has a reader and decoder
    // ready.
    return ReadAndDecode();
}

CRtspStreamRun::Result CRtspStreamRun::AskUrl(std::string& strUrl, bool& bForcedMain)
{
    Result result;
    if (!m_pSession) {
        result.eOutcome = Outcome_ConnectFailed;
        result.strDetail = "no platform session";
        return result;
    }
    Orvex::CMediaUrlRequest::Query query = m_config.query;
    Orvex::CMediaUrlRequest::Result answer = Orvex::CMediaUrlRequest::Ask(*m_pSession, query,
                                                                          m_config.nRequestTimeoutMs, &m_cancel);
    // The retry happens only when the platform actually answered with 403 (transport Ok), the
    // request was not already for the main stream, the config allows it, and no close is in
    // progress.
    if (!answer.IsOk() && answer.nError == Orvex::Platform_Ok && answer.nHttpStatus == 403
        && query.nStreamType != StreamType_Main && m_config.bMainOnRefusedSub && !IsClosing()) {
        HOST_LOG_INFO("preview %d (channel %s): stream %d refused, the main stream is asked for instead",
                      m_config.nObjectHandle, query.strChannelId.c_str(), query.nStreamType);
        query.nStreamType = StreamType_Main;
        answer = Orvex::CMediaUrlRequest::Ask(*m_pSession, query, m_config.nRequestTimeoutMs, &m_cancel);
        // Set only when the retried request succeeds, so OnStreamStarted reports a forced main
        // stream only when one is actually playing.
        bForcedMain = answer.IsOk();
    }
    if (answer.IsOk()) {
        strUrl = answer.strUrl;
        return result;
    }
    result.strDetail = answer.strProblem;
    result.nHttpStatus = answer.nHttpStatus;
    result.nApiCode = answer.nApiCode;
    // Closing is checked first so that a request ended by m_cancel reports as stopped, not as a
    // time-out or connection failure.
    if (IsClosing())
        result.eOutcome = Outcome_Stopped;
    else if (answer.nError == Orvex::Platform_Ok)
        result.eOutcome = Outcome_HttpError;
    else if (answer.nError == Orvex::Platform_NoAnswer)
        result.eOutcome = Outcome_RequestTimeout;
    else if (answer.nError == Orvex::Platform_BadReply)
        result.eOutcome = Outcome_NotAStream;
    else
        result.eOutcome = Outcome_ConnectFailed;
    return result;
}

bool CRtspStreamRun::OpenSession(const std::string& strUrl, Result& result)
{
    // Parsed before opening, so the results carry the server's address even when the open fails.
    HostAndPort(strUrl, m_strHost, m_nPort);
    HOST_LOG_INFO("preview %d (channel %s, stream %d): opening %s", m_config.nObjectHandle,
                  m_config.query.strChannelId.c_str(), m_config.query.nStreamType,
                  Orvex::CMediaUrlRequest::LoggableUrl(strUrl).c_str());
    CRtspDemuxReader::Options options;
    options.nOpenTimeoutMs = m_config.nRequestTimeoutMs;
    options.nReadTimeoutMs = m_config.nStallTimeoutMs;
    // Only a fixed source may name a local file; a URL from the platform must be RTSP.
    options.bAllowLocalFile = !m_config.strFixedSource.empty();
    std::string strError;
    const CRtspDemuxReader::Result eOpen = m_reader.Open(strUrl, options, strError);
    result.strDetail = strError;
    switch (eOpen) {
    case CRtspDemuxReader::Result_Ok: break;
    case CRtspDemuxReader::Result_Stopped: result.eOutcome = Outcome_Stopped; break;
    case CRtspDemuxReader::Result_ConnectFailed: result.eOutcome = Outcome_ConnectFailed; break;
    case CRtspDemuxReader::Result_TimedOut: result.eOutcome = Outcome_RequestTimeout; break;
    case CRtspDemuxReader::Result_Refused:
        result.eOutcome = Outcome_RtspRefused;
        // The RTSP status is passed through nHttpStatus; ReportEnd uses it as the event's result
        // code.
        result.nHttpStatus = m_reader.RtspStatus();
        break;
    case CRtspDemuxReader::Result_NoVideo:
    case CRtspDemuxReader::Result_Ended:
    case CRtspDemuxReader::Result_Failed: result.eOutcome = Outcome_NotAStream; break;
    }
    // A close during the open wins over any result the reader gave, including Ok, so a stopped run
    // never starts playing.
    if (IsClosing()) {
        result.eOutcome = Outcome_Stopped;
        return false;
    }
    if (eOpen != CRtspDemuxReader::Result_Ok)
        return false;
    if (!m_decoder.Open(m_reader.CodecParameters(), strError)) {
        result.eOutcome = Outcome_NotAStream;
        result.strDetail = strError;
        return false;
    }
    // Shared with every tap packet through OfferPacket. OnFrame later overwrites its size with the
    // decoded picture's size.
    auto pCoded = std::make_shared<CCodedStream>();
    const AVCodecParameters* pPar = m_reader.CodecParameters();
    pCoded->nCodecId = pPar->codec_id;
    pCoded->nWidth = pPar->width;
    pCoded->nHeight = pPar->height;
    if (pPar->extradata != nullptr && pPar->extradata_size > 0)
        pCoded->extradata = QByteArray(reinterpret_cast<const char*>(pPar->extradata), pPar->extradata_size);
    pCoded->nTimeBaseNum = m_reader.TimeBaseNum();
    pCoded->nTimeBaseDen = m_reader.TimeBaseDen();
    m_pCoded = pCoded;
    return true;
}

void CRtspStreamRun::OnStreamStarted(bool bForcedMain)
{
    m_nRateStartNs = CPreviewStatus::NowNs();
    SetState(VideoState_Playing);
    auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_GetStreamResult, CPreviewParam::StreamResult_Ok,
                                                  m_config.nObjectHandle);
    pParam->SetConnectAddress(m_strHost, m_nPort);
    pParam->SetCodeId(m_config.query.strChannelId);
    pParam->SetForceMainStream(bForcedMain);
    Emit(pParam);
}

CRtspStreamRun::Result CRtspStreamRun::ReadAndDecode()
{
    Result result;
    AVPacket* pPacket = av_packet_alloc();
    if (pPacket == nullptr) {
        result.eOutcome = Outcome_BadData;
        result.strDetail = "out of memory";
        return result;
    }
    for (;;) {
        std::string strError;
        // Blocks for at most the stall time-out, or until Stop is called.
        const CRtspDemuxReader::Result eRead = m_reader.Read(pPacket, strError);
        if (eRead != CRtspDemuxReader::Result_Ok) {
            result.strDetail = strError;
            switch (eRead) {
            case CRtspDemuxReader::Result_Stopped: result.eOutcome = Outcome_Stopped; break;
            case CRtspDemuxReader::Result_TimedOut: result.eOutcome = Outcome_Stalled; break;
            case CRtspDemuxReader::Result_Ended:
            case CRtspDemuxReader::Result_Refused: result.eOutcome = Outcome_Ended; break;
            // Any other read failure after a picture has been shown counts as the stream's end;
            // before the first picture it counts as bad data.
            default: result.eOutcome = m_bFirstPicture ? Outcome_Ended : Outcome_BadData; break;
            }
            if (result.eOutcome == Outcome_Ended && !IsClosing()) {
                // The pictures still in the decoder's threads belong to the stream's end.
                std::string strDrain;
                // Sending a null packet puts the decoder into draining, so Receive hands back the
                // pictures it still holds before it reports that no more will come.
                m_decoder.Send(nullptr, strDrain);
                AVFrame* pFrame = av_frame_alloc();
                while (pFrame != nullptr && m_decoder.Receive(pFrame, strDrain) == CVideoDecoder::Result_Frame) {
                    OnFrame(pFrame);
                    av_frame_unref(pFrame);
                }
                av_frame_free(&pFrame);
            }
            break;
        }
        const bool bGoOn = DecodePacket(pPacket, result);
        av_packet_unref(pPacket);
        if (!bGoOn)
            break;
    }
    av_packet_free(&pPacket);
    // A close that raced with a read error or a drain is still reported as stopped, which keeps
    // ReportEnd silent.
    if (IsClosing())
        result.eOutcome = Outcome_Stopped;
    return result;
}

bool CRtspStreamRun::DecodePacket(AVPacket* pPacket, Result& result)
{
    // The first-data event and the demux type are set once, on the first packet, before any
    // decoding.
    if (!m_bFirstPacket) {
        m_bFirstPacket = true;
        m_pStatus->nDemuxType = m_reader.DemuxDecType();
        auto pParam = std::make_shared<CPreviewParam>(CPreviewParam::Event_FirstDataParse,
                                                      CPreviewParam::StreamResult_Ok, m_config.nObjectHandle);
        pParam->SetStreamManufacture(CPreviewParam::StreamManufacture_Generic);
        Emit(pParam);
    }
    // Bytes are counted and packets handed to the tap before the key-only skip, so the bit rate
    // and recordings include every packet, decoded or not.
    CountBytes(static_cast<size_t>(pPacket->size));
    OfferPacket(pPacket);
    // Far behind, the frames between key frames are not decoded at all (SetKeyFramesOnly): a key frame
    // is where decoding can start again.
    if (m_decoder.IsKeyFramesOnly() && (pPacket->flags & AV_PKT_FLAG_KEY) == 0) {
        // Skipped packets return before the no-picture count, so key-only mode is never mistaken
        // for bad data.
        ++m_nDropped;
        return true;
    }
    std::string strError;
    m_decoder.Send(pPacket, strError); // a damaged packet costs its pictures, not the stream
    AVFrame* pFrame = av_frame_alloc();
    bool bPicture = false;
    while (pFrame != nullptr && m_decoder.Receive(pFrame, strError) == CVideoDecoder::Result_Frame) {
        bPicture = true;
        OnFrame(pFrame);
        av_frame_unref(pFrame);
    }
    av_frame_free(&pFrame);
    // Example: 299 packets in a row with no picture leave the count at 299; one picture resets it
    // to 0; a 300th empty packet ends the run as bad data.
    m_nPacketsWithoutPicture = bPicture ? 0 : m_nPacketsWithoutPicture + 1;
    if (m_nPacketsWithoutPicture >= kMaxPacketsWithoutPicture) {
        result.eOutcome = Outcome_BadData;
        result.strDetail = std::to_string(kMaxPacketsWithoutPicture) + " packets gave no picture";
        return false;
    }
    return !IsClosing();
}

void CRtspStreamRun::OfferPacket(const AVPacket* pPacket)
{
    auto pFrame = std::make_shared<CFrameTap::Frame>();
    pFrame->bytes = QByteArray(reinterpret_cast<const char*>(pPacket->data), pPacket->size);
    pFrame->nFrameTimeMs = NowMs();
    pFrame->pCoded = m_pCoded;
    // Missing time stamps are marked as INT64_MIN for the tap.
    pFrame->nPts = pPacket->pts == AV_NOPTS_VALUE ? INT64_MIN : pPacket->pts;
    pFrame->nDts = pPacket->dts == AV_NOPTS_VALUE ? INT64_MIN : pPacket->dts;
    pFrame->bKeyFrame = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
    m_pStatus->frameTap.OfferPacket(pFrame);
}

long long CRtspStreamRun::LagMs(const AVFrame* pFrame)
{
    // A picture with no time stamp counts as on time (a lag of 0).
    const int64_t nStamp = pFrame->best_effort_timestamp;
    if (nStamp == AV_NOPTS_VALUE)
        return 0;
    const double dSpeed = m_config.query.bPlayback && m_config.query.dSpeed > 0 ? m_config.query.dSpeed : 1.0;
    // Stream time in microseconds, scaled by playback speed. Example: stamp 180000 at time base
    // 1/90000 gives 2,000,000 µs; at speed 2 it gives 1,000,000 µs.
    const long long nStreamUs = static_cast<long long>(static_cast<double>(nStamp) * m_reader.TimeBaseNum() * 1e6
                                                       / m_reader.TimeBaseDen() / dSpeed);
    const long long nOffsetUs = SteadyUs() - nStreamUs;
    // The smallest gap between arrival and stream time seen so far is taken as on time. Example: a
    // first offset of 5,000,000 µs and a later one of 5,300,000 µs give a lag of 300 ms, which
    // PaceOf treats as late. The lag is never negative.
    if (!m_bPaceKnown || nOffsetUs < m_nMinOffsetUs) {
        m_bPaceKnown = true;
        m_nMinOffsetUs = nOffsetUs;
    }
    return (nOffsetUs - m_nMinOffsetUs) / 1000;
}

void CRtspStreamRun::OnFrame(AVFrame* pFrame)
{
    ++m_nDecoded;
    if (m_pCoded) {
        // The SDP need not say the size: the first picture does, for the recordings of every packet.
        m_pCoded->nWidth = pFrame->width;
        m_pCoded->nHeight = pFrame->height;
    }
    m_pStatus->nPictureWidth = pFrame->width;
    m_pStatus->nPictureHeight = pFrame->height;
    m_pStatus->nFrameTimeMs = NowMs();
    // Offered before the pace decision, so snapshots can use pictures that are dropped from
    // display.
    OfferPicture(pFrame);
    const Pace ePace = PaceOf(LagMs(pFrame), m_decoder.IsKeyFramesOnly());
    // Set from this picture's lag; it takes effect from the next packet on.
    m_decoder.SetKeyFramesOnly(ePace == Pace_KeyOnly);
    // The first picture is always shown: it ends the cell's wait.
    if (ePace != Pace_Show && m_bFirstPicture) {
        ++m_nDropped;
        return;
    }
    ShowPicture(pFrame);
}

void CRtspStreamRun::OfferPicture(const AVFrame* pFrame)
{
    // The clone references the frame's buffers, so the picture outlives av_frame_unref in the
    // decode loop. The shared_ptr's deleter frees it once the last copy of the encoding lambda is
    // gone.
    AVFrame* pRef = av_frame_clone(pFrame);
    if (pRef == nullptr)
        return;
    std::shared_ptr<AVFrame> pShared(pRef, [](AVFrame* p) { av_frame_free(&p); });
    m_pStatus->frameTap.OfferPicture([pShared] { return EncodeJpeg(pShared.get()); }, m_pStatus->nFrameTimeMs.load());
}

void CRtspStreamRun::ShowPicture(AVFrame* pFrame)
{
    // With no presenter, conversion is skipped, but the first-picture event and the I-frame
    // notification below still happen.
    if (m_pLink->HasPresenter()) {
        // A split-trace picture is painted from the whole picture, whatever the display region says.
        const QRect rcRegion = m_pStatus->splitTrace.IsOn() ? QRect() : m_pStatus->Region();
        const QSize pictureSize(pFrame->width, pFrame->height);
        QImage image = m_converter.Convert(pFrame, rcRegion, m_pStatus->TargetSize());
        if (image.isNull()) {
            ++m_nDropped;
            return;
        }
        image = m_pStatus->splitTrace.Paint(image, pictureSize);
        image = CPictureColor::Apply(image, m_pStatus->Color());
        std::shared_ptr<IFrameFilter> pFilter = m_pStatus->FrameFilter();
        QImage corrected;
        // The filter runs only on whole pictures; a cropped region is presented without it.
        if (pFilter && rcRegion.isNull())
            corrected = pFilter->Filter(image, pictureSize);
        Present(corrected.isNull() ? image : corrected);
    }
    if (!m_bFirstPicture) {
        m_bFirstPicture = true;
        Emit(CPreviewParam::Event_FirstStreamOccur, CPreviewParam::StreamResult_Ok);
    }
    if (IFrameNotifyFun fnNotify = m_pStatus->TakeIFrameNotify())
        fnNotify(m_config.nObjectHandle);
}

void CRtspStreamRun::Present(const QImage& image)
{
    // A picture the pacing does not take goes straight to the link.
    if (!m_pStatus->pacing.Offer(image, static_cast<long long>(m_pStatus->nFrameTimeMs.load())))
        m_pLink->OfferFrame(image);
}

void CRtspStreamRun::ReportEnd(const Result& result)
{
    // A stopped or closing run reports nothing and leaves the state and picture for whoever closed
    // it.
    if (result.eOutcome == Outcome_Stopped || IsClosing())
        return;
    SetState(VideoState_Stopped);
    m_pStatus->pacing.Clear();
    m_pLink->ClearPicture(m_config.nGeneration);
    m_pStatus->frameTap.EndStream();

    int nEventType = CPreviewParam::Event_GetStreamResult;
    int nResult = CPreviewParam::StreamResult_Failed;
    switch (result.eOutcome) {
    case Outcome_ConnectFailed: nResult = CPreviewParam::StreamResult_ConnectFailed; break;
    case Outcome_RequestTimeout:
        nEventType = CPreviewParam::Event_RequestTimeout;
        nResult = CPreviewParam::StreamResult_TimedOut;
        break;
    case Outcome_HttpError:
        // A 403 on the URL request means no right to the device; any other HTTP status is passed
        // through as the result code.
        nEventType = result.nHttpStatus == 403 ? CPreviewParam::Event_NoDeviceRight
                                               : CPreviewParam::Event_GetStreamResult;
        nResult = result.nHttpStatus;
        break;
    case Outcome_RtspRefused:
        // A ticket the server no longer takes is a failed request; the next open asks for a new URL.
        nResult = result.nHttpStatus > 0 ? result.nHttpStatus : CPreviewParam::StreamResult_Failed;
        break;
    case Outcome_NotAStream: nResult = CPreviewParam::StreamResult_PullFailed; break;
    case Outcome_Ended:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_Ok;
        break;
    case Outcome_Stalled:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_TimedOut;
        break;
    case Outcome_BadData:
        nEventType = CPreviewParam::Event_StreamRunState;
        nResult = CPreviewParam::StreamResult_BadData;
        break;
    case Outcome_Stopped: return;
    }
    auto pParam = std::make_shared<CPreviewParam>(nEventType, nResult, m_config.nObjectHandle);
    pParam->SetCodeId(m_config.query.strChannelId);
    pParam->SetConnectAddress(m_strHost, m_nPort);
    pParam->SetUserErrorCode(result.nApiCode);
    Emit(pParam);
}

void CRtspStreamRun::CountBytes(size_t nBytes)
{
    m_nRateBytes += nBytes;
    const long long nNowNs = CPreviewStatus::NowNs();
    const long long nElapsedNs = nNowNs - m_nRateStartNs;
    if (nElapsedNs < kRateWindowNs)
        return;
    // Bytes × 8 divided by elapsed milliseconds gives kbit/s. Example: 250,000 bytes over
    // 1,000,000,000 ns gives 2,000,000 / 1000 = 2000.
    m_pStatus->SetBitRate(static_cast<double>(m_nRateBytes) * 8.0 / (static_cast<double>(nElapsedNs) / 1e6));
    m_nRateBytes = 0;
    m_nRateStartNs = nNowNs;
}

void CRtspStreamRun::SetState(int nState)
{
    // Once closing, the state belongs to whoever closed the run, so this run no longer publishes
    // one.
    if (IsClosing())
        return;
    m_pStatus->nState = nState;
    m_pLink->PublishState(nState, m_config.nGeneration);
}

void CRtspStreamRun::Emit(int nEventType, int nResult)
{
    auto pParam = std::make_shared<CPreviewParam>(nEventType, nResult, m_config.nObjectHandle);
    pParam->SetCodeId(m_config.query.strChannelId);
    Emit(pParam);
}

void CRtspStreamRun::Emit(const std::shared_ptr<CPreviewParam>& pParam)
{
    // Recursive, because an observer called from Notify on this thread may call back into this run
    // (IsClosing, or Close, which takes the same mutex) without deadlocking.
    std::lock_guard<std::recursive_mutex> lock(m_mutexEmit);
    if (m_bClosing)
        return;
    m_pContext->Notify(pParam);
}

} // namespace Lumora
