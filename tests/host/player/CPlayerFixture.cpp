/*
 * Each player test gets a temporary work folder that also receives the log, a loopback MJPEG
 * platform, a Localcfg.ini choosing plain HTTP or HTTPS, a logged-in session and a preview manager
 * whose limits are kTimeLimitMs stretched by TimeScale, with m_log watching every result. Tests
 * open previews through Open and release them through Destroy. WaitUntil and Settle run the Qt
 * event loop, so results posted to the GUI thread are delivered while a test waits. TearDown
 * removes the observer and the manager before stopping the server and dropping the session, then
 * settles so deferred deletes run.
 */
#include "CPlayerFixture.h"

#include <chrono>
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "CTestCertificate.h"
#include "TestTimeScale.h"
#include "kvl/DPrintLog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace PlayerTest {

// Checks fnDone, then runs the event loop in slices of about 10 ms until fnDone holds or
// nTimeoutMs has passed. After the deadline fnDone is asked once more, so a result that landed in
// the last slice still counts. Example: a condition that becomes true after 120 ms returns true
// after roughly twelve slices.
bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > nTimeoutMs)
            return fnDone();
        // Sleeps in the event loop (no busy polling, so CPU figures stay honest) for a short slice.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        // A nested loop does not process deleteLater requests posted from an outer loop level, so
        // they are sent explicitly here; otherwise such objects would stay alive until the test
        // ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void Settle(int nMs)
{
    // A condition that never holds makes WaitUntil run the events for the whole nMs; its false
    // result is ignored.
    WaitUntil([] { return false; }, nMs);
}

void CPlayerFixture::SetUp()
{
    // A fatal assertion in SetUp keeps the test body from running; the log is redirected before
    // the server or the session can write to it.
    ASSERT_TRUE(m_workDir.isValid());
    m_strOldLogFile = kvl::DPrintLog::instance()->GetLogFile();
    kvl::DPrintLog::instance()->SetLogFile(WorkDir() + "/pyrandel.log");
    ASSERT_TRUE(m_server.Start());
    // Written before LogIn, into the same work folder the session is given, so the session starts
    // with HTTPS off.
    WriteLocalcfg("[Https]\nenable=0\n");
    m_pSession = LogIn();
    ASSERT_TRUE(m_pSession);

    m_pManager.reset(new Lumora::CPreviewManager());
    // The lambda reads m_pSession on every call, so a session that LogIn or StartTls puts there
    // later is used without setting the provider again.
    m_pManager->SetSessionProvider([this] { return m_pSession; });
    Lumora::CPreviewContext::Settings settings;
    // Example: with kTimeLimitMs at 1500 and a sanitizer build's factor of 4, both the request
    // limit and the stall limit are 6000 ms.
    settings.nRequestTimeoutMs = PyrandelTest::ScaledMs(kTimeLimitMs);
    settings.nStallTimeoutMs = PyrandelTest::ScaledMs(kTimeLimitMs);
    settings.nMaxPartBytes = 512 * 1024;
    m_pManager->SetSettings(settings);
    ASSERT_TRUE(m_pManager->RegisterObserver(&m_log));
}

void CPlayerFixture::TearDown()
{
    // m_pManager is still null when SetUp stopped at an earlier assertion.
    if (m_pManager) {
        m_pManager->UnRegisterObserver(&m_log);
        m_pManager.reset();
    }
    m_server.Stop();
    m_pSession.reset();
    // Presenters of destroyed previews may still wait for their deferred delete.
    Settle(50);
    // Restored last, so anything logged during teardown still goes into this test's log.
    kvl::DPrintLog::instance()->SetLogFile(m_strOldLogFile);
}

void CPlayerFixture::WriteLocalcfg(const std::string& strText)
{
    // trunc makes each call replace the whole file instead of appending to it.
    std::ofstream file(WorkDir() + "/Localcfg.ini", std::ios::binary | std::ios::trunc);
    file << strText;
}

std::shared_ptr<Orvex::CPlatformSession> CPlayerFixture::LogIn()
{
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = WorkDir();
    auto pSession = Orvex::CPlatformSession::Create(m_server.Server(), options);
    std::string strMessage;
    // On failure it records a non-fatal failure and returns null; callers assert on the result.
    if (pSession->Login("admin", "secret", &strMessage) != Orvex::Platform_Ok) {
        ADD_FAILURE() << "login: " << strMessage;
        return nullptr;
    }
    return pSession;
}

// Both cases first bring up HTTPS with a fresh certificate and log in with caFile naming it. With
// bTrust false, the server is then restarted with a certificate from an unrelated folder, and the
// logged-in session stays.
void CPlayerFixture::StartTls(bool bTrust)
{
    m_server.Stop();
    PyrandelTest::CTestCertificate trusted;
    ASSERT_TRUE(trusted.Create(WorkDir()));
    CMjpegTestServer::Options options;
    options.bHttps = true;
    options.strCertPath = trusted.CertPath();
    options.strKeyPath = trusted.KeyPath();
    ASSERT_TRUE(m_server.Start(options));
    WriteLocalcfg("[Https]\nenable=1\ncaFile=test-cert.pem\n");
    m_pSession = LogIn();
    ASSERT_TRUE(m_pSession);
    if (bTrust)
        return;
    // The same address now shows a certificate nobody trusts (another key, made elsewhere).
    QTemporaryDir otherDir;
    PyrandelTest::CTestCertificate other;
    ASSERT_TRUE(other.Create(otherDir.path().toStdString()));
    // The port is pinned, so the restarted server keeps the address that the session logged into.
    options.nPort = m_server.Port();
    options.strCertPath = other.CertPath();
    options.strKeyPath = other.KeyPath();
    m_server.Stop();
    ASSERT_TRUE(m_server.Start(options));
}

// Failures of SetVideoParam and OpenVideo are only expected, so the preview is returned even when
// opening failed, and the caller must still release it with Destroy.
Lumora::CPreviewExternal* CPlayerFixture::Open(const std::string& strChannel, QWidget* pSurface, int nStreamType)
{
    Lumora::CPreviewExternal* pPreview = m_pManager->CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = strChannel;
    param.nStreamType = nStreamType;
    param.hWnd = pSurface;
    param.strModuleName = "player-test";
    EXPECT_EQ(pPreview->SetVideoParam(param), 0);
    EXPECT_EQ(pPreview->OpenVideo(), 0) << strChannel;
    return pPreview;
}

// The pointer is nulled through the reference, so a second call for the same variable, for example
// from a teardown loop, does nothing.
void CPlayerFixture::Destroy(Lumora::CPreviewExternal*& pPreview)
{
    if (pPreview == nullptr)
        return;
    pPreview->CloseVideo();
    m_pManager->DestroyPreview(pPreview);
    pPreview = nullptr;
}

} // namespace PlayerTest
