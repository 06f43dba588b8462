#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QImage>

#include "lumora/CFrameConverter.h"
#include "lumora/CRtspDemuxReader.h"
#include "lumora/CVideoDecoder.h"
#include "lumora/IStreamRun.h"
#include "orvex/CExchangeWatch.h"
#include "orvex/CMediaUrlRequest.h"

struct AVFrame;
struct AVPacket;

namespace Orvex {
class CPlatformSession;
}

namespace Lumora {

class CPresenterLink;
class CPreviewContext;
class CPreviewParam;
class CPreviewStatus;
struct CCodedStream;

// One H.264 or H.265 stream of a preview object on a thread of its own: asks the platform for the
// channel's one-time RTSP URL (CMediaUrlRequest), reads the session (CRtspDemuxReader), decodes
// (CVideoDecoder), converts for the surface (CFrameConverter) and reports every result to the manager's
// observers from this thread, with the same events as an MJPEG stream. Packets go to the frame tap for
// recordings (stream copy), decoded pictures for snapshots. When decoding falls behind the stream,
// late pictures are not converted or shown, and far behind only key frames are decoded until it has
// caught up: nothing queues. A new run (and a new URL) is made for every open and stream change.
class CRtspStreamRun : public IStreamRun, public std::enable_shared_from_this<CRtspStreamRun>
{
public:
    struct Config
    {
        int nObjectHandle = 0;
        unsigned nGeneration = 0;
        bool bStreamChange = false;
        // A sub stream refused for want of the right (403) is asked for again as the main stream.
        bool bMainOnRefusedSub = true;
        Orvex::CMediaUrlRequest::Query query;
        int nRequestTimeoutMs = 10000; // the URL request, and the RTSP session's set-up
        int nStallTimeoutMs = 10000;   // between two packets
        // Tests and benchmarks: play this file or URL instead of asking the platform (no session needed).
        std::string strFixedSource;
    };

    CRtspStreamRun(Config config, std::shared_ptr<Orvex::CPlatformSession> pSession,
                   std::shared_ptr<CPreviewContext> pContext, std::shared_ptr<CPreviewStatus> pStatus,
                   std::shared_ptr<CPresenterLink> pLink);
    ~CRtspStreamRun() override;
    CRtspStreamRun(const CRtspStreamRun&) = delete;
    CRtspStreamRun& operator=(const CRtspStreamRun&) = delete;

    void Start() override;
    void Close(bool bReportClose) override;

    // Whether a picture lagging nLagMs behind the stream's pace is shown, given the lag bounds. Plain rule.
    enum Pace
    {
        Pace_Show,    // on time
        Pace_Drop,    // late: decoded for the pictures that follow, not shown
        Pace_KeyOnly, // far behind: decode only key frames until caught up
    };
    static Pace PaceOf(long long nLagMs, bool bKeyOnlyNow);

private:
    enum Outcome
    {
        Outcome_Stopped,
        Outcome_ConnectFailed,
        Outcome_RequestTimeout,
        Outcome_HttpError,   // the URL request was refused (nHttpStatus, nApiCode)
        Outcome_RtspRefused, // the RTSP server refused the session
        Outcome_NotAStream,  // garbage, or no H.264/H.265 in the session
        Outcome_Ended,
        Outcome_Stalled,
        Outcome_BadData,
    };
    struct Result
    {
        Outcome eOutcome = Outcome_Stopped;
        int nHttpStatus = 0;
        int nApiCode = 0;
        std::string strDetail;
    };

    void Execute();
    Result Play();
    Result AskUrl(std::string& strUrl, bool& bForcedMain);
    bool OpenSession(const std::string& strUrl, Result& result);
    Result ReadAndDecode();
    bool DecodePacket(AVPacket* pPacket, Result& result);
    void OnFrame(AVFrame* pFrame);
    void ShowPicture(AVFrame* pFrame);
    void OfferPacket(const AVPacket* pPacket);
    void OfferPicture(const AVFrame* pFrame);
    long long LagMs(const AVFrame* pFrame);
    void OnStreamStarted(bool bForcedMain);
    void ReportEnd(const Result& result);
    void Present(const QImage& image);
    void CountBytes(size_t nBytes);
    void SetState(int nState);
    void Emit(int nEventType, int nResult);
    void Emit(const std::shared_ptr<CPreviewParam>& pParam);
    bool IsClosing();

    const Config m_config;
    const std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    const std::shared_ptr<CPreviewContext> m_pContext;
    const std::shared_ptr<CPreviewStatus> m_pStatus;
    const std::shared_ptr<CPresenterLink> m_pLink;
    Orvex::CCancelFlag m_cancel;
    CRtspDemuxReader m_reader;
    std::thread m_thread;

    std::recursive_mutex m_mutexEmit;
    bool m_bClosing = false;
    bool m_bReportClose = false;

    // Player thread only.
    CVideoDecoder m_decoder;
    CFrameConverter m_converter;
    std::shared_ptr<CCodedStream> m_pCoded; // its picture size set by this thread
    std::string m_strHost;                  // the RTSP server, for the results
    int m_nPort = 0;
    bool m_bFirstPacket = false;
    bool m_bFirstPicture = false;
    int m_nPacketsWithoutPicture = 0;
    long long m_nMinOffsetUs = 0; // smallest (arrival - stream time) seen: the stream's on-time pace
    bool m_bPaceKnown = false;
    unsigned long long m_nDropped = 0;
    unsigned long long m_nDecoded = 0;
    long long m_nRateStartNs = 0;
    unsigned long long m_nRateBytes = 0;
};

} // namespace Lumora
