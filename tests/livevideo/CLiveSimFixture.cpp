/*
 * Brings up the platform simulator and a live window for each test. Start runs StartPlatform and
 * then MakeWindow, and each stops at its first failed assertion. TearDown undoes whatever was
 * reached. Open and OpenAndPlay drive cells through the window, and SimGet reads the simulator's
 * control endpoints.
 */
#include "CLiveSimFixture.h"

#include <iostream>

#include <QFile>
#include <QTest>

#include "WaitFor.h"
#include "livevideo/QRealMonitorWnd.h"
#include "velmo/CSmartVideoWnd.h"

namespace PyrandelTest {

void CLiveSimFixture::Start(const LiveOptions& options)
{
    // An ASSERT inside a helper only returns from that helper. Wrapping it here makes Start return
    // too, so no window is made when the simulator failed to start.
    ASSERT_NO_FATAL_FAILURE(StartPlatform(options));
    ASSERT_NO_FATAL_FAILURE(MakeWindow(options));
}

void CLiveSimFixture::StartPlatform(const LiveOptions& options)
{
    CSimServices::Options simOptions;
    // Without a catalog the simulator keeps its own devices. Otherwise the JSON is written to the
    // temporary directory and passed by path.
    if (options.szDevices != nullptr) {
        ASSERT_TRUE(m_catalog.isValid());
        QFile devices(m_catalog.filePath("devices.json"));
        ASSERT_TRUE(devices.open(QIODevice::WriteOnly));
        devices.write(options.szDevices);
        devices.close();
        simOptions.simArgs << "--devices" << devices.fileName();
    }
    simOptions.strUser = options.strUser;
    simOptions.strPassword = options.strPassword;
    simOptions.nRightsHoldMs = options.nRightsHoldMs;
    QString strError;
    // The simulator's error text becomes the failure message.
    ASSERT_TRUE(m_platform.Start(simOptions, &strError)) << strError.toStdString();
}

void CLiveSimFixture::MakeWindow(const LiveOptions& options)
{
    m_pWnd = new Lvw::QRealMonitorWnd(nullptr, 1);
    m_pWnd->resize(options.size);
    if (options.bShow) {
        m_pWnd->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd));
    }
    m_pWnd->SetUseType(options.nUseType);
    ASSERT_EQ(m_pWnd->Init(16), 0);
    ASSERT_EQ(m_pWnd->SetSplit(options.nSplit), 0);
    ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
    m_pWnd->SetModuleName("002001");
    // The grid belongs to the window and is only usable while m_pWnd lives.
    m_pGrid = m_pWnd->GetSmartVideoWnd();
}

void CLiveSimFixture::TearDown()
{
    // HasFailure also counts failures from SetUp's Start, so a simulator that failed to start
    // shows its output.
    if (HasFailure())
        std::cerr << "--- simulator output ---\n" << m_platform.Sim().Output().toStdString() << std::endl;
    // m_pWnd is null when Start failed before MakeWindow. Uninit runs before delete.
    if (m_pWnd) {
        m_pWnd->Uninit();
        delete m_pWnd;
        m_pWnd = nullptr;
    }
    m_platform.Stop();
}

int CLiveSimFixture::Open(const char* szChannel, int nWnd, int nStreamType)
{
    return m_pWnd->OpenVideo(szChannel, nStreamType, 0, nWnd, true, false, QString(), false, QString(), QString(),
                             QString(), false);
}

void CLiveSimFixture::OpenAndPlay(const char* szChannel, int nWnd, int nStreamType)
{
    ASSERT_EQ(Open(szChannel, nWnd, nStreamType), 0) << szChannel;
    // On timeout the cell's own video text is reported, which shows what the window made of the
    // stream.
    ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetPlayState(nWnd) == Velmo::CSmartVideoWnd::PlayPlaying; }))
        << szChannel << " in cell " << nWnd << ": " << m_pGrid->GetWndVideoText(nWnd).toStdString();
}

Json::Value CLiveSimFixture::SimGet(const std::string& strPath) const
{
    std::string strAnswer;
    Json::Value value;
    // A GET carries an empty body.
    const int nStatus = m_platform.Request("GET", strPath, std::string(), strAnswer);
    EXPECT_EQ(nStatus, 200) << strPath;
    // A non-200 answer returns a null value. Text that fails to parse is not reported as a failure
    // itself.
    if (nStatus == 200)
        Json::Reader().parse(strAnswer, value);
    return value;
}

} // namespace PyrandelTest
