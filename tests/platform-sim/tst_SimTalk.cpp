// The simulator's sound and talk: a channel's tone with footsteps, G.711 both ways, the talk sessions
// with their format, busy and unknown-target answers, what the uplink carried, and the silence rule.
#include "CSimG711.h"
#include "CSimTalkBook.h"
#include "CSimTestHarness.h"
#include "CSimToneSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using PyrandelSim::CSimG711;
using PyrandelSim::CSimTalkBook;
using PyrandelSim::CSimToneAnalyzer;
using PyrandelSim::CSimToneSource;
using PyrandelSimTest::CSimTestHarness;

namespace {

// These codes are looked up in the catalog the harness starts with, since SimTalkTest loads no
// devices file of its own.
constexpr const char* kSoundChannel = "1000001$1$0$0";  // "audio": 1
constexpr const char* kSilentChannel = "1000002$1$0$0"; // no sound
constexpr const char* kALawDevice = "1000003";          // takes G.711 A-law only
constexpr const char* kIntercomChannel = "1000008$1$0$0";

// Builds nCount samples of a sine at dHz, sampled at 8000 Hz with a peak of 8000. For example,
// 1000 Hz gives one period every 8 samples, and 4000 samples last half a second.
std::vector<int16_t> Tone(double dHz, size_t nCount)
{
    std::vector<int16_t> vecSamples(nCount);
    for (size_t i = 0; i < nCount; ++i)
        vecSamples[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * dHz * double(i) / 8000));
    return vecSamples;
}

// Encodes and decodes the same half-second tone with each law. The tone must come back with its
// length, every sampled value within 300 and its 1000 Hz peak intact.
TEST(SimG711, BothLawsKeepATone)
{
    const std::vector<int16_t> vecTone = Tone(1000, 4000);
    for (int nType : {CSimTalkBook::kAudioG711A, CSimTalkBook::kAudioG711Mu}) {
        CSimTalkBook::SFormat format;
        format.m_nAudioType = nType;
        const std::string strCoded = CSimTalkBook::Encode(format, vecTone);
        const std::vector<int16_t> vecBack = CSimTalkBook::Decode(format, strCoded.data(), strCoded.size());
        ASSERT_EQ(vecBack.size(), vecTone.size());
        // The step of 97 is 1 more than 12 periods of 8 samples, so successive checks land on
        // successive phases of the sine rather than the same point each time.
        for (size_t i = 0; i < vecTone.size(); i += 97)
            EXPECT_NEAR(vecBack[i], vecTone[i], 300) << nType << " at " << i;
        EXPECT_EQ(CSimToneAnalyzer::DominantHz(vecBack), 1000.0) << nType;
    }
    // A zero sample must come back as exactly zero through µ-law.
    EXPECT_EQ(CSimG711::DecodeMu(CSimG711::EncodeMu(0)), 0);
    // One second of the tone source, taken as 8000 samples, must peak at the channel tone.
    EXPECT_EQ(CSimToneAnalyzer::DominantHz(CSimToneSource(CSimToneSource::kChannelToneHz).Next(8000)),
              CSimToneSource::kChannelToneHz);
}

class SimTalkTest : public ::testing::Test
{
protected:
    // Each test starts its own server and logs in once; the token is reused by every request that
    // needs one.
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.Start()) << m_harness.LastError();
        m_strToken = m_harness.Login();
        ASSERT_FALSE(m_strToken.empty());
    }

    // Posts a talk-session request with 16-bit samples at 8000 Hz fixed. The token is a parameter
    // so a second login can try the same target.
    httplib::Result Open(const std::string& strTarget, int nKind, int nAudioType, const std::string& strToken)
    {
        Json::Value body(Json::objectValue);
        body["target"] = strTarget;
        body["kind"] = nKind;
        body["audioType"] = nAudioType;
        body["bits"] = 16;
        body["sampleRate"] = 8000;
        return m_harness.Post("/videoService/talk/sessions", CSimTestHarness::Compact(body), strToken);
    }
    // Reads the simulator's talk record without a token and returns only its "sessions" array.
    Json::Value Sessions() { return CSimTestHarness::ParseJson(m_harness.Get("/sim/talk", "")->body)["sessions"]; }

    CSimTestHarness m_harness;
    std::string m_strToken;
};

