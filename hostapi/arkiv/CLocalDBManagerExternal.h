#pragma once

namespace Orvex { class IObserver; }

namespace Arkiv {

// The local record index.
class CLocalDBManagerExternal
{
public:
    virtual ~CLocalDBManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
};

} // namespace Arkiv
