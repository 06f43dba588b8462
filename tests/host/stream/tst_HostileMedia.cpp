// The host's live players as the live window drives them, on one platform whose device has a misbehaving
// camera beside a good one: each class of bad media input goes to one playing cell while a second cell plays.
// Afterwards the process runs, the bad cell was closed with its failure, the good cell's picture is fresh (a
// frame painted after the bad case) and the process's memory stays below a bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <QTemporaryDir>

#include "CHostileHttpServer.h"
#include "CPlayerFixture.h"
#include "CPreviewEventLog.h"
#include "CTestSurfaces.h"
#include "ProcessMemory.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace {

using Lumora::CPreviewParam;
using PlayerTest::WaitUntil;
using PyrandelTest::CHostileHttpServer;

const char* const kLiveBad = "/videoService/media/live?channel=bad";
const char* const kLiveGood = "/videoService/media/live?channel=good";
const char* const kAudioBad = "/videoService/media/audio?channel=bad";
const unsigned long long kEndless = 1ULL << 40;
// The bad cases cost gigabytes unbounded; a bounded player stays far below this above its normal run.
const unsigned long long kMaxGrowthBytes = 100ULL * 1024 * 1024;

std::string Part(const std::string& strType, const std::string& strBody, const std::string& strExtra = "")
{
    return "--frame\r\nContent-Type: " + strType + "\r\n" + strExtra
           + "Content-Length: " + std::to_string(strBody.size()) + "\r\n\r\n" + strBody + "\r\n";
}

// A camera that streams pictures for an hour, 25 a second.
CHostileHttpServer::Answer GoodStream(const std::string& strHeadExtra = "")
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    if (!strHeadExtra.empty())
        answer.headers.emplace_back("X-Fisheye", strHeadExtra);
    answer.nContentLength = -2;
    answer.strRepeat = Part("image/jpeg", CHostileHttpServer::JpegClaiming(16, 16));
    answer.nRepeats = 25 * 3600;
    answer.nPieceBytes = answer.strRepeat.size();
    answer.nPaceMs = 40;
    return answer;
}

// A stream whose first part is strFirst, then good pictures.
CHostileHttpServer::Answer StreamStartingWith(const std::string& strFirst)
{
    CHostileHttpServer::Answer answer = GoodStream();
    answer.strBody = strFirst;
    return answer;
}

CHostileHttpServer::Answer EndlessHeaders(const std::string& strType)
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", strType);
    answer.strHeadFillLine = "X-Pad: 0123456789\r\n";
    answer.nHeadFillLines = kEndless;
    return answer;
}

CHostileHttpServer::Answer EndlessChunkSizeLine()
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    answer.headers.emplace_back("Transfer-Encoding", "chunked");
    answer.nContentLength = -2;
    answer.nFillBytes = kEndless;
    answer.cFill = '1';
    return answer;
}

CHostileHttpServer::Answer StreamBody(const std::string& strBody, unsigned long long nFill = 0, char cFill = ' ')
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    answer.nContentLength = -2;
    answer.strBody = strBody;
    answer.nFillBytes = nFill;
    answer.cFill = cFill;
    return answer;
}

enum Ends
{
    Ends_Video, // the bad cell's stream fails or ends with a result
    Ends_Sound, // the bad cell's sound fails, its video plays on
    Ends_Never, // the cell plays on: the bad part is skipped
};
struct Case
{
    const char* szName;
    const char* szPath;
    CHostileHttpServer::Answer answer;
    Ends eEnds;
    int nResult; // of the event that ends it
};

class HostileMedia : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_workDir.isValid());
        // No audio device on a test machine: the speaker writes into a file, the same path otherwise.
        setenv("PYRANDEL_SPEAKER_WAV", (m_workDir.path() + "/speaker.wav").toUtf8().constData(), 1);
        ASSERT_TRUE(m_server.Start());
        m_server.SetAnswer("/videoService/accounts/authorize",
                           CHostileHttpServer::Json(CHostileHttpServer::LoginBody("media-token")));
        m_server.SetAnswer(kLiveGood, GoodStream());
        Orvex::CPlatformSession::Options options;
        options.strWorkDir = m_workDir.path().toStdString();
        {
            std::FILE* pFile = std::fopen((options.strWorkDir + "/Localcfg.ini").c_str(), "w");
            ASSERT_NE(pFile, nullptr);
            std::fputs("[Https]\nenable=0\n", pFile);
            std::fclose(pFile);
        }
        m_pSession = Orvex::CPlatformSession::Create(m_server.Address(), options);
        std::string strMessage;
        ASSERT_EQ(m_pSession->Login("admin", "secret", &strMessage), Orvex::Platform_Ok) << strMessage;
        m_pManager.reset(new Lumora::CPreviewManager());
        m_pManager->SetSessionProvider([this] { return m_pSession; });
        Lumora::CPreviewContext::Settings settings;
        settings.nRequestTimeoutMs = 10000; // the platform's times: only a byte bound ends these cases early
        settings.nStallTimeoutMs = 10000;
        m_pManager->SetSettings(settings);
        ASSERT_TRUE(m_pManager->RegisterObserver(&m_log));
    }

    void TearDown() override
    {
        if (m_pManager) {
            m_pManager->UnRegisterObserver(&m_log);
            m_pManager.reset();
        }
        m_server.Stop();
        m_pSession.reset();
        PlayerTest::Settle(50);
        unsetenv("PYRANDEL_SPEAKER_WAV");
    }

    Lumora::CPreviewExternal* Open(const std::string& strChannel, QWidget* pSurface)
    {
        Lumora::CPreviewExternal* pPreview = m_pManager->CreatePreview();
        Lumora::VideoParam param;
        param.strChannelId = strChannel;
        param.nStreamType = 1;
        param.hWnd = pSurface;
        param.strModuleName = "hostile-media-test";
        EXPECT_EQ(pPreview->SetVideoParam(param), 0);
        EXPECT_EQ(pPreview->OpenVideo(), 0);
        return pPreview;
    }

    void Destroy(Lumora::CPreviewExternal*& pPreview)
    {
        pPreview->CloseVideo();
        m_pManager->DestroyPreview(pPreview);
        pPreview = nullptr;
    }

    // Opens the good cell, then plays each case in a bad cell beside it.
    void RunCases(const Case* pCases, size_t nCases);

    QTemporaryDir m_workDir;
    CHostileHttpServer m_server;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::unique_ptr<Lumora::CPreviewManager> m_pManager;
    PlayerTest::CPreviewEventLog m_log;
};

