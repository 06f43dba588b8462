// The simulator's PTZ cameras: a head that moves while a direction or zoom runs and stops on the stop,
// presets, the PTZ endpoints with their errors, the /sim/ptz position, and video that shows the view.
#include "CSimPtzHead.h"
#include "CSimTestHarness.h"
#include "CSimVideoScene.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <memory>

using PyrandelSim::CSimPtzHead;
using PyrandelSimTest::CSimTestHarness;

namespace {

using Clock = CSimPtzHead::Clock;
// One camera with a PTZ head and one without. The API tests use them to reach the accepted path
// and the 403 path.
constexpr const char* kPtzChannel = "1000001$1$0$0";   // Gate A thermal
constexpr const char* kFixedChannel = "1000003$1$0$0"; // no PTZ

// Each direction uses a fresh head starting at pan 0 and tilt 0. Direction 1 raises tilt, 2 lowers
// it, 3 lowers pan, 4 raises pan, and 5 to 8 combine them. Pan wraps into 0 to 360, so 12 degrees
// to the left reads as 348.
TEST(SimPtzHead, DirectionsMoveAtTheirSpeedUntilTheStop)
{
    struct Case
    {
        int nDirection;
        double dPan;
        double dTilt;
    };
    // One second at speed 2 (12 degrees a second) from the start position.
    const Case arrCases[] = {{1, 0, 12},   {2, 0, -12},   {3, 348, 0}, {4, 12, 0},
                             {5, 348, 12}, {6, 348, -12}, {7, 12, 12}, {8, 12, -12}};
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.nDirection);
        CSimPtzHead head;
        // Times are passed explicitly, so the position is computed from t0 without sleeping. A
        // view at t0 plus one second shows exactly one second of motion.
        const Clock::time_point t0 = Clock::now();
        ASSERT_TRUE(head.Direction(c.nDirection, false, 2, t0));
        EXPECT_TRUE(head.View(t0 + std::chrono::milliseconds(500)).m_bMoving);
        const CSimPtzHead::SView view = head.View(t0 + std::chrono::seconds(1));
        EXPECT_NEAR(view.m_dPan, c.dPan, 1e-6);
        EXPECT_NEAR(view.m_dTilt, c.dTilt, 1e-6);
        // A stop in any direction ends the movement where it is.
        ASSERT_TRUE(head.Direction(1, true, 2, t0 + std::chrono::seconds(1)));
        // A view taken four seconds after the stop shows that the head did not drift.
        const CSimPtzHead::SView later = head.View(t0 + std::chrono::seconds(5));
        EXPECT_FALSE(later.m_bMoving);
        EXPECT_NEAR(later.m_dPan, c.dPan, 1e-6);
        EXPECT_NEAR(later.m_dTilt, c.dTilt, 1e-6);
    }
}

// At speed 8, sixty seconds is enough to drive tilt up and zoom in to their limits, where they are
// clamped. Directions 0 and 9, speeds 0 and 9, and zoom operation 1 are refused.
TEST(SimPtzHead, TiltAndZoomStopAtTheirEndsAndBadValuesAreRefused)
{
    CSimPtzHead head;
    const Clock::time_point t0 = Clock::now();
    ASSERT_TRUE(head.Direction(1, false, 8, t0));
    ASSERT_TRUE(head.Zoom(0, false, 8, t0));
    const CSimPtzHead::SView view = head.View(t0 + std::chrono::seconds(60));
    EXPECT_EQ(view.m_dTilt, CSimPtzHead::kMaxTilt);
    EXPECT_EQ(view.m_dZoom, CSimPtzHead::kMaxZoom);
    // Zoom operation 3 runs the other way from the maximum and is clamped at exactly 1.0 after 140
    // seconds.
    ASSERT_TRUE(head.Zoom(3, false, 8, t0 + std::chrono::seconds(60)));
    EXPECT_EQ(head.View(t0 + std::chrono::seconds(200)).m_dZoom, 1.0);
    EXPECT_FALSE(head.Direction(0, false, 4));
    EXPECT_FALSE(head.Direction(9, false, 4));
    EXPECT_FALSE(head.Direction(1, false, 0));
    EXPECT_FALSE(head.Direction(1, false, 9));
    EXPECT_FALSE(head.Zoom(1, false, 4));
}

