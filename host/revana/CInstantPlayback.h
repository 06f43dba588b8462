#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "revana/CPlaybackExternal.h"
#include "revana/CPlaybackParam.h"

namespace Lumora {
class CPlaybackPreview;
class CPreviewContext;
} // namespace Lumora

namespace Revana {

// The host's instant playback: the live player asking for a recorded window (Lumora::CPlaybackPreview),
// whose snapshots and recordings are reported in playback terms. Its stream's results come through the
// playback manager's player context, which turns them into Event_Stream; the rest it reports itself
// through fnNotify. See CPlaybackExternal for the contract.
class CInstantPlayback : public CPlaybackExternal
{
public:
    using NotifyFunction = std::function<void(const std::shared_ptr<CPlaybackParam>&)>;

    CInstantPlayback(std::shared_ptr<Lumora::CPreviewContext> pContext, NotifyFunction fnNotify);
    ~CInstantPlayback() override;
    CInstantPlayback(const CInstantPlayback&) = delete;
    CInstantPlayback& operator=(const CInstantPlayback&) = delete;

    int StartPlayback(Lumora::NativeHandle hWnd, const std::string& strChannelId, int nStreamType, int64_t nStartTime,
                      int64_t nEndTime, double dSpeed) override;
    int PlayRecent(Lumora::NativeHandle hWnd, const std::string& strChannelId, int nSeconds) override;
    int StopPlayback() override;

    int GetPlaybackState() const override;
    bool IsReversePlayback() const override;
    std::string GetChannelId() const override;
    int GetObjectHandle() const override;
    unsigned long long GetFrameTime() const override;

    int CapturePicture(std::string strDateFolder, std::string strChannelName, int nParam, bool bFlag1, bool bFlag2,
                       bool bFlag3, bool bFlag4, bool bFlag5, bool bFlag6) override;
    int MultiCapturePicture(std::string strDateFolder, std::string strChannelName, int nParam) override;

    int StartRecord(const LocalRecordInfo& info) override;
    int StopRecord() override;
    bool IsRecord() const override;
    void SetRecordStartTime(int64_t nStartTime) override;
    int64_t GetRecordStartTime() const override;

    int SetDisplayRegion(const Lumora::DisplayRegion& region, Lumora::NativeHandle hWnd, bool bEnable) override;
    bool GetPictureSize(int& nWidth, int& nHeight) const override;

    int OpenSound() override;
    int StopSound() override;
    bool IsOpenSound() const override;

private:
    int Capture(int nCount, const CPlaybackParam::PictureInfo_t& base);

    const std::shared_ptr<Lumora::CPreviewContext> m_pContext;
    const NotifyFunction m_fnNotify;
    mutable std::mutex m_mutex;
    std::unique_ptr<Lumora::CPlaybackPreview> m_pPlayer;
    std::string m_strChannelId;
    std::atomic<int> m_nLastHandle{-1};
    std::atomic<int64_t> m_nRecordStartTime{0};
    std::atomic<bool> m_bSound{false};
};

} // namespace Revana
