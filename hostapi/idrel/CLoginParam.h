#pragma once
#include "orvex/BaseParam.h"

namespace Idrel {

// Login notification (business 10).
class CLoginParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        Event_Login = 1,
        Event_Reconnect = 2,
        Event_Disconnect = 3,
        // The user's rights became known or changed: what the rights questions answer is new.
        Event_RightsChanged = 4
    };
    CLoginParam(int nEventType, int nEventResult)
        : Orvex::BaseParam(Orvex::Business_Login, nEventType, nEventResult)
    {
    }
};

} // namespace Idrel
