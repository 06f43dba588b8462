#pragma once
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "orvex/CObservableService.h"

namespace Mekan {

// PTZ and device-function service. Modules refuse to start without one, so the client always announces it.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CDeviceFunctionManager : public Orvex::CObservableService<CDeviceFunctionManagerExternal>
{
public:
    CDeviceFunctionManager();
    ~CDeviceFunctionManager() override;
};

} // namespace Mekan
