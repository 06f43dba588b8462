#pragma once
#include "kvpluginapi/IPluginAPI.h"

namespace KvPluginAPI {

// A plugin without UI (business logic) that the client announces to UI plugins.
class IClientLogicalPluginAPI : public IPluginAPI
{
public:
    virtual bool Initialize() = 0;
    virtual void Uninitialize() = 0;
};

} // namespace KvPluginAPI
