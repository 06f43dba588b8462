#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Lumora {

class CLivePreview;
class CPreviewTour;

// Live preview service: makes the players (CLivePreview) of the cells and passes their results to its
// observers, which the players call on their own threads (the observer list is thread-safe).
// Previews still alive when the manager goes away are stopped and report nothing more; their owner then
// deletes them itself (the manager that made them is gone, so DestroyPreview is no longer there).
class CPreviewManager : public Orvex::CObservableService<CPreviewManagerExternal>
{
public:
    CPreviewManager();
    ~CPreviewManager() override;

    CPreviewExternal* CreatePreview() override;
    void DestroyPreview(CPreviewExternal* pPreview) override;
    // Preview tours (CPreviewTour).
    CPreviewTourExternal* CreatePreviewTour() override;
    void DestroyPreviewTour(CPreviewTourExternal* pTour) override;
    // A player of the recorded window [nStartTime, nEndTime] (seconds since 1970) at dSpeed times real
    // time, set up and opened like a preview (SetPreviewVideoParam, OpenVideo) and handed back with
    // DestroyPreview. Null for a window whose end is not after its start or a speed the platform does not
    // play (CPlaybackPreview::IsValidWindow).
    CPreviewExternal* CreatePlaybackPreview(int64_t nStartTime, int64_t nEndTime, double dSpeed = 1.0);

    // For previews opened from now on.
    CPreviewContext::Settings GetSettings() const;
    void SetSettings(const CPreviewContext::Settings& settings);
    // The platform session to play from; by default the session of the user manager announced in the
    // service directory.
    void SetSessionProvider(CPreviewContext::SessionProvider fnProvider);
    // A channel's codec; by default the device directory's (CPreviewContext::ChannelCodec).
    void SetCodecProvider(CPreviewContext::CodecProvider fnProvider);
    // Tests and benchmarks: where RTSP channels are read from instead of the platform's URL.
    void SetSourceProvider(CPreviewContext::SourceProvider fnProvider);

    size_t PreviewCount() const;

private:
    const std::shared_ptr<CPreviewContext> m_pContext;
    mutable std::mutex m_mutex;
    std::set<CLivePreview*> m_setPreview;
    std::set<CPreviewTour*> m_setTour;
};

} // namespace Lumora
