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
};

} // namespace Idrel
