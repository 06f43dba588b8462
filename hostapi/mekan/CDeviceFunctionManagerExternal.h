#pragma once

namespace Orvex {
class IObserver;
}

namespace Mekan {

class CDeviceFunctionExternal;
class CPtzExternal;

// PTZ, remote record and other device functions. Observers receive the results of the device functions
// (business 28) on a thread of the service's own.
class CDeviceFunctionManagerExternal
{
public:
    virtual ~CDeviceFunctionManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
    // Remote recording and the other device functions; null when the client offers none.
    virtual CDeviceFunctionExternal* GetDeviceFunctionExternal() { return nullptr; }
    // The PTZ service; null when the client offers none.
    virtual CPtzExternal* GetPtz() { return nullptr; }
};

} // namespace Mekan
