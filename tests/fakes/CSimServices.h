#pragma once
#include <memory>
#include <string>

#include <QString>
#include <QTemporaryDir>

#include <json/json.h>

#include "SimProcess.h"

namespace Orvex {
class CHostServices;
}

namespace PyrandelTest {

// The usual setting of a test against the platform: the simulator over HTTPS, a work folder (the current
// directory while the fixture lives) whose Localcfg.ini trusts the simulator's certificate, and the host
// services logged in as admin, announced to every default-constructed Orvex::CInterfaceSetManager.
// Also the simulator's control endpoints: publishing alarms and reading what was handled.
class CSimServices
{
public:
    struct Options
    {
        QStringList simArgs; // extra simulator arguments
        int nWatchdogIntervalMs = 500;
        std::string strUser = "admin";
        std::string strPassword = "admin123";
        // > 0: from before the login the simulator holds every rights request this long (at most 120000 ms)
        // before it answers, as a platform that does not answer them; ReleaseRights() ends the hold.
        int nRightsHoldMs = 0;
    };

    CSimServices();
    ~CSimServices();
    CSimServices(const CSimServices&) = delete;
    CSimServices& operator=(const CSimServices&) = delete;

    // false with a reason when the simulator does not start or the login fails.
    bool Start(const Options& options, QString* pError = nullptr);
    bool Start(QString* pError = nullptr) { return Start(Options(), pError); }
    // Logs out and stops the simulator; the destructor does it too.
    void Stop();

    CSimProcess& Sim() { return m_sim; }
    Orvex::CHostServices* Services() const { return m_pServices.get(); }
    QString WorkDir() const { return m_work.path(); }

    // POST /sim/alarms with one alarm object or an array; false (with the answer) unless it answers 200.
    bool Publish(const Json::Value& alarms, std::string* pAnswer = nullptr) const;
    // Rights requests held by the simulator are answered now, and later ones at once.
    bool ReleaseRights() const;
    // GET /sim/handled parsed; null on failure.
    Json::Value Handled() const;
    // A plain request to the simulator (no token): status (0 when it did not answer) and body.
    int Request(const std::string& strMethod, const std::string& strPath, const std::string& strBody,
                std::string& strAnswer) const;

private:
    CSimProcess m_sim;
    QTemporaryDir m_work;
    QString m_strOldDir;
    std::unique_ptr<Orvex::CHostServices> m_pServices;
    bool m_bRightsHeld = false;
};

} // namespace PyrandelTest
