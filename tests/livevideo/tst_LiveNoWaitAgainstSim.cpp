// The live window never waits on the platform on the GUI thread, and says what the platform did: against the
// platform simulator with the host's real services. A platform that does not answer the rights request leaves
// the window starting and its menu showing at once (the rights arrive later and are taken then); a talk the
// platform ends is announced; a view name the platform refuses keeps the save dialog open with the name typed;
// a PTZ refusal names the platform's reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CLiveSimFixture.h"
#include "WaitFor.h"
#include "idrel/CLoginManager.h"
#include "idrel/CUserManager.h"
#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CRealMonitorWndToolBar.h"
#include "livevideo/CSaveTaskDlg.h"
#include "livevideo/QRealMonitorWnd.h"
#include "composition/CHostServices.h"
#include "orvex/CPlatformSession.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CSmartVideoWnd.h"
#include "vocel/CAudioEndpoints.h"
#include "vocel/CWavFileSink.h"

namespace {

using Clock = std::chrono::steady_clock;
using PyrandelTest::WaitFor;

constexpr const char* kSoundChannel = "1000001$1$0$0"; // Gate A thermal: sound, talk
constexpr const char* kFixedChannel = "1000002$1$0$0"; // no PTZ
// Well under the 5 s a blocking rights request took, well over what a loaded machine needs.
constexpr auto kPrompt = std::chrono::milliseconds(2000);

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

class LiveNoWaitAgainstSimTest : public PyrandelTest::CLiveSimFixture
{
protected:
    Idrel::CLoginManager* Login() const
    {
        auto* pUsers = dynamic_cast<Idrel::CUserManager*>(m_platform.Services()->GetServices().pUserManager);
        return pUsers ? pUsers->GetLoginManagerImpl() : nullptr;
    }

    // A right click on the cell as the mouse does it; the time from the press to the menu shown (-1: none).
    double RightClickToMenuMs(int nWnd)
    {
        QRect rcPlay;
        EXPECT_EQ(m_pWnd->GetVideoPlayRect(nWnd, rcPlay), 0);
        const QPoint ptGrid = rcPlay.center();
        QCursor::setPos(m_pGrid->mapToGlobal(ptGrid));
        double dShownMs = -1;
        Clock::time_point tPress;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (pMenu == nullptr || !pMenu->isVisible())
                return;
            timer.stop();
            dShownMs = MsSince(tPress);
            pMenu->close();
        });
        timer.start();
        tPress = Clock::now();
        QTest::mouseClick(m_pGrid, Qt::RightButton, Qt::NoModifier, ptGrid);
        timer.stop();
        return dShownMs;
    }

    QStringList Notices() const
    {
        QStringList list;
        for (const QList<QVariant>& args : m_spyNotice)
            list << args.at(0).toString();
        return list;
    }

    QSignalSpy m_spyNotice{&RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance(),
                           SIGNAL(SignalNotificationAdded(QString))};
};

TEST_F(LiveNoWaitAgainstSimTest, RightsThePlatformDoesNotAnswerHoldNeitherThePageStartNorTheMenu)
{
    LiveOptions options;
    options.nRightsHoldMs = 120000;
    ASSERT_NO_FATAL_FAILURE(StartPlatform(options));
    ASSERT_NE(Login(), nullptr);

    const auto tStart = Clock::now();
    ASSERT_NO_FATAL_FAILURE(MakeWindow(options));
    const double dStartMs = MsSince(tStart);
    m_pWnd->InitRClickMenu(true, nullptr);
    EXPECT_LT(dStartMs, kPrompt.count()) << "the window's start waited for the rights";
    EXPECT_FALSE(Login()->AreRightsKnown());

    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(kSoundChannel, 0));
    EXPECT_FALSE(m_pWnd->GetLiveWndInfo(0)->bRecordBtn) << "a right not known is not held";
    const double dMenuMs = RightClickToMenuMs(0);
    ASSERT_GE(dMenuMs, 0) << "no menu came up";
    EXPECT_LT(dMenuMs, kPrompt.count()) << "the menu waited for the rights";

    // The platform answers at last: the window takes the right it now knows, without being asked again.
    ASSERT_TRUE(m_platform.ReleaseRights());
    ASSERT_TRUE(WaitFor([&] { return m_pWnd->GetLiveWndInfo(0)->bRecordBtn; }, 40000))
        << "the rights the platform gave later were not taken";
    EXPECT_TRUE(Login()->AreRightsKnown());
}

