#pragma once
#include <string>
#include <vector>

#include "idrel/LoginInfo.h"
#include "idrel/MenuRight.h"

namespace Orvex {
class IObserver;
}

namespace Idrel {

// The client's login session. Observers receive CLoginParam (business 10) when the platform connection is
// lost (event 3), when it returns (event 2, result 0) and when the user's rights became known or changed
// (event 4, result 0), on a thread of the manager's own.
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

    // Rights of the logged-in user, from the platform's account rights. They are fetched ahead (at the
    // login, again after a reconnection and from time to time) on a thread of the manager's own and kept;
    // the questions answer from what is kept and never wait on the platform, so they may be asked on the
    // GUI thread. While the rights are unknown (not fetched yet, or the platform does not answer) every
    // right counts as not held; event 4 tells when they become known or change.
    // The defaults here answer "not held" for clients without rights.

    // The menu rights listed under strSubService. 0 when the platform names that sub-service (the list
    // may then be empty), -1 when it does not or the rights are not known.
    virtual int GetMenuRight(const std::string& strSubService, std::vector<MenuRight_t>& vecRight)
    {
        (void)strSubService;
        vecRight.clear();
        return -1;
    }
    // strRight is "<sub-service>_<code>" ("vsl_002005"): true when that sub-service lists the code, or
    // when any sub-service lists strRight itself as a code.
    virtual bool GetMenuRightExist(const std::string& strRight)
    {
        (void)strRight;
        return false;
    }
    // 0 when the user has the sub-service ("videoex", "tz"), -1 otherwise.
    virtual int QuerySubServiceExist(const std::string& strSubService)
    {
        (void)strSubService;
        return -1;
    }
};

} // namespace Idrel
