#pragma once

namespace Orvex { class IObserver; }

namespace Mekan {

class CPtzExternal;

// PTZ, remote record and other device functions.
class CDeviceFunctionManagerExternal
{
public:
    virtual ~CDeviceFunctionManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
    // The PTZ service; null when the client offers none.
    virtual CPtzExternal* GetPtz() { return nullptr; }
};

} // namespace Mekan
