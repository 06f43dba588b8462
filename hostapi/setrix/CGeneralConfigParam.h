/*
 * Event parameter for general-configuration changes that carries only an event type and its
 * result.
 */
#pragma once
#include "orvex/BaseParam.h"

namespace Setrix {

// General configuration notification (business 13).
class CGeneralConfigParam : public Orvex::BaseParam
{
public:
    // The business is fixed here, so callers supply only the event type and result.
    CGeneralConfigParam(int nEventType, int nEventResult)
        : Orvex::BaseParam(Orvex::Business_GeneralConfig, nEventType, nEventResult)
    {
    }
};

} // namespace Setrix