TEST_F(HostileMedia, EachBadStreamClosesOnlyItsCellAndTheOtherKeepsPlaying)
{
    const std::string strBrackets(1001, '[');
    const Case cases[] = {
        {"endlessHeaders", kLiveBad, EndlessHeaders("multipart/x-mixed-replace; boundary=frame"), Ends_Video,
         CPreviewParam::StreamResult_PullFailed},
        {"endlessChunkSizeLine", kLiveBad, EndlessChunkSizeLine(), Ends_Video, CPreviewParam::StreamResult_BadData},
        {"hugePartHeaders", kLiveBad, StreamBody("--frame\r\n", kEndless, 'h'), Ends_Video,
         CPreviewParam::StreamResult_BadData},
        {"noDelimiter", kLiveBad, StreamBody("", kEndless, 'x'), Ends_Video, CPreviewParam::StreamResult_BadData},
        {"notFoundOfBrackets", kLiveBad, CHostileHttpServer::Json(strBrackets, 404), Ends_Video, 404},
        {"soundNotFoundOfBrackets", kAudioBad, CHostileHttpServer::Json(strBrackets, 404), Ends_Sound, 404},
        {"soundEndlessHeaders", kAudioBad, EndlessHeaders("audio/basic"), Ends_Sound,
         CPreviewParam::StreamResult_BadData},
        {"fisheyeJunk", kLiveBad, GoodStream("junk,,-1,99999999999999999999,\xff"), Ends_Never, 0},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// The parts a stream carries beside its pictures: a lock notice and intelligent-video metadata that no reader
// can take are passed over, and the pictures after them are painted.
TEST_F(HostileMedia, BadJsonPartsArePassedOver)
{
    const Case cases[] = {
        {"lockPartOfBrackets", kLiveBad, StreamStartingWith(Part("application/json", std::string(1001, '['))),
         Ends_Never, 0},
        {"metadataFrameTimeOutOfRange", kLiveBad,
         StreamStartingWith(Part("application/json", "{\"frameTime\":10000000000000000000,\"objects\":[]}")),
         Ends_Never, 0},
    };
    RunCases(cases, sizeof(cases) / sizeof(cases[0]));
}

void HostileMedia::RunCases(const Case* pCases, size_t nCases)
{

    PlayerTest::CCountingSink goodSink;
    Lumora::CPreviewExternal* pGood = Open("good", &goodSink);
    ASSERT_TRUE(WaitUntil([&] { return goodSink.Frames() > 0; }));
    const unsigned long long nNormal = PyrandelTest::ResidentBytes();

    for (size_t i = 0; i < nCases; ++i) {
        const Case& c = pCases[i];
        SCOPED_TRACE(c.szName);
        m_server.SetAnswer(kLiveBad, GoodStream());
        m_server.SetAnswer(c.szPath, c.answer);
        PlayerTest::CCountingSink badSink;
        Lumora::CPreviewExternal* pBad = Open("bad", &badSink);
        const int nHandle = pBad->GetObjectHandle();
        if (c.eEnds == Ends_Sound) {
            ASSERT_TRUE(WaitUntil([&] { return badSink.Frames() > 0; }));
            EXPECT_EQ(pBad->OpenSound(), 0);
            ASSERT_TRUE(WaitUntil([&] { return m_log.Has(nHandle, CPreviewParam::Event_AudioOpen); }));
            EXPECT_EQ(m_log.First(nHandle, CPreviewParam::Event_AudioOpen).nResult, c.nResult);
            EXPECT_FALSE(pBad->IsOpenSound());
        } else if (c.eEnds == Ends_Video) {
            ASSERT_TRUE(WaitUntil([&] { return pBad->GetVideoState() == Lumora::VideoState_Stopped; }));
            bool bFound = false;
            for (const PlayerTest::CPreviewEventLog::Event& event : m_log.Of(nHandle))
                bFound = bFound || event.nResult == c.nResult;
            EXPECT_TRUE(bFound) << "no event with the result " << c.nResult;
        } else {
            // The bad part is passed over: pictures after it are painted.
            EXPECT_TRUE(WaitUntil([&] { return badSink.Frames() > 2; }));
        }
        // The good cell is painted after the bad case, and the memory is back near the normal run's.
        const int nFrames = goodSink.Frames();
        EXPECT_TRUE(WaitUntil([&] { return goodSink.Frames() > nFrames; }));
        EXPECT_EQ(pGood->GetVideoState(), Lumora::VideoState_Playing);
        Destroy(pBad);
        EXPECT_LT(PyrandelTest::ResidentBytes(), nNormal + kMaxGrowthBytes);
    }
    Destroy(pGood);
}

} // namespace
