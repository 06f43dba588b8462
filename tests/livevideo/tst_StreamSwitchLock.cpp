// Stream switching and video lock of the live window over the recording preview service: the sub-stream
// right table, what an exchange changes and reports, and what the lock events do to the cells.
#include <QSignalSpy>

#include "LiveWndFixture.h"
#include "livevideo/CCellStreamSwitch.h"
#include "livevideo/CCellToolBarRules.h"
#include "rurav/KvMessageNotify.h"

namespace LiveTest {
namespace {

// A channel whose directory record carries a sub-stream right value.
Quorin::ChannelInfo RightChannel(const std::string& strCode, int nRight)
{
    Quorin::ChannelInfo channel = Channel(strCode);
    channel.nSubStreamRight = nRight;
    return channel;
}

class StreamSwitchLockTest : public LiveWndTest
{
protected:
    void SetUp() override
    {
        LiveWndTest::SetUp();
        m_services.m_group.AddDevice(Device("D3", 1), {RightChannel("R0", 0), RightChannel("R1", 1),
                                                       RightChannel("R2", 2), RightChannel("R3", 3)});
    }
    // Opens the channel in the cell and lets its stream play.
    void OpenPlaying(const QString& strChannel, int nWnd, int nStreamType = 1)
    {
        ASSERT_EQ(Open(strChannel, nWnd, nStreamType), 0);
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
    }
    // The calls of this kind the previews were asked, "<handle>.<call>" without the "preview" prefix.
    std::vector<std::string> Calls(const std::string& strCall) const
    {
        std::vector<std::string> vecCall;
        for (const std::string& strEntry : m_services.m_journal.Entries()) {
            const size_t nDot = strEntry.find('.');
            if (strEntry.compare(0, 7, "preview") == 0 && nDot != std::string::npos
                && strEntry.compare(nDot + 1, strCall.size(), strCall) == 0)
                vecCall.push_back(strEntry.substr(7));
        }
        return vecCall;
    }
    static std::unique_ptr<QSignalSpy> NoticeSpy()
    {
        return std::make_unique<QSignalSpy>(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                                            SIGNAL(SignalNotificationAdded(QString)));
    }
    static QStringList Texts(const QSignalSpy& spy)
    {
        QStringList listText;
        for (const QList<QVariant>& args : spy)
            listText << args.at(0).toString();
        return listText;
    }
    void LockResult(int nWnd, int nResult, const std::string& strChannel, int nParam)
    {
        Play(nWnd, Event::Event_LockResult, nResult, [&](Lumora::CPreviewParam& param) {
            param.SetCodeId(strChannel);
            param.SetParam(nParam);
        });
    }
    void LockedNotice(int nWnd, const std::string& strChannel)
    {
        Play(nWnd, Event::Event_LockedNotify, 0, [&](Lumora::CPreviewParam& param) {
            param.SetCodeId(strChannel);
            param.SetParam(1);
        });
    }
};

TEST(StreamRightTable, SubStreamsFollowTheRightValue)
{
    struct Row
    {
        int nRight;
        bool bSub1;
        bool bSub2;
    };
    const Row rows[] = {{0, true, true}, {1, false, false}, {2, true, false},
                        {3, true, true}, {4, false, false}, {-1, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nRight);
        EXPECT_TRUE(Lvw::CCellStreamSwitch::RightAllows(row.nRight, 1));
        EXPECT_EQ(Lvw::CCellStreamSwitch::RightAllows(row.nRight, 2), row.bSub1);
        EXPECT_EQ(Lvw::CCellStreamSwitch::RightAllows(row.nRight, 3), row.bSub2);
        EXPECT_FALSE(Lvw::CCellStreamSwitch::RightAllows(row.nRight, 4));
    }
}

TEST_F(StreamSwitchLockTest, SwitchesAskTheHostAsTheChannelsRightAllowsAndSaySo)
{
    struct Row
    {
        const char* szChannel;
        int nTarget;            // 1 main, 2 sub stream 1, 3 sub stream 2
        const char* szExchange; // the exchange asked of the preview, "" none
        const char* szNotice;   // "" none
        int nStreamAfter;
    };
    const Row rows[] = {
        {"R0", 2, "ExchangeStreamType:2", "", 2}, // value 0: switched without a word
        {"R0", 3, "ExchangeStreamType:3", "", 3},
        {"R1", 2, "", "Channel Cam R1 has no sub stream 1 right!", 1},
        {"R1", 3, "", "Channel Cam R1 has no sub stream 2 right!", 1},
        {"R2", 2, "ExchangeStreamType:2", "Channel Cam R2 change assistone stream success!", 2},
        {"R2", 3, "", "Channel Cam R2 has no sub stream 2 right!", 1},
        {"R3", 3, "ExchangeStreamType:3", "Channel Cam R3 change assisttwo stream success!", 3},
        // The stream that plays already: success without asking the host.
        {"R3", 1, "", "Channel Cam R3 change main stream success!", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.szChannel) + " to " + std::to_string(row.nTarget));
        OpenPlaying(row.szChannel, 0);
        m_services.m_journal.Clear();
        const auto pSpy = NoticeSpy();
        if (row.nTarget == 1)
            m_pWnd->SwitchToMainStream(0);
        else if (row.nTarget == 2)
            m_pWnd->SwitchToSubStream1(0);
        else
            m_pWnd->SwitchToSubStream2(0);
        const std::vector<std::string> vecExchange = Calls("ExchangeStreamType");
        EXPECT_EQ(vecExchange.size(), *row.szExchange ? 1u : 0u);
        if (*row.szExchange && !vecExchange.empty()) {
            EXPECT_EQ(vecExchange.front().substr(vecExchange.front().find('.') + 1), row.szExchange);
        }
        EXPECT_EQ(Texts(*pSpy), *row.szNotice ? QStringList{row.szNotice} : QStringList());
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nStreamType, row.nStreamAfter);
        m_pWnd->CloseVideoByWId(0, 0);
    }
}

