// The alarm handling pane against the platform simulator: loading an alarm's handling state and text,
// sending the operator's choice, the text limit, and what the pane shows and sends when the platform fails.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <ostream>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>
#include <QTest>

#include "CLogReader.h"
#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "idrel/CUserManagerExternal.h"
#include "kvl/DPrintLog.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvRadioButton.h"
#include "rurav/KvSingleton.h"
#include "rurav/KvTextEdit.h"
#include "ui/QAlarmDealWithDlg.h"

// gtest finds this PrintTo for QString and prints failing values as quoted text.
inline void PrintTo(const QString& strText, std::ostream* pOut)
{
    *pOut << '"' << strText.toStdString() << '"';
}

using PyrandelUI::Alarm_DealWith_e;
using PyrandelUI::QAlarmDealWithDlg;

namespace {

// The exact notice texts the pane raises for a text that is too long and for a handling the
// platform did not store.
const char kTooLong[] = "Set Plain Text can not over 255!";
const char kNotSaved[] = "The alarm handling was not saved. Please try again.";

using LogReader = PyrandelTest::CLogReader;

// One alarm for the simulator; only alarmCode varies and the other fields stay as set here.
Json::Value Alarm(const std::string& strCode)
{
    Json::Value alarm;
    alarm["alarmCode"] = strCode;
    alarm["alarmType"] = "15771";
    alarm["alarmDate"] = "1700000000";
    alarm["deviceName"] = "Gate A";
    alarm["channelName"] = "Thermal 1";
    alarm["info"]["highTemp"] = 38.4;
    return alarm;
}

// The log stays in the run's folder: a simulator fixture's folder goes away with the fixture.
void UseRunLog()
{
    // Registering the enum under its qualified name lets QSignalSpy keep the sgnBtnOkClicked
    // arguments and lets value<Alarm_DealWith_e>() read them back. The path is worked out once,
    // from the current folder at the first call.
    qRegisterMetaType<PyrandelUI::Alarm_DealWith_e>("PyrandelUI::Alarm_DealWith_e");
    static const std::string strPath = QDir::current().filePath("tst_QAlarmDealWithDlg.log").toStdString();
    kvl::DPrintLog::instance()->SetLogFile(strPath);
}

RuRAV::KvMessageNotify& Notices()
{
    return RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
}

// One simulator for the whole suite (the login alone takes a while); every test publishes alarms of its own.
class DealWithTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UseRunLog();
        s_pSim = new PyrandelTest::CSimServices;
        QString strError;
        // A failed start is stored rather than asserted here; each test's SetUp then fails on it
        // and shows the reason.
        if (!s_pSim->Start(&strError))
            s_strStartError = strError.isEmpty() ? QString("simulator did not start") : strError;
    }

    static void TearDownTestSuite()
    {
        delete s_pSim;
        s_pSim = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_strStartError.isEmpty()) << s_strStartError.toStdString();
        m_pUserManager = s_pSim->Services()->GetServices().pUserManager;
        ASSERT_NE(m_pUserManager, nullptr);
        // Each test gets a new pane wired to the simulator's user manager, through which the
        // pane's platform requests go.
        m_pPane = std::make_unique<QAlarmDealWithDlg>();
        m_pPane->SetUserManager(m_pUserManager);
    }

    void TearDown() override
    {
        // Printed only on failure, to show what the simulator saw.
        if (HasFailure())
            std::cerr << "--- simulator output ---\n" << s_pSim->Sim().Output().toStdString() << std::endl;
    }

    void Publish(const Json::Value& alarms) const
    {
        std::string strAnswer;
        // A failed ASSERT here only returns from Publish; the calling test goes on.
        ASSERT_TRUE(s_pSim->Publish(alarms, &strAnswer)) << strAnswer;
    }

    static Json::Value HandledLog()
    {
        // A reply that is not an object counts as an empty list, so the size comparisons still
        // work.
        const Json::Value root = s_pSim->Handled();
        return root.isObject() ? root["alarms"] : Json::Value(Json::arrayValue);
    }

    static Json::Value LastHandled()
    {
        const Json::Value log = HandledLog();
        // With no record this is a null value, whose fields read as empty text or zero.
        return log.empty() ? Json::Value() : log[log.size() - 1];
    }

    template <class T>
    T* Child(const char* szName) const
    {
        return m_pPane->findChild<T*>(szName);
    }
    QTextEdit* TextBox() const { return Child<QTextEdit>("textEdit"); }
    // Gives the objectName of the first checked radio button, or an empty string when none is
    // checked.
    QString CheckedRadio() const
    {
        for (QRadioButton* pRadio : m_pPane->findChildren<QRadioButton*>()) {
            if (pRadio->isChecked())
                return pRadio->objectName();
        }
        return QString();
    }

    // Shared by every test in the suite; alarms are told apart by their codes.
    static PyrandelTest::CSimServices* s_pSim;
    static QString s_strStartError;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    std::unique_ptr<QAlarmDealWithDlg> m_pPane;
};

