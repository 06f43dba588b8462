// The right-click menu on a live window: a real right click shows the cell's menu at the pointer and the
// choice runs on that cell; the commands and what they reach (the host preview, the colour panel, the
// window's signals, the plugin messages).
#include <QAbstractButton>
#include <QCursor>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "CFakeTalkManager.h"
#include "LiveWndFixture.h"
#include "livevideo/CLiveMenuDispatch.h"
#include "livevideo/QRMRClickAction.h"
#include "livevideo/QRealMonitorMenu.h"
#include "livevideo/QRealMonitorMenuCmd.h"
#include "orvex/CGlobalDataCenter.h"
#include "rurav/KvDialog.h"
#include "rurav/KvMessageBox.h"
#include "rurav/KvMessageNotify.h"
#include <QPushButton>
#include "velmo/CUIPluginMessage.h"
#include "velmo/CVideoColorAdjustCtrl.h"

namespace LiveTest {

namespace {

// Returns the process-wide global data center. Tests change its client type, and TearDown puts it
// back to 0 so a type set in one test never reaches the next.
Orvex::CGlobalDataCenter& DataCenter()
{
    return Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance();
}

// Returns the plugin message singleton whose posted events the tests read. SetUp clears it so each
// test sees only the events it caused.
Velmo::CUIPluginMessage& PluginMessages()
{
    return RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance();
}

// Looks only at the given menu's own actions, not into submenus, and returns the first match in
// menu order, or null. A match is by visible text or by object name. The empty check keeps an
// empty string from matching an action whose object name is empty.
QAction* FindAction(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == strText || (!strText.isEmpty() && pAction->objectName() == strText))
            return pAction;
    return nullptr;
}

// Lists the entries as the operator sees them, in menu order. Separators and hidden actions are
// left out, so an entry the menu builds but hides counts as absent.
QStringList VisibleTexts(QMenu* pMenu)
{
    QStringList list;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && pAction->isVisible())
            list << pAction->text();
    return list;
}

} // namespace

