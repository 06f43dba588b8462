// The host against a platform that answers with JSON built to break its readers: numbers beyond 64 bits,
// members of the wrong kind, nesting a thousand levels deep. Each answer is refused or read as far as it is
// sound, and the client goes on; none ends the process (jsoncpp's own accessors throw on all of them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CHostileHttpServer.h"
#include "CPlatformFixture.h"
#include "CRecordingObserver.h"
#include "WaitFor.h"
#include "idrel/CMenuRightStore.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"
#include "vocel/CAudioTalkManager.h"
#include "vocel/CAudioTalkManagerParam.h"

namespace {

using PyrandelTest::CHostileHttpServer;

const char* const kAuthorizePath = "/videoService/accounts/authorize";
const char* const kRightsPath = "/videoService/accounts/rights";
const char* const kTalkPath = "/videoService/talk/sessions";
const char* const kLivePath = "/videoService/media/live";
// Beyond every 64-bit integer: jsoncpp keeps it as an unsigned 64-bit value, and asInt64 throws on it.
const char* const kHuge = "10000000000000000000";

class HostileJson : public PyrandelTest::CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        ASSERT_TRUE(m_server.Start());
        WriteLocalcfg("[Https]\nenable=0\n");
        m_server.SetAnswer(kAuthorizePath, CHostileHttpServer::Json(CHostileHttpServer::LoginBody("tok")));
        m_pSession = Orvex::CPlatformSession::Create(m_server.Address(), SessionOptions());
        ASSERT_EQ(m_pSession->Login(kUser, kPassword), Orvex::Platform_Ok);
    }
    void TearDown() override
    {
        m_pSession.reset();
        m_server.Stop();
        CPlatformFixture::TearDown();
    }

    CHostileHttpServer m_server;
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
};

// The page asks for the rights on the GUI thread at every start: an id beyond 64 bits once ended the client.
TEST_F(HostileJson, MenuRightsWithIdsBeyondAnyIntegerKeepTheSoundEntries)
{
    const std::string strRights = std::string(R"({"subServices": ["vsl"], "menuRights": {"vsl": [)") + R"({"id": )"
                                  + kHuge + R"(, "code": "002001"},)"
                                  + R"({"id": "99999999999999999999", "code": "002002"},)"
                                  + R"({"id": 2.5, "code": "002003"}, {"id": 2005, "code": "002005"}],)"
                                  + R"("tz": {"id": 1, "code": "001001"}}})";
    m_server.SetAnswer(kRightsPath, CHostileHttpServer::Json(CHostileHttpServer::Envelope(1000, "ok", strRights)));
    Idrel::CMenuRightStore store(m_pSession);
    ASSERT_EQ(store.Refresh(), Orvex::Platform_Ok);
    std::vector<Idrel::MenuRight_t> vecRight;
    ASSERT_EQ(store.GetMenuRight("vsl", vecRight), 0);
    ASSERT_EQ(vecRight.size(), 1u) << "ids beyond 64 bits, as number or text, and fractions are no ids";
    EXPECT_EQ(vecRight[0].llId, 2005);
    EXPECT_TRUE(store.GetMenuRightExist("vsl_002005"));
    EXPECT_FALSE(store.GetMenuRightExist("vsl_002001"));
    EXPECT_FALSE(store.GetMenuRightExist("vsl_002002"));
    EXPECT_FALSE(store.GetMenuRightExist("tz_001001")) << "a sub-service whose entries are no array has none";
}

// The talk thread reads the platform's answer to a new session: data of another kind once ended the client.
TEST_F(HostileJson, TalkAnswersOfTheWrongKindFailTheStart)
{
    const std::string cases[] = {
        CHostileHttpServer::Envelope(1000, "ok", "[1, 2, 3]"),
        CHostileHttpServer::Envelope(1000, "ok", "\"session 7\""),
        CHostileHttpServer::Envelope(1000, "ok",
                                     std::string(R"({"sessionId": )") + kHuge
                                         + R"(, "audioType": 14, "bits": 16, "sampleRate": 8000})"),
        CHostileHttpServer::Envelope(1701, "format refused", "[14]"),
        std::string(1001, '['),
    };
    for (const std::string& strBody : cases) {
        SCOPED_TRACE(strBody.substr(0, 80));
        m_server.SetAnswer(kTalkPath, CHostileHttpServer::Json(strBody));
        Vocel::CAudioTalkManager manager(m_pSession, WorkDir());
        PyrandelTest::CRecordingObserver observer;
        ASSERT_TRUE(manager.RegisterObserver(&observer));
        ASSERT_EQ(manager.StartTalk("1000001", Vocel::Talk_Type_Device, nullptr, std::string()), 0);
        ASSERT_TRUE(observer.WaitFor(Orvex::Business_Talk, Vocel::CAudioTalkManagerParam::Event_StartTalkResult));
        const auto vecEvent = observer.Events(Orvex::Business_Talk,
                                              Vocel::CAudioTalkManagerParam::Event_StartTalkResult);
        EXPECT_NE(vecEvent.front().nResult, 0);
        EXPECT_EQ(manager.GetTalkSession(), nullptr);
        manager.UnRegisterObserver(&observer);
    }
}

std::string JsonPart(const std::string& strJson)
{
    return "--frame\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(strJson.size()) + "\r\n\r\n"
           + strJson + "\r\n";
}

// Every JSON part of a live stream is first looked at as a possible lock notice, then as intelligent-video
// metadata, on the stream's thread. A part nesting 1,001 arrays and a frame time beyond 64 bits each once
// ended the client; now they are left out and the stream goes on to the platform's real lock notice.
TEST_F(HostileJson, LiveStreamJsonPartsThatBreakReadersAreLeftOut)
{
    CHostileHttpServer::Answer stream;
    stream.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    stream.nContentLength = -2;
    stream.strBody = JsonPart(std::string(1001, '['))
                     + JsonPart(std::string(R"({"frameTime": )") + kHuge + R"(, "rules": [], "objects": []})")
                     + JsonPart(R"({"event": "locked", "by": [1]})")
                     + JsonPart(R"({"event": "locked", "by": "guard"})");
    m_server.SetAnswer(kLivePath, stream);

    Lumora::CPreviewManager manager;
    manager.SetSessionProvider([this] { return m_pSession; });
    PyrandelTest::CRecordingObserver observer;
    ASSERT_TRUE(manager.RegisterObserver(&observer));
    Lumora::CPreviewExternal* pPreview = manager.CreatePreview();
    Lumora::VideoParam param;
    param.strChannelId = "1000001$1$0$0";
    param.nStreamType = 1;
    param.strModuleName = "hostile-json-test";
    ASSERT_EQ(pPreview->SetVideoParam(param), 0);
    ASSERT_EQ(pPreview->OpenVideo(), 0);

    // The notice whose "by" is no text still is a notice (by nobody named); both arrive after the broken parts.
    EXPECT_TRUE(PyrandelTest::WaitFor([&observer] {
        return observer.Events(Orvex::Business_Preview, Lumora::CPreviewParam::Event_LockedNotify).size() >= 2;
    }));
    EXPECT_NE(LogText().find("malformed lock notice"), std::string::npos) << LogText();
    pPreview->CloseVideo();
    manager.DestroyPreview(pPreview);
    manager.UnRegisterObserver(&observer);
}

} // namespace