TEST_F(SimTalkTest, AChannelsSoundIsItsToneInMuLawAndAChannelWithoutSoundIsRefused)
{
    auto pClient = m_harness.Client();
    std::string strBody;
    std::string strType;
    const httplib::Headers headers = {{"X-Subject-Token", m_strToken}};
    // The header callback keeps the Content-Type and stops the download unless the status is 200.
    // The body callback stops once 8000 bytes arrive, which at one byte per sample is one second.
    pClient->Get((std::string("/videoService/media/audio?channel=") + kSoundChannel).c_str(), headers,
                 [&](const httplib::Response& res) {
                     strType = res.get_header_value("Content-Type");
                     return res.status == 200;
                 },
                 [&](const char* pData, size_t nSize) {
                     strBody.append(pData, nSize);
                     return strBody.size() < 8000; // one second
                 });
    EXPECT_EQ(strType, "audio/basic");
    ASSERT_GE(strBody.size(), 8000u);
    // A default SFormat serves as the µ-law format for decoding the channel's audio.
    CSimTalkBook::SFormat mu;
    EXPECT_EQ(CSimToneAnalyzer::DominantHz(CSimTalkBook::Decode(mu, strBody.data(), strBody.size())),
              CSimToneSource::kChannelToneHz);

    // A channel without sound is refused with 404 and code 1404, and a request with no token gets
    // 401.
    const httplib::Result silent = m_harness.Get(std::string("/videoService/media/audio?channel=") + kSilentChannel,
                                                 m_strToken);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->status, 404);
    EXPECT_EQ(CSimTestHarness::ParseJson(silent->body)["code"].asInt(), 1404);
    const httplib::Result noToken = m_harness.Get(std::string("/videoService/media/audio?channel=") + kSoundChannel,
                                                  "");
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
}

TEST_F(SimTalkTest, SessionsAnswerFormatBusyAndUnknownTargets)
{
    // The A-law device refuses µ-law and proposes A-law.
    httplib::Result refused = Open(kALawDevice, 1, CSimTalkBook::kAudioG711Mu, m_strToken);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    const Json::Value refusal = CSimTestHarness::ParseJson(refused->body);
    // The refusal carries code 1701, and its data proposes the format the device accepts: A-law at
    // 8000 Hz.
    EXPECT_EQ(refusal["code"].asInt(), 1701);
    EXPECT_EQ(refusal["data"]["audioType"].asInt(), CSimTalkBook::kAudioG711A);
    EXPECT_EQ(refusal["data"]["sampleRate"].asInt(), 8000);

    // The same request in A-law succeeds, and the answer carries a positive session id.
    httplib::Result opened = Open(kALawDevice, 1, CSimTalkBook::kAudioG711A, m_strToken);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 200) << opened->body;
    const int nSession = CSimTestHarness::ParseJson(opened->body)["data"]["sessionId"].asInt();
    EXPECT_GT(nSession, 0);

    // Another client (another login) finds the target busy.
    const std::string strOther = m_harness.Login("operator", "operator123");
    // If the operator login fails, the first token is reused, so the 409 then shows that a second
    // open by the same client is refused as well.
    httplib::Result busy = Open(kALawDevice, 1, CSimTalkBook::kAudioG711A, strOther.empty() ? m_strToken : strOther);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 409);
    EXPECT_EQ(CSimTestHarness::ParseJson(busy->body)["code"].asInt(), 1409);

    // An unknown target is answered with 404.
    httplib::Result unknown = Open("nope", 2, CSimTalkBook::kAudioG711Mu, m_strToken);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    // A channel of the kind-10 device talks as kind 4 in µ-law.
    httplib::Result intercom = Open(kIntercomChannel, 4, CSimTalkBook::kAudioG711Mu, m_strToken);
    ASSERT_TRUE(intercom);
    EXPECT_EQ(intercom->status, 200) << intercom->body;

    // Closing the session answers 200. Closing it again answers 404, because the id no longer
    // names an open session.
    auto pClient = m_harness.Client();
    const std::string strPath = "/videoService/talk/sessions/" + std::to_string(nSession);
    const httplib::Result closed = pClient->Delete(strPath.c_str(), {{"X-Subject-Token", m_strToken}});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->status, 200);
    const httplib::Result again = pClient->Delete(strPath.c_str(), {{"X-Subject-Token", m_strToken}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 404);
}

