// The client program and the monitor page against the platform simulator on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include "WaitFor.h"
#include "CSimServices.h"
#include "kvl/Json.h"
#include "composition/CHostServices.h"
#include "orvex/CInterfaceSetManager.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelCtrl.h"
#include "velmo/TreeRoles.h"

using PyrandelTest::CSimProcess;

namespace {

using PyrandelTest::WaitFor;

// Writes Localcfg.ini into the given folder and truncates any earlier content, so one test can
// change the HTTPS settings between client runs. An ASSERT_TRUE inside a void helper returns only
// from the helper, which means the calling test keeps running after a failed open, with the
// failure recorded.
void WriteLocalConfig(const QString& strDir, const QString& strContent)
{
    QFile file(QDir(strDir).filePath("Localcfg.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(strContent.toUtf8());
}

// Result of one client run. nExit stays -1 unless the process ended normally, and strOutput holds
// standard output and standard error merged into one text.
struct ClientRun
{
    int nExit = -1;
    QString strOutput;
};

// Runs the built client as its own process on the offscreen Qt platform. The password travels
// through PYRANDEL_PASSWORD instead of the argument list, and the skin folder comes from the
// source tree, so PYRANDEL_BIN_DIR and PYRANDEL_SOURCE_DIR must both be set for these tests.
ClientRun RunClient(const QStringList& listArgs, const QString& strPassword = "admin123")
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PYRANDEL_PASSWORD", strPassword);
    env.insert("PYRANDEL_SKIN_DIR", qEnvironmentVariable("PYRANDEL_SOURCE_DIR") + "/skin");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("PYRANDEL_BIN_DIR") + "/pyrandel-client", listArgs);
    ClientRun run;
    // A client still running after two minutes is killed and then waited for, so the run reports
    // -1 instead of blocking the whole suite.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    // After a crash or the kill above, exitStatus is not NormalExit, so exitCode is ignored and -1
    // is reported.
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read after the process has finished, so this is the whole merged output, ready to be
    // attached to failing expectations.
    run.strOutput = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Starts the simulator process before each test, and a failed start aborts the test with the
// simulator's error text. m_work gives every test a fresh folder for its config file and
// screenshots.
class ClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString strError;
        ASSERT_TRUE(m_sim.Start(&strError)) << strError.toStdString();
    }
    CSimProcess m_sim;
    QTemporaryDir m_work;
};

} // namespace

TEST_F(ClientTest, LogsInOverHttpsAndShowsThePage)
{
    // Naming the simulator's certificate as caFile is what lets the client accept the simulator
    // over HTTPS; the refusal test below drops it to get the untrusted case.
    WriteLocalConfig(m_work.path(), QString("[Https]\nenable=1\ncaFile=%1\n").arg(m_sim.CertPath()));
    const QString strShot = m_work.filePath("shot.png");
    const QString strStepShot = m_work.filePath("step.png");
    // The demo steps: a real double-click on a tree row, a pause, a picture of the window.
    const ClientRun run = RunClient({"--server", m_sim.Server(), "--user", "admin", "--workdir", m_work.path(),
                                     "--quit-after", "4", "--screenshot", strShot, "--open", "Hall C thermal 1",
                                     "--open", "wait:0.5", "--open", "shot:" + strStepShot});
    EXPECT_EQ(run.nExit, 0) << run.strOutput.toStdString();
    EXPECT_TRUE(run.strOutput.contains("Logged in")) << run.strOutput.toStdString();
    EXPECT_TRUE(run.strOutput.contains("Demo: opened 'Hall C thermal 1'")) << run.strOutput.toStdString();
    // Each picture must be non-empty: strShot comes from --screenshot and strStepShot from the
    // "shot:" step of the demo.
    EXPECT_GT(QFileInfo(strShot).size(), 0);
    EXPECT_GT(QFileInfo(strStepShot).size(), 0);
}

TEST_F(ClientTest, RefusalsAreClearExitCodes)
{
    WriteLocalConfig(m_work.path(), QString("[Https]\nenable=1\ncaFile=%1\n").arg(m_sim.CertPath()));
    // The trust settings are valid and only the password is wrong; the test expects exit code 3
    // for this refusal.
    const ClientRun wrong = RunClient({"--server", m_sim.Server(), "--workdir", m_work.path()}, "wrong-password");
    EXPECT_EQ(wrong.nExit, 3) << wrong.strOutput.toStdString();

    // Without the simulator's certificate in caFile the platform is not trusted.
    WriteLocalConfig(m_work.path(), "[Https]\nenable=1\n");
    const ClientRun untrusted = RunClient({"--server", m_sim.Server(), "--workdir", m_work.path()});
    EXPECT_EQ(untrusted.nExit, 4) << untrusted.strOutput.toStdString();

    // The address is kept before Stop, so the last run targets the same port with nothing
    // listening. It expects the same code 4 as the untrusted run, so these two refusals share one
    // exit code.
    const QString strServer = m_sim.Server();
    m_sim.Stop();
    WriteLocalConfig(m_work.path(), QString("[Https]\nenable=1\ncaFile=%1\n").arg(m_sim.CertPath()));
    const ClientRun down = RunClient({"--server", strServer, "--workdir", m_work.path()});
    EXPECT_EQ(down.nExit, 4) << down.strOutput.toStdString();

    // Three usage errors: an unknown option, "alarm:7" as an --open step, and --open with no
    // value. Each must give exit code 2. These runs pass no --server and use the default password.
    for (const QStringList& listArgs :
         {QStringList{"--bogus"}, QStringList{"--open", "alarm:7"}, QStringList{"--open"}}) {
        const ClientRun usage = RunClient(listArgs);
        EXPECT_EQ(usage.nExit, 2) << listArgs.join(' ').toStdString();
    }
}

