// The live cell's right-click menu as an operator meets it, with the host's real services against the
// platform simulator: cells are opened as the page opens them (the device record's parameter passed on),
// entries are chosen with the mouse, and what they did is looked for in the cell, the simulator and the
// working folder. Split trace on the panoramic camera, fisheye correction from the first sight of a lens,
// presets only on cameras that move, and no entry whose work no one takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "livevideo/CLivePtzControl.h"
#include "livevideo/CPtzPrePointAction.h"
#include "livevideo/QPtzBtnMgr.h"
#include "livevideo/QRMRClickAction.h"
#include "livevideo/QRealMonitorMenu.h"
#include "livevideo/QRealMonitorWnd.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CFisheyeCorrector.h"
#include "velmo/CFisheyeRealizer.h"
#include "velmo/CSmartVideoWnd.h"
#include "vocel/CAudioEndpoints.h"

namespace {

using PyrandelTest::WaitFor;

constexpr const char* kPanorama = "1000020$1$0$0"; // Square panorama: split trace, no sub stream, silent
constexpr const char* kFisheye = "1000002$1$0$0";  // Entrance B thermal: a fisheye lens
constexpr const char* kGate = "1000001$1$0$0";     // Gate A thermal: PTZ, sound, both sub streams
constexpr const char* kLobby1 = "1000003$1$0$0";   // Lobby thermal dual 1: sound, no PTZ
constexpr const char* kLobby2 = "1000003$1$0$1";   // sub stream 1 only, silent
constexpr const char* kLobby3 = "1000003$1$0$2";   // no sub stream, silent
constexpr const char* kParking = "1000006$1$0$0";  // a visible-light camera (tree kind 1) that does not move

QAction* FindAction(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && (pAction->text() == strText || pAction->objectName() == strText))
            return pAction;
    return nullptr;
}

// Every entry of a menu as "Holder>Entry" paths (a kept popup without entries counts as its holder); with
// bChoicesOnly, only the entries a choice can change something with (no holder, not the checked one).
void CollectPaths(QMenu* pMenu, const QString& strPrefix, QStringList& listOut, bool bChoicesOnly = false)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator() || pAction->text().isEmpty())
            continue;
        const QString strPath = strPrefix + pAction->text();
        if (!bChoicesOnly || (pAction->menu() == nullptr && !pAction->isChecked()))
            listOut << strPath;
        if (pAction->menu() != nullptr)
            CollectPaths(pAction->menu(), strPath + ">", listOut, bChoicesOnly);
    }
}

class MenuReachAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(LiveOptions()));
        // As the page sets the window up: PTZ buttons, the preset action and the window's own menu.
        m_pWnd->CreatePtzBtnMgr();
        new Lvw::CPtzPrePointAction(m_pWnd, m_pWnd);
        m_pWnd->InitRClickMenu(true, nullptr);
        ASSERT_NE(qobject_cast<Lvw::QRMRClickAction*>(m_pWnd->GetRClickAction()), nullptr);
    }

    Lvw::WndChannel_Info_t* Info(int nWnd) const { return m_pWnd->GetLiveWndInfo(nWnd); }
    static Velmo::CFisheyeRealizer* Realizer() { return Velmo::CFisheyeRealizer::Instance(); }
    QString WorkFile(const char* szName) const { return QDir(m_platform.WorkDir()).filePath(szName); }

    // Opens the channel as the page does: the device record's parameter goes with it.
    void OpenAsPage(const char* szChannel, int nWnd)
    {
        Quorin::DeviceInfo device;
        ASSERT_TRUE(m_registry.GetGroupManagerExternal()->GetDevInfoByChnID(szChannel, device)) << szChannel;
        ASSERT_EQ(m_pWnd->OpenVideo(szChannel, 1, device.nParam, nWnd, true, false, QString(), false, QString(),
                                    QString(), QString(), false),
                  0);
        ASSERT_TRUE(WaitFor([&] { return m_pGrid->GetPlayState(nWnd) == Velmo::CSmartVideoWnd::PlayPlaying; }))
            << szChannel << ": " << m_pGrid->GetWndVideoText(nWnd).toStdString();
    }

    // A right click on the cell's picture with the pointer there; fnInMenu runs while the menu is up.
    void RightClick(int nWnd, const std::function<void(QMenu*)>& fnInMenu)
    {
        QRect rcPlay;
        ASSERT_EQ(m_pWnd->GetVideoPlayRect(nWnd, rcPlay), 0);
        QRect rcWnd;
        QPoint ptGlobal;
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal), 0);
        const QPoint ptGrid = rcWnd.center();
        QCursor::setPos(m_pGrid->mapToGlobal(ptGrid));
        bool bRan = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (pMenu == nullptr || !pMenu->isVisible())
                return;
            timer.stop();
            bRan = true;
            fnInMenu(pMenu);
            if (QMenu* pStill = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                pStill->close();
            if (pMenu->isVisible())
                pMenu->close();
        });
        timer.start();
        QTest::mouseClick(m_pGrid, Qt::RightButton, Qt::NoModifier, ptGrid);
        timer.stop();
        EXPECT_TRUE(bRan) << "no menu came up over cell " << nWnd;
        QCoreApplication::processEvents();
    }

    // Opens the holders of "Holder>...>Entry" with the pointer's way (the active action) and returns the
    // last submenu with the entry; null (and a failure) when a part is missing.
    static QMenu* OpenHolders(QMenu* pMenu, QStringList& listPart)
    {
        const QString strLast = listPart.takeLast();
        for (const QString& strHolder : listPart) {
            QAction* pHolder = FindAction(pMenu, strHolder);
            EXPECT_TRUE(pHolder && pHolder->menu()) << strHolder.toStdString();
            if (!pHolder || !pHolder->menu())
                return nullptr;
            pMenu->setActiveAction(pHolder);
            QMenu* pSub = pHolder->menu();
            EXPECT_TRUE(WaitFor([pSub] { return pSub->isVisible(); })) << strHolder.toStdString();
            pMenu = pSub;
        }
        listPart = QStringList{strLast};
        return pMenu;
    }
    // Chooses "Holder>Entry" with a left click on the entry.
    static void Choose(QMenu* pMenu, const QString& strPath)
    {
        QStringList listPart = strPath.split('>');
        QMenu* pLast = OpenHolders(pMenu, listPart);
        ASSERT_NE(pLast, nullptr);
        QAction* pAction = FindAction(pLast, listPart.first());
        ASSERT_NE(pAction, nullptr) << strPath.toStdString();
        QTest::mouseClick(pLast, Qt::LeftButton, Qt::NoModifier, pLast->actionGeometry(pAction).center());
    }
    // Clicks the split-trace popup's button of that name (it opens from the menu's "Spilt trace").
    static void ClickSplitButton(QMenu* pMenu, const char* szButton)
    {
        QStringList listPart{"Spilt trace", "x"};
        QMenu* pPopup = OpenHolders(pMenu, listPart);
        ASSERT_NE(pPopup, nullptr);
        auto* pButton = pPopup->findChild<QAbstractButton*>(QLatin1String(szButton));
        ASSERT_NE(pButton, nullptr) << szButton;
        ASSERT_TRUE(WaitFor([pButton] { return pButton->isVisible(); })) << szButton;
        QTest::mouseClick(pButton, Qt::LeftButton);
    }
    QStringList MenuOf(int nWnd)
    {
        QStringList list;
        RightClick(nWnd, [&](QMenu* pMenu) { CollectPaths(pMenu, QString(), list); });
        return list;
    }
    bool IsChecked(int nWnd, const QString& strPath)
    {
        bool bChecked = false;
        RightClick(nWnd, [&](QMenu* pMenu) {
            QStringList listPart = strPath.split('>');
            QMenu* pLast = OpenHolders(pMenu, listPart);
            QAction* pAction = pLast ? FindAction(pLast, listPart.first()) : nullptr;
            bChecked = pAction != nullptr && pAction->isChecked();
        });
        return bChecked;
    }
    // The simulator's PTZ view of a camera: {"pan","tilt","zoom","moving"}.
    Json::Value Position(const char* szChannel) const
    {
        return SimGet(std::string("/sim/ptz?channel=")
                      + QByteArray(szChannel).toPercentEncoding().constData())["cameras"][0];
    }
    // The pointer resting over a cell, as the PTZ buttons' hover sees it.
    void Hover(int nWnd)
    {
        QRect rcWnd;
        QPoint ptGlobal;
        ASSERT_EQ(m_pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal), 0);
        QCursor::setPos(m_pGrid->mapToGlobal(rcWnd.center()));
        QTest::mouseMove(m_pWnd->windowHandle(), m_pGrid->mapTo(m_pWnd, rcWnd.center()));
    }
};