TEST_F(SimTalkTest, TheUplinkIsHeardAndASilentSessionEnds)
{
    httplib::Result opened = Open(kIntercomChannel, 4, CSimTalkBook::kAudioG711Mu, m_strToken);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 200) << opened->body;
    const int nSession = CSimTestHarness::ParseJson(opened->body)["data"]["sessionId"].asInt();
    CSimTalkBook::SFormat mu;
    // 4000 samples become 4000 µ-law bytes. At 8000 bytes a second that is 500 ms, the receivedMs
    // checked below.
    const std::string strSpoken = CSimTalkBook::Encode(mu, Tone(1000, 4000));
    auto pClient = m_harness.Client();
    const std::string strPath = "/videoService/talk/sessions/" + std::to_string(nSession);
    size_t nSent = 0;
    // The body is sent in chunks of 160 bytes, 20 ms each. 4000 bytes make exactly 25 pieces, and
    // the next call ends the body with sink.done().
    const httplib::Result uplink = pClient->Put((strPath + "/uplink").c_str(), {{"X-Subject-Token", m_strToken}},
                                                [&](size_t, httplib::DataSink& sink) {
                                                    if (nSent >= strSpoken.size()) {
                                                        sink.done();
                                                        return true;
                                                    }
                                                    const size_t nPiece = std::min<size_t>(160,
                                                                                           strSpoken.size() - nSent);
                                                    sink.write(strSpoken.data() + nSent, nPiece);
                                                    nSent += nPiece;
                                                    return true;
                                                },
                                                "audio/basic");
    ASSERT_TRUE(uplink);
    EXPECT_EQ(uplink->status, 200) << uplink->body;
    // Only one session was opened in this test, so it is the first entry in the list.
    Json::Value session = Sessions()[0];
    EXPECT_EQ(session["receivedMs"].asInt(), 500);
    EXPECT_EQ(session["dominantHz"].asDouble(), 1000.0);
    EXPECT_TRUE(session["open"].asBool());

    // Nothing more comes up: the platform ends the session and its downlink closes.
    m_harness.Server().Talk().SetSilenceLimitMs(300);
    std::string strDown;
    // The Get returns only when the server closes the downlink, which the 300 ms silence limit set
    // above brings about.
    const httplib::Result downlink = pClient->Get((strPath + "/downlink").c_str(), {{"X-Subject-Token", m_strToken}},
                                                  [&](const char* pData, size_t nSize) {
                                                      strDown.append(pData, nSize);
                                                      return true;
                                                  });
    ASSERT_TRUE(downlink);
    EXPECT_FALSE(m_harness.Server().Talk().IsOpen(nSession));
    EXPECT_EQ(Sessions()[0]["endReason"].asString(), "uplink silent");
    // The downlink carries the device's tone, not the tone that was sent up.
    EXPECT_EQ(CSimToneAnalyzer::DominantHz(CSimTalkBook::Decode(mu, strDown.data(), strDown.size())),
              CSimToneSource::kDeviceToneHz);
}

} // namespace
