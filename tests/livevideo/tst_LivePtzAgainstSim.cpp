// PTZ of the live window with the host's real services and grid against the platform simulator's PTZ
// cameras: buttons move the camera and stop it, presets come from the camera and going to one moves it,
// a camera without PTZ is refused with the direction's notice.
#include <gtest/gtest.h>

#include <cmath>

#include <ostream>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <json/json.h>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CPtzPrePointAction.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvMessageNotify.h"
#include "velmo/CSmartVideoWnd.h"

namespace {

using PyrandelTest::WaitFor;

constexpr const char* kPtzChannel = "1000001$1$0$0";   // Gate A thermal
constexpr const char* kFixedChannel = "1000003$1$0$0"; // Lobby thermal dual 1, no PTZ

class LivePtzAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(LiveOptions()));
        m_pWnd->CreatePtzBtnMgr();
        m_pAction = new Lvw::CPtzPrePointAction(m_pWnd, m_pWnd);
    }
    // The simulator's view of a camera: {"pan","tilt","zoom","moving"}.
    Json::Value Position(const char* szChannel = kPtzChannel) const
    {
        const std::string strPath = std::string("/sim/ptz?channel=")
                                    + QByteArray(szChannel).toPercentEncoding().constData();
        return SimGet(strPath)["cameras"][0];
    }
    void PointAt(int nWnd)
    {
        QRect rcWnd;
        QPoint ptGlobal;
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal), 0);
        QCursor::setPos(m_pGrid->mapToGlobal(rcWnd.center()));
        QTest::mouseMove(m_pWnd->windowHandle(), m_pGrid->mapTo(m_pWnd, rcWnd.center()));
        ASSERT_EQ(m_pGrid->GetWndVideoPoint(), nWnd);
    }
    QPushButton* Button(const char* szName) const { return m_pGrid->findChild<QPushButton*>(QLatin1String(szName)); }

    Lvw::CPtzPrePointAction* m_pAction = nullptr;
};

TEST_F(LivePtzAgainstSimTest, AButtonPressMovesTheCameraAndTheReleaseStopsIt)
{
    OpenAndPlay(kPtzChannel, 0);
    PointAt(0);
    const double dPan0 = Position()["pan"].asDouble();
    const double dTilt0 = Position()["tilt"].asDouble();
    QTest::mousePress(Button("BTN_RIGHT"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Position()["moving"].asBool() && Position()["pan"].asDouble() > dPan0 + 1.0; }))
        << "the camera turns right";
    QTest::mouseRelease(Button("BTN_RIGHT"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Position()["moving"].asBool(); }));
    EXPECT_EQ(Position()["tilt"].asDouble(), dTilt0) << "right only turns";
    const double dStopped = Position()["pan"].asDouble();
    EXPECT_EQ(Position()["pan"].asDouble(), dStopped);

    // Up tilts at the cell's speed: speed 4 is 24 degrees a second in the simulator, so it takes a while
    // to pass 45 degrees while speed 8 takes half of it; only the direction is checked here.
    QTest::mousePress(Button("BTN_LEFTUP"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Position()["tilt"].asDouble() > dTilt0 + 1.0; }));
    QTest::mouseRelease(Button("BTN_LEFTUP"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Position()["moving"].asBool(); }));
    // Pan is an angle: turning left from a few degrees passes 0 to 359.
    const double dTurned = std::fmod(Position()["pan"].asDouble() - dStopped + 540.0, 360.0) - 180.0;
    EXPECT_LT(dTurned, 0.0) << "left up turns left as well";
}

TEST_F(LivePtzAgainstSimTest, PresetsOfTheCameraAreListedAndGoingToOneMovesIt)
{
    OpenAndPlay(kPtzChannel, 0);
    OpenAndPlay(kFixedChannel, 1);
    m_pGrid->SetWndVideoSelected(1);
    m_pGrid->SetWndVideoSelected(0);
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    ASSERT_TRUE(WaitFor([&] { return !pInfo->mapPrePoint.isEmpty(); }));
    EXPECT_EQ(pInfo->nGuardPrePoint, 1);
    EXPECT_EQ(pInfo->strGuardPrePointName, "Home");
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(1)->mapPrePoint.isEmpty()) << "a camera without PTZ has none";

    // Turn, keep the position as a new preset: the list grows by it.
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 1, 0, 8), 0);
    ASSERT_TRUE(WaitFor([&] { return Position()["pan"].asDouble() > 10.0; }));
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 2, 0, 8), 0);
    ASSERT_TRUE(WaitFor([&] { return !Position()["moving"].asBool(); }));
    const double dKept = Position()["pan"].asDouble();
    emit m_pWnd->SignalPosORAddPrepoint(0, 0);
    ASSERT_TRUE(WaitFor([&] { return pInfo->mapPrePoint.size() == 2; }));
    const int nKept = pInfo->mapPrePoint.lastKey();

    // The guard preset brings the camera home, the kept one back.
    emit m_pWnd->SignalPosORAddPrepoint(0, 1);
    ASSERT_TRUE(WaitFor([&] { return Position()["pan"].asDouble() == 0.0; }));
    emit m_pWnd->SignalPosORAddPrepoint(0, nKept);
    ASSERT_TRUE(WaitFor([&] { return Position()["pan"].asDouble() == dKept; }));
}

TEST_F(LivePtzAgainstSimTest, ACameraWithoutPtzIsRefusedWithTheDirectionsNotice)
{
    OpenAndPlay(kFixedChannel, 1);
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         &RuRAV::KvMessageNotify::SignalNotificationAdded);
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 1, 1, 4), 0);
    ASSERT_TRUE(WaitFor([&] { return !spyNotice.isEmpty(); }));
    const QString strNotice = spyNotice.first().at(0).toString();
    EXPECT_TRUE(strNotice.startsWith("Failed to control PTZ direction Right")) << strNotice.toStdString();
    EXPECT_TRUE(strNotice.contains("1403")) << strNotice.toStdString();
    // The stop that follows is refused too; the same failure a moment later is not shown again.
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 2, 1, 4), 0);
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(0, 1, 1, 4), 0);
    ASSERT_TRUE(WaitFor([&] { return spyNotice.size() >= 2; }));
    EXPECT_TRUE(spyNotice.last().at(0).toString().startsWith("Failed to control PTZ direction Up"));
    EXPECT_EQ(spyNotice.size(), 2);
}

} // namespace