TEST_F(StreamSwitchLockTest, AnExchangeRecountsTheStreamAndAFailedOneIsReported)
{
    OpenPlaying("R3", 0);
    ASSERT_EQ(PageCount("R3"), 1);
    QSignalSpy spyNotify(m_pWnd, SIGNAL(sgnshowNotify(QString)));

    // The old stream's count goes with it; the new stream is counted when the platform delivers it.
    ASSERT_EQ(m_pWnd->ChangeStream(0, 2, true, true), 0);
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
    EXPECT_EQ(PageCount("R3"), 0);
    EXPECT_EQ(pInfo->nExchanging, 1);
    EXPECT_EQ(pInfo->nStreamType, 2);
    EXPECT_EQ(pInfo->nStreamType2, 1) << "the type before the switch is kept when asked";
    EXPECT_TRUE(Preview(0)->Param().bVideoFlag);
    Play(0, Event::Event_GetStreamResult, 0);
    Play(0, Event::Event_FirstStreamOccur, 0);
    EXPECT_EQ(PageCount("R3"), 1);
    EXPECT_EQ(pInfo->nExchanging, 0) << "the first picture ends the exchange";

    // The host refuses: -3, and the pending exchange waits for the stream's result, which fails.
    Preview(0)->m_nExchangeResult = -1;
    EXPECT_EQ(m_pWnd->ChangeStream(0, 1, false, false), -3);
    EXPECT_EQ(pInfo->nExchanging, 1);
    EXPECT_EQ(pInfo->nStreamType, 2) << "a refused exchange leaves the type";
    Play(0, Event::Event_GetStreamResult, 404);
    ASSERT_EQ(spyNotify.count(), 1);
    EXPECT_TRUE(spyNotify.at(0).at(0).toString().startsWith("Exchange Sub Stream Failed"))
        << spyNotify.at(0).at(0).toString().toStdString();
    EXPECT_EQ(pInfo->nExchanging, 0);

    // No stream that plays, no preview, no record: nothing is asked.
    m_services.m_journal.Clear();
    EXPECT_EQ(m_pWnd->ChangeStream(0, 3, false, false), -3) << "failed stream";
    EXPECT_EQ(m_pWnd->ChangeStream(1, 3, false, false), -3) << "empty cell";
    EXPECT_EQ(m_pWnd->ChangeStream(64, 3, false, false), -3) << "no such cell";
    EXPECT_TRUE(Calls("ExchangeStreamType").empty());
}

