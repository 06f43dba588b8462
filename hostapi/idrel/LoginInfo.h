#pragma once
#include <string>

namespace Idrel {

// What the client knows about its login. Never holds the password.
struct LoginInfo
{
    std::string strServerIp; // platform address the client logged in to
    int nServerPort = 0;     // platform port
    std::string strUserName; // login name
    std::string strUserId;   // platform user id
    bool bHttps = true;      // scheme of the platform connection
};

} // namespace Idrel
