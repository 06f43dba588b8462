// The live cell's toolbar: the buttons of each use type, the stream title and its shortening (plain rules),
// the toolbar widget's buttons and alarm colour, and the window keeping a cell's toolbar in step with the
// cell (requesting, playing, alarm-marked, closed by its own button).
#include <gtest/gtest.h>

#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QSignalSpy>

#include "LiveWndFixture.h"
#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CCellToolBarUpdater.h"
#include "livevideo/CRealMonitorWndToolBar.h"

using Lvw::CCellToolBarRules;
using Lvw::CRealMonitorWndToolBar;

namespace {

struct IdsCase
{
    const char* szName;
    int nUseType;
    int nClientType;
    std::vector<int> vecIds;
};

class ToolBarButtonIds : public ::testing::TestWithParam<IdsCase>
{};

TEST_P(ToolBarButtonIds, FollowTheUseType)
{
    // ButtonIds is compared as a whole vector, so both the set of ids and their order must match.
    // For example, client type 1 ends its live list with 13, 14, while client types 3 and 4 end
    // with 14, 4, 16 and have no 13.
    EXPECT_EQ(CCellToolBarRules::ButtonIds(GetParam().nUseType, GetParam().nClientType), GetParam().vecIds);
}

// The last argument names each instance after szName, so every case needs its own name made of
// identifier characters.
INSTANTIATE_TEST_SUITE_P(UseTypes, ToolBarButtonIds,
                         ::testing::Values(IdsCase{"Intercom", 0, 1, {0, 6}},
                                           IdsCase{"LiveOnStandardClient", 1, 1, {0, 1, 2, 5, 3, 6, 7, 8, 13, 14}},
                                           IdsCase{"LiveOnWorkdeskClient", 1, 3, {0, 1, 2, 5, 3, 6, 7, 8, 14, 4, 16}},
                                           IdsCase{"LiveOnClientType4", 1, 4, {0, 1, 2, 5, 3, 6, 7, 8, 14, 4, 16}},
                                           IdsCase{"AudioOnly", 2, 1, {0, 7}}, IdsCase{"Wall", 3, 1, {0, 5, 3, 7}},
                                           IdsCase{"Record", 4, 1, {0, 3, 7, 6}}, IdsCase{"NoToolBar", 5, 1, {}},
                                           IdsCase{"TalkOnly", 6, 1, {6}}, IdsCase{"ThePage", 7, 1, {0}}),
                         [](const ::testing::TestParamInfo<IdsCase>& caseInfo) { return caseInfo.param.szName; });

// Arguments to StreamText and the title expected from them. bKnown stands for whether the picture
// size could be read.
struct TitleCase
{
    const char* szName;
    int nDecType;
    bool bKnown;
    int nWidth;
    int nHeight;
    double dBitRate;
    const char* szTitle;
};

class StreamTitle : public ::testing::TestWithParam<TitleCase>
{};

TEST_P(StreamTitle, NamesCodecSizeAndRate)
{
    const TitleCase& c = GetParam();
    // From the cases: decoder types 3, 8 and 12 give the codec prefix. Type 5 drops the prefix but
    // keeps size and rate. A rate of 2048.9 is shown as 2048, so the fraction is cut off, not
    // rounded. An unreadable size, a zero width, or a zero or negative rate gives an empty title.
    EXPECT_EQ(CCellToolBarRules::StreamText(c.nDecType, c.bKnown, c.nWidth, c.nHeight, c.dBitRate), QString(c.szTitle));
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTitle,
                         ::testing::Values(TitleCase{"Mjpeg", 3, true, 1280, 720, 2048.9, "MJPEG, 1280*720, 2048kbps"},
                                           TitleCase{"H264", 8, true, 1920, 1080, 4096, "H.264, 1920*1080, 4096kbps"},
                                           TitleCase{"H265", 12, true, 640, 480, 512, "H.265, 640*480, 512kbps"},
                                           TitleCase{"UnknownCodec", 5, true, 640, 480, 512, "640*480, 512kbps"},
                                           TitleCase{"SizeUnreadable", 3, false, 640, 480, 512, ""},
                                           TitleCase{"NoWidth", 3, true, 0, 480, 512, ""},
                                           TitleCase{"NoBitRate", 3, true, 640, 480, 0, ""},
                                           TitleCase{"NegativeBitRate", 3, true, 640, 480, -3, ""}),
                         [](const ::testing::TestParamInfo<TitleCase>& caseInfo) { return caseInfo.param.szName; });

struct ShortenCase
{
    const char* szName;
    const char* szText;
    int nWidth;
    const char* szShown;
};

class TitleShortening : public ::testing::TestWithParam<ShortenCase>
{};

// Every character is 10 pixels wide.
TEST_P(TitleShortening, CutsBackToAComma)
{
    const ShortenCase& c = GetParam();
    // The width lambda charges 10 px per character. "MJPEG, 1280*720, 2048kbps" has 25 characters,
    // so it is 250 px and fits exactly at 250. The expected "MJPEG, 1280*720..." is 18 characters
    // (180 px) and fits under 200. "MJPEG..." is 80 px and fits under 100. At 30 px not even
    // "MJPEG..." fits, so the result is empty.
    EXPECT_EQ(CCellToolBarRules::ShortenTitle(c.szText, c.nWidth, [](const QString& str) { return str.size() * 10; }),
              QString(c.szShown));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, TitleShortening,
    ::testing::Values(ShortenCase{"Fits", "MJPEG, 1280*720, 2048kbps", 250, "MJPEG, 1280*720, 2048kbps"},
                      // Room for the codec and a few more characters: the codec followed by "...".
                      ShortenCase{"CodecAndAFewMore", "MJPEG, 1280*720, 2048kbps", 100, "MJPEG..."},
                      // The comma nearest before the cut point wins over a later one.
                      ShortenCase{"EarlierComma", "MJPEG, 1280*720, 2048kbps", 200, "MJPEG, 1280*720..."},
                      ShortenCase{"NoComma", "1280x720x2048kbps", 100, ""},
                      ShortenCase{"NoRoomAtAll", "MJPEG, 1280*720", 30, ""}),
    [](const ::testing::TestParamInfo<ShortenCase>& caseInfo) { return caseInfo.param.szName; });

TEST(CellToolBarWidget, ButtonsCarryTheirNamesTipsAndKinds)
{
    // A standard client (type 1) in live use. Only ids from ButtonIds(1, 1) are passed to
    // InitButtons.
    CRealMonitorWndToolBar bar;
    bar.SetClientType(1);
    bar.InitButtons(CCellToolBarRules::ButtonIds(1, 1));
    bar.InitStyle();
    EXPECT_EQ(bar.objectName(), "VideoWndToolBar");
    struct Expected_t
    {
        int nId;
        const char* szObject;
        const char* szTip;
        bool bCheck;
    };
    // For each button: its object name, its tooltip, whether it toggles, and the fixed 20x18 size
    // every button shares.
    for (const Expected_t& e :
         {Expected_t{0, "BTN_CLOSE", "Close", false}, Expected_t{1, "BTN_PICSEARCHTZ", "Picture Search", false},
          Expected_t{5, "BTN_PIC", "CapturePic", false}, Expected_t{3, "BTN_RECORD", "Local Record", true},
          Expected_t{6, "BTN_TALK", "SoundTalk", true}, Expected_t{7, "BTN_VOICE", "Audio", true},
          Expected_t{8, "BTN_QUICKPLAY", "QuickPlayBack", true},
          Expected_t{13, "BTN_SHAREVIDEO", "Share Video", false}}) {
        QAbstractButton* pButton = bar.GetButton(e.nId);
        ASSERT_NE(pButton, nullptr) << e.nId;
        EXPECT_EQ(pButton->objectName(), e.szObject);
        EXPECT_EQ(pButton->toolTip(), e.szTip);
        // Toggling buttons are QCheckBox instances and the others are not. The qobject_cast result
        // tells the two kinds apart.
        EXPECT_EQ(qobject_cast<QCheckBox*>(pButton) != nullptr, e.bCheck) << e.nId;
        EXPECT_EQ(pButton->size(), QSize(20, 18));
    }
    // The confirm button is made but never mapped; 14 makes no button; 4 only on workdesk clients.
    EXPECT_EQ(bar.GetButton(2), nullptr);
    EXPECT_EQ(bar.GetButton(14), nullptr);
    EXPECT_EQ(bar.GetButton(4), nullptr);

    // A workdesk client (type 3) gets buttons 4 and 16 and no 13, the same as its id list.
    CRealMonitorWndToolBar workdesk;
    workdesk.SetClientType(3);
    workdesk.InitButtons(CCellToolBarRules::ButtonIds(1, 3));
    EXPECT_NE(workdesk.GetButton(4), nullptr);
    EXPECT_NE(workdesk.GetButton(16), nullptr);
    EXPECT_EQ(workdesk.GetButton(13), nullptr);
}

// The pixel at the centre of a 200x22 bar is probed. With no alarm it differs from the default
// alarm colour.
TEST(CellToolBarWidget, AnAlarmCellIsPaintedInTheAlarmColour)
{
    CRealMonitorWndToolBar bar;
    bar.resize(200, 22);
    const QPoint ptProbe(100, 11);
    EXPECT_NE(bar.grab().toImage().pixelColor(ptProbe), QColor(239, 79, 79));
    // Setting the dynamic property alone is enough for the next grab to paint the default alarm
    // colour. A later alarmBgColor replaces that colour, and SetAlarmState(false) ends it.
    bar.setProperty("alarmState", true);
    EXPECT_EQ(bar.grab().toImage().pixelColor(ptProbe), QColor(239, 79, 79));
    bar.setProperty("alarmBgColor", QColor(10, 200, 30));
    EXPECT_EQ(bar.grab().toImage().pixelColor(ptProbe), QColor(10, 200, 30));
    bar.SetAlarmState(false);
    EXPECT_NE(bar.grab().toImage().pixelColor(ptProbe), QColor(10, 200, 30));
}

// ---- the window keeps the toolbar in step with its cell ----

class CellToolBarTest : public LiveTest::LiveWndTest
{
protected:
    // The use type is set before show() so that the cells' toolbars are built with the live (type
    // 1) button list.
    void SetUp() override
    {
        LiveWndTest::SetUp();
        m_pWnd->SetUseType(1);
        m_pWnd->show();
    }
    // UpdateToolBar runs before the toolbar is read, so the result shows the cell's current state.
    // The qobject_cast returns null if the grid's toolbar is of another class.
    CRealMonitorWndToolBar* Bar(int nWnd)
    {
        m_pGrid->UpdateToolBar(nWnd);
        return qobject_cast<CRealMonitorWndToolBar*>(m_pGrid->GetToolBar(nWnd));
    }
    // Collects the visible ids in the order GetButtons yields them. Because the expected lists are
    // compared as vectors, that order counts.
    std::vector<int> Shown(CRealMonitorWndToolBar* pBar) const
    {
        std::vector<int> vecId;
        for (const auto& item : pBar->GetButtons())
            if (pBar->IsButtonVisible(item.first))
                vecId.push_back(item.first);
        return vecId;
    }
};

TEST_F(CellToolBarTest, ARequestingCellOffersOnlyClose)
{
    ASSERT_EQ(Open("C1", 0), 0);
    // A cell still waiting for its stream shows only the close button (id 0), and that button is
    // enabled.
    Play(0, LiveTest::Event::Event_StreamRequesting, 0);
    CRealMonitorWndToolBar* pBar = Bar(0);
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(Shown(pBar), std::vector<int>({0}));
    EXPECT_TRUE(pBar->IsButtonEnabled(0));
    EXPECT_TRUE(m_pGrid->IsToolBarVisible(0));
}

TEST_F(CellToolBarTest, APlayingCellOffersItsOperations)
{
    ASSERT_EQ(Open("C1", 0), 0);
    // A stream result followed by its first frame puts the cell in the playing state.
    Play(0, LiveTest::Event::Event_GetStreamResult, 0);
    Play(0, LiveTest::Event::Event_FirstStreamOccur, 0);
    CRealMonitorWndToolBar* pBar = Bar(0);
    ASSERT_NE(pBar, nullptr);
    // Picture search needs a right this operator has not; the confirm button never shows.
    EXPECT_EQ(Shown(pBar), std::vector<int>({0, 3, 5, 6, 7, 8, 13}));
    EXPECT_TRUE(pBar->IsButtonEnabled(6)) << "talk is offered on a channel opened from the tree";
    EXPECT_FALSE(pBar->GetAlarmState());

    // Bar is fetched again after each setting because the toolbar is only updated inside Bar.
    m_pWnd->SetCmsConnected(false);
    pBar = Bar(0);
    EXPECT_FALSE(pBar->IsButtonEnabled(6)) << "no talk while the platform connection is down";
    m_pWnd->SetCmsConnected(true);
    // Turning quick playback off hides button 8 even while the cell plays.
    m_pWnd->SetQuickPlayback(false);
    pBar = Bar(0);
    EXPECT_FALSE(pBar->IsButtonVisible(8));
}

TEST_F(CellToolBarTest, AnAlarmCellIsPaintedAsAnAlarmUntilCleared)
{
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, LiveTest::Event::Event_GetStreamResult, 0);
    // The alarm is marked through the window, not the toolbar. The toolbar takes the alarm state
    // only on the update inside Bar.
    ASSERT_EQ(m_pWnd->SetWndAlarmConfirm(0, "C1", 3, "Fever", 375), 0);
    EXPECT_TRUE(Bar(0)->GetAlarmState());
    EXPECT_FALSE(Bar(0)->IsButtonVisible(1));
    ASSERT_EQ(m_pWnd->ClearWndAlarmConfirm(0), 0);
    EXPECT_FALSE(Bar(0)->GetAlarmState());
}

