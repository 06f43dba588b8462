#pragma once

namespace Setrix {

class CBaseConfigExternal;
class CRecordConfigExternal;
class CPicAccessConfigExternal;
class CVideoConfigExternal;

// The client's local settings.
class CLocalConfigManagerExternal
{
public:
    virtual ~CLocalConfigManagerExternal() = default;
    virtual CBaseConfigExternal* GetBaseConfig() = 0;
    // Local record and snapshot settings; null when the client offers none (callers skip the step).
    virtual CRecordConfigExternal* GetRecordConfig() { return nullptr; }
    virtual CPicAccessConfigExternal* GetPicAccessConfig() { return nullptr; }
    // Video display settings; null when the client offers none (callers skip the step).
    virtual CVideoConfigExternal* GetVideoConfig() { return nullptr; }
};

} // namespace Setrix