PyrandelTest::CSimServices* DealWithTest::s_pSim = nullptr;
QString DealWithTest::s_strStartError;

} // namespace

TEST_F(DealWithTest, FormHasTheRadioButtonsInOrderAndEachSetsItsState)
{
    struct RadioCase
    {
        const char* szName;
        const char* szText;
        Alarm_DealWith_e nState;
    };
    // The expected left-to-right order of the five radios in horizontalLayout, which ends in a
    // spacer at index 5.
    const RadioCase cases[] = {
        {"m_radioResolve", "resolve", PyrandelUI::Alarm_DealWith_Resolve},
        {"m_radioUnProcess", "unprocessed", PyrandelUI::Alarm_DealWith_UnProcess},
        {"m_radioPending", "pending", PyrandelUI::Alarm_DealWith_Pending},
        {"m_radioSuggest", "suggestted", PyrandelUI::Alarm_DealWith_Suggest},
        {"m_radioIngored", "ingored", PyrandelUI::Alarm_DealWith_Ignored},
    };

    EXPECT_EQ(Child<QLabel>("m_labelDealWith")->text(), QString::fromUtf8("AlarmDealwith："));
    EXPECT_EQ(Child<QLabel>("m_labelIdea")->text(), QString::fromUtf8("dealwith idea："));
    EXPECT_NE(qobject_cast<RuRAV::KvTextEdit*>(TextBox()), nullptr);
    // A new form reports Pending even though no radio is checked.
    EXPECT_EQ(m_pPane->GetDealWithState(), PyrandelUI::Alarm_DealWith_Pending);
    EXPECT_EQ(CheckedRadio(), QString()) << "no button is checked when the form is built";

    auto* pLayout = Child<QHBoxLayout>("horizontalLayout");
    ASSERT_NE(pLayout, nullptr);
    ASSERT_EQ(pLayout->count(), 6);
    EXPECT_NE(pLayout->itemAt(5)->spacerItem(), nullptr);
    for (int i = 0; i < 5; ++i) {
        const RadioCase& c = cases[i];
        SCOPED_TRACE(c.szName);
        auto* pRadio = qobject_cast<RuRAV::KvRadioButton*>(pLayout->itemAt(i)->widget());
        ASSERT_NE(pRadio, nullptr);
        EXPECT_EQ(pRadio->objectName(), c.szName);
        EXPECT_EQ(pRadio->text(), c.szText);
        EXPECT_EQ(pRadio->font().pointSize(), 9);

        pRadio->click();
        EXPECT_EQ(m_pPane->GetDealWithState(), c.nState);
        EXPECT_EQ(CheckedRadio(), c.szName);

        // After OnBtnReset, SetDealWithState alone must check the same button again and report its
        // state.
        m_pPane->OnBtnReset();
        m_pPane->SetDealWithState(c.nState);
        EXPECT_EQ(CheckedRadio(), c.szName);
        EXPECT_EQ(m_pPane->GetDealWithState(), c.nState);
    }
}

