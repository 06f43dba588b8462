#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "SimProcess.h"
#include "orvex/CPlatformSession.h"

namespace PyrandelTest {

// A simulator on loopback, a client working folder with Localcfg.ini, and the host log in that folder.
class CPlatformFixture : public testing::Test
{
protected:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "admin123";

    void SetUp() override;
    void TearDown() override;

    // Starts the simulator (HTTPS unless bHttp); the test fails when it cannot.
    void StartSim(bool bHttp = false);
    // Localcfg.ini: https trusting the simulator's certificate through [Https] caFile (relative path).
    void TrustSimCertificate();
    void WriteLocalcfg(const std::string& strText);

    Orvex::CPlatformSession::Options SessionOptions() const;
    std::shared_ptr<Orvex::CPlatformSession> NewSession() const;
    // A session logged in as the demo administrator; the test fails when login fails.
    std::shared_ptr<Orvex::CPlatformSession> LoggedInSession() const;

    std::string WorkDir() const { return m_workDir.path().toStdString(); }
    std::string LogText() const;
    // A loopback port nothing listens on.
    static int UnusedPort();

    CSimProcess m_sim;
    QTemporaryDir m_workDir;
    std::string m_strOldLogFile;
};

} // namespace PyrandelTest
