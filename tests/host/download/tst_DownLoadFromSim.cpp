// Alarm snapshots from the platform simulator over HTTPS: the peer is trusted only through the configured
// caFile, and the picture server wants the session token.
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "CAnnouncedToken.h"
#include "SimProcess.h"
#include "velmo/CDownLoadManager.h"

using DownloadTest::CAnnouncedToken;
using Velmo::CDownLoadManager;

namespace {

// The picture's path on the simulator. It is named as the alarm's picture, and it is also appended
// to the announced image address to form the manager's URL.
const char kPicturePath[] = "/pictures/download-test/snapshot-1.jpg";

// The client checks the simulator's certificate against its PEM file. The suite's own setup
// therefore reaches the same peer that the manager may reach only through caFile. Time-outs are in
// seconds: 30 to connect, 60 to read.
std::unique_ptr<httplib::SSLClient> VerifyingClient(const PyrandelTest::CSimProcess& sim)
{
    auto pClient = std::make_unique<httplib::SSLClient>("127.0.0.1", sim.Port());
    pClient->set_ca_cert_path(sim.CertPath().toStdString());
    pClient->enable_server_certificate_verification(true);
    pClient->set_connection_timeout(30);
    pClient->set_read_timeout(60);
    return pClient;
}

// Returns the object under "data" in a JSON answer. A failed request, a status other than 200, or
// a body that is not a JSON object all give an empty object, so the caller sees an empty token or
// address.
QJsonObject DataOf(const httplib::Result& result)
{
    if (!result || result->status != 200)
        return QJsonObject();
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("data").toObject();
}

class DownLoadFromSimTest : public testing::Test
{
protected:
    // Runs once for the suite: start the simulator, log in, ask for the image address, publish one
    // alarm and fetch its picture. The fetched bytes become the reference for every download.
    // Failures are recorded, not asserted, so SetUp can fail each test with the reason and the
    // simulator's output.
    static void SetUpTestSuite()
    {
        s_pSim = new PyrandelTest::CSimProcess();
        QString strError;
        if (!s_pSim->Start(&strError)) {
            s_strSetupError = "simulator: " + strError.toStdString();
            return;
        }
        auto pClient = VerifyingClient(*s_pSim);
        s_strToken = DataOf(pClient->Post("/videoService/accounts/authorize",
                                          R"({"userName": "admin", "password": "admin123"})", "application/json"))
                         .value("token")
                         .toString()
                         .toStdString();
        if (s_strToken.empty()) {
            s_strSetupError = "login failed";
            return;
        }
        // The same header guards both the subscribe address and the picture itself.
        const httplib::Headers headers = {{"X-Subject-Token", s_strToken}};
        s_strImageAddress = DataOf(pClient->Get("/videoService/eventCenter/messages/subscribeAddress", headers))
                                .value("imageAddress")
                                .toString();
        const std::string strAlarm = std::string(R"({"alarmCode": "DL-1", "alarmType": "15771", "deviceName": "Gate A",
            "channelName": "Gate A thermal", "info": {"highTemp": 38.4}, "alarmPicture": ")")
                                     + kPicturePath + "\"}";
        const auto published = pClient->Post("/sim/alarms", strAlarm, "application/json");
        const auto picture = pClient->Get(kPicturePath, headers);
        // Every check is needed. Without an address, the manager's URL would be the bare path.
        // Without the picture, there is nothing to compare the downloads with.
        if (s_strImageAddress.isEmpty() || !published || published->status != 200 || !picture
            || picture->status != 200) {
            s_strSetupError = "cannot publish the alarm or read its picture";
            return;
        }
        s_expectedPicture = QByteArray::fromStdString(picture->body);
    }

    static void TearDownTestSuite()
    {
        delete s_pSim;
        s_pSim = nullptr;
    }