TEST_F(DealWithTest, CaptionsFitTheirBoxesWithTheSkin)
{
    // At 722 by 103, each caption's width in its own font must not exceed its label's contents.
    m_pPane->resize(722, 103);
    m_pPane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pPane.get()));
    for (const char* szName : {"m_labelDealWith", "m_labelIdea"}) {
        auto* pLabel = Child<QLabel>(szName);
        const QFontMetrics metrics(pLabel->font());
        EXPECT_LE(metrics.horizontalAdvance(pLabel->text()), pLabel->contentsRect().width())
            << szName << " cuts " << pLabel->text().toStdString();
    }
}

TEST_F(DealWithTest, StateOutsideTheRangeShowsUnprocessedAndIsSentUnchanged)
{
    // The simulator stores only 1 to 5, so the value comes through SetDealWithState as LoadAlarm passes it.
    Publish(Alarm("RANGE-1"));
    ASSERT_TRUE(m_pPane->LoadAlarm("RANGE-1"));
    for (int nValue : {0, 7}) {
        SCOPED_TRACE(nValue);
        // Resolve is clicked first, so the unprocessed button seen next must come from
        // SetDealWithState itself. For 0 and 7 the radio shows unprocessed, yet GetDealWithState
        // returns the raw value.
        m_pPane->findChild<QRadioButton*>("m_radioResolve")->click();
        m_pPane->SetDealWithState(static_cast<Alarm_DealWith_e>(nValue));
        EXPECT_EQ(CheckedRadio(), "m_radioUnProcess");
        EXPECT_EQ(static_cast<int>(m_pPane->GetDealWithState()), nValue);

        // The platform refuses the value, which shows it was sent as kept.
        QSignalSpy spy(m_pPane.get(), SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
        LogReader log;
        // The platform's refusal shows only in the log, and no signal is emitted.
        m_pPane->OnBtnOk();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(log.Text().contains("handleStat must be a whole number from 1 to 5")) << qPrintable(log.Text());
    }
}

TEST_F(DealWithTest, LoadAlarmShowsThePlatformsStateAndText)
{
    Publish(Alarm("LOAD-1"));
    const QString strText = QString::fromUtf8("已通知现场 & checked \"twice\"");
    // The stored text holds an ampersand, quotes and Chinese. A second, new pane loads it, so what
    // it shows comes from the platform and not from the first pane.
    ASSERT_TRUE(m_pPane->HandleAlarm("LOAD-1", strText, PyrandelUI::Alarm_DealWith_Suggest));

    QAlarmDealWithDlg pane;
    pane.SetUserManager(m_pUserManager);
    ASSERT_TRUE(pane.LoadAlarm("LOAD-1"));
    EXPECT_EQ(pane.GetAlarmId(), "LOAD-1");
    EXPECT_EQ(pane.GetDealWithState(), PyrandelUI::Alarm_DealWith_Suggest);
    EXPECT_TRUE(pane.findChild<QRadioButton*>("m_radioSuggest")->isChecked());
    EXPECT_EQ(pane.findChild<QTextEdit*>("textEdit")->toPlainText(), strText);
}

TEST_F(DealWithTest, OkSendsTheChosenStateTextAndUserThenEmitsOnce)
{
    Publish(Alarm("OK-1"));
    ASSERT_TRUE(m_pPane->LoadAlarm("OK-1"));
    QSignalSpy spy(m_pPane.get(), SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));

    m_pPane->findChild<QRadioButton*>("m_radioResolve")->click();
    TextBox()->setPlainText("fever confirmed, sent home");
    // In these tests Resolve is sent as handleStat 2, UnProcess as 5 and Ignored as 4. handleUser
    // is the user manager's id, and the signal carries the id, the state and the text.
    m_pPane->OnBtnOk();

    Json::Value handled = LastHandled();
    EXPECT_EQ(handled["alarmCode"].asString(), "OK-1");
    EXPECT_EQ(handled["handleStat"].asInt(), 2);
    EXPECT_EQ(handled["handleMessage"].asString(), "fever confirmed, sent home");
    EXPECT_EQ(handled["handleUser"].asString(), m_pUserManager->GetUserID());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "OK-1");
    EXPECT_EQ(spy[0][1].value<Alarm_DealWith_e>(), PyrandelUI::Alarm_DealWith_Resolve);
    EXPECT_EQ(spy[0][2].toString(), "fever confirmed, sent home");

    // OnBtnReset checks unprocessed and empties the text; OK then sends handleStat 5 with an empty
    // message and emits a second time.
    m_pPane->OnBtnReset();
    EXPECT_EQ(CheckedRadio(), "m_radioUnProcess");
    EXPECT_EQ(TextBox()->toPlainText(), QString());
    m_pPane->OnBtnOk();
    handled = LastHandled();
    EXPECT_EQ(handled["handleStat"].asInt(), 5);
    EXPECT_EQ(handled["handleMessage"].asString(), "");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][1].value<Alarm_DealWith_e>(), PyrandelUI::Alarm_DealWith_UnProcess);
}