namespace {

// The page in this process, logged in to the simulator through the host services.
class PageAgainstSimTest : public ::testing::Test
{
protected:
    // Starts the in-process platform, which holds the simulator and the host services, with
    // default options. A failure aborts the test before any page exists.
    void SetUp() override
    {
        PyrandelTest::CSimServices::Options options;
        QString strError;
        ASSERT_TRUE(m_platform.Start(options, &strError)) << strError.toStdString();
    }
    // The page is uninitialised and deleted before the platform stops; tests that already did this
    // themselves set m_pPage to null so it is not done twice.
    void TearDown() override
    {
        if (m_pPage) {
            m_pPage->Uninit();
            delete m_pPage;
        }
        m_platform.Stop();
    }

    // Creates the page with no parent and initialises it against the fixture's registry. The retry
    // test stops the simulator before calling this.
    void StartPage()
    {
        m_pPage = new PyrandelUI::QPyrandelCtrl(nullptr);
        m_pPage->Init(&m_registry);
    }

    // Publishes alarms through the simulator's control endpoint.
    void Publish(const Json::Value& alarms)
    {
        std::string strAnswer;
        ASSERT_TRUE(m_platform.Publish(alarms, &strAnswer)) << strAnswer;
    }

    // Builds one alarm record with the fixed alarmDate 1700000000 (seconds), channel "Thermal 1"
    // and highTemp 38.4. The recording-window checks below count from that date, for example
    // 1700000000 - 10 and + 30.
    static Json::Value Alarm(const std::string& strCode, const char* szType, const std::string& strDevice = "Gate A")
    {
        Json::Value alarm;
        alarm["alarmCode"] = strCode;
        alarm["alarmType"] = szType;
        alarm["alarmDate"] = "1700000000";
        alarm["deviceName"] = strDevice;
        alarm["channelName"] = "Thermal 1";
        alarm["info"]["highTemp"] = 38.4;
        return alarm;
    }

    PyrandelTest::CSimServices m_platform;
    Orvex::CInterfaceSetManager m_registry;
    PyrandelUI::QPyrandelCtrl* m_pPage = nullptr;
};

} // namespace

TEST_F(PageAgainstSimTest, TemperatureAlarmsArriveIntact)
{
    StartPage();
    // The page must first learn a subscribe port equal to the simulator's own port, which shows it
    // fetched the address from this simulator.
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetSubscribePort() == m_platform.Sim().Port(); }));
    // The first poll starts "from now on"; wait until it is held before publishing.
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() >= 0; }));

    // Three types are published; the expectations keep 15771 and 5129 and drop 5130, giving a
    // count of 2. The first device name mixes quotes, a backslash and non-ASCII text to check it
    // arrives unchanged.
    Json::Value alarms(Json::arrayValue);
    alarms.append(Alarm("OVER-1", "15771", "Gate \"North\" \\ 北门"));
    alarms.append(Alarm("OTHER-1", "5130"));
    alarms.append(Alarm("UNDER-1", "5129"));
    Publish(alarms);

    // Waits for the last alarm of the batch only; the others are checked directly afterwards.
    ASSERT_TRUE(WaitFor([&] { return m_pPage->FindAlarm("UNDER-1") != nullptr; }));
    ASSERT_NE(m_pPage->FindAlarm("OVER-1"), nullptr);
    EXPECT_EQ(m_pPage->FindAlarm("OVER-1")->strDeviceName, QString::fromUtf8("Gate \"North\" \\ 北门"));
    // The double 38.4 must come through as the text "38.4".
    EXPECT_EQ(m_pPage->FindAlarm("OVER-1")->strTemperature, "38.4");
    EXPECT_EQ(m_pPage->FindAlarm("OTHER-1"), nullptr);
    EXPECT_EQ(m_pPage->GetAlarmCount(), 2);
}

