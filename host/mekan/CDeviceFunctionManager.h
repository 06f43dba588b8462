#pragma once
#include <memory>

#include "mekan/CDeviceFunctionManagerExternal.h"
#include "mekan/CRemoteRecordService.h"
#include "orvex/CObservableService.h"

namespace Orvex {
class CPlatformSession;
}
namespace Mekan {
class CPtzService;
}

namespace Mekan {

// PTZ and device-function service. Modules refuse to start without one, so the client always announces it.
// Observers registered here are kept in a thread-safe list; Notify() reaches them on the calling thread,
// and the remote-record results (CDeviceFunctionParam) reach them on the device-function thread.
class CDeviceFunctionManager : public Orvex::CObservableService<CDeviceFunctionManagerExternal>
{
public:
    // Without a session there is no device function (GetDeviceFunctionExternal gives null).
    explicit CDeviceFunctionManager(std::shared_ptr<Orvex::CPlatformSession> pSession = nullptr);
    // Ends the device-function thread before the observer list goes.
    ~CDeviceFunctionManager() override;

    CDeviceFunctionExternal* GetDeviceFunctionExternal() override;
    // The PTZ service, owned here and made with the manager.
    CPtzExternal* GetPtz() override;
    CPtzService* GetPtzService() { return m_pPtz.get(); }

private:
    std::unique_ptr<CPtzService> m_pPtz;
    std::unique_ptr<CRemoteRecordService> m_pRemoteRecord;
};

} // namespace Mekan
