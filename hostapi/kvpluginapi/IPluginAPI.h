#pragma once
#include <string>

namespace KvPluginAPI {

// Base of every plugin interface of the client. The order of the virtual operations is part of the
// binary contract with the client: never reorder them.
class IPluginAPI
{
public:
    virtual ~IPluginAPI() = default;               // slot 0
    virtual std::string GetPluginName() const = 0; // slot 1
};

} // namespace KvPluginAPI