// ---- split trace ----

TEST_F(MenuReachAgainstSimTest, PanoramicCellEntersEverySplitModeFromItsMenuWithFramesAndTheCheckFollows)
{
    ASSERT_NO_FATAL_FAILURE(OpenAsPage(kPanorama, 0));
    EXPECT_EQ(Info(0)->nParam, 1) << "the device record says the picture is a panorama";

    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "Screen Mode>1+3 Mode"); });
    EXPECT_EQ(Info(0)->nSplitTraceMode, 1);
    EXPECT_EQ(m_pGrid->GetWndSplitMode(0), 1);
    ASSERT_TRUE(WaitFor([&] { return !m_pWnd->GetWndLines(0).isEmpty(); })) << "the regions' frames are drawn";
    EXPECT_TRUE(IsChecked(0, "Screen Mode>1+3 Mode")) << "the check mark sits on the cell's mode";
    EXPECT_FALSE(IsChecked(0, "Screen Mode>Normal Mode"));

    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "Screen Mode>1+5 Mode"); });
    EXPECT_EQ(Info(0)->nSplitTraceMode, 2);

    // The extended layouts come from the mode popup.
    RightClick(0, [](QMenu* pMenu) { ClickSplitButton(pMenu, "btn1_6Ex"); });
    EXPECT_EQ(Info(0)->nSplitTraceMode, 5);
    EXPECT_EQ(m_pGrid->GetWndSplitMode(0), 5);
    ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetWndLines(0).size() >= 6; })) << "six regions framed";
    RightClick(0, [](QMenu* pMenu) { ClickSplitButton(pMenu, "btn1P_3Ex"); });
    EXPECT_EQ(Info(0)->nSplitTraceMode, 4);
    EXPECT_FALSE(IsChecked(0, "Screen Mode>Normal Mode"));

    RightClick(0, [](QMenu* pMenu) { ClickSplitButton(pMenu, "btnOriginal"); });
    EXPECT_EQ(Info(0)->nSplitTraceMode, 0);
    EXPECT_EQ(m_pGrid->GetWndSplitMode(0), 0);
    EXPECT_TRUE(IsChecked(0, "Screen Mode>Normal Mode"));
}

// ---- fisheye ----

TEST_F(MenuReachAgainstSimTest, FreshFisheyeCellIsCorrectedByTheMountEntryAndTheChoiceIsKept)
{
    ASSERT_FALSE(QFile::exists(WorkFile("fisheye.dat"))) << "a camera never corrected before";
    ASSERT_NO_FATAL_FAILURE(OpenAsPage(kFisheye, 0));
    ASSERT_TRUE(WaitFor([&] { return Info(0)->bFishOpen; })) << "the stream describes its lens";
    const int nHandle = Info(0)->nObjectHandle;
    EXPECT_FALSE(Realizer()->GetFisheyeState(nHandle));

    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "Fisheye_FitMode>Wall Mount"); });
    ASSERT_TRUE(Realizer()->GetFisheyeState(nHandle)) << "the correction runs";
    const std::shared_ptr<Velmo::CFisheyeCorrector> pCorrector = Realizer()->GetCorrector(nHandle);
    ASSERT_TRUE(pCorrector);
    EXPECT_EQ(pCorrector->GetMount(), 2);
    EXPECT_NE(pCorrector->GetShowMode(), 0) << "a corrected layout";
    EXPECT_EQ(Info(0)->nFishMountMode, 2);
    QFile file(WorkFile("fisheye.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(file.readAll()).contains(QString("%1-2-").arg(kFisheye)));
    file.close();

    // Another mount on the running correction.
    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "Fisheye_FitMode>Ground Mount"); });
    EXPECT_EQ(pCorrector->GetMount(), 3);
}

// ---- PTZ ----