TEST_F(DealWithTest, TextLimitCountsCharactersNotBytes)
{
    struct LimitCase
    {
        const char* szName;
        QString strText;
        bool bSent;
    };
    const QString strHan = QString::fromUtf8("体");
    // The limit counts characters, not bytes: 200 Chinese characters take 600 bytes in UTF-8 and
    // are still sent, while 256 plain characters are refused.
    const LimitCase cases[] = {
        {"255 characters", QString(255, QChar('x')), true},
        {"256 characters", QString(256, QChar('y')), false},
        {"200 Chinese characters, 600 bytes", strHan.repeated(200), true},
    };
    Publish(Alarm("LIMIT-1"));
    ASSERT_TRUE(m_pPane->LoadAlarm("LIMIT-1"));
    m_pPane->findChild<QRadioButton*>("m_radioIngored")->click();

    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.szName);
        QSignalSpy spyOk(m_pPane.get(), SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
        QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
        // Each case counts from the size it found, because the shared simulator's record also
        // holds other tests' requests.
        const Json::Value::ArrayIndex nBefore = HandledLog().size();
        TextBox()->setPlainText(c.strText);
        m_pPane->OnBtnOk();

        if (c.bSent) {
            ASSERT_EQ(HandledLog().size(), nBefore + 1);
            EXPECT_EQ(QString::fromStdString(LastHandled()["handleMessage"].asString()), c.strText);
            EXPECT_EQ(LastHandled()["handleStat"].asInt(), 4);
            EXPECT_EQ(spyOk.count(), 1);
            EXPECT_EQ(spyNotice.count(), 0);
        } else {
            // A refused text sends no request and no signal. It raises the too-long notice, which
            // must also be visible, and leaves the text and the chosen radio unchanged.
            EXPECT_EQ(HandledLog().size(), nBefore) << "no request for a refused text";
            EXPECT_EQ(spyOk.count(), 0);
            ASSERT_EQ(spyNotice.count(), 1);
            EXPECT_EQ(spyNotice[0][0].toString(), kTooLong);
            EXPECT_TRUE(Notices().GetVisibleTexts().contains(kTooLong));
            EXPECT_EQ(TextBox()->toPlainText(), c.strText) << "the operator's text is kept to be shortened";
            EXPECT_EQ(CheckedRadio(), "m_radioIngored");
        }
    }
}

