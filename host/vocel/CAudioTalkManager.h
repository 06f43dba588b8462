#pragma once
#include "vocel/CAudioTalkManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Vocel {

// Two-way talk service. Present so modules find a talk manager.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CAudioTalkManager : public Orvex::CObservableService<CAudioTalkManagerExternal>
{
public:
    CAudioTalkManager();
    ~CAudioTalkManager() override;
};

} // namespace Vocel
