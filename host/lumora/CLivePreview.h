#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "lumora/CFrameTap.h"
#include "lumora/CLocalRecorder.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CMediaUrlRequest.h"

namespace Lumora {

class CCaptureWorker;
class IStreamRun;
class CPresenterLink;
class CPreviewSound;
class CPreviewContext;
class CPreviewPresenter;
class CPreviewStatus;

// The host's live player: plays a channel's MJPEG stream from the logged-in platform
// (GET /videoService/media/live?channel=C&stream=S with the session's token, over the session's
// scheme and trust) into a drawing surface. See CPreviewExternal for the contract.
class CLivePreview : public CPreviewExternal
{
public:
    explicit CLivePreview(std::shared_ptr<CPreviewContext> pContext);
    ~CLivePreview() override;
    CLivePreview(const CLivePreview&) = delete;
    CLivePreview& operator=(const CLivePreview&) = delete;

    int SetVideoParam(const VideoParam& param) override;
    VideoParam GetVideoParam() const override;
    int SetVideoRouteParam(const VideoRouteParam& param) override;
    VideoRouteParam GetVideoRouteParam() const override;
    int SetPreviewVideoParam(const std::string& strChannelId, NativeHandle hWnd, int nPlayMode, int nStreamType,
                             const std::string& strExtra) override;

    int OpenVideo() override;
    int CloseVideo() override;
    int ExchangeStreamType(int nStreamType) override;
    int SetDisplayRegion(const DisplayRegion& region, NativeHandle hWnd, bool bEnable) override;

    int GetVideoState() const override;
    bool GetPictureSize(int& nWidth, int& nHeight) const override;
    int GetDemuxDecType() const override;
    double GetRealFrameBitRate() const override;
    int GetObjectHandle() const override;
    unsigned long long GetFrameTime() const override;

    int OpenSound() override;
    int StopSound() override;
    bool IsOpenSound() const override;

    int SetFishInfoCallBack() override;
    int RegisterIFrameNotifyFun(IFrameNotifyFun fnNotify) override;
    int LockVideo(bool bLock) override;
    bool IsMulitcast() const override;

    int CapturePicture(bool bFlag1, bool bFlag2, bool bFlag3, std::string strChannelId, std::string strPicturePath,
                       bool bFlag4, bool bFlag5, bool bFlag6) override;
    int MultiCapturePicture(std::string strChannelId, std::string strPicturePath) override;
    int StartRecord(const LocalRecordInfo& info) override;
    int StopRecord() override;
    bool IsRecord() const override;
    void SetRecordStartTime(int64_t nStartTime) override;
    int64_t GetRecordStartTime() const override;
    std::string GetPreviewCode() const override;
    // Play mode and picture colour (CLivePreviewPicture.cpp).
    bool SetPlayStreamMode(int nMode, int nValue) override;
    int GetPlayStreamMode() const override;
    bool SetVideoColor(int nBrightness, int nContrast, int nSaturation, int nHue) override;
    void GetVideoColor(int& nBrightness, int& nContrast, int& nSaturation, int& nHue) const override;
    // Split trace: forwarded to the painter the player's thread uses (CSplitTracePainter).
    int SplitProc(int nMode) override;
    int SplitProcUpdate(const SplitTraceRegion* pRegion, int nCount) override;
    int SetIVSShowFlag(int nKind, bool bShow) override;
    bool GetIVSShowFlag(int nKind) const override;

    // ---- fisheye ----
    int UpdateFisheyeOptParam(int nCenterX, int nCenterY, int nRadius, int nFovCenti, int nMount) override;
    int GetFisheyeInfo(FisheyeFrameRequest_t& request) override;
    int SetFrameFilter(std::shared_ptr<IFrameFilter> pFilter) override;

    // For the host's players built on this one (instant playback), which report in their own terms.
    // Takes nCount of the stream's newest pictures nIntervalMs apart on the capture thread and hands each
    // to fnPicture with its index (null when the stream has sent no picture yet). -1 when the stream is
    // not playing.
    using PictureFunction = std::function<void(int nIndex, const CFrameTap::FramePtr& pFrame)>;
    int TakePictures(int nCount, int nIntervalMs, PictureFunction fnPicture);
    // Records the stream into info's file, reporting through fnEvent (see CLocalRecorder). -1 when the
    // stream is not playing, a recording runs, or the path is empty.
    int StartRecording(const LocalRecordInfo& info, CLocalRecorder::EventFunction fnEvent);

protected:
    // Path and query of the stream request for a channel and stream type: the live stream here; a
    // player of recordings asks for its window instead. Called with the preview's lock held.
    virtual std::string BuildTarget(const std::string& strChannelId, int nStreamType) const;
    // What an RTSP channel's URL is asked for: the live stream here; a player of recordings asks for its
    // window instead. Called with the preview's lock held.
    virtual void FillUrlQuery(Orvex::CMediaUrlRequest::Query& query) const { (void)query; }
    // Whether the stream has the channel's live sound to play (a player of recordings has none: its
    // sound is only a flag).
    virtual bool HasLiveSound() const { return true; }

private:
    // With m_mutex held.
    int StartRun(bool bStreamChange);
    // The run of an H.264 or H.265 channel (over RTSP).
    std::shared_ptr<IStreamRun> MakeRtspRun(const std::shared_ptr<Orvex::CPlatformSession>& pSession, int nObjectHandle,
                                            int nStreamType, bool bStreamChange);
    void StopRun(bool bReportClose);
    bool ApplySurface(NativeHandle hWnd);
    bool OnPresenterThread() const;
    // Ends the recording and the pending snapshots; their last results are out when it returns.
    void EndCaptureAndRecord();
    int CaptureToFiles(int nCount, bool bContinuous, const std::string& strChannelId, const std::string& strPicturePath,
                       const bool (&flags)[6]);

    const std::shared_ptr<CPreviewContext> m_pContext;
    const std::shared_ptr<CPreviewStatus> m_pStatus;
    const std::shared_ptr<CPresenterLink> m_pLink;
    CPreviewPresenter* m_pPresenter = nullptr; // on the GUI thread; null without a Qt application

    mutable std::mutex m_mutex;
    VideoParam m_param;
    VideoRouteParam m_route;
    bool m_bSurfaceFound = true;
    bool m_bOpened = false;
    std::shared_ptr<IStreamRun> m_pRun;
    std::atomic<int> m_nObjectHandle;
    std::atomic<bool> m_bSound{false};
    // The channel's sound while it is open; never taken with m_mutex held.
    std::mutex m_mutexSound;
    std::unique_ptr<CPreviewSound> m_pSound;

    // Snapshots and the local recording. Guarded by m_mutexCapture, never taken with m_mutex held.
    mutable std::mutex m_mutexCapture;
    std::unique_ptr<CCaptureWorker> m_pCaptureWorker;
    std::shared_ptr<CLocalRecorder> m_pRecorder;
    std::atomic<int64_t> m_nRecordStartTime{0};

    // The fisheye lens of UpdateFisheyeOptParam (GUI thread).
    int m_nFishRadius = 0;
    int m_nFishMount = 0;
};

} // namespace Lumora