TEST_F(MenuReachAgainstSimTest, PresetsOfAPtzCellMoveTheCameraAndACameraWithoutPtzHasNeither)
{
    ASSERT_NO_FATAL_FAILURE(OpenAsPage(kGate, 0));
    ASSERT_NO_FATAL_FAILURE(OpenAsPage(kLobby1, 1));
    EXPECT_TRUE(Info(0)->bChnFlag) << "the tree's ptz reaches the channel's extra information";
    EXPECT_FALSE(Info(1)->bChnFlag);

    // The first right click selects the cell, which lists its presets.
    MenuOf(0);
    ASSERT_TRUE(WaitFor([&] { return !Info(0)->mapPrePoint.isEmpty(); }));
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 1, 0, 8), 0);
    ASSERT_TRUE(WaitFor([&] { return Position(kGate)["pan"].asDouble() > 10.0; }));
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 2, 0, 8), 0);
    ASSERT_TRUE(WaitFor([&] { return !Position(kGate)["moving"].asBool(); }));

    const int nBefore = Info(0)->mapPrePoint.size();
    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "PrePoint>new PrePoint"); });
    ASSERT_TRUE(WaitFor([&] { return Info(0)->mapPrePoint.size() == nBefore + 1; })) << "a preset is stored";
    RightClick(0, [](QMenu* pMenu) { Choose(pMenu, "PrePoint>Home"); });
    ASSERT_TRUE(WaitFor([&] { return Position(kGate)["pan"].asDouble() == 0.0; })) << "the camera goes home";

    // A preset the camera no longer has (the entry's identifier is 768 + its number): the refusal is shown.
    QSignalSpy spyNotice(&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                         &RuRAV::KvMessageNotify::SignalNotificationAdded);
    m_pWnd->EmitPosORAddPrepoint(0, 99);
    ASSERT_TRUE(WaitFor([&] { return !spyNotice.isEmpty(); })) << "a refused preset is told";
    const QString strNotice = spyNotice.first().at(0).toString();
    EXPECT_TRUE(strNotice.startsWith("Failed to go to the PTZ preset 99")) << strNotice.toStdString();
    EXPECT_TRUE(strNotice.contains("1404")) << strNotice.toStdString();

    const QStringList listFixed = MenuOf(1);
    EXPECT_FALSE(listFixed.contains("PrePoint")) << listFixed.join('|').toStdString();
    EXPECT_EQ(m_pWnd->GetPtzControl()->OnMouseSimPtzWndWheel(1, 120), -1) << "no wheel PTZ";

    // The arrows come over the PTZ camera and not over the other.
    Lvw::QPtzBtnMgr* pButtons = m_pWnd->GetPtzControl()->GetPtzBtnMgr();
    ASSERT_NE(pButtons, nullptr);
    Hover(0);
    ASSERT_TRUE(WaitFor([&] {
        Hover(0);
        return pButtons->IsShown();
    })) << "arrows over the PTZ camera";
    ASSERT_TRUE(WaitFor([&] {
        Hover(1);
        return !pButtons->IsShown();
    })) << "no arrows over a camera without PTZ";
}

// ---- every kind of cell ----

TEST_F(MenuReachAgainstSimTest, EachKindOfCellOffersOnlyWhatWorksThere)
{
    struct Row
    {
        const char* szChannel;
        QStringList listOffered;
        QStringList listNotOffered;
    };
    // Never offered here: the client has no playback, case, violation or alarm-window module to take them.
    const QStringList listNoTaker{"Switch to Playback", "CapturePicLinkCase", "Submit Violate Event",
                                  "Set Alarm Window"};
    const Row rows[] = {
        {kGate,
         {"PrePoint", "Start Audio", "Open Talk", "Stream Type>Sub Stream 1", "Stream Type>Sub Stream 2"},
         {"Screen Mode", "Fisheye_FitMode"}},
        {kLobby1, {"Start Audio", "Open Talk"}, {"PrePoint", "Screen Mode"}},
        {kLobby2, {"Stream Type>Sub Stream 1"}, {"Stream Type>Sub Stream 2", "Start Audio", "Open Talk", "PrePoint"}},
        {kLobby3, {"Play Mode"}, {"Stream Type", "Start Audio", "Open Talk", "PrePoint"}},
        {kPanorama, {"Screen Mode>1+3 Mode", "Spilt trace"}, {"Stream Type", "PrePoint", "Fisheye_FitMode"}},
        {kFisheye, {"Fisheye_FitMode>Wall Mount"}, {"Screen Mode", "PrePoint"}},
        {kParking, {"Stream Type>Sub Stream 2"}, {"PrePoint", "Start Audio"}},
    };
    for (const Row& row : rows) {
        ASSERT_NO_FATAL_FAILURE(OpenAsPage(row.szChannel, 0));
        if (QString(row.szChannel) == kFisheye) {
            ASSERT_TRUE(WaitFor([&] { return Info(0)->bFishOpen; }));
        }
        const QStringList listMenu = MenuOf(0);
        const std::string strMenu = listMenu.join('|').toStdString();
        for (const QString& strEntry : row.listOffered)
            EXPECT_TRUE(listMenu.contains(strEntry))
                << row.szChannel << " lacks " << strEntry.toStdString() << ": " << strMenu;
        for (const QString& strEntry : row.listNotOffered + listNoTaker)
            EXPECT_FALSE(listMenu.contains(strEntry))
                << row.szChannel << " offers " << strEntry.toStdString() << ": " << strMenu;
    }
}

