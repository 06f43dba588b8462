#pragma once

namespace Setrix {

class CBaseConfigExternal;

// The client's local settings.
class CLocalConfigManagerExternal
{
public:
    virtual ~CLocalConfigManagerExternal() = default;
    virtual CBaseConfigExternal* GetBaseConfig() = 0;
};

} // namespace Setrix