TEST_F(DealWithTest, FailedLoadStartsTheNewAlarmOverInsteadOfShowingThePreviousOne)
{
    Publish(Alarm("PREV-1"));
    ASSERT_TRUE(m_pPane->HandleAlarm("PREV-1", "handled before", PyrandelUI::Alarm_DealWith_Resolve));
    ASSERT_TRUE(m_pPane->LoadAlarm("PREV-1"));
    ASSERT_EQ(CheckedRadio(), "m_radioResolve");
    ASSERT_EQ(TextBox()->toPlainText(), "handled before");

    LogReader log;
    // A failed load still takes the new id and resets the form to unprocessed with an empty text,
    // so the previous alarm's choice cannot be sent for this one. The log names the class path,
    // the method and the platform's http code, api code and message.
    EXPECT_FALSE(m_pPane->LoadAlarm("NO-SUCH-ALARM"));
    EXPECT_EQ(m_pPane->GetAlarmId(), "NO-SUCH-ALARM");
    EXPECT_EQ(CheckedRadio(), "m_radioUnProcess");
    EXPECT_EQ(m_pPane->GetDealWithState(), PyrandelUI::Alarm_DealWith_UnProcess);
    EXPECT_EQ(TextBox()->toPlainText(), QString());
    const QString strLog = log.Text();
    EXPECT_TRUE(strLog.contains("ERROR UI\\QAlarmDealWithDlg")) << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains("PyrandelUI::QAlarmDealWithDlg::GetAlarmDescribe"));
    EXPECT_TRUE(strLog.contains(
        "DataPassThroughJson failed, error = 1404 [http_code = 404, api_code = 1404, api_message = unknown alarm]."))
        << qPrintable(strLog);

    // The outputs of a failed fetch stay as the caller had them.
    QString strText = "mine";
    Alarm_DealWith_e nState = PyrandelUI::Alarm_DealWith_Ignored;
    EXPECT_FALSE(m_pPane->GetAlarmDescribe("NO-SUCH-ALARM", strText, nState));
    EXPECT_EQ(strText, "mine");
    EXPECT_EQ(nState, PyrandelUI::Alarm_DealWith_Ignored);
}

TEST_F(DealWithTest, RefusedHandlingSaysSoAndKeepsTheChoiceAndText)
{
    // UNKNOWN-OK was never published, so this load fails but still sets the id; its result is not
    // needed here.
    m_pPane->LoadAlarm("UNKNOWN-OK");
    m_pPane->findChild<QRadioButton*>("m_radioResolve")->click();
    TextBox()->setPlainText("for nobody");
    QSignalSpy spy(m_pPane.get(), SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
    LogReader log;
    const Json::Value::ArrayIndex nBefore = HandledLog().size();

    // The platform answers with api code 1404, so there is no signal, no record and one not-saved
    // notice, and the choice and text stay for another try. The log holds the HandleAlarm error
    // and a return error line naming OnBtnOk.
    EXPECT_FALSE(m_pPane->SubmitHandling());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(HandledLog().size(), nBefore);
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice[0][0].toString(), kNotSaved);
    EXPECT_EQ(CheckedRadio(), "m_radioResolve");
    EXPECT_EQ(m_pPane->GetDealWithState(), PyrandelUI::Alarm_DealWith_Resolve);
    EXPECT_EQ(TextBox()->toPlainText(), "for nobody");
    const QString strLog = log.Text();
    EXPECT_TRUE(strLog.contains("PyrandelUI::QAlarmDealWithDlg::HandleAlarm")) << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains("api_code = 1404"));
    EXPECT_TRUE(strLog.contains("PyrandelUI::QAlarmDealWithDlg::OnBtnOk")) << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains("return error"));

    // The slot takes the same way.
    m_pPane->OnBtnOk();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(spyNotice.count(), 2);
}

TEST_F(DealWithTest, CountOfCharactersLeftFollowsTheText)
{
    struct CountCase
    {
        const char* szName;
        QString strText;
        QString strShown;
        bool bOver;
    };
    const QString strHan = QString::fromUtf8("体");
    // While within the limit the label shows 255 minus the length; past it, it shows the excess
    // and sets "over". So 200 Chinese characters leave 55, and 300 characters are 45 too many.
    const CountCase cases[] = {
        {"empty", QString(), "255 character(s) left", false},
        {"200 Chinese characters", strHan.repeated(200), "55 character(s) left", false},
        {"255 characters", QString(255, QChar('x')), "0 character(s) left", false},
        {"256 characters", QString(256, QChar('x')), "1 character(s) too many", true},
        {"300 characters", QString(300, QChar('x')), "45 character(s) too many", true},
    };
    auto* pCount = Child<QLabel>("m_labelRemain");
    ASSERT_NE(pCount, nullptr);
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        TextBox()->setPlainText(c.strText);
        EXPECT_EQ(pCount->text(), c.strShown);
        EXPECT_EQ(pCount->property("over").toBool(), c.bOver);
    }
    // Typing counts as well as setting the text.
    TextBox()->clear();
    QTest::keyClicks(TextBox(), "abc");
    // Three typed letters leave 252, and OnBtnReset restores 255.
    EXPECT_EQ(pCount->text(), "252 character(s) left");
    m_pPane->OnBtnReset();
    EXPECT_EQ(pCount->text(), "255 character(s) left");
}