TEST_F(StreamSwitchLockTest, LockIsTakenByTheCellAndGivenBackWithTheLastCellShowingIt)
{
    OpenPlaying("C1", 0);
    OpenPlaying("C1", 1);
    OpenPlaying("C1", 2);
    m_services.m_journal.Clear();
    m_pWnd->OnVideoWndButtonClicked(0, Lvw::CCellToolBarRules::Btn_Lock);
    ASSERT_EQ(Calls("LockVideo"), std::vector<std::string>{"1001.LockVideo:1"});
    LockResult(0, 0, "C1", 1);
    for (int nWnd : {0, 1, 2})
        EXPECT_TRUE(m_pWnd->GetLiveWndInfo(nWnd)->bLocked) << nWnd;

    // Closing and losing streams keeps the lock while another cell shows it locked.
    m_pWnd->CloseVideoByWId(1, 0);
    Play(2, Event::Event_StreamRunState, 0);
    EXPECT_TRUE(Calls("LockVideo:0").empty());
    // Two locked cells remain (the lost one still holds its stream): closing one keeps the lock, the last
    // releases it through its own preview.
    m_pWnd->CloseVideoByWId(2, 0);
    EXPECT_TRUE(Calls("LockVideo:0").empty());
    m_pWnd->CloseVideoByWId(0, 0);
    EXPECT_EQ(Calls("LockVideo:0"), std::vector<std::string>{"1001.LockVideo:0"});
}

TEST_F(StreamSwitchLockTest, LockFailuresAndAnswersForNoCellAreReportedOrIgnored)
{
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    QSignalSpy spyNotify(m_pWnd, SIGNAL(sgnshowNotify(QString)));

    LockResult(0, 409, "C1", 1);
    LockResult(1, 409, "C2", 2);
    ASSERT_EQ(spyNotify.count(), 2);
    EXPECT_EQ(spyNotify.at(0).at(0).toString(),
              "Camera [Cam C1] Lock video failed: In use by another user (error code 409)");
    EXPECT_EQ(spyNotify.at(1).at(0).toString(),
              "Camera [Cam C2] Unlock video failed: In use by another user (error code 409)");
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bLocked);

    // A failure for a handle no cell has, a parameter that is neither lock nor unlock: nothing to say.
    Preview(0)->Play(Event::Event_LockResult, 409, [](Lumora::CPreviewParam& param) {
        param.SetCodeId("C1");
        param.SetParam(1);
    });
    m_pWnd->CloseVideoByWId(0, 0);
    Deliver();
    LockResult(1, 1409, "C2", 7);
    EXPECT_EQ(spyNotify.count(), 2);
}

TEST_F(StreamSwitchLockTest, ALockByAnotherUserClosesEveryCellOfTheChannelWithOneMessage)
{
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    OpenPlaying("C1", 2);
    QSignalSpy spyNotify(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    // Each stream of the channel brings the platform's notice; both arrive before either is handled.
    Fakes::CFakePreview* pFirst = Preview(0);
    Fakes::CFakePreview* pSecond = Preview(2);
    for (Fakes::CFakePreview* pPreview : {pFirst, pSecond})
        pPreview->Play(Event::Event_LockedNotify, 0, [](Lumora::CPreviewParam& param) {
            param.SetCodeId("C1");
            param.SetParam(1);
        });
    Deliver();
    EXPECT_EQ(Preview(0), nullptr);
    EXPECT_EQ(Preview(2), nullptr);
    EXPECT_NE(Preview(1), nullptr) << "another channel's cell stays";
    EXPECT_EQ(spyNotify.count(), 1);
    EXPECT_EQ(spyNotify.value(0).value(0).toString(), "Camera [Cam C1] has been locked!");

    // The by-channel slots, as callers outside the window report.
    QSignalSpy spyLocked(m_pWnd, SIGNAL(sgnLockVideoNotify(QString)));
    QSignalSpy spyFailed(m_pWnd, SIGNAL(sgnLockVideoFailed(QString)));
    ASSERT_TRUE(
        QMetaObject::invokeMethod(m_pWnd, "OnVideoLockResult", Q_ARG(int, 0), Q_ARG(QString, "C2"), Q_ARG(bool, true)));
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(1)->bLocked);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pWnd, "OnVideoLockResult", Q_ARG(int, 5), Q_ARG(QString, "C2"),
                                          Q_ARG(bool, false)));
    EXPECT_EQ(spyFailed.count(), 1);
    m_services.m_journal.Clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pWnd, "OnVideoLockedNotify", Q_ARG(QString, "C2"), Q_ARG(bool, true)));
    EXPECT_EQ(spyLocked.count(), 1);
    EXPECT_EQ(Preview(1), nullptr);
    EXPECT_EQ(Calls("LockVideo"), std::vector<std::string>{"1002.LockVideo:0"})
        << "the cell held the lock: closing it gives the lock back";
}

} // namespace
} // namespace LiveTest
