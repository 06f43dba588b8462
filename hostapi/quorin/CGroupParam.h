/*
 * Carries device directory change notifications to observers, which match business 1 and then
 * down-cast to this class.
 */
#pragma once
#include "orvex/BaseParam.h"

namespace Quorin {

// Device directory notification (business 1).
class CGroupParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        Event_DirectoryChanged = 1
    };
    CGroupParam(int nEventType, int nEventResult)
        : Orvex::BaseParam(Orvex::Business_GroupDirectory, nEventType, nEventResult)
    {
    }
};

} // namespace Quorin