// Each test starts with the grid window shown and exposed, its right-click menu initialised, and
// m_pAction pointing at that menu's action.
class LiveMenuTest : public LiveWndTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first, so m_pWnd and m_pGrid exist before they are shown and given
        // a menu.
        LiveWndTest::SetUp();
        m_pWnd->show();
        // The window has to be exposed before any right click. The pointer position and the menu's
        // place are read in global coordinates, and a window that is not mapped has none.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd));
        m_pWnd->InitRClickMenu(true, nullptr);
        // The action is read only after InitRClickMenu. A null result stops the test here, so the
        // test bodies can use m_pAction without a check.
        m_pAction = qobject_cast<Lvw::QRMRClickAction*>(m_pWnd->GetRClickAction());
        ASSERT_NE(m_pAction, nullptr);
        PluginMessages().ClearPostedEvents();
    }
    void TearDown() override
    {
        DataCenter().SetClientType(0);
        LiveWndTest::TearDown();
    }

    // Opens a channel in a cell and plays it to its first picture.
    void OpenPlaying(const QString& strChannel, int nWnd)
    {
        // The stream events arrive in the order a real start produces them. The final assert
        // proves the cell reached the playing state, so later steps never run on a half-opened
        // cell.
        ASSERT_EQ(Open(strChannel, nWnd), 0);
        Play(nWnd, Event::Event_StreamRequesting, 0);
        Play(nWnd, Event::Event_GetStreamResult, 0);
        Play(nWnd, Event::Event_FirstStreamOccur, 0);
        ASSERT_EQ(m_pWnd->GetLiveWndInfo(nWnd)->pPreview->GetVideoState(), Lumora::VideoState_Playing);
    }

    // A right click on the cell's picture, as the mouse does it, with the pointer there. fnInMenu runs while
    // the menu is up (given the menu) and may choose an entry; the menu is closed afterwards otherwise.
    void RightClick(int nWnd, const std::function<void(QMenu*)>& fnInMenu)
    {
        // The cursor is moved to the centre of the cell's play rectangle before the click. The
        // first test checks that the menu opens at exactly that global point.
        QRect rcPlay;
        ASSERT_EQ(m_pWnd->GetVideoPlayRect(nWnd, rcPlay), 0);
        const QPoint ptGrid = rcPlay.center();
        QCursor::setPos(m_pGrid->mapToGlobal(ptGrid));
        bool bRan = false;
        // A 10 ms polling timer lets fnInMenu run while the menu is up, even if the click does not
        // return until the menu closes. Each tick checks for a visible active popup menu.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (pMenu == nullptr || !pMenu->isVisible())
                return;
            // The timer stops before fnInMenu runs. Choosing an entry can open submenus and
            // process events, and the same popup would otherwise be seen again and handled twice.
            timer.stop();
            bRan = true;
            fnInMenu(pMenu);
            // If fnInMenu chose nothing, the menu is still open, and closing it lets the click
            // finish.
            if (pMenu->isVisible())
                pMenu->close();
        });
        timer.start();
        QTest::mouseClick(m_pGrid, Qt::RightButton, Qt::NoModifier, ptGrid);
        // The stop also covers the case where no menu ever appeared. bRan then stays false and the
        // test fails with the message below.
        timer.stop();
        EXPECT_TRUE(bRan) << "no menu came up";
        Deliver();
    }

    // Chooses an entry of an open menu with the mouse; "Holder>Entry" opens the holder's submenu first.
    static void Choose(QMenu* pMenu, const QString& strPath)
    {
        // The path is split at '>'. The last part is the entry and the parts before it are
        // holders. For example, "Play Mode>Smooth" opens the "Play Mode" submenu and then clicks
        // "Smooth" in it.
        QStringList listPart = strPath.split('>');
        const QString strLast = listPart.takeLast();
        for (const QString& strHolder : listPart) {
            QAction* pHolder = FindAction(pMenu, strHolder);
            ASSERT_TRUE(pHolder && pHolder->menu()) << strHolder.toStdString();
            // Making the holder the active action opens its submenu. The wait guarantees the
            // submenu is visible before its geometry is used for the click.
            pMenu->setActiveAction(pHolder);
            QMenu* pSub = pHolder->menu();
            ASSERT_TRUE(WaitFor([pSub] { return pSub->isVisible(); }));
            pMenu = pSub;
        }
        QAction* pAction = FindAction(pMenu, strLast);
        // A failed ASSERT returns only from Choose, and the message lists what the menu did offer.
        ASSERT_NE(pAction, nullptr) << strLast.toStdString() << " not in "
                                    << VisibleTexts(pMenu).join('|').toStdString();
        // The click lands on the centre of the entry's geometry, just as a mouse would, so the
        // menu's own trigger path runs.
        QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, pMenu->actionGeometry(pAction).center());
    }

    // Runs a command id without a menu. The cell is selected first, then CLiveMenuDispatch is
    // called with the action's command object, the id and the point (10, 10). The dispatcher's
    // return value is passed back after Deliver.
    int Dispatch(int nWnd, int nId)
    {
        m_pGrid->SetWndVideoSelected(nWnd);
        const int nRet = Lvw::CLiveMenuDispatch::Dispatch(m_pAction->GetCmd(), nId, 10, 10);
        Deliver();
        return nRet;
    }
    // Returns the journal entries of the recording services that begin with the prefix. Tests
    // build prefixes from a preview's handle so that only that preview's calls are counted.
    std::vector<std::string> JournalOf(const char* szPrefix) const
    {
        return m_services.m_journal.EntriesStartingWith({szPrefix});
    }

    Lvw::QRMRClickAction* m_pAction = nullptr;
};

TEST_F(LiveMenuTest, RealRightClickShowsTheCellsMenuAtThePointerAndCloseClosesThatCell)
{
    // Two cells play, so the test can show that the chosen command reaches only the right-clicked
    // cell.
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    QStringList listSeen;
    QPoint ptMenu;
    RightClick(1, [&](QMenu* pMenu) {
        listSeen = VisibleTexts(pMenu);
        ptMenu = pMenu->pos();
        EXPECT_EQ(pMenu->objectName(), "QRealMonitorMenu");
        Choose(pMenu, "Close");
    });
    EXPECT_TRUE(listSeen.contains("Close")) << listSeen.join('|').toStdString();
    EXPECT_TRUE(listSeen.contains("Play Mode"));
    EXPECT_TRUE(listSeen.contains("Full Screen"));
    EXPECT_EQ(ptMenu, QCursor::pos());
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->pPreview, nullptr) << "the right-clicked cell is closed";
    EXPECT_NE(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr) << "the other cell plays on";
}