TEST_F(DealWithTest, WithoutUserManagerNothingIsAsked)
{
    Publish(Alarm("NOUSER-1"));
    QAlarmDealWithDlg pane;
    pane.SetUserManager(nullptr);
    const Json::Value::ArrayIndex nBefore = HandledLog().size();
    QString strText = "kept";
    Alarm_DealWith_e nState = PyrandelUI::Alarm_DealWith_Resolve;
    // With no user manager each call returns false without asking: the outputs are untouched and
    // no record is added.
    EXPECT_FALSE(pane.GetAlarmDescribe("NOUSER-1", strText, nState));
    EXPECT_EQ(strText, "kept");
    EXPECT_FALSE(pane.HandleAlarm("NOUSER-1", "x", PyrandelUI::Alarm_DealWith_Resolve));
    EXPECT_FALSE(pane.LoadAlarm("NOUSER-1"));
    EXPECT_EQ(HandledLog().size(), nBefore);

    // A null manager later does not drop the one already given.
    m_pPane->SetUserManager(nullptr);
    EXPECT_TRUE(m_pPane->LoadAlarm("NOUSER-1"));
}

TEST_F(DealWithTest, AlarmIdIsOnePathSegmentWhateverItHolds)
{
    // Decoys: what an id cut at '/', '?' or '#' would reach instead.
    const std::string strOdd = "SEG/1?handleStat=9#frag %2F 北";
    Json::Value alarms(Json::arrayValue);
    alarms.append(Alarm(strOdd));
    alarms.append(Alarm("SEG"));
    alarms.append(Alarm("SEG/1"));
    Publish(alarms);

    const QString strId = QString::fromStdString(strOdd);
    ASSERT_TRUE(m_pPane->LoadAlarm(strId));
    m_pPane->findChild<QRadioButton*>("m_radioPending")->click();
    TextBox()->setPlainText("odd id");
    QSignalSpy spy(m_pPane.get(), SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
    m_pPane->OnBtnOk();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), strId);
    EXPECT_EQ(LastHandled()["alarmCode"].asString(), strOdd);

    QAlarmDealWithDlg pane;
    pane.SetUserManager(m_pUserManager);
    // The decoys still load as Pending with no text, as a published alarm that was never handled
    // does, so the handling reached only the odd id.
    for (const char* szDecoy : {"SEG", "SEG/1"}) {
        ASSERT_TRUE(pane.LoadAlarm(szDecoy));
        EXPECT_EQ(pane.GetDealWithState(), PyrandelUI::Alarm_DealWith_Pending) << szDecoy;
        EXPECT_EQ(pane.findChild<QTextEdit*>("textEdit")->toPlainText(), QString()) << szDecoy;
    }
    ASSERT_TRUE(pane.LoadAlarm(strId));
    EXPECT_EQ(pane.findChild<QTextEdit*>("textEdit")->toPlainText(), "odd id");
}

// A small catalogue: texts of one context, in another language.
class CatalogueTranslator : public QTranslator
{
public:
    CatalogueTranslator(const char* szContext, std::map<std::string, QString> mapText)
        : m_strContext(szContext)
        , m_mapText(std::move(mapText))
    {
    }
    bool isEmpty() const override { return false; }
    // Answers only for its own context and known source texts; the empty string it returns
    // otherwise makes Qt use the source text. With a count, %n is replaced by the number.
    QString translate(const char* szContext, const char* szSource, const char* = nullptr, int n = -1) const override
    {
        const auto it = m_mapText.find(szSource);
        if (m_strContext != szContext || it == m_mapText.end())
            return QString();
        QString strText = it->second;
        return n >= 0 ? strText.replace("%n", QString::number(n)) : strText;
    }

private:
    // Compared with the context pointer by content, since QByteArray == const char* compares the
    // bytes.
    QByteArray m_strContext;
    std::map<std::string, QString> m_mapText;
};

