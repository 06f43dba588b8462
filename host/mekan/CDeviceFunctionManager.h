#pragma once
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "orvex/CObservableService.h"

#include <memory>

namespace Mekan { class CPtzService; }

namespace Mekan {

// PTZ and device-function service. Modules refuse to start without one, so the client always announces it.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread.
class CDeviceFunctionManager : public Orvex::CObservableService<CDeviceFunctionManagerExternal>
{
public:
    CDeviceFunctionManager();
    ~CDeviceFunctionManager() override;

    // The PTZ service, owned here and made with the manager.
    CPtzExternal* GetPtz() override;
    CPtzService* GetPtzService() { return m_pPtz.get(); }

private:
    std::unique_ptr<CPtzService> m_pPtz;
};

} // namespace Mekan