// Cell 3 is idle, and its menu is dismissed without a choice. Close is missing because cell 3 has
// no stream. No screen signal and no closed cell prove the dismissal ran nothing.
TEST_F(LiveMenuTest, MenuOfAnIdleCellHasNoCloseAndADismissedMenuDoesNothing)
{
    OpenPlaying("C1", 0);
    QSignalSpy spyScreen(m_pWnd, SIGNAL(sgnChangeVideoScreen()));
    QStringList listSeen;
    RightClick(3, [&](QMenu* pMenu) { listSeen = VisibleTexts(pMenu); });
    EXPECT_FALSE(listSeen.contains("Close")) << listSeen.join('|').toStdString();
    EXPECT_TRUE(listSeen.contains("Close All")) << "cell 0 plays";
    EXPECT_FALSE(listSeen.contains("CapturePic"));
    EXPECT_NE(m_pWnd->GetLiveWndInfo(0)->pPreview, nullptr);
    EXPECT_EQ(spyScreen.count(), 0);
}

TEST_F(LiveMenuTest, TouringWindowOffersStopTourAndFullScreenOnly)
{
    OpenPlaying("C1", 0);
    // The tour flag is set after the cell plays, and the menu then shrinks to exactly two entries.
    // The flag is cleared at the end.
    m_pWnd->SetViewTourFlag(true);
    QStringList listSeen;
    QSignalSpy spyScreen(m_pWnd, SIGNAL(sgnChangeVideoScreen()));
    RightClick(0, [&](QMenu* pMenu) {
        listSeen = VisibleTexts(pMenu);
        Choose(pMenu, "Full Screen");
    });
    EXPECT_EQ(listSeen, (QStringList{"Stop Tour", "Full Screen"}));
    EXPECT_EQ(spyScreen.count(), 1);
    m_pWnd->SetViewTourFlag(false);
}

TEST_F(LiveMenuTest, NewPrePointAsksForPresetZeroThroughTheSubmenu)
{
    // K1 is a channel of kind 1, whose presets the menu lists.
    OpenPlaying("K1", 2);
    Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(2);
    // A preset is placed straight into the cell's record, so the PrePoint submenu has something to
    // list besides the new entry.
    pInfo->mapPrePoint = {{3, "Gate"}};
    QSignalSpy spyPoint(m_pWnd, SIGNAL(SignalPosORAddPrepoint(int, int)));
    RightClick(2, [&](QMenu* pMenu) { Choose(pMenu, "PrePoint>new PrePoint"); });
    ASSERT_EQ(spyPoint.count(), 1);
    // The signal carries the cell (2) and the preset number. "new PrePoint" sends 0. Dispatching
    // 768 + 3 sends 3, so the preset number is the id minus 768.
    EXPECT_EQ(spyPoint.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spyPoint.at(0).at(1).toInt(), 0);
    EXPECT_EQ(Dispatch(2, 768 + 3), 0);
    ASSERT_EQ(spyPoint.count(), 2);
    EXPECT_EQ(spyPoint.at(1).at(1).toInt(), 3);
}

