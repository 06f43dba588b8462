#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "CMjpegTestServer.h"
#include "CPreviewEventLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"

class QWidget;

namespace Orvex {
class CPlatformSession;
}

namespace PlayerTest {

// Polls fnDone while the GUI thread's events run; true when it came true within nTimeoutMs.
bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs = 30000);
// Lets the GUI thread's events run for nMs.
void Settle(int nMs);

// A test platform on loopback, a logged-in session to it (plain HTTP unless StartTls), a preview
// manager playing from that session with short time limits, and a log of every preview result.
class CPlayerFixture : public testing::Test
{
protected:
    static constexpr int kTimeLimitMs = 1500;

    void SetUp() override;
    void TearDown() override;

    // Restarts the platform with HTTPS; bTrust names its certificate in Localcfg.ini [Https] caFile.
    void StartTls(bool bTrust);
    void WriteLocalcfg(const std::string& strText);
    std::shared_ptr<Orvex::CPlatformSession> LogIn();

    // A preview of the channel shown in pSurface (null: no surface), opened; its handle in nHandle.
    Lumora::CPreviewExternal* Open(const std::string& strChannel, QWidget* pSurface, int nStreamType = 1);
    void Destroy(Lumora::CPreviewExternal*& pPreview);

    std::string WorkDir() const { return m_workDir.path().toStdString(); }

    QTemporaryDir m_workDir;
    CMjpegTestServer m_server;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<Lumora::CPreviewManager> m_pManager;
    CPreviewEventLog m_log;
    std::string m_strOldLogFile;
};

} // namespace PlayerTest
