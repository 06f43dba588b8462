#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "lumora/CPreviewExternal.h"

namespace Lumora {

class CLiveStreamRun;
class CPresenterLink;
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

protected:
    // Path and query of the stream request for a channel and stream type: the live stream here; a
    // player of recordings asks for its window instead. Called with the preview's lock held.
    virtual std::string BuildTarget(const std::string& strChannelId, int nStreamType) const;

private:
    // With m_mutex held.
    int StartRun(bool bStreamChange);
    void StopRun(bool bReportClose);
    bool ApplySurface(NativeHandle hWnd);
    bool OnPresenterThread() const;

    const std::shared_ptr<CPreviewContext> m_pContext;
    const std::shared_ptr<CPreviewStatus> m_pStatus;
    const std::shared_ptr<CPresenterLink> m_pLink;
    CPreviewPresenter* m_pPresenter = nullptr;   // on the GUI thread; null without a Qt application

    mutable std::mutex m_mutex;
    VideoParam m_param;
    VideoRouteParam m_route;
    bool m_bSurfaceFound = true;
    bool m_bOpened = false;
    std::shared_ptr<CLiveStreamRun> m_pRun;
    std::atomic<int> m_nObjectHandle;
    std::atomic<bool> m_bSound {false};
};

} // namespace Lumora
