/*
 * Sets up each test with a logged-in session and a preview manager whose providers read m_mapCodec
 * and m_mapSource through this, so the maps may be filled between SetUp and Open. TearDown undoes
 * this in reverse and restores the log file. WaitUntil checks a condition while running the Qt
 * event loop, so queued signals and deleteLater calls take effect during waits.
 */
#include "CRtspPlayerFixture.h"

#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include "CTestMedia.h"
#include "TestTimeScale.h"
#include "kvl/DPrintLog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace RtspTest {

// Runs the event loop in 10 ms slices and delivers pending deferred deletions after each; on
// timeout it checks once more.
bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > nTimeoutMs)
            return fnDone();
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QString CRtspPlayerFixture::Clip(const QString& strCodec, int nWidth, int nHeight, int nSeconds)
{
    // Lives for the whole program, so later tests reuse clips already on disk.
    static QTemporaryDir s_mediaDir;
    QString strError;
    const QString strPath = CTestMedia::Clip(s_mediaDir.path(), strCodec, nWidth, nHeight, nSeconds, &strError);
    // The test is marked failed but the empty path is still returned.
    EXPECT_FALSE(strPath.isEmpty()) << strError.toStdString();
    return strPath;
}

void CRtspPlayerFixture::SetUp()
{
    ASSERT_TRUE(m_workDir.isValid());
    m_strOldLogFile = kvl::DPrintLog::instance()->GetLogFile();
    kvl::DPrintLog::instance()->SetLogFile(WorkDir() + "/pyrandel.log");
    ASSERT_TRUE(m_server.Start());
    {
        // Written before the session is created on the same work directory.
        std::ofstream file(WorkDir() + "/Localcfg.ini", std::ios::binary | std::ios::trunc);
        file << "[Https]\nenable=0\n";
    }
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = WorkDir();
    m_pSession = Orvex::CPlatformSession::Create(m_server.Server(), options);
    std::string strMessage;
    ASSERT_EQ(m_pSession->Login("admin", "secret", &strMessage), Orvex::Platform_Ok) << strMessage;

    m_pManager.reset(new Lumora::CPreviewManager());
    m_pManager->SetSessionProvider([this] { return m_pSession; });
    m_pManager->SetCodecProvider([this](const std::string& strChannel) {
        const auto it = m_mapCodec.find(strChannel);
        // Channels missing from m_mapCodec are treated as mjpeg.
        return it == m_mapCodec.end() ? std::string("mjpeg") : it->second;
    });
    m_pManager->SetSourceProvider([this](const std::string& strChannel, int) {
        const auto it = m_mapSource.find(strChannel);
        return it == m_mapSource.end() ? std::string() : it->second;
    });
    Lumora::CPreviewContext::Settings settings;
    settings.nRequestTimeoutMs = PyrandelTest::ScaledMs(kTimeLimitMs);
    settings.nStallTimeoutMs = PyrandelTest::ScaledMs(kTimeLimitMs);
    m_pManager->SetSettings(settings);
    ASSERT_TRUE(m_pManager->RegisterObserver(&m_log));
}

void CRtspPlayerFixture::TearDown()
{
    // The manager goes before the server and session, since its providers capture this and hand
    // out m_pSession.
    if (m_pManager) {
        m_pManager->UnRegisterObserver(&m_log);
        m_pManager.reset();
    }
    m_server.Stop();
    m_pSession.reset();
    // Runs the event loop about 50 ms so queued events and deletions finish before the old log
    // file returns.
    WaitUntil([] { return false; }, 50);
    kvl::DPrintLog::instance()->SetLogFile(m_strOldLogFile);
}

Lumora::CPreviewExternal* CRtspPlayerFixture::Open(const std::string& strChannel, QWidget* pSurface, int nStreamType)
{
    Lumora::CPreviewExternal* pPreview = m_pManager->CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = strChannel;
    param.nStreamType = nStreamType;
    param.hWnd = pSurface;
    param.strModuleName = "rtsp-test";
    EXPECT_EQ(pPreview->SetVideoParam(param), 0);
    // EXPECT, not ASSERT, so the caller still gets the preview to Destroy.
    EXPECT_EQ(pPreview->OpenVideo(), 0) << strChannel;
    return pPreview;
}

void CRtspPlayerFixture::Destroy(Lumora::CPreviewExternal*& pPreview)
{
    if (pPreview == nullptr)
        return;
    // CloseVideo precedes DestroyPreview; nulling the caller's pointer makes a second call do
    // nothing.
    pPreview->CloseVideo();
    m_pManager->DestroyPreview(pPreview);
    pPreview = nullptr;
}

} // namespace RtspTest