// Walks the cell features' entries that each kind of cell offers and chooses each one on a freshly opened cell:
// the choice must change what the cell shows. An offered feature entry that no effect below describes fails the
// test, so an entry that starts to be offered comes with the check of what it does.
TEST_F(MenuReachAgainstSimTest, EveryFeatureEntryOfferedChangesWhatTheCellShows)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    // No sound device here: the speaker writes into a file, the same path otherwise.
    Vocel::CAudioEndpoints::Instance().SetSpeakerFile(files.filePath("speaker.wav").toStdString());
    const QStringList listFeature{"Start Audio", "Stream Type>", "Screen Mode>", "Spilt trace", "Fisheye_FitMode>"};
    using Check = std::function<bool(const Lvw::WndChannel_Info_t&)>;
    const std::map<QString, Check> mapEffect = {
        {"Start Audio", [](const Lvw::WndChannel_Info_t& i) { return i.bAudio; }},
        {"Stream Type>Sub Stream 1", [](const Lvw::WndChannel_Info_t& i) { return i.nStreamType == 2; }},
        {"Stream Type>Sub Stream 2", [](const Lvw::WndChannel_Info_t& i) { return i.nStreamType == 3; }},
        {"Screen Mode>1+3 Mode", [](const Lvw::WndChannel_Info_t& i) { return i.nSplitTraceMode == 1; }},
        {"Screen Mode>1+5 Mode", [](const Lvw::WndChannel_Info_t& i) { return i.nSplitTraceMode == 2; }},
        {"Fisheye_FitMode>In-ceiling Mount", [](const Lvw::WndChannel_Info_t& i) { return i.nFishMountMode == 1; }},
        {"Fisheye_FitMode>Wall Mount", [](const Lvw::WndChannel_Info_t& i) { return i.nFishMountMode == 2; }},
        {"Fisheye_FitMode>Ground Mount", [](const Lvw::WndChannel_Info_t& i) { return i.nFishMountMode == 3; }},
    };
    for (const char* szChannel : {kGate, kLobby1, kLobby2, kLobby3, kPanorama, kFisheye}) {
        ASSERT_NO_FATAL_FAILURE(OpenAsPage(szChannel, 0));
        ASSERT_TRUE(WaitFor([&] { return QString(szChannel) != kFisheye || Info(0)->bFishOpen; }));
        QStringList listChoice;
        RightClick(0, [&](QMenu* pMenu) { CollectPaths(pMenu, QString(), listChoice, true); });
        for (const QString& strChoice : listChoice) {
            if (std::none_of(listFeature.begin(), listFeature.end(),
                             [&](const QString& strFeature) { return strChoice.startsWith(strFeature); }))
                continue;
            if (strChoice.startsWith("Spilt trace"))
                continue; // the popup's buttons are walked in the split-trace test
            const auto it = mapEffect.find(strChoice);
            ASSERT_NE(it, mapEffect.end())
                << szChannel << " offers " << strChoice.toStdString() << ", whose effect no check describes";
            // A fresh cell for each choice, so that the choice is the only change.
            ASSERT_NO_FATAL_FAILURE(OpenAsPage(szChannel, 0));
            ASSERT_TRUE(WaitFor([&] { return QString(szChannel) != kFisheye || Info(0)->bFishOpen; }));
            RightClick(0, [&](QMenu* pMenu) { Choose(pMenu, strChoice); });
            EXPECT_TRUE(WaitFor([&] {
                return it->second(*Info(0)) && m_pGrid->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying;
            })) << szChannel
                << ": " << strChoice.toStdString() << " changed nothing, cell text "
                << m_pGrid->GetWndVideoText(0).toStdString();
        }
    }
    m_pWnd->CloseVideoByWId(0, 0);
    Vocel::CAudioEndpoints::Instance().SetSpeakerFile(std::string());
}

} // namespace
