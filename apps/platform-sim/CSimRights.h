#pragma once

#include <json/json.h>

#include <string>

namespace PyrandelSim {

// What each account may do, as GET /videoService/accounts/rights answers it:
// {"subServices": [...], "menuRights": {"<sub-service>": [{"id": int, "code": s}, ...]}}.
// Every account has the full set, except that "operator" lacks "vsl_002005" (local recording), so a
// client can show how a missing right looks. Stateless; any thread.
class CSimRights
{
public:
    static Json::Value ForUser(const std::string& strUserName);
};

} // namespace PyrandelSim
