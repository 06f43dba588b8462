#pragma once
#include <cstdint>
#include <mutex>

#include "lumora/CLivePreview.h"

namespace Lumora {

// The host's player of recordings: the live player asking the platform for a recorded window
// (GET /videoService/media/playback?channel=C&stream=S&start=A&end=B&speed=X, seconds since 1970)
// instead of the live stream. Its results are those of a live preview; when the window has been played
// to its end the platform closes the stream, reported as Event_StreamRunState with result 0.
// Made by CPreviewManager::CreatePlaybackPreview and handed back with DestroyPreview.
class CPlaybackPreview : public CLivePreview
{
public:
    static constexpr double kMinSpeed = 0.0625;
    static constexpr double kMaxSpeed = 64.0;

    CPlaybackPreview(std::shared_ptr<CPreviewContext> pContext, int64_t nStartTime, int64_t nEndTime, double dSpeed);

    // The window and speed of the next OpenVideo(). false (nothing changes) for a window whose end is
    // not after its start or a speed outside kMinSpeed..kMaxSpeed.
    bool SetPlaybackWindow(int64_t nStartTime, int64_t nEndTime, double dSpeed);
    int64_t GetStartTime() const;
    int64_t GetEndTime() const;
    double GetSpeed() const;

    static bool IsValidWindow(int64_t nStartTime, int64_t nEndTime, double dSpeed);

protected:
    std::string BuildTarget(const std::string& strChannelId, int nStreamType) const override;
    void FillUrlQuery(Orvex::CMediaUrlRequest::Query& query) const override;
    // Recordings carry no sound.
    bool HasLiveSound() const override { return false; }

private:
    mutable std::mutex m_mutexWindow;
    int64_t m_nStartTime = 0;
    int64_t m_nEndTime = 0;
    double m_dSpeed = 1.0;
};

} // namespace Lumora
