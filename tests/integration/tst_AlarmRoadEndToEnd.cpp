// The whole alarm road against the platform simulator on loopback: an alarm published on the platform becomes a
// tile, a double-click on the tile opens the detail dialog, the operator records the handling, the platform keeps
// it, and the tile goes (or stays, for "unprocessed" and for a handling the platform did not take).
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "CSimServices.h"
#include "WaitFor.h"
#include "idrel/CUserManagerExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "ui/QAlarmDetailInfoDlg.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelCtrl.h"
#include "velmo/CPlayerWnd.h"

namespace {

using PyrandelTest::WaitFor;

class AlarmRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString strError;
        ASSERT_TRUE(m_platform.Start(&strError)) << strError.toStdString();
        m_pPage = new PyrandelUI::QPyrandelCtrl(nullptr);
        m_pPage->Init(&m_registry);
        m_pPage->resize(1280, 860);
        m_pPage->show();
        // The first poll starts "from now on": publish only once it is held.
        ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() >= 0; }));
    }
    void TearDown() override
    {
        if (m_pPage) {
            m_pPage->Uninit();
            delete m_pPage;
        }
        m_platform.Stop();
    }

    // An over-temperature alarm on Gate A with two snapshots and extra members.
    static Json::Value Alarm(const std::string& strCode)
    {
        Json::Value alarm;
        alarm["alarmCode"] = strCode;
        alarm["alarmType"] = "15771";
        alarm["alarmDate"] = "1700000000";
        alarm["deviceName"] = "Gate A thermal";
        alarm["channelName"] = "Gate A thermal";
        alarm["info"]["highTemp"] = 38.4;
        alarm["alarmPicture"] = "/pictures/" + strCode + "_a.jpg,/pictures/" + strCode + "_b.jpg";
        return alarm;
    }

    // Publishes the alarm and waits for both of its tiles.
    QList<QLabel*> PublishAndWaitForTiles(const Json::Value& alarm)
    {
        std::string strAnswer;
        EXPECT_TRUE(m_platform.Publish(alarm, &strAnswer)) << strAnswer;
        const QString strCode = QString::fromStdString(alarm["alarmCode"].asString());
        WaitFor([&] { return Tiles().size() >= 2 && m_pPage->FindAlarm(strCode); });
        return Tiles();
    }

    // The alarm tiles in the strip: labels with a picture on the row's canvas (the placeholder picture is a
    // label of the row itself).
    QList<QLabel*> Tiles() const
    {
        QList<QLabel*> listTile;
        QWidget* pRow = m_pPage->GetAlarmPic()->findChild<QWidget*>("m_wgExceptionPic");
        for (QLabel* pLabel : pRow->findChildren<QLabel*>()) {
            if (pLabel->parentWidget() != pRow && !pLabel->pixmap(Qt::ReturnByValue).isNull())
                listTile << pLabel;
        }
        return listTile;
    }

    PyrandelUI::QAlarmDetailInfoDlg* OpenDialogFromTile(QLabel* pTile)
    {
        QTest::mouseDClick(pTile, Qt::LeftButton);
        auto* pDialog = m_pPage->findChild<PyrandelUI::QAlarmDetailInfoDlg*>();
        if (pDialog)
            WaitFor([&] { return pDialog->isVisible(); }, 5000);
        return pDialog;
    }

    template <class T>
    static T* Child(QWidget* pDialog, const char* szName)
    {
        T* pChild = pDialog->findChild<T*>(szName);
        EXPECT_NE(pChild, nullptr) << szName;
        return pChild;
    }

    // The newest handling the platform recorded for the alarm, or null.
    Json::Value HandledFor(const std::string& strCode) const
    {
        Json::Value last;
        const Json::Value handled = m_platform.Handled();
        for (const Json::Value& entry : handled["alarms"]) {
            if (entry.isObject() && entry.get("alarmCode", "").asString() == strCode)
                last = entry;
        }
        return last;
    }

    void Handle(PyrandelUI::QAlarmDetailInfoDlg* pDialog, const char* szRadio, const QString& strText)
    {
        if (szRadio)
            QTest::mouseClick(Child<QAbstractButton>(pDialog, szRadio), Qt::LeftButton);
        auto* pEdit = Child<QTextEdit>(pDialog, "textEdit");
        pEdit->setPlainText(strText);
        QTest::mouseClick(Child<QAbstractButton>(pDialog, "m_btnOK"), Qt::LeftButton);
    }

    PyrandelTest::CSimServices m_platform;
    Orvex::CInterfaceSetManager m_registry;
    PyrandelUI::QPyrandelCtrl* m_pPage = nullptr;
};

} // namespace

