#pragma once

namespace Orvex { class IObserver; }

namespace Mekan {

// PTZ, remote record and other device functions.
class CDeviceFunctionManagerExternal
{
public:
    virtual ~CDeviceFunctionManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
};

} // namespace Mekan
