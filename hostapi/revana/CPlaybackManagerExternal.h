#pragma once

namespace Orvex { class IObserver; }

namespace Revana {

// Record playback.
class CPlaybackManagerExternal
{
public:
    virtual ~CPlaybackManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
};

} // namespace Revana
