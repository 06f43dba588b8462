#pragma once
#include "revana/CPlaybackManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Revana {

// Record playback service. Present so modules find a playback manager.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CPlaybackManager : public Orvex::CObservableService<CPlaybackManagerExternal>
{
public:
    CPlaybackManager();
    ~CPlaybackManager() override;
};

} // namespace Revana
