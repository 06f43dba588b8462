#pragma once
#include <memory>
#include <mutex>
#include <set>

#include "orvex/CObservableService.h"
#include "revana/CPlaybackManagerExternal.h"

namespace Lumora {
class CPreviewContext;
}

namespace Revana {

class CInstantPlayback;

// Record playback service: makes the instant playbacks of cells (CInstantPlayback) and passes their
// results to its observers (business 19) from the players' threads; the observer list is thread-safe.
// Its players have a context of their own, so their stream results reach these observers as
// CPlaybackParam::Event_Stream and never the live preview's observers.
class CPlaybackManager : public Orvex::CObservableService<CPlaybackManagerExternal>
{
public:
    CPlaybackManager();
    ~CPlaybackManager() override;

    CPlaybackExternal* CreatePlayback() override;
    void DestroyPlayback(CPlaybackExternal* pPlayback) override;

    // The players' context (session, time limits), for tests and the client's settings.
    Lumora::CPreviewContext& PlayerContext() { return *m_pContext; }

private:
    const std::shared_ptr<Lumora::CPreviewContext> m_pContext;
    std::mutex m_mutex;
    std::set<CInstantPlayback*> m_setPlayback;
};

} // namespace Revana
