/*
 * Runs the live player against a simulator process over verified HTTPS. SetUp writes a device
 * catalog whose six channels each behave differently, starts the simulator with it, trusts its
 * certificate through a Localcfg.ini and logs a platform session in. It then builds a preview
 * manager that reports every event to an event log. The single test opens one preview per case at
 * once, waits for each case's settling event, checks its result codes and that it came off the GUI
 * thread, and checks whether pictures reached the cell. TearDown undoes SetUp in reverse order and
 * restores the log file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "CPlayerFixture.h"
#include "CPreviewEventLog.h"
#include "SimProcess.h"
#include "kvl/DPrintLog.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"
#include "velmo/CFrameSink.h"
#include "velmo/CVideoSurface.h"

using Lumora::CPreviewExternal;
using Lumora::CPreviewParam;
using namespace PlayerTest;

namespace {

// One device whose channels play every live behaviour of the simulator; the drop comes early.
const char* const kDevices = R"({
  "devices": [
    {
      "code": "9000001", "name": "Player bench", "type": 1, "kind": 1026, "online": 1,
      "channels": [
        {"code": "9000001$1$0$0", "name": "Normal", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3},
        {"code": "9000001$1$0$1", "name": "No sub stream", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 1},
        {"code": "9000001$1$0$2", "name": "Offline", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "offline"},
        {"code": "9000001$1$0$3", "name": "Refused", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "refuses"},
        {"code": "9000001$1$0$4", "name": "Never answers", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "neverAnswers"},
        {"code": "9000001$1$0$5", "name": "Drops", "online": 1, "kind": 1026, "type": 1, "flags": 0, "subStreamRight": 3,
         "liveBehaviour": "dropsAfter", "dropAfterSeconds": 1.5}
      ]
    }
  ],
  "plans": []
})";

} // namespace

// The player against the project's platform simulator over verified HTTPS, as the client runs it.
class PlayerAgainstSim : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every file below is written into this temporary directory, so it must exist.
        ASSERT_TRUE(m_workDir.isValid());
        // The previous log file is kept so TearDown can put it back.
        m_strOldLogFile = kvl::DPrintLog::instance()->GetLogFile();
        kvl::DPrintLog::instance()->SetLogFile(Path("pyrandel.log"));
        {
            // The inner scope closes the stream, so the catalog is complete before the simulator
            // reads it.
            std::ofstream file(Path("devices.json"));
            file << kDevices;
        }
        PyrandelTest::CSimProcess::Options options;
        options.extraArgs << QStringLiteral("--devices") << QString::fromStdString(Path("devices.json"));
        QString strError;
        ASSERT_TRUE(m_sim.Start(options, &strError)) << strError.toStdString();
        // The certificate is stored under the name that caFile in Localcfg.ini gives, next to that
        // file.
        ASSERT_TRUE(QFile::copy(m_sim.CertPath(), QString::fromStdString(Path("platform-ca.pem"))));
        {
            std::ofstream file(Path("Localcfg.ini"));
            file << "[Https]\nenable=1\ncaFile=platform-ca.pem\n";
        }
        Orvex::CPlatformSession::Options sessionOptions;
        sessionOptions.strWorkDir = m_workDir.path().toStdString();
        // The session is given the work directory that holds Localcfg.ini and the certificate.
        m_pSession = Orvex::CPlatformSession::Create(m_sim.Server().toStdString(), sessionOptions);
        std::string strMessage;
        // Any result other than Platform_Ok fails setup and prints the server's message.
        ASSERT_EQ(m_pSession->Login("admin", "admin123", &strMessage), Orvex::Platform_Ok) << strMessage;

        m_pManager.reset(new Lumora::CPreviewManager());
        // The callback captures this, so the manager must be destroyed before the fixture's
        // members, as TearDown does.
        m_pManager->SetSessionProvider([this] { return m_pSession; });
        // The default limits: the simulator answers slowly on a loaded machine or a sanitizer build.
        m_pManager->SetSettings(Lumora::CPreviewContext::Settings());
        // Every preview event reaches m_log, which the test queries by handle and event type.
        m_pManager->RegisterObserver(&m_log);
    }

    void TearDown() override
    {
        // On failure the simulator's own output is printed.
        if (HasFailure())
            std::cerr << "--- simulator output ---\n" << m_sim.Output().toStdString() << std::endl;
        if (m_pManager) {
            // The observer is removed and the manager destroyed before the simulator is stopped.
            m_pManager->UnRegisterObserver(&m_log);
            m_pManager.reset();
        }
        m_sim.Stop();
        // A short pause for pending work before the log file is switched back.
        Settle(50);
        kvl::DPrintLog::instance()->SetLogFile(m_strOldLogFile);
    }

    // Absolute path of a file inside the temporary work directory.
    std::string Path(const char* pName) const { return QDir(m_workDir.path()).filePath(pName).toStdString(); }

    QTemporaryDir m_workDir;
    PyrandelTest::CSimProcess m_sim;
    // The manager's session provider hands out this same shared pointer.
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<Lumora::CPreviewManager> m_pManager;
    CPreviewEventLog m_log;
    std::string m_strOldLogFile;
};

TEST_F(PlayerAgainstSim, EveryChannelBehaviourEndsInItsResult)
{
    struct Case
    {
        const char* pChannel;
        int nStream;
        int nType; // the result that settles the case
        int nResult;
        int nUserError;
        QSize picture; // valid: pictures of this size reach the cell
        // True only for the "No sub stream" channel (subStreamRight 1): asked for stream 3, it
        // gets the 1280x720 main stream.
        bool bForceMain;
    };
    // Stream 1 gives 1280x720 and stream 2 640x360; offline and unknown channels give 404 with
    // user error 1404, the refusing one 403 with 1403 as a no-right event, the silent one a
    // timeout, and the dropping one a run-state event after it has played.
    const Case cases[] = {
        {"9000001$1$0$0", 1, CPreviewParam::Event_FirstStreamOccur, 0, 0, QSize(1280, 720), false},
        {"9000001$1$0$0", 2, CPreviewParam::Event_FirstStreamOccur, 0, 0, QSize(640, 360), false},
        {"9000001$1$0$1", 3, CPreviewParam::Event_FirstStreamOccur, 0, 0, QSize(1280, 720), true},
        {"9000001$1$0$2", 1, CPreviewParam::Event_GetStreamResult, 404, 1404, QSize(), false},
        {"9000001$1$0$3", 1, CPreviewParam::Event_NoDeviceRight, 403, 1403, QSize(), false},
        {"9000001$1$0$4", 1, CPreviewParam::Event_RequestTimeout, CPreviewParam::StreamResult_TimedOut, 0, QSize(),
         false},
        {"9000001$1$0$5", 2, CPreviewParam::Event_StreamRunState, 0, 0, QSize(640, 360), false},
        {"no-such-channel", 1, CPreviewParam::Event_GetStreamResult, 404, 1404, QSize(), false},
    };
    std::vector<std::unique_ptr<Velmo::CVideoSurface>> vecCell;
    std::vector<CPreviewExternal*> vecPreview;
    // All previews are opened before any wait, so the cases run side by side and the slow timeout
    // case does not add to the others' waits.
    for (const Case& testCase : cases) {
        vecCell.emplace_back(new Velmo::CVideoSurface());
        vecCell.back()->resize(1280, 720); // large enough that pictures keep their own size
        CPreviewExternal* pPreview = m_pManager->CreatePreview();
        Lumora::VideoParam param;
        param.strChannelId = testCase.pChannel;
        param.nStreamType = testCase.nStream;
        param.hWnd = vecCell.back().get();
        param.strModuleName = "002001";
        // Both calls return 0 when accepted.
        EXPECT_EQ(pPreview->SetVideoParam(param), 0);
        EXPECT_EQ(pPreview->OpenVideo(), 0);
        vecPreview.push_back(pPreview);
    }
    for (size_t i = 0; i < vecPreview.size(); ++i) {
        const Case& testCase = cases[i];
        SCOPED_TRACE(std::string(testCase.pChannel) + " stream " + std::to_string(testCase.nStream));
        const int nHandle = vecPreview[i]->GetObjectHandle();
        // Up to 60 seconds per case; on timeout every event seen for the handle is listed as
        // type/result.
        if (!WaitUntil([&] { return m_log.Has(nHandle, testCase.nType); }, 60000)) {
            std::string strSeen;
            for (const CPreviewEventLog::Event& event : m_log.Of(nHandle))
                strSeen += " " + std::to_string(event.nType) + "/" + std::to_string(event.nResult);
            ADD_FAILURE() << "no event " << testCase.nType << "; seen:" << strSeen;
            continue;
        }
        // The first event of the settling type is the one checked.
        const CPreviewEventLog::Event event = m_log.First(nHandle, testCase.nType);
        EXPECT_EQ(event.nResult, testCase.nResult);
        EXPECT_EQ(event.nUserError, testCase.nUserError);
        EXPECT_FALSE(event.bOnGuiThread);
        if (testCase.picture.isValid()) {
            // A case with pictures must also have had a successful stream result.
            EXPECT_TRUE(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).nResult == 0);
            EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_GetStreamResult).bForceMain, testCase.bForceMain);
            EXPECT_GT(vecCell[i]->GetFrameSink()->GetFrameCount(), 0u);
            int nWidth = 0;
            int nHeight = 0;
            EXPECT_TRUE(vecPreview[i]->GetPictureSize(nWidth, nHeight));
            EXPECT_EQ(QSize(nWidth, nHeight), testCase.picture);
            EXPECT_EQ(vecPreview[i]->GetDemuxDecType(), Lumora::DemuxDecType_Mjpeg);
        } else {
            // Failing cases must not have shown a single frame.
            EXPECT_EQ(vecCell[i]->GetFrameSink()->GetFrameCount(), 0u);
        }
    }
    // The dropped stream ended with a lost stream; the others still play until closed.
    EXPECT_TRUE(WaitUntil([&] { return vecPreview[6]->GetVideoState() == Lumora::VideoState_Stopped; }));
    // The "Normal" channel on stream 1 is still playing at this point.
    EXPECT_EQ(vecPreview[0]->GetVideoState(), Lumora::VideoState_Playing);
    // Each preview is closed before the manager destroys it.
    for (CPreviewExternal* pPreview : vecPreview) {
        pPreview->CloseVideo();
        m_pManager->DestroyPreview(pPreview);
    }
}
