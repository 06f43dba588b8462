// The download manager against a picture server that misbehaves on purpose: a task's own deadline holds
// however steadily bytes trickle, bodies beyond the size cap are refused, and TLS failures are logged with
// their reason.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CHostileHttpServer.h"
#include "CLogReader.h"
#include "velmo/CDownLoadManager.h"

using PyrandelTest::CHostileHttpServer;
using Velmo::CDownLoadManager;

namespace {

const char* const kPicture = "/pictures/a.jpg";
// Far below the time the misbehaving answers take whole, far above the deadlines under test.
const qint64 kMustEndWithinMs = 20000;

CHostileHttpServer::Answer Picture(unsigned long long nBytes)
{
    CHostileHttpServer::Answer answer;
    answer.headers.emplace_back("Content-Type", "image/jpeg");
    answer.strBody = CHostileHttpServer::JpegClaiming(60000, 60000);
    answer.nFillBytes = nBytes;
    return answer;
}

struct Case
{
    const char* szName;
    bool bTls;
    bool bTrustServer;
    CHostileHttpServer::Answer answer;
    int nDeadlineMs;
    int nExpected;
    const char* szLogged;
};

void WriteLocalConfig(const QString& strContent)
{
    QFile file(QDir::current().filePath("Localcfg.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(strContent.toUtf8());
}

} // namespace

TEST(DownLoadHostile, EachTaskEndsInTimeWithinItsBoundsAndSaysWhyItFailed)
{
    CHostileHttpServer::Answer lying = Picture(0);
    lying.nContentLength = 900LL * 1024 * 1024;
    CHostileHttpServer::Answer unannounced = Picture(3 * 1024 * 1024);
    unannounced.nContentLength = -2; // no length: the body ends when the connection closes
    CHostileHttpServer::Answer plain = Picture(10);
    const std::vector<Case> cases = {
        // A byte every 100 ms comes well inside the stall time-out: only the task's deadline ends it.
        {"trickleEndsAtTheTaskDeadline", false, false, CHostileHttpServer::Trickled(Picture(2000), 100), 1500,
         CDownLoadManager::DownLoad_TimedOut, "not done within 1500 ms"},
        {"bodyBeyondTheCap", false, false, unannounced, 0, CDownLoadManager::DownLoad_TooLarge, "body exceeds"},
        {"announcedBeyondTheCap", false, false, lying, 0, CDownLoadManager::DownLoad_TooLarge, "bytes announced"},
        {"untrustedCertificate", true, false, plain, 0, CDownLoadManager::DownLoad_NetworkError, "TLS check of"},
        {"trustedCertificate", true, true, plain, 0, CDownLoadManager::DownLoad_Ok, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CHostileHttpServer server;
        CHostileHttpServer::Options options;
        options.bTls = c.bTls;
        ASSERT_TRUE(server.Start(options));
        server.SetAnswer(kPicture, c.answer);
        WriteLocalConfig(c.bTrustServer ? QString("[Https]\ncaFile=%1\n").arg(QString::fromStdString(server.CertPath()))
                                        : QString("[Https]\n"));
        QTemporaryDir dir;
        PyrandelTest::CLogReader log;
        CDownLoadManager manager;
        manager.SetMaxFileSize(1024 * 1024);
        std::vector<int> vecRet;
        QObject::connect(&manager, &CDownLoadManager::SignalDownLoadFinish,
                         [&vecRet](int, int nRet, QString) { vecRet.push_back(nRet); });

        QElapsedTimer timer;
        timer.start();
        manager.AddDownLoadTask(QString::fromStdString(server.Url() + kPicture), dir.filePath("a.jpg"), 1, false,
                                c.nDeadlineMs);
        while (vecRet.empty() && timer.elapsed() < 120000)
            QTest::qWait(10);
        ASSERT_EQ(vecRet.size(), 1u);
        EXPECT_EQ(vecRet[0], c.nExpected) << log.Text().toStdString();
        EXPECT_LT(timer.elapsed(), kMustEndWithinMs);
        EXPECT_EQ(QFile::exists(dir.filePath("a.jpg")), c.nExpected == CDownLoadManager::DownLoad_Ok);
        if (c.szLogged != nullptr) {
            EXPECT_TRUE(log.Text().contains(c.szLogged)) << log.Text().toStdString();
        }
    }
    QFile::remove(QDir::current().filePath("Localcfg.ini"));
}
