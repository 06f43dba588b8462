#pragma once

namespace Orvex {
class IObserver;
}

namespace Vocel {

// Two-way talk.
class CAudioTalkManagerExternal
{
public:
    virtual ~CAudioTalkManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
};

} // namespace Vocel