TEST_F(LiveMenuTest, PlayModesReachTheCellsPreviewWithTheirBuffer)
{
    OpenPlaying("C1", 0);
    // The user-defined buffer of 333 is the one the id 32 mode uses, as the third expected journal
    // entry shows.
    m_pWnd->SetUserDefinePlayValue(333);
    RightClick(0, [&](QMenu* pMenu) { Choose(pMenu, "Play Mode>Smooth"); });
    EXPECT_EQ(Preview(0)->GetPlayStreamMode(), 1);
    EXPECT_EQ(Dispatch(0, 25), 0);
    EXPECT_EQ(Dispatch(0, 32), 0);
    EXPECT_EQ(Dispatch(0, 32), 0) << "the same mode again asks nothing";
    EXPECT_EQ(Dispatch(0, 8), 0);
    const std::string strPrefix = "preview" + std::to_string(Preview(0)->GetObjectHandle()) + ".SetPlayStreamMode";
    // The journal traces each choice: Smooth from the menu gives 1,200; id 25 gives 2,120; id 32
    // gives 3,333; the second 32 records nothing; id 8 gives 0,40.
    EXPECT_EQ(JournalOf(strPrefix.c_str()), (std::vector<std::string>{strPrefix + ":1,200", strPrefix + ":2,120",
                                                                      strPrefix + ":3,333", strPrefix + ":0,40"}));

    // A refusal is notified and the mode stays.
    QSignalSpy spyNotify(m_pWnd, SIGNAL(sgnshowNotify(QString)));
    // With the preview refusing settings, id 25 returns -3, posts a single notice, and leaves the
    // mode at 0 from the last id 8.
    Preview(0)->m_bRefuseSettings = true;
    EXPECT_EQ(Dispatch(0, 25), -3);
    ASSERT_EQ(spyNotify.count(), 1);
    EXPECT_EQ(spyNotify.at(0).at(0).toString(), "Exchange Poise Failed");
    EXPECT_EQ(Preview(0)->GetPlayStreamMode(), 0);
    // Calling the window directly with 64 returns -4. Cell 5 has no stream and returns -3.
    EXPECT_EQ(m_pWnd->SetPlayStreamMode(64, 1), -4);
    EXPECT_EQ(m_pWnd->SetPlayStreamMode(5, 1), -3) << "a cell without a stream";
}

TEST_F(LiveMenuTest, VideoAdjustOpensTheColourPanelWhoseValuesGoToTheCellsStream)
{
    // Two cells play, so the journal can show that the panel's values reach only the right-clicked
    // cell 1.
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    EXPECT_FALSE(m_pWnd->GetColorAdjust()->isVisible());
    RightClick(1, [&](QMenu* pMenu) { Choose(pMenu, "VideoChanged>Video Adjust"); });
    Velmo::CVideoColorAdjustCtrl* pPanel = m_pWnd->GetColorAdjust();
    ASSERT_TRUE(pPanel->isVisible());
    QRect rcPanel = pPanel->geometry();
    EXPECT_TRUE(m_pWnd->rect().contains(rcPanel)) << "the panel stays inside the window";
    pPanel->GetSlider(0)->setValue(80);
    const std::string strColor = "preview" + std::to_string(Preview(1)->GetObjectHandle()) + ".SetVideoColor";
    // Moving slider 0 to 80 sends one call with the other three values at 50, and cell 0's preview
    // gets no colour call at all.
    EXPECT_EQ(JournalOf(strColor.c_str()), (std::vector<std::string>{strColor + ":80,50,50,50"}));
    EXPECT_TRUE(
        JournalOf(("preview" + std::to_string(Preview(0)->GetObjectHandle()) + ".SetVideoColor").c_str()).empty());

    // Once the cell is closed, the panel's changes reach no stream.
    m_pWnd->CloseVideoByWId(1, 0);
    // The preview call count is taken before the slider moves, so an unchanged count afterwards
    // proves no preview of any cell was called.
    const size_t nCalls = JournalOf("preview").size();
    pPanel->GetSlider(1)->setValue(20);
    EXPECT_EQ(JournalOf("preview").size(), nCalls);
    // Id 23 is the Video Adjust entry. On the now empty cell it returns -4.
    EXPECT_EQ(Dispatch(1, 23), -4) << "no panel for an empty cell";
}

TEST_F(LiveMenuTest, CloseAllAsksFirstAndOnlyOkClosesEveryCell)
{
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    // Three answers are tried in turn: the cancel button, the dialog's close button (0 here), and
    // QDialogButtonBox's Ok (1024). Only Ok closes.
    for (int nPress : {RuRAV::KvMessageBox::Button_KitCancel, 0, 1024}) {
        // The press is queued before Dispatch. It fires once the confirmation dialog is the active
        // modal widget, which is why it can find that dialog.
        QTimer::singleShot(0, [nPress] {
            auto* pDialog = qobject_cast<RuRAV::KvDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            QAbstractButton* pButton = nullptr;
            if (nPress == 0)
                pButton = pDialog->GetCloseButton();
            else
                pButton = pDialog->GetButton(static_cast<QDialogButtonBox::StandardButton>(nPress));
            ASSERT_NE(pButton, nullptr);
            QTest::mouseClick(pButton, Qt::LeftButton);
        });
        const int nRet = Dispatch(0, 2);
        const bool bClosed = nPress == 1024;
        // A refused or closed dialog returns -1 and leaves both cells playing. Ok returns 0 and
        // empties both.
        EXPECT_EQ(nRet, bClosed ? 0 : -1) << nPress;
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->pPreview == nullptr, bClosed) << nPress;
        EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->pPreview == nullptr, bClosed) << nPress;
    }
}