TEST_F(LiveNoWaitAgainstSimTest, ATalkThePlatformEndsIsAnnounced)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const std::string strMicrophone = files.filePath("microphone.wav").toStdString();
    {
        Vocel::CWavFileSink microphone(strMicrophone);
        std::vector<int16_t> vecTone(8000);
        for (size_t i = 0; i < vecTone.size(); ++i)
            vecTone[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 1000.0 * double(i) / 8000));
        microphone.Write(vecTone.data(), vecTone.size());
    }
    Vocel::CAudioEndpoints::Instance().SetSpeakerFile(files.filePath("speaker.wav").toStdString());
    Vocel::CAudioEndpoints::Instance().SetMicrophoneFile(strMicrophone);
    struct SDevices
    {
        ~SDevices()
        {
            Vocel::CAudioEndpoints::Instance().SetSpeakerFile(std::string());
            Vocel::CAudioEndpoints::Instance().SetMicrophoneFile(std::string());
        }
    } devices;

    LiveOptions options;
    options.nUseType = 1;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(kSoundChannel, 0));
    QSignalSpy spyStart(m_pWnd, SIGNAL(sgnStartTalkResult(int, QString, int, long, long, long)));
    ASSERT_EQ(m_pWnd->ToggleCellTalk(0, true), 0);
    ASSERT_TRUE(WaitFor([&] { return spyStart.count() > 0; }));
    ASSERT_EQ(spyStart.at(0).at(0).toInt(), 0);
    const int nSession = spyStart.at(0).at(2).toInt();
    ASSERT_TRUE(m_pWnd->GetLiveWndInfo(0)->bTalking);

    // The device hangs up: the platform ends the session and closes its audio.
    const Orvex::PlatformReply reply = m_platform.Services()->GetSession()->Request(
        "DELETE", "/videoService/talk/sessions/" + std::to_string(nSession));
    ASSERT_TRUE(reply.IsSuccess()) << reply.nHttpStatus;
    ASSERT_TRUE(WaitFor([&] { return !m_pWnd->GetLiveWndInfo(0)->bTalking; }));
    EXPECT_TRUE(Notices().contains("The talk was ended by the platform or the device."))
        << Notices().join('|').toStdString();
}