// Preset 1 exists from construction at the start position. Presets() lists presets in number
// order, so index 1 is preset 2.
TEST(SimPtzHead, PresetsKeepAndRestoreThePosition)
{
    CSimPtzHead head;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(head.Guard().m_nNumber, 1);
    // Speed 5 to the right for two seconds ends at pan 60, the value checked when preset 2 is
    // recalled.
    head.Direction(4, false, 5, t0);
    head.Direction(4, true, 5, t0 + std::chrono::seconds(2));
    const int nNumber = head.AddPreset("Door", t0 + std::chrono::seconds(2));
    EXPECT_EQ(nNumber, 2);
    ASSERT_EQ(head.Presets().size(), 2u);
    EXPECT_EQ(head.Presets()[1].m_strName, "Door");
    // An empty name is replaced by "Preset " followed by the number it was given.
    EXPECT_EQ(head.AddPreset("", t0), 3);
    EXPECT_EQ(head.Presets()[2].m_strName, "Preset 3");
    head.Direction(2, false, 3, t0 + std::chrono::seconds(3));
    // Recalling a preset while the head is still tilting down cancels that movement and returns to
    // pan 0.
    ASSERT_TRUE(head.GoToPreset(1, t0 + std::chrono::seconds(4)));
    EXPECT_FALSE(head.View(t0 + std::chrono::seconds(9)).m_bMoving) << "going to a preset stops the movement";
    EXPECT_EQ(head.View(t0 + std::chrono::seconds(9)).m_dPan, 0.0);
    ASSERT_TRUE(head.GoToPreset(nNumber, t0 + std::chrono::seconds(10)));
    // The view is read at the same instant as the recall, so the position is restored at once
    // rather than travelled to.
    EXPECT_NEAR(head.View(t0 + std::chrono::seconds(10)).m_dPan, 60.0, 1e-6);
    EXPECT_FALSE(head.GoToPreset(99));
}

TEST(SimPtzScene, TheVideoShowsTheViewOfTheHead)
{
    const QSize size(320, 180);
    auto pHead = std::make_shared<CSimPtzHead>();
    PyrandelSim::CSimVideoScene scene(kPtzChannel, "Gate A thermal", size);
    scene.SetPtzHead(pHead);
    // All paints use the same fixed time, so any difference comes from the head alone.
    const int64_t nTimeMs = 1700000000000;
    // copy() keeps a deep copy, so the saved frame stays as painted even if Paint reuses its
    // buffer.
    const QImage home = scene.Paint(nTimeMs, "stamp").copy();
    const Clock::time_point t0 = Clock::now();
    // Speed 8 for two seconds ending at t0 gives 96 degrees, so 48 degrees a second at that speed.
    pHead->Direction(4, false, 8, t0 - std::chrono::seconds(2)); // 96 degrees to the right by now
    pHead->Direction(4, true, 8, t0);
    const QImage turned = scene.Paint(nTimeMs, "stamp").copy();
    EXPECT_NE(home, turned) << "the same instant through another view";
    // The room slides left as the camera turns right: a column of the home picture is found further left.
    const int nShift = static_cast<int>(std::lround(pHead->View().m_dPan / 360.0 * size.width()));
    int nSame = 0;
    // Twenty rows are compared and at least 15 must match, which allows for some pixels that
    // differ.
    for (int y = 40; y < 60; ++y)
        nSame += home.pixel(200, y) == turned.pixel(200 - nShift, y) ? 1 : 0;
    EXPECT_GE(nSame, 15);
    pHead->GoToPreset(1);
    EXPECT_EQ(scene.Paint(nTimeMs, "stamp"), home) << "back home, the same picture";
}