TEST_F(DealWithTest, TextsAreTranslatedInThePanesContext)
{
    // The context is the bare class name without its namespace, and the pane's texts are looked up
    // in it.
    CatalogueTranslator translator(
        "QAlarmDealWithDlg", {{"resolve", QString::fromUtf8("已处理")},
                              {"Set Plain Text can not over 255!", QString::fromUtf8("处理意见不能超过255个字符！")},
                              {"%n character(s) left", QString::fromUtf8("还可输入%n个字符")}});
    QCoreApplication::installTranslator(&translator);
    {
        // Built after installation so its texts come translated from construction, and scoped so
        // it is gone before the translator is removed.
        QAlarmDealWithDlg pane;
        EXPECT_EQ(pane.findChild<QRadioButton*>("m_radioResolve")->text(), QString::fromUtf8("已处理"));
        // The translator's count argument fills %n with 255.
        EXPECT_EQ(pane.findChild<QLabel*>("m_labelRemain")->text(), QString::fromUtf8("还可输入255个字符"));
        pane.findChild<QTextEdit*>("textEdit")->setPlainText(QString(256, QChar('x')));
        QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
        pane.OnBtnOk();
        ASSERT_EQ(spyNotice.count(), 1);
        EXPECT_EQ(spyNotice[0][0].toString(), QString::fromUtf8("处理意见不能超过255个字符！"));
    }
    QCoreApplication::removeTranslator(&translator);
}

// A platform that is gone: the pass-through itself fails.
TEST(DealWithDeadPlatformTest, HandlingFailsWithoutSignal)
{
    UseRunLog();
    // Has a simulator of its own, because killing the shared one would break the other tests.
    PyrandelTest::CSimServices sim;
    QString strError;
    ASSERT_TRUE(sim.Start(&strError)) << strError.toStdString();
    Json::Value alarm = Alarm("DEAD-1");
    ASSERT_TRUE(sim.Publish(alarm));

    QAlarmDealWithDlg pane;
    pane.SetUserManager(sim.Services()->GetServices().pUserManager);
    ASSERT_TRUE(pane.LoadAlarm("DEAD-1"));
    // Killed after the load, so only the handling request meets a platform that is gone.
    sim.Sim().Kill();

    pane.findChild<QRadioButton*>("m_radioResolve")->click();
    pane.findChild<QTextEdit*>("textEdit")->setPlainText("sent home");
    QSignalSpy spy(&pane, SIGNAL(sgnBtnOkClicked(QString, PyrandelUI::Alarm_DealWith_e, QString)));
    QSignalSpy spyNotice(&Notices(), SIGNAL(SignalNotificationAdded(QString)));
    LogReader log;
    pane.OnBtnOk();
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(spyNotice.count(), 1);
    EXPECT_EQ(spyNotice[0][0].toString(), kNotSaved);
    EXPECT_EQ(pane.findChild<QTextEdit*>("textEdit")->toPlainText(), "sent home");
    EXPECT_TRUE(pane.findChild<QRadioButton*>("m_radioResolve")->isChecked());
    const QString strLog = log.Text();
    // With no http answer the log line carries only an error number, which may be negative, and no
    // http or api details.
    EXPECT_TRUE(strLog.contains(
        QRegularExpression("QAlarmDealWithDlg::HandleAlarm: DataPassThroughJson failed, error = -?\\d+\\.\\n")))
        << qPrintable(strLog);
    EXPECT_TRUE(strLog.contains("return error"));

    // Loading again fails too and leaves the form at unprocessed.
    EXPECT_FALSE(pane.LoadAlarm("DEAD-1"));
    EXPECT_EQ(pane.GetDealWithState(), PyrandelUI::Alarm_DealWith_UnProcess);
}