TEST_F(LiveMenuTest, CommandsReachTheWindowsSignalsAndThePluginMessages)
{
    OpenPlaying("C1", 0);
    QSignalSpy spyLocate(m_pWnd, SIGNAL(SignalRCLocatingToTree(int)));
    QSignalSpy spyScreen(m_pWnd, SIGNAL(sgnChangeVideoScreen()));
    QSignalSpy spyPlayback(m_pWnd, SIGNAL(sgnSwitchtoPlayback(std::vector<QString>)));
    QSignalSpy spyAlarm(m_pWnd, SIGNAL(sgnSetAlarmWnd(int, bool)));
    QSignalSpy spyIllegal(m_pWnd, SIGNAL(SignalIllegalSnap(int)));
    QSignalSpy spyFavorite(m_pWnd, SIGNAL(sgnAddToFavorite(bool)));

    // Each id is checked against its own signal. Locate sends the cell index 0, and the alarm id
    // 72 sends true because cell 0 is not marked.
    EXPECT_EQ(Dispatch(0, 86), 0);
    ASSERT_EQ(spyLocate.count(), 1);
    EXPECT_EQ(spyLocate.at(0).at(0).toInt(), 0);
    EXPECT_EQ(Dispatch(0, 20), 0);
    EXPECT_EQ(spyScreen.count(), 1);
    EXPECT_EQ(Dispatch(0, 72), 0);
    ASSERT_EQ(spyAlarm.count(), 1);
    EXPECT_TRUE(spyAlarm.at(0).at(1).toBool()) << "the opposite of the cell's mark";
    EXPECT_EQ(Dispatch(0, 88), 0);
    EXPECT_EQ(spyIllegal.count(), 1);
    EXPECT_EQ(Dispatch(0, 57), 0);
    ASSERT_EQ(spyFavorite.count(), 1);
    EXPECT_TRUE(spyFavorite.at(0).at(0).toBool());

    // Playback: a signal with the channel; client type 3 posts the jump event 162; client type 4 nothing.
    EXPECT_EQ(Dispatch(0, 68), 0);
    ASSERT_EQ(spyPlayback.count(), 1);
    // With client type 0, the playback signal carries the cell's channel as a one-element list.
    EXPECT_EQ(spyPlayback.at(0).at(0).value<std::vector<QString>>(), std::vector<QString>{"C1"});
    DataCenter().SetClientType(4);
    // Client type 4 returns -1, emits nothing and posts nothing.
    EXPECT_EQ(Dispatch(0, 68), -1);
    EXPECT_EQ(spyPlayback.count(), 1);
    EXPECT_TRUE(PluginMessages().GetPostedEvents().isEmpty());
    DataCenter().SetClientType(3);
    EXPECT_EQ(Dispatch(0, 68), 0);
    EXPECT_EQ(Dispatch(0, 68), 0);
    QList<Velmo::PluginMsg_Param> listEvent = PluginMessages().GetPostedEvents();
    ASSERT_EQ(listEvent.size(), 2);
    EXPECT_EQ(listEvent.at(0).nMsgType, 162);
    const QString strJson = listEvent.at(0).value.toString();
    for (const char* szPart : {"\"from\" : \"Pelvane\"", "\"to\" : \"Rekorda\"", "\"channelCode\" : \"C1\""})
        EXPECT_TRUE(strJson.contains(szPart)) << szPart << " in " << strJson.toStdString();
    EXPECT_FALSE(listEvent.at(1).value2.isValid());
    // Two jumps post two events whose values differ, even though they are for the same channel.
    EXPECT_NE(listEvent.at(0).value, listEvent.at(1).value) << "each jump has its own session";
    DataCenter().SetClientType(0);

    // Violation: event 155 with the channel, then a plain snapshot.
    PluginMessages().ClearPostedEvents();
    // The journal is cleared so that the single preview call counted below is the snapshot made by
    // id 85.
    m_services.m_journal.Clear();
    EXPECT_EQ(Dispatch(0, 85), 0);
    listEvent = PluginMessages().GetPostedEvents();
    ASSERT_EQ(listEvent.size(), 1);
    EXPECT_EQ(listEvent.at(0).nMsgType, 155);
    EXPECT_EQ(listEvent.at(0).value.toString(), "C1");
    ASSERT_EQ(JournalOf("preview").size(), 1u);
    EXPECT_NE(JournalOf("preview").at(0).find(".CapturePicture:000000,C1"), std::string::npos)
        << JournalOf("preview").at(0);
}

