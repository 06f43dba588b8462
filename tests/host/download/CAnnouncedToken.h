/*
 * Serves a fixed logged-in identity to code that finds the user manager through the service
 * directory. Construction announces this object, destruction withdraws it, and GetRestToken
 * returns the token given at construction. Copying is deleted because the directory holds this
 * object's address.
 */
#pragma once
#include <string>

#include "idrel/CUserManagerExternal.h"
#include "orvex/CServiceDirectory.h"

namespace DownloadTest {

// A logged-in session holding strToken, announced in the service directory for the object's lifetime.
class CAnnouncedToken : public Idrel::CUserManagerExternal
{
public:
    explicit CAnnouncedToken(std::string strToken)
        : m_strToken(std::move(strToken))
    {
        Orvex::CServiceDirectory::Services services;
        services.pUserManager = this;
        Orvex::CServiceDirectory::Instance().Announce(services);
    }
    ~CAnnouncedToken() override { Orvex::CServiceDirectory::Instance().Withdraw(); }
    CAnnouncedToken(const CAnnouncedToken&) = delete;
    CAnnouncedToken& operator=(const CAnnouncedToken&) = delete;

    // No login manager is offered; callers get null.
    Idrel::CLoginManagerExternal* GetLoginManager() override { return nullptr; }
    int GetUserSessionId() override { return 1; }
    std::string GetUserID() override { return "1"; }
    std::string GetUserName() override { return "admin"; }
    std::string GetRestToken() override { return m_strToken; }

private:
    std::string m_strToken;
};

} // namespace DownloadTest
