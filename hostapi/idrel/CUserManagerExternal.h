#pragma once
#include <string>

namespace Idrel {

class CLoginManagerExternal;

// The logged-in user's session.
class CUserManagerExternal
{
public:
    virtual ~CUserManagerExternal() = default;
    virtual CLoginManagerExternal* GetLoginManager() = 0;
    // Session handle for the REST pass-through.
    virtual int GetUserSessionId() = 0;
    virtual std::string GetUserID() = 0;
    virtual std::string GetUserName() = 0;
    // Token sent as X-Subject-Token. Secret: never log it.
    virtual std::string GetRestToken() = 0;
    // Writes one entry of the platform's operation log: szText (UTF-8), the operation type and the
    // module that did it. Sent in the background in the order of the calls; 0 when the entry is queued,
    // -1 (logged) when it cannot be (no text, no session). A platform that refuses it is logged.
    virtual int UpdateExternalLog(const char* szText, int nType, const std::string& strModule)
    {
        (void)szText;
        (void)nType;
        (void)strModule;
        return -1;
    }
};

} // namespace Idrel