// SetUp starts a separate harness and logs in for each test, so presets and head positions begin
// fresh in every test.
class SimPtzApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        m_strToken = m_sim.Login();
        ASSERT_FALSE(m_strToken.empty());
    }
    // Returns the first camera entry for the channel, or null if the request failed or the status
    // was not 200. The channel is percent-encoded because codes contain '$'.
    Json::Value Position(const std::string& strChannel = kPtzChannel) const
    {
        auto res = m_sim.Get("/sim/ptz?channel=" + CSimTestHarness::PercentEncodeAll(strChannel), std::string());
        return res && res->status == 200 ? CSimTestHarness::ParseJson(res->body)["cameras"][0] : Json::Value();
    }

    CSimTestHarness m_sim{false};
    std::string m_strToken;
};

// Rows run in order against one server, so the stop row follows the start row on the same head. No
// token gives 401 with 1004. The fixed camera gives 403 with 1403, an unknown channel or preset
// gives 404 with 1404, and malformed input gives 400 with 1400.
TEST_F(SimPtzApiTest, RequestsAreAnsweredAsThePlatformDoes)
{
    struct Case
    {
        const char* szPath;
        const char* szBody;
        bool bToken;
        int nStatus;
        int nCode;
    };
    // The case table stores c_str() pointers into these strings, so they must outlive arrCases and
    // the loop.
    const std::string strPtz = std::string("\"channel\":\"") + kPtzChannel + "\"";
    const std::string strFixed = std::string("\"channel\":\"") + kFixedChannel + "\"";
    const std::string strDir = "{" + strPtz + ",\"direction\":4,\"stop\":false,\"speed\":4}";
    const std::string strStop = "{" + strPtz + ",\"direction\":4,\"stop\":true,\"speed\":4}";
    const std::string strZoom = "{" + strPtz + ",\"operation\":3,\"stop\":true,\"speed\":4}";
    const std::string strFixedDir = "{" + strFixed + ",\"direction\":4,\"stop\":false,\"speed\":4}";
    const std::string strUnknown = "{\"channel\":\"nope\",\"direction\":4,\"stop\":false,\"speed\":4}";
    const std::string strBadSpeed = "{" + strPtz + ",\"direction\":4,\"stop\":false,\"speed\":9}";
    const std::string strBadDir = "{" + strPtz + ",\"direction\":0,\"stop\":false,\"speed\":4}";
    const std::string strBadOp = "{" + strPtz + ",\"operation\":1,\"stop\":false,\"speed\":4}";
    // The stop field is required: leaving it out is refused like a bad value.
    const std::string strNoStop = "{" + strPtz + ",\"direction\":4,\"speed\":4}";
    const std::string strGotoUnknown = "{" + strPtz + ",\"number\":200}";
    const std::string strAddFixed = "{" + strFixed + ",\"name\":\"x\"}";
    const Case arrCases[] = {
        {"/videoService/ptz/direction", strDir.c_str(), false, 401, 1004},
        {"/videoService/ptz/direction", strDir.c_str(), true, 200, 1000},
        {"/videoService/ptz/direction", strStop.c_str(), true, 200, 1000},
        {"/videoService/ptz/control", strZoom.c_str(), true, 200, 1000},
        {"/videoService/ptz/direction", strFixedDir.c_str(), true, 403, 1403},
        {"/videoService/ptz/direction", strUnknown.c_str(), true, 404, 1404},
        {"/videoService/ptz/direction", strBadSpeed.c_str(), true, 400, 1400},
        {"/videoService/ptz/direction", strBadDir.c_str(), true, 400, 1400},
        {"/videoService/ptz/direction", strNoStop.c_str(), true, 400, 1400},
        {"/videoService/ptz/direction", "[1,2", true, 400, 1400},
        {"/videoService/ptz/direction", "[]", true, 400, 1400},
        {"/videoService/ptz/control", strBadOp.c_str(), true, 400, 1400},
        {"/videoService/ptz/presets/goto", strGotoUnknown.c_str(), true, 404, 1404},
        {"/videoService/ptz/presets", strAddFixed.c_str(), true, 403, 1403},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(std::string(c.szPath) + " " + c.szBody);
        auto res = m_sim.Post(c.szPath, c.szBody, c.bToken ? m_strToken : std::string());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.nStatus);
        EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["code"].asInt(), c.nCode) << res->body;
    }
    // Listing presets of the fixed camera is also refused with 403, and /sim/ptz reports that
    // camera as unknown with 404.
    auto res = m_sim.Get("/videoService/ptz/presets?channel=" + CSimTestHarness::PercentEncodeAll(kFixedChannel),
                         m_strToken);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(m_sim.Get("/sim/ptz?channel=" + CSimTestHarness::PercentEncodeAll(kFixedChannel), "")->status, 404);
}