TEST_F(LiveMenuTest, SnapshotEntriesPassTheirOptions)
{
    OpenPlaying("C1", 0);
    m_services.m_journal.Clear();
    // Each snapshot id records one CapturePicture call.
    for (int nId : {4, 256, 257, 87})
        EXPECT_EQ(Dispatch(0, nId), 0) << nId;
    std::vector<std::string> vecFlags;
    for (const std::string& strEntry : JournalOf("preview")) {
        const size_t nAt = strEntry.find("CapturePicture:");
        ASSERT_NE(nAt, std::string::npos) << strEntry;
        // 15 is the length of "CapturePicture:", so the substring is the six option characters
        // that follow it.
        vecFlags.push_back(strEntry.substr(nAt + 15, 6));
    }
    // Ids 4, 256, 257 and 87 give 000000, 100000, 010000 and 000001, in that order.
    EXPECT_EQ(vecFlags, (std::vector<std::string>{"000000", "100000", "010000", "000001"}));
    EXPECT_EQ(Dispatch(0, 5), 0);
    const std::vector<std::string> vecBurst = JournalOf("preview");
    EXPECT_NE(vecBurst.back().find(".MultiCapturePicture:C1"), std::string::npos) << vecBurst.back();
    // Id 60 has no command behind it and returns -1.
    EXPECT_EQ(Dispatch(0, 60), -1) << "an identifier without a command";
}

} // namespace LiveTest

namespace LiveTest {

// The menu reads the cell's own record: the talk kind, the sound and the record's fate when it cannot be read.
TEST_F(LiveMenuTest, MenuFollowsTheCellsTalkKindAndKeepsItsEntriesForACellWithoutRecord)
{
    OpenPlaying("C1", 0);
    Lvw::QRealMonitorMenu* pMenu = m_pAction->GetMenu();
    // The menu is built directly here, without a click, using the fixture's registry as its
    // interface set.
    pMenu->SetInterfaceSet(&m_registry);
    struct Row
    {
        bool bTalking;
        int nTalkType;
        const char* szText;
    };
    const Row rows[] = {
        {true, 1, "Close Talk"}, {true, 2, "Open Talk"}, {true, 4, "Close Talk"}, {false, 4, "Open Talk"}};
    for (const Row& row : rows) {
        Lvw::WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(0);
        pInfo->bTalking = row.bTalking;
        pInfo->nTalkType = row.nTalkType;
        // The menu is rebuilt for each row, so the talk entry's text always comes from that row's
        // record.
        ASSERT_EQ(pMenu->BuildMenu(0, m_pWnd), 0);
        QAction* pTalk = FindAction(pMenu, "MENU_TALK");
        ASSERT_NE(pTalk, nullptr) << row.nTalkType;
        // Talking with kind 1 or 4 shows Close Talk. Kind 2 shows Open Talk even while talking,
        // and not talking shows Open Talk.
        EXPECT_EQ(pTalk->text(), row.szText) << row.bTalking << "," << row.nTalkType;
        EXPECT_EQ(pTalk->data().toInt(), 18);
    }
    // The talk flag is cleared so the rest of the test and TearDown see a cell that is not
    // talking.
    m_pWnd->GetLiveWndInfo(0)->bTalking = false;

    // A cell without a record: the menu is not rebuilt and keeps what it showed.
    const QStringList listBefore = VisibleTexts(pMenu);
    // Cell 70 has no record, so BuildMenu returns -1 and the menu keeps its previous entries. A
    // null window also returns -1.
    EXPECT_EQ(pMenu->BuildMenu(70, m_pWnd), -1);
    EXPECT_EQ(VisibleTexts(pMenu), listBefore);
    EXPECT_EQ(pMenu->BuildMenu(0, nullptr), -1);

    // The popups' choices go to the selected cell. A split-trace mode is entered, not written into the record:
    // this cell's stream refuses it (a preview without split trace), so the cell stays as it was and the
    // operator is told.
    m_pGrid->SetWndVideoSelected(0);
    emit pMenu->sgnModelChanged(5);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nFishShowMode, 5);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(1)->nFishShowMode, 0);
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         &RuRAV::KvMessageNotify::SignalNotificationAdded);
    // Split mode 2 is refused. Neither the record nor the grid's split mode changes, and exactly
    // one notice names the reason.
    emit pMenu->SignalSplitModelChanged(2);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nSplitTraceMode, 0);
    EXPECT_EQ(m_pGrid->GetWndSplitMode(0), 0);
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "The split trace mode cannot be shown in this window");

    // With a mount, a new display mode goes to the cell's correction first: one the correction refuses
    // (no fisheye stream here) leaves the cell's layout as it was.
    m_pWnd->GetLiveWndInfo(0)->nFishMountMode = 1;
    emit pMenu->sgnModelChanged(7);
    // Mode 7 is refused while a mount is set, so the display mode stays at the 5 set above. The
    // mount is cleared again afterwards.
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nFishShowMode, 5);
    m_pWnd->GetLiveWndInfo(0)->nFishMountMode = 0;
}

} // namespace LiveTest

