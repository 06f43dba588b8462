#pragma once
#include <memory>
#include <string>

#include <QTemporaryDir>

#include "idrel/CUserManagerExternal.h"
#include "orvex/CPlatformSession.h"

namespace RestCodecTest {

// A platform session over plain HTTP: its working folder is a temporary one whose Localcfg.ini turns
// https off. Registered (so DataPassThroughJson finds its id) while this object lives.
class CPlainHttpSession
{
public:
    explicit CPlainHttpSession(const std::string& strServer);

    Orvex::CPlatformSession& operator*() const { return *m_pSession; }
    Orvex::CPlatformSession* operator->() const { return m_pSession.get(); }
    int Id() const { return m_pSession->GetSessionId(); }

private:
    QTemporaryDir m_workDir;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
};

// The user manager the module's callers ask for the session id; nothing else is used by them.
class CSessionUserManager : public Idrel::CUserManagerExternal
{
public:
    explicit CSessionUserManager(int nSessionId)
        : m_nSessionId(nSessionId)
    {
    }

    Idrel::CLoginManagerExternal* GetLoginManager() override { return nullptr; }
    int GetUserSessionId() override { return m_nSessionId; }
    std::string GetUserID() override { return "7"; }
    std::string GetUserName() override { return "admin"; }
    std::string GetRestToken() override { return std::string(); }

private:
    int m_nSessionId;
};

} // namespace RestCodecTest