TEST_F(LiveNoWaitAgainstSimTest, AViewNameThePlatformRefusesKeepsTheDialogOpenWithTheName)
{
    ASSERT_NO_FATAL_FAILURE(Start(LiveOptions()));
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(kSoundChannel, 0));
    QSignalSpy spySaved(&m_pWnd->GetViewSaver(), SIGNAL(sgnViewSaved(int, QString)));
    bool bChecked = false;
    QTimer::singleShot(0, m_pWnd, [&] {
        QPointer<Lvw::CSaveTaskDlg> pDlg = m_pWnd->findChild<Lvw::CSaveTaskDlg*>();
        ASSERT_TRUE(pDlg != nullptr) << "no save-view dialog";
        auto* pBox = pDlg->findChild<QComboBox*>("cmbDir");
        auto* pEdit = pDlg->findChild<QLineEdit*>("lineEdit");
        ASSERT_TRUE(WaitFor([&] { return pBox->findData("F3") >= 0; })) << "the folders did not arrive";
        pBox->setCurrentIndex(pBox->findData("F3"));
        pEdit->setText("Night desk");
        // Another operator takes the name after the dialog read the folder's views.
        const Orvex::PlatformReply taken = m_platform.Services()->GetSession()->Request(
            "POST", "/videoService/views", {},
            R"({"folderId": "F3", "name": "Night desk", "split": 4, "cells": [{"index": 0, "channel": ")"
                + std::string(kSoundChannel) + R"(", "streamType": 1}]})");
        ASSERT_TRUE(taken.IsSuccess()) << taken.nHttpStatus;

        pDlg->GetButton(QDialogButtonBox::Ok)->click();
        ASSERT_TRUE(WaitFor([&] { return spySaved.count() > 0; }));
        EXPECT_EQ(spySaved.at(0).at(0).toInt(), 1409);
        ASSERT_TRUE(pDlg != nullptr && pDlg->isVisible()) << "the refusal closed the dialog";
        EXPECT_EQ(pDlg->GetTip(), "The view name has been exist.");
        EXPECT_EQ(pEdit->text(), "Night desk");
        EXPECT_TRUE(pDlg->GetButton(QDialogButtonBox::Ok)->isEnabled());

        // The operator mends the name in place; the stored view closes the dialog.
        pEdit->setText("Night desk 2");
        pDlg->GetButton(QDialogButtonBox::Ok)->click();
        ASSERT_TRUE(WaitFor([&] { return spySaved.count() > 1; }));
        EXPECT_EQ(spySaved.at(1).at(0).toInt(), 0);
        EXPECT_TRUE(pDlg == nullptr || !pDlg->isVisible());
        bChecked = true;
    });
    EXPECT_EQ(m_pWnd->SaveView(), 0);
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(Notices().contains("The view name has been exist.")) << "shown in the dialog, not as a notice";
    const Json::Value views = SimGet("/sim/views");
    bool bStored = false;
    for (const Json::Value& view : views["views"])
        bStored = bStored || view["name"].asString() == "Night desk 2";
    EXPECT_TRUE(bStored) << views.toStyledString();
}

// The platform grants every account picture search (videoex 154003001 and 154003008): the button of a playing
// cell shows once the rights are known, and not while they are not.
TEST_F(LiveNoWaitAgainstSimTest, ThePictureSearchButtonFollowsTheRights)
{
    LiveOptions options;
    options.nUseType = 1; // a window whose cells have the full toolbar
    options.nRightsHoldMs = 120000;
    ASSERT_NO_FATAL_FAILURE(Start(options));
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(kSoundChannel, 0));
    const auto PicSearchShown = [&] {
        m_pGrid->UpdateToolBar(0);
        auto* pBar = qobject_cast<Lvw::CRealMonitorWndToolBar*>(m_pGrid->GetToolBar(0));
        return pBar != nullptr && pBar->IsButtonVisible(Lvw::CCellToolBarRules::Btn_PicSearch);
    };
    EXPECT_FALSE(PicSearchShown()) << "a right not known is not held";
    ASSERT_TRUE(m_platform.ReleaseRights());
    ASSERT_TRUE(WaitFor([&] { return Login()->AreRightsKnown(); }, 40000));
    EXPECT_TRUE(PicSearchShown());
}

TEST_F(LiveNoWaitAgainstSimTest, APtzRefusalNamesThePlatformsReason)
{
    ASSERT_NO_FATAL_FAILURE(Start(LiveOptions()));
    ASSERT_NO_FATAL_FAILURE(OpenAndPlay(kFixedChannel, 1));
    ASSERT_EQ(m_pWnd->PtzDirectionOperation(3, 1, 1, 4), 0);
    ASSERT_TRUE(WaitFor([&] { return !m_spyNotice.isEmpty(); }));
    const QString strNotice = Notices().first();
    EXPECT_EQ(strNotice, "Failed to control PTZ direction Right: the channel has no PTZ (error code 1403)");
    EXPECT_FALSE(strNotice.contains("Unknown error")) << strNotice.toStdString();
}

} // namespace