TEST_F(PageAgainstSimTest, PlatformDownAtStartIsRetried)
{
    // Only the simulator is stopped and the host services stay up, so the page starts without an
    // address and reports port -1.
    m_platform.Sim().Stop();
    StartPage();
    EXPECT_EQ(m_pPage->GetSubscribePort(), -1);
    QString strError;
    ASSERT_TRUE(m_platform.Sim().Restart(&strError)) << strError.toStdString();
    // Up to 60 s for the page's retries to reach the restarted simulator and hold its first
    // message id.
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() >= 0; }, 60000));
    Publish(Alarm("LATE-1", "15771"));
    EXPECT_TRUE(WaitFor([&] { return m_pPage->FindAlarm("LATE-1") != nullptr; }));
}

namespace {
// Labels in the strip's picture row (the placeholder counts as one while the strip is empty).
int StripLabelCount(PyrandelUI::QPyrandelCtrl* pPage)
{
    // Finds the child widget named "m_wgExceptionPic" in the picture strip and counts every QLabel
    // below it, nested ones included. -1 means the row was not found.
    QWidget* pRow = pPage->GetAlarmPic()->findChild<QWidget*>("m_wgExceptionPic");
    return pRow ? pRow->findChildren<QLabel*>().size() : -1;
}
} // namespace

TEST_F(PageAgainstSimTest, PicturesAndPlansOfAnAlarm)
{
    StartPage();
    ASSERT_TRUE(WaitFor([&] { return m_pPage->GetMsgId() >= 0; }));
    // Before any alarm, the single label is the placeholder.
    EXPECT_EQ(StripLabelCount(m_pPage), 1);

    Json::Value alarm = Alarm("PIC-1", "15771");
    // Two comma-separated picture paths give two downloads, and plan id 1 with one linked video
    // channel makes the page ask the simulator for that plan's recording window.
    alarm["alarmPicture"] = "/pictures/PIC-1_a.jpg,/pictures/PIC-1_b.jpg";
    alarm["planIds"].append(1);
    Json::Value video;
    video["channelId"] = "1000001$1$0$0";
    video["streamType"] = 1;
    alarm["linkVideoChannels"].append(video);
    Publish(alarm);

    // Waits until both pictures are kept and the plan's answer has filled the first linked video's
    // start time. value(0) returns an empty default on an empty vector, so the check cannot index
    // out of range.
    ASSERT_TRUE(WaitFor([&] {
        const PyrandelUI::AlarmInfo_t* p = m_pPage->FindAlarm("PIC-1");
        return p && p->vecPicPath.size() == 2 && !p->vecLinkVideo.value(0).strStartTime.isEmpty();
    }));
    const PyrandelUI::AlarmInfo_t* pAlarm = m_pPage->FindAlarm("PIC-1");
    // Two downloads with consecutive task ids, each a file in the picture folder and a label in the strip.
    QStringList listSuffix;
    for (const QString& strPath : pAlarm->vecPicPath) {
        EXPECT_TRUE(strPath.startsWith(PyrandelUI::QPyrandelCtrl::GetPictureFolder())) << strPath.toStdString();
        EXPECT_TRUE(QFile::exists(strPath));
        // section('_', -1) keeps the text after the last underscore, for example "0" from a path
        // ending "_0"; sorted, the two suffixes must be "0" and "1".
        listSuffix << strPath.section('_', -1);
    }
    listSuffix.sort();
    EXPECT_EQ(listSuffix, QStringList({"0", "1"}));
    EXPECT_EQ(StripLabelCount(m_pPage), 2);

    // Plan 1 records 10 s before and 30 s after the alarm on this channel.
    const auto text = [](qint64 n) { return QDateTime::fromSecsSinceEpoch(n).toString("yyyy-MM-dd hh:mm:ss"); };
    EXPECT_EQ(pAlarm->vecLinkVideo[0].strStartTime, text(1700000000 - 10));
    EXPECT_EQ(pAlarm->vecLinkVideo[0].strEndTime, text(1700000000 + 30));

    // Handling keeps the tile for "unprocessed" and removes it (labels and files) otherwise.
    const QList<QString> listFile = pAlarm->vecPicPath;
    m_pPage->OnDealWithBtnOkClicked("PIC-1", PyrandelUI::Alarm_DealWith_UnProcess, QString());
    EXPECT_EQ(StripLabelCount(m_pPage), 2);
    m_pPage->OnDealWithBtnOkClicked("PIC-1", PyrandelUI::Alarm_DealWith_Resolve, QString());
    EXPECT_EQ(StripLabelCount(m_pPage), 1); // the placeholder is back
    for (const QString& strPath : listFile)
        EXPECT_FALSE(QFile::exists(strPath));
    EXPECT_NE(m_pPage->FindAlarm("PIC-1"), nullptr); // the record stays for the page's life

    // Uninit removes the whole picture folder. m_pPage is set to null afterwards so TearDown does
    // not uninitialise it a second time.
    m_pPage->Uninit();
    EXPECT_FALSE(QDir(PyrandelUI::QPyrandelCtrl::GetPictureFolder()).exists());
    delete m_pPage;
    m_pPage = nullptr;
}