TEST_F(CellToolBarTest, TheCloseButtonClosesItsCell)
{
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, LiveTest::Event::Event_GetStreamResult, 0);
    CRealMonitorWndToolBar* pBar = Bar(0);
    ASSERT_NE(pBar, nullptr);
    // Closing from the cell's own button must emit SignalInstancePlayBack exactly once.
    QSignalSpy spyPlayBack(m_pWnd, SIGNAL(SignalInstancePlayBack(bool)));
    pBar->GetButton(0)->click();
    // The close is delivered before the cell is checked. After it, the cell has no preview and its
    // toolbar is hidden.
    Deliver();
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr);
    EXPECT_EQ(spyPlayBack.count(), 1);
    EXPECT_FALSE(m_pGrid->IsToolBarVisible(0));
}

TEST_F(CellToolBarTest, ThePageWindowHasACloseButtonOnly)
{
    m_pWnd->SetUseType(7); // before the grid asks for its first toolbar
    ASSERT_EQ(Open("C1", 0), 0);
    Play(0, LiveTest::Event::Event_GetStreamResult, 0);
    CRealMonitorWndToolBar* pBar = Bar(0);
    ASSERT_NE(pBar, nullptr);
    // Even with a playing stream, use type 7 leaves only the close button visible.
    EXPECT_EQ(Shown(pBar), std::vector<int>({0}));
}

} // namespace