    void SetUp() override
    {
        // s_pSim is created before Start, even when Start fails, so its output can be printed
        // here.
        ASSERT_TRUE(s_strSetupError.empty()) << s_strSetupError << "\n" << s_pSim->Output().toStdString();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Removing the file keeps one test's Https settings out of the next manager's configuration in
    // the shared working folder.
    void TearDown() override { QFile::remove("Localcfg.ini"); }

    // Https is always enabled. An empty strCaFile leaves the caFile key out, which is the "no
    // caFile" case.
    static void WriteLocalcfg(const QString& strCaFile)
    {
        QFile file("Localcfg.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Https]\nenable=1\n");
        if (!strCaFile.isEmpty())
            file.write("caFile=" + strCaFile.toUtf8() + "\n");
    }

    // One download by a fresh manager (no connection of an earlier case is reused); its code.
    int Download(const QString& strFilePath)
    {
        CDownLoadManager manager;
        // -1 matches no expected code, so a task that never reports cannot pass as any case.
        int nRet = -1;
        int nReports = 0;
        QObject::connect(&manager, &CDownLoadManager::SignalDownLoadFinish, [&](int nTaskId, int nCode, QString) {
            EXPECT_EQ(nTaskId, 42);
            nRet = nCode;
            ++nReports;
        });
        // Task id 42 is checked in the slot. False keeps an existing file rather than overwriting
        // it, and each case writes to a fresh name.
        manager.AddDownLoadTask(s_strImageAddress + kPicturePath, strFilePath, 42, false);
        QElapsedTimer timer;
        timer.start();
        // Waits up to 90 s for the first report, then 100 ms more, so that a second report would
        // still be counted by the check below.
        while (nReports == 0 && timer.elapsed() < 90000)
            QTest::qWait(10);
        QTest::qWait(100);
        EXPECT_EQ(nReports, 1);
        return nRet;
    }

    static PyrandelTest::CSimProcess* s_pSim;
    static std::string s_strSetupError;
    static std::string s_strToken;
    static QString s_strImageAddress;
    static QByteArray s_expectedPicture;
    QTemporaryDir m_dir;
};

PyrandelTest::CSimProcess* DownLoadFromSimTest::s_pSim = nullptr;
std::string DownLoadFromSimTest::s_strSetupError;
std::string DownLoadFromSimTest::s_strToken;
QString DownLoadFromSimTest::s_strImageAddress;
QByteArray DownLoadFromSimTest::s_expectedPicture;

TEST_F(DownLoadFromSimTest, SnapshotOverVerifiedTls)
{
    // The certificate also reachable by a path relative to the working folder.
    ASSERT_TRUE(QDir().mkpath("certs"));
    // QFile::copy does not replace an existing file, so a copy left by an earlier test is removed
    // first.
    QFile::remove("certs/sim.pem");
    ASSERT_TRUE(QFile::copy(s_pSim->CertPath(), "certs/sim.pem"));

    struct Case_t
    {
        const char* pName;
        QString strCaFile;
        std::string strToken;
        int nExpected;
    };
    // Two ways of naming the certificate succeed. Without caFile the peer is not trusted, so the
    // download fails as a network error. A good chain with a foreign token gets an HTTP error from
    // the server.
    const Case_t aCases[] = {
        {"absolute caFile", s_pSim->CertPath(), s_strToken, CDownLoadManager::DownLoad_Ok},
        {"relative caFile", "certs/sim.pem", s_strToken, CDownLoadManager::DownLoad_Ok},
        {"no caFile", QString(), s_strToken, CDownLoadManager::DownLoad_NetworkError},
        {"wrong token", s_pSim->CertPath(), "not-the-session-token", CDownLoadManager::DownLoad_HttpError},
    };
    for (const Case_t& c : aCases) {
        SCOPED_TRACE(c.pName);
        WriteLocalcfg(c.strCaFile);
        // The token is announced only for this iteration's download.
        CAnnouncedToken session(c.strToken);
        // Each case has its own file, named after the case, so the final count can tell good
        // downloads from failed ones.
        const QString strFilePath = m_dir.filePath(c.pName);
        EXPECT_EQ(Download(strFilePath), c.nExpected);
        if (c.nExpected == CDownLoadManager::DownLoad_Ok) {
            QFile file(strFilePath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray picture = file.readAll();
            // A JPEG starts with the start-of-image marker FF D8, so a saved body that is not a
            // picture fails here.
            EXPECT_TRUE(picture.startsWith("\xFF\xD8")) << "not a JPEG";
            EXPECT_TRUE(picture == s_expectedPicture);
        } else {
            EXPECT_FALSE(QFile::exists(strFilePath));
        }
    }
    // Two of the four cases expect DownLoad_Ok. Hidden files are counted too, so a temporary file
    // left by a failed case would raise the count.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "only the two good pictures";
}

} // namespace
