#pragma once
#include <string>

#include "idrel/LoginInfo.h"

namespace Orvex { class IObserver; }

namespace Idrel {

// The client's login session. Observers receive CLoginParam (business 10) when the platform connection is
// lost (event 3) and when it returns (event 2, result 0), on a thread of the manager's own.
class CLoginManagerExternal
{
public:
    virtual ~CLoginManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;
    // Prefix of the platform's picture server ("SCHEME://HOST:PORT"), empty when unknown.
    virtual std::string GetPictureUrl() = 0;
    // 0 on success.
    virtual int GetLoginInfo(LoginInfo& info) = 0;
    virtual bool IsConnected() = 0;
};

} // namespace Idrel