// The list starts with only the guard preset 1, "Home". Direction 2 at speed 8 is started and
// stopped, which leaves a negative tilt that is saved as preset 2. Recalling 1 returns tilt to 0,
// and recalling 2 restores the kept tilt exactly.
TEST_F(SimPtzApiTest, PresetsAndPositionThroughTheApi)
{
    auto res = m_sim.Get("/videoService/ptz/presets?channel=" + CSimTestHarness::PercentEncodeAll(kPtzChannel),
                         m_strToken);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const Json::Value data = CSimTestHarness::ParseJson(res->body)["data"];
    EXPECT_EQ(data["guard"]["number"].asInt(), 1);
    EXPECT_EQ(data["guard"]["name"].asString(), "Home");
    ASSERT_EQ(data["presets"].size(), 1u);

    const std::string strChannel = std::string("\"channel\":\"") + kPtzChannel + "\"";
    ASSERT_EQ(m_sim
                  .Post("/videoService/ptz/direction",
                        "{" + strChannel + ",\"direction\":2,\"stop\":false,\"speed\":8}", m_strToken)
                  ->status,
              200);
    // Read between the start and stop requests, while the head is still running.
    EXPECT_TRUE(Position()["moving"].asBool());
    ASSERT_EQ(m_sim
                  .Post("/videoService/ptz/direction", "{" + strChannel + ",\"direction\":2,\"stop\":true,\"speed\":8}",
                        m_strToken)
                  ->status,
              200);
    const Json::Value kept = Position();
    EXPECT_FALSE(kept["moving"].asBool());
    EXPECT_LT(kept["tilt"].asDouble(), 0.0);
    res = m_sim.Post("/videoService/ptz/presets", "{" + strChannel + ",\"name\":\"Floor\"}", m_strToken);
    ASSERT_EQ(res->status, 200);
    const int nNumber = CSimTestHarness::ParseJson(res->body)["data"]["number"].asInt();
    EXPECT_EQ(nNumber, 2);
    ASSERT_EQ(m_sim.Post("/videoService/ptz/presets/goto", "{" + strChannel + ",\"number\":1}", m_strToken)->status,
              200);
    EXPECT_EQ(Position()["tilt"].asDouble(), 0.0);
    ASSERT_EQ(m_sim.Post("/videoService/ptz/presets/goto", "{" + strChannel + ",\"number\":2}", m_strToken)->status,
              200);
    EXPECT_EQ(Position()["tilt"].asDouble(), kept["tilt"].asDouble());
    // /sim/ptz without a channel lists every PTZ camera.
    res = m_sim.Get("/sim/ptz", "");
    ASSERT_EQ(res->status, 200);
    // The default catalog has two PTZ cameras.
    EXPECT_EQ(CSimTestHarness::ParseJson(res->body)["cameras"].size(), 2u);
}

} // namespace
