#pragma once

namespace Orvex { class IObserver; }

namespace Lumora {

// Live preview objects per cell.
class CPreviewManagerExternal
{
public:
    virtual ~CPreviewManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
};

} // namespace Lumora
