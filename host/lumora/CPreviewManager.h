#pragma once
#include "lumora/CPreviewManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Lumora {

// Live preview service. Present so modules find a preview manager.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CPreviewManager : public Orvex::CObservableService<CPreviewManagerExternal>
{
public:
    CPreviewManager();
    ~CPreviewManager() override;
};

} // namespace Lumora