namespace LiveTest {

// The entries of the cell features reach the window's own operations for the selected cell.
TEST_F(LiveMenuTest, SoundAndStreamEntriesReachTheWindowsOperations)
{
    // The fake talk manager replaces the directory's audio talk manager and is announced before
    // InitLogic, so the window initialises with it in place.
    CFakeTalkManager talk(m_services.m_journal);
    Orvex::CServiceDirectory::Services services = Orvex::CServiceDirectory::Instance().Get();
    services.pAudioTalkManager = &talk;
    Orvex::CServiceDirectory::Instance().Announce(services);
    ASSERT_EQ(m_pWnd->InitLogic(&m_registry), 0);
    OpenPlaying("C1", 0);
    OpenPlaying("C2", 1);
    // Start Audio on cell 1 sets that cell's sound flag and turns on its preview's sound. Cell 0
    // is untouched, and id 17 then turns the flag off.
    RightClick(1, [&](QMenu* pMenu) { Choose(pMenu, "Start Audio"); });
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(1)->bAudio);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bAudio);
    EXPECT_TRUE(Preview(1)->IsOpenSound());
    EXPECT_EQ(Dispatch(1, 17), 0);
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(1)->bAudio);

    // Talk: with the channel's device (18).
    EXPECT_EQ(Dispatch(1, 18), 0);
    EXPECT_TRUE(m_pWnd->GetLiveWndInfo(1)->bTalking);
    EXPECT_EQ(Dispatch(1, 18), 0);
    // Uninit runs while the local talk manager still exists, and the play info component is
    // detached.
    m_pWnd->Uninit();
    RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().DetachComponent();
}

} // namespace LiveTest

namespace LiveTest {

// A mount chosen for a picture that describes no lens (or a screen mode the stream refuses) is told to the
// operator, never passed over in silence.
TEST_F(LiveMenuTest, AFisheyeMountOrScreenModeThatCannotBeShownIsTold)
{
    OpenPlaying("C1", 0);
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         &RuRAV::KvMessageNotify::SignalNotificationAdded);
    // Ids 40 and 80 each return -1 and leave their record fields at 0. Each one posts a notice,
    // and the notices arrive in the order the ids were dispatched.
    EXPECT_EQ(Dispatch(0, 40), -1);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nFishMountMode, 0);
    EXPECT_EQ(Dispatch(0, 80), -1);
    EXPECT_EQ(m_pWnd->GetLiveWndInfo(0)->nSplitTraceMode, 0);
    ASSERT_EQ(spyNotice.count(), 2);
    EXPECT_EQ(spyNotice.at(0).at(0).toString(), "This picture cannot be corrected");
    EXPECT_EQ(spyNotice.at(1).at(0).toString(), "The split trace mode cannot be shown in this window");
}

} // namespace LiveTest
