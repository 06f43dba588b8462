#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QImage>

#include "lumora/CIvsOverlay.h"
#include "lumora/CJpegFrameDecoder.h"
#include "lumora/CMjpegStreamReader.h"
#include "lumora/IStreamRun.h"

namespace Lumora {

class CPresenterLink;
class CPreviewContext;
class CPreviewParam;
class CPreviewStatus;

// One stream of a preview object on a thread of its own, from the request to its end: reads the
// stream, decodes the pictures, hands them to the surface and reports every result to the manager's
// observers from this thread. A new run is made for every open and every stream change.
class CLiveStreamRun : public IStreamRun,
                       public CMjpegStreamReader::IListener,
                       public std::enable_shared_from_this<CLiveStreamRun>
{
public:
    struct Config
    {
        int nObjectHandle = 0;
        std::string strChannelId;
        int nStreamType = 1;
        unsigned nGeneration = 0;   // of the preview's status when the run was made
        bool bStreamChange = false; // replaces a stream of another type: report stop and new handle first
        // Path and query of the channel's main stream, for a sub stream request the platform refuses
        // for want of the right (403): the main stream is asked for instead and reported as forced.
        // Empty: no second request.
        std::string strMainTarget;
    };

    CLiveStreamRun(Config config, CMjpegStreamReader::Request request, std::shared_ptr<CPreviewContext> pContext,
                   std::shared_ptr<CPreviewStatus> pStatus, std::shared_ptr<CPresenterLink> pLink);
    ~CLiveStreamRun() override;
    CLiveStreamRun(const CLiveStreamRun&) = delete;
    CLiveStreamRun& operator=(const CLiveStreamRun&) = delete;

    void Start() override;
    // Ends the stream and waits for the thread; from then on the run reports nothing. With
    // bReportClose the thread's last act is Event_CloseStreamResult. Called on the run's own thread
    // (an observer closing from NotifyObserver) it cannot wait: the thread then ends on its own.
    void Close(bool bReportClose) override;

private:
    void Execute();
    // The reader of the main stream when the sub stream asked for was refused; null when that does not
    // apply or the run is closing.
    CMjpegStreamReader* MainStreamReader(const CMjpegStreamReader::Result& result);
    void ReportEnd(const CMjpegStreamReader::Result& result);
    void OnStreamStarted(int nDeliveredStream) override;
    bool OnPart(const CMultipartParser::Part& part, bool bNewerWaiting) override;
    void ShowPicture(const CMultipartParser::Part& part);
    // Event_FisheyeInfo when the answer described a fisheye picture.
    void ReportFisheye();
    // Hands a decoded picture to the surface, through the preview's frame filter when one is set.
    void ShowFrame(const CJpegFrameDecoder::Frame& frame);
    // The play mode: shown at once, or held and timed by the pacing.
    void Present(const QImage& image);
    void CountBytes(size_t nBytes);
    void SetState(int nState);
    void Emit(int nEventType, int nResult);
    void Emit(const std::shared_ptr<CPreviewParam>& pParam);

    const Config m_config;
    const std::string m_strHost;
    const int m_nPort;
    const std::shared_ptr<CPreviewContext> m_pContext;
    const std::shared_ptr<CPreviewStatus> m_pStatus;
    const std::shared_ptr<CPresenterLink> m_pLink;
    const CMjpegStreamReader::Request m_request;
    CMjpegStreamReader m_reader;
    std::unique_ptr<CMjpegStreamReader> m_pMainReader; // set under m_mutexEmit
    std::thread m_thread;

    // Closing flags; held while a result is on its way out, so a close waits for it. Recursive: an
    // observer that closes from NotifyObserver must not lock itself out.
    std::recursive_mutex m_mutexEmit;
    bool m_bClosing = false;
    bool m_bReportClose = false;

    // Player thread only.
    bool m_bFirstPart = false;
    bool m_bFirstPicture = false;
    bool m_bEmptyReported = false;
    bool m_bBadDataLogged = false;
    int m_nBadInRow = 0;
    int m_nSkippedInRow = 0;
    CIvsOverlay m_ivs; // the stream's intelligent-video metadata, drawn over its pictures
    long long m_nRateStartNs = 0;
    unsigned long long m_nRateBytes = 0;
};

} // namespace Lumora