TEST_F(AlarmRoadTest, PublishedAlarmIsShownHandledAndLeavesTheStrip)
{
    const QList<QLabel*> listTile = PublishAndWaitForTiles(Alarm("ROAD-1"));
    ASSERT_EQ(listTile.size(), 2);
    const PyrandelUI::AlarmInfo_t* pAlarm = m_pPage->FindAlarm("ROAD-1");
    ASSERT_NE(pAlarm, nullptr);

    PyrandelUI::QAlarmDetailInfoDlg* pDialog = OpenDialogFromTile(listTile.first());
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->isVisible());
    EXPECT_EQ(Child<QLabel>(pDialog, "labelAlarmType")->text(), pAlarm->strAlarmType);
    EXPECT_FALSE(pAlarm->strAlarmType.isEmpty());
    EXPECT_EQ(Child<QLabel>(pDialog, "labelTime")->text(), pAlarm->strAlarmTime);
    EXPECT_EQ(Child<QLabel>(pDialog, "labelDevName")->text(), "Gate A thermal");
    EXPECT_EQ(Child<QLabel>(pDialog, "labelChannelName")->text(), "Gate A thermal");
    EXPECT_EQ(Child<QLabel>(pDialog, "labelPyrandel")->text(), "38.4 centigrade");
    // Both snapshots are shown; the pane shows the platform's state of a new alarm: pending.
    EXPECT_TRUE(!Child<QLabel>(pDialog, "labelPic1")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(!Child<QLabel>(pDialog, "labelPic2")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(Child<QAbstractButton>(pDialog, "m_radioPending")->isChecked());

    Handle(pDialog, "m_radioResolve", "Checked at the gate, fever confirmed");
    EXPECT_FALSE(pDialog->isVisible());
    const Json::Value handled = HandledFor("ROAD-1");
    ASSERT_TRUE(handled.isObject()) << m_platform.Handled().toStyledString();
    EXPECT_EQ(handled["handleStat"].asInt(), 2);
    EXPECT_EQ(handled["handleMessage"].asString(), "Checked at the gate, fever confirmed");
    EXPECT_EQ(handled["handleUser"].asString(), m_registry.GetUserManagerExternal()->GetUserID());
    EXPECT_TRUE(WaitFor([&] { return Tiles().isEmpty(); }, 5000));

    // Opened again, the pane shows what the platform now holds.
    Json::Value again = Alarm("ROAD-2");
    PublishAndWaitForTiles(again);
    pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(Child<QAbstractButton>(pDialog, "m_radioPending")->isChecked());
}

TEST_F(AlarmRoadTest, TilesStayForUnprocessedRefusedTextsAndFailedHandling)
{
    PublishAndWaitForTiles(Alarm("KEEP-1"));
    ASSERT_EQ(Tiles().size(), 2);

    // "reset" then OK: the platform records "unprocessed", the tiles stay.
    PyrandelUI::QAlarmDetailInfoDlg* pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    QTest::mouseClick(Child<QAbstractButton>(pDialog, "m_btnReset"), Qt::LeftButton);
    EXPECT_TRUE(pDialog->isVisible()); // reset leaves the dialog open
    Handle(pDialog, nullptr, QString());
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(HandledFor("KEEP-1")["handleStat"].asInt(), 5);
    EXPECT_EQ(Tiles().size(), 2);

    // 256 characters are refused with a notification; the dialog stays open with the text and nothing is sent.
    pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    Handle(pDialog, "m_radioResolve", QString(256, QChar('x')));
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().GetVisibleTexts().contains(
        "Set Plain Text can not over 255!"));
    EXPECT_EQ(HandledFor("KEEP-1")["handleStat"].asInt(), 5);
    EXPECT_EQ(Tiles().size(), 2);

    // The platform gone: the handling fails, the dialog stays open and the tiles stay.
    pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    m_platform.Sim().Kill();
    Handle(pDialog, "m_radioResolve", "too late");
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(Tiles().size(), 2);
}

TEST_F(AlarmRoadTest, TwoHundredChineseCharactersAreSentIntact)
{
    PublishAndWaitForTiles(Alarm("CJK-1"));
    PyrandelUI::QAlarmDetailInfoDlg* pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    QString strText;
    for (int i = 0; i < 200; ++i)
        strText += QChar(0x4E00 + i); // 600 bytes of UTF-8, 200 characters
    Handle(pDialog, "m_radioSuggest", strText);
    const Json::Value handled = HandledFor("CJK-1");
    EXPECT_EQ(handled["handleStat"].asInt(), 3);
    EXPECT_EQ(QString::fromStdString(handled["handleMessage"].asString()), strText);
    EXPECT_TRUE(WaitFor([&] { return Tiles().isEmpty(); }, 5000));
}

TEST_F(AlarmRoadTest, LiveTabOpensTheFirstNineOfTenLinkedChannels)
{
    Json::Value alarm = Alarm("LIVE-10");
    const char* aszChannel[] = {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1", "1000003$1$0$2",
                                "1000005$1$0$0", "1000006$1$0$0", "1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0"};
    for (const char* szChannel : aszChannel) {
        Json::Value monitor;
        monitor["channelCode"] = szChannel;
        alarm["linkRealMonitors"].append(monitor);
    }
    PublishAndWaitForTiles(alarm);
    PyrandelUI::QAlarmDetailInfoDlg* pDialog = OpenDialogFromTile(Tiles().first());
    ASSERT_NE(pDialog, nullptr);
    auto* pTabs = Child<QTabWidget>(pDialog, "tabWidget");
    auto* pLive = pDialog->findChild<Velmo::CPlayerWnd*>("m_pPlayerWnd");
    ASSERT_NE(pLive, nullptr);
    pTabs->setCurrentIndex(2);
    EXPECT_EQ(pLive->GetWndDivision(), 9);
    EXPECT_TRUE(WaitFor([&] { return pLive->GetOpenCount() == 9; }, 10000));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(pLive->GetWndChannelId(i), aszChannel[i]) << i;

    // Back to the snapshots: every live stream stops.
    pTabs->setCurrentIndex(0);
    EXPECT_EQ(pLive->GetOpenCount(), 0);
    QTest::mouseClick(Child<QAbstractButton>(pDialog, "m_btnOK"), Qt::LeftButton);
}
