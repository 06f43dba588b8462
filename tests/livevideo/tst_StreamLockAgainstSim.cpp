// Stream switching and video lock of the live window with the host's real player against the platform
// simulator: a cell switches from the main stream to sub stream 1 and shows its pictures; a lock taken by
// another user closes every cell of the channel with one message; this client's lock lasts while one of its
// cells shows the channel and goes with the last.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <json/json.h>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CCellToolBarRules.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CSmartVideoWnd.h"

namespace {

using PyrandelTest::WaitFor;

constexpr const char* kChannel = "1000001$1$0$0";     // Gate A thermal: both sub streams
constexpr const char* kOther = "1000002$1$0$0";       // Entrance B thermal
constexpr const char* kNoSubStream = "1000003$1$0$2"; // Lobby thermal dual 3: no sub stream

class StreamLockAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        LiveOptions options;
        options.bShow = false;
        ASSERT_NO_FATAL_FAILURE(Start(options));
    }
    bool HasStream(int nWnd) const
    {
        const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(nWnd);
        return pInfo != nullptr && pInfo->pPreview != nullptr;
    }
    // The simulator's locks: {"locks": [{"channel", "user"}]}.
    Json::Value Locks() const { return SimGet("/sim/locks")["locks"]; }
    QSize PictureSize(int nWnd) const
    {
        int nWidth = 0;
        int nHeight = 0;
        const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(nWnd);
        if (pInfo == nullptr || pInfo->pPreview == nullptr || !pInfo->pPreview->GetPictureSize(nWidth, nHeight))
            return QSize();
        return QSize(nWidth, nHeight);
    }
};

TEST_F(StreamLockAgainstSimTest, MainStreamSwitchesToSubStreamOneAndItsPicturesShow)
{
    OpenAndPlay(kChannel, 0);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         SIGNAL(SignalNotificationAdded(QString)));
    QSignalSpy spyFirst(m_pWnd, SIGNAL(sgnRealMonitorFirstStream(int, long)));

    m_pWnd->SwitchToSubStream1(0);
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    EXPECT_EQ(pInfo->nStreamType, 2);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(640, 360); })) << "the sub stream's pictures";
    ASSERT_TRUE(WaitFor([&] { return pInfo->nExchanging == 0; }));
    EXPECT_EQ(m_pGrid->GetPlayState(0), Velmo::CSmartVideoWnd::PlayPlaying);
    EXPECT_EQ(pInfo->nObjectHandle, pInfo->pPreview->GetObjectHandle()) << "results follow the new handle";
    ASSERT_GE(spyFirst.count(), 1);
    EXPECT_EQ(spyFirst.last().at(1).toLongLong(), pInfo->nObjectHandle);
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "Channel Gate A thermal change assistone stream success!");

    // Back to the main stream; a channel without sub streams is not asked at all.
    m_pWnd->SwitchToMainStream(0);
    ASSERT_TRUE(WaitFor([&] { return PictureSize(0) == QSize(1280, 720); }));
    OpenAndPlay(kNoSubStream, 1);
    const int nHandle = m_pWnd->GetLiveWndInfo(1)->nObjectHandle;
    m_pWnd->SwitchToSubStream1(1);
    EXPECT_EQ(spyNotice.last().at(0).toString(), "Channel Lobby thermal dual 3 has no sub stream 1 right!");
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->pPreview->GetObjectHandle(), nHandle) << "the stream was left alone";
}

TEST_F(StreamLockAgainstSimTest, AnotherUsersLockClosesBothCellsOfTheChannelWithOneMessage)
{
    OpenAndPlay(kChannel, 0);
    OpenAndPlay(kOther, 1);
    OpenAndPlay(kChannel, 2);
    QSignalSpy spyNotify(m_pWnd, SIGNAL(sgnshowNotify(QString)));

    std::string strAnswer;
    ASSERT_EQ(m_platform.Request("POST", "/sim/locks",
                                 std::string(R"({"channel": ")") + kChannel + R"(", "user": "guard2", "lock": true})",
                                 strAnswer),
              200)
        << strAnswer;
    ASSERT_TRUE(WaitFor([&] { return !HasStream(0) && !HasStream(2); })) << "both cells of the channel close";
    // What the closed streams sent before they were closed is handled too, and changes nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QApplication::processEvents();
    EXPECT_TRUE(HasStream(1));
    EXPECT_EQ(m_pGrid->GetPlayState(1), Velmo::CSmartVideoWnd::PlayPlaying);
    ASSERT_EQ(spyNotify.count(), 1);
    EXPECT_EQ(spyNotify.at(0).at(0).toString(), "Camera [Gate A thermal] has been locked!");

    // While the other user holds it, this client's lock is refused with the platform's reason.
    ASSERT_EQ(
        m_pWnd->OpenVideo(kChannel, 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false), 0);
    ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetWndVideoText(0) == "No device right"; }))
        << m_pGrid->GetWndVideoText(0).toStdString();
}

TEST_F(StreamLockAgainstSimTest, ClosingOneOfTwoLockedCellsKeepsTheLockAndTheLastReleasesIt)
{
    OpenAndPlay(kChannel, 0);
    OpenAndPlay(kChannel, 1);
    m_pWnd->OnVideoWndButtonClicked(1, Lvw::CCellToolBarRules::Btn_Lock);
    ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetLiveWndInfo(0)->bLocked && m_pWnd->GetLiveWndInfo(1)->bLocked; }));
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0]["channel"].asString(), kChannel);
    EXPECT_EQ(Locks()[0]["user"].asString(), "admin");

    // Another user's lock is refused while this client holds it.
    std::string strAnswer;
    EXPECT_EQ(m_platform.Request("POST", "/sim/locks",
                                 std::string(R"({"channel": ")") + kChannel + R"(", "user": "guard2", "lock": true})",
                                 strAnswer),
              409);

    m_pWnd->CloseVideoByWId(1, 0);
    // An unlock would have been sent at once; give it the time it would take to arrive.
    QTest::qWait(500);
    ASSERT_EQ(Locks().size(), 1u) << "the other cell still holds the lock";
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(0)->bLocked);
    EXPECT_EQ(m_pGrid->GetPlayState(0), Velmo::CSmartVideoWnd::PlayPlaying) << "a lock does not end our own stream";

    m_pWnd->CloseVideoByWId(0, 0);
    ASSERT_TRUE(WaitFor([&] { return Locks().size() == 0u; })) << "the last cell releases the lock";
}

} // namespace
