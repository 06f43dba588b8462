// The download manager against a local HTTP server: what lands on disk, which code each failure reports,
// and that every task reports exactly once, later, on the GUI thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "CAnnouncedToken.h"
#include "CDownloadTestServer.h"
#include "kvl/DPrintLog.h"
#include "velmo/CDownLoadManager.h"

using DownloadTest::CAnnouncedToken;
using DownloadTest::CDownloadTestServer;
using Velmo::CDownLoadManager;

namespace {

// One report of SignalDownLoadFinish as the slot received it. bOnGuiThread says whether the slot
// ran on the application's thread.
struct Finish_t
{
    int nTaskId;
    int nRet;
    QString strFilePath;
    bool bOnGuiThread;
};

// Polls fnDone every 10 ms while QTest::qWait runs the event loop, so queued reports and socket
// events are delivered. Returns false once nTimeoutMs (90 s by default) passes without success.
bool WaitUntil(const std::function<bool()>& fnDone, int nTimeoutMs = 90000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A file that cannot be opened reads as "<missing>". An expected body never equals that, so a
// missing file cannot pass for a zero-byte download.
QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Places an existing file before a download. The size check catches a short write.
void WriteFile(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// A port nothing listens on.
int ClosedPort()
{
    // Listens on port 0 to get a free port from the system, then closes it so connections there
    // are refused. If listening fails, port 1 is used instead.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    const int nPort = server.serverPort();
    server.close();
    return nPort;
}

class DownLoadManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh server, folder and manager. The slot is connected before any task
        // is added, so no report can be missed.
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_dir.isValid());
        m_pManager = std::make_unique<CDownLoadManager>();
        QObject::connect(
            m_pManager.get(), &CDownLoadManager::SignalDownLoadFinish,
            [this](int nTaskId, int nRet, QString strFilePath) {
                // qApp->thread() is the thread that main created QApplication on, so reports must
                // arrive there.
                m_vecFinish.push_back({nTaskId, nRet, strFilePath, QThread::currentThread() == qApp->thread()});
            });
    }

    void TearDown() override
    {
        // The manager goes first, so none of its tasks still talks to the server while Stop runs.
        m_pManager.reset();
        m_server.Stop();
    }

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    bool WaitForFinishes(size_t nCount)
    {
        // Uses >= rather than ==, so a surplus report does not stall the wait. ExpectSettled
        // catches the surplus afterwards.
        return WaitUntil([&] { return m_vecFinish.size() >= nCount; });
    }

    // After the expected reports: no stray second report arrives, and nothing is left pending.
    void ExpectSettled(size_t nCount)
    {
        // The 300 ms lets a late duplicate report arrive before counting. A pending count of 0
        // means no task is left queued or running.
        QTest::qWait(300);
        EXPECT_EQ(m_vecFinish.size(), nCount);
        EXPECT_EQ(m_pManager->GetPendingCount(), 0);
        for (const Finish_t& finish : m_vecFinish)
            EXPECT_TRUE(finish.bOnGuiThread) << "task " << finish.nTaskId;
    }

    // Returns the first report with this id, or null. Duplicates are caught by the count in
    // ExpectSettled.
    const Finish_t* FindFinish(int nTaskId) const
    {
        for (const Finish_t& finish : m_vecFinish) {
            if (finish.nTaskId == nTaskId)
                return &finish;
        }
        return nullptr;
    }

    // Everything in the download folder, hidden files included (a temporary file must not survive).
    QStringList FolderEntries() const
    {
        // QDir::Name sorts the list so it can be compared with a sorted expectation.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    CDownloadTestServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<CDownLoadManager> m_pManager;
    std::vector<Finish_t> m_vecFinish;
};

TEST_F(DownLoadManagerTest, WritesTheExactBytesAndReportsOnceLater)
{
    struct Case_t
    {
        const char* pPath;
        int nSize;
    };
    // Covers an empty body, one byte, a middling size and one just past 3 MiB with an odd tail,
    // over both fixed-length and chunked answers.
    const Case_t aCases[] = {
        {"bytes", 0},      {"bytes", 1},
        {"bytes", 200000}, {"bytes", 3 * 1024 * 1024 + 7},
        {"chunked", 1},    {"chunked", 3 * 1024 * 1024 + 7},
    };
    QStringList listExpected;
    // Task ids run from 100 to 105 in case order. The checking loop below recounts them the same
    // way.
    int nTaskId = 100;
    for (const Case_t& c : aCases) {
        const QString strName = QStringLiteral("%1_%2").arg(c.pPath).arg(c.nSize);
        listExpected << strName;
        // The task id is part of the URL, and the expected bytes are Body(size, id). A file
        // holding another task's data would therefore not match.
        m_pManager->AddDownLoadTask(m_server.Url(QStringLiteral("/%1/%2/%3").arg(c.pPath).arg(c.nSize).arg(nTaskId)),
                                    Path(strName), nTaskId, false);
        ++nTaskId;
    }
    // Reports must come later from the event loop, never while AddDownLoadTask runs, so all six
    // are still pending here.
    EXPECT_TRUE(m_vecFinish.empty()) << "a report came from inside AddDownLoadTask";
    EXPECT_EQ(m_pManager->GetPendingCount(), 6);

    ASSERT_TRUE(WaitForFinishes(6));
    nTaskId = 100;
    for (const Case_t& c : aCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.pPath).arg(c.nSize).toStdString());
        const QString strPath = Path(QStringLiteral("%1_%2").arg(c.pPath).arg(c.nSize));
        const Finish_t* pFinish = FindFinish(nTaskId);
        ASSERT_NE(pFinish, nullptr);
        EXPECT_EQ(pFinish->nRet, CDownLoadManager::DownLoad_Ok);
        EXPECT_EQ(pFinish->strFilePath, strPath);
        EXPECT_TRUE(ReadFile(strPath) == CDownloadTestServer::Body(c.nSize, nTaskId));
        ++nTaskId;
    }
    ExpectSettled(6);
    listExpected.sort();
    // Only the six target names may remain, with no temporary or partial file beside them.
    EXPECT_EQ(FolderEntries(), listExpected);
}

TEST_F(DownLoadManagerTest, FailuresReportTheirCodeAndLeaveNoFile)
{
    struct Case_t
    {
        QString strUrl;
        int nExpected;
    };
    const std::vector<Case_t> vecCases = {
        {m_server.Url("/status/404"), CDownLoadManager::DownLoad_HttpError},
        {m_server.Url("/status/500"), CDownLoadManager::DownLoad_HttpError},
        {m_server.Url("/status/401"), CDownLoadManager::DownLoad_HttpError},
        // Not followed: the token must not travel on to an address nobody named.
        {m_server.Url("/redirect"), CDownLoadManager::DownLoad_HttpError},
        {m_server.Url("/short"), CDownLoadManager::DownLoad_NetworkError},
        {QStringLiteral("http://127.0.0.1:%1/bytes/10/1").arg(ClosedPort()), CDownLoadManager::DownLoad_NetworkError},
        // Stops mid-body: the stall time-out.
        {m_server.Url("/stall"), CDownLoadManager::DownLoad_TimedOut},
        // Never stalls, never ends: the total time-out.
        {m_server.Url("/trickle"), CDownLoadManager::DownLoad_TimedOut},
        // Announced too large, and found too large while counting.
        {m_server.Url("/bytes/2000000/1"), CDownLoadManager::DownLoad_TooLarge},
        {m_server.Url("/chunked/2000000/1"), CDownLoadManager::DownLoad_TooLarge},
    };
    // The parallel limit equals the case count, so all cases start together and the time-outs are
    // measured from about the same moment. The 1 MiB cap (1048576) is below the 2000000-byte
    // bodies.
    m_pManager->SetMaxParallel(static_cast<int>(vecCases.size()));
    m_pManager->SetStallTimeoutMs(2000);
    m_pManager->SetTotalTimeoutMs(5000);
    m_pManager->SetMaxFileSize(1024 * 1024);
    for (size_t i = 0; i < vecCases.size(); ++i)
        m_pManager->AddDownLoadTask(vecCases[i].strUrl, Path(QString::number(i)), static_cast<int>(i), false);

    ASSERT_TRUE(WaitForFinishes(vecCases.size()));
    for (size_t i = 0; i < vecCases.size(); ++i) {
        SCOPED_TRACE(vecCases[i].strUrl.toStdString());
        const Finish_t* pFinish = FindFinish(static_cast<int>(i));
        ASSERT_NE(pFinish, nullptr);
        EXPECT_EQ(pFinish->nRet, vecCases[i].nExpected);
        // The report names the target path exactly as it was given to AddDownLoadTask.
        EXPECT_EQ(pFinish->strFilePath, Path(QString::number(i)));
    }
    ExpectSettled(vecCases.size());
    // Every case fails, so the folder must be empty: a failed download keeps nothing it wrote.
    EXPECT_EQ(FolderEntries(), QStringList()) << "a partial or temporary file was left";
}

TEST_F(DownLoadManagerTest, BadUrlsAreReportedLaterOnce)
{
    // Covers empty, blank, plain-text, relative, non-HTTP schemes, a missing host and a space in
    // the host. Each must end as DownLoad_BadUrl, reported once and later, with no file.
    const QStringList listUrls = {
        "",
        "   ",
        "not a url",
        "/pictures/a.jpg",
        "ftp://127.0.0.1/a.jpg",
        "file:///etc/hostname",
        "http://",
        "http://exa mple.com/a.jpg",
    };
    for (int i = 0; i < listUrls.size(); ++i)
        m_pManager->AddDownLoadTask(listUrls[i], Path(QString::number(i)), i, false);
    EXPECT_TRUE(m_vecFinish.empty()) << "a report came from inside AddDownLoadTask";

    ASSERT_TRUE(WaitForFinishes(listUrls.size()));
    for (int i = 0; i < listUrls.size(); ++i) {
        SCOPED_TRACE(listUrls[i].toStdString());
        const Finish_t* pFinish = FindFinish(i);
        ASSERT_NE(pFinish, nullptr);
        EXPECT_EQ(pFinish->nRet, CDownLoadManager::DownLoad_BadUrl);
    }
    ExpectSettled(listUrls.size());
    EXPECT_EQ(FolderEntries(), QStringList());
}

TEST_F(DownLoadManagerTest, UnwritableTargetsFailWithWriteFailed)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("adir"));
    struct Case_t
    {
        QString strFilePath;
        bool bOverwrite;
    };
    // A path in a missing folder, an empty path, and a folder in the way each end as
    // DownLoad_WriteFailed.
    const std::vector<Case_t> vecCases = {
        {Path("missing/folder/pic"), false},
        {QString(), false},
        {Path("adir"), true}, // a folder in the way of the rename
    };
    for (size_t i = 0; i < vecCases.size(); ++i)
        m_pManager->AddDownLoadTask(m_server.Url("/bytes/100/1"), vecCases[i].strFilePath, static_cast<int>(i),
                                    vecCases[i].bOverwrite);

    ASSERT_TRUE(WaitForFinishes(vecCases.size()));
    for (size_t i = 0; i < vecCases.size(); ++i) {
        SCOPED_TRACE(vecCases[i].strFilePath.toStdString());
        const Finish_t* pFinish = FindFinish(static_cast<int>(i));
        ASSERT_NE(pFinish, nullptr);
        EXPECT_EQ(pFinish->nRet, CDownLoadManager::DownLoad_WriteFailed);
    }
    ExpectSettled(vecCases.size());
    // The folder in the way survives, and nothing was written into it.
    EXPECT_EQ(FolderEntries(), QStringList{"adir"});
    EXPECT_TRUE(QDir(Path("adir")).isEmpty());
}

TEST_F(DownLoadManagerTest, ExistingFileIsKeptUnlessOverwriteIsAsked)
{
    WriteFile(Path("kept"), "old");
    WriteFile(Path("replaced"), "old");
    // Task 1 finds its file already there and keeps it. Task 2 may overwrite and so replaces it.
    m_pManager->AddDownLoadTask(m_server.Url("/bytes/100/1"), Path("kept"), 1, false);
    m_pManager->AddDownLoadTask(m_server.Url("/bytes/100/2"), Path("replaced"), 2, true);
    // The file appears while the body is on its way: the finished download must not replace it.
    m_pManager->AddDownLoadTask(m_server.Url("/gated/100/3"), Path("raced"), 3, false);
    // Waits until the gated request is held at the server. Only then is "raced" created, so the
    // file appears after the task started but before its body is complete. Release lets the body
    // go on.
    ASSERT_TRUE(WaitUntil([&] { return m_server.WaitingArrivals() == 1; }));
    WriteFile(Path("raced"), "old");
    m_server.Release();

    ASSERT_TRUE(WaitForFinishes(3));
    ASSERT_NE(FindFinish(1), nullptr);
    ASSERT_NE(FindFinish(2), nullptr);
    ASSERT_NE(FindFinish(3), nullptr);
    EXPECT_EQ(FindFinish(1)->nRet, CDownLoadManager::DownLoad_FileExists);
    EXPECT_EQ(ReadFile(Path("kept")), QByteArray("old"));
    EXPECT_EQ(FindFinish(2)->nRet, CDownLoadManager::DownLoad_Ok);
    EXPECT_TRUE(ReadFile(Path("replaced")) == CDownloadTestServer::Body(100, 2));
    EXPECT_EQ(FindFinish(3)->nRet, CDownLoadManager::DownLoad_FileExists);
    EXPECT_EQ(ReadFile(Path("raced")), QByteArray("old"));
    ExpectSettled(3);
    // The sorted listing holds exactly the three targets and nothing temporary.
    EXPECT_EQ(FolderEntries(), (QStringList{"kept", "raced", "replaced"}));
}

TEST_F(DownLoadManagerTest, SendsTheSessionTokenAndNeverLogsIt)
{
    const std::string strToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0-session";
    {
        // Waiting inside the scope keeps the token announced until tasks 1 and 2 have both
        // finished. Task 3 starts only after the scope ends.
        CAnnouncedToken session(strToken);
        m_pManager->AddDownLoadTask(m_server.Url("/token"), Path("with"), 1, false);
        m_pManager->AddDownLoadTask(m_server.Url("/status/404"), Path("failed"), 2, false);
        ASSERT_TRUE(WaitForFinishes(2));
    }
    m_pManager->AddDownLoadTask(m_server.Url("/token"), Path("without"), 3, false);
    ASSERT_TRUE(WaitForFinishes(3));
    ExpectSettled(3);

    // Only the /token requests are recorded. Task 1 carries the announced token and task 3 carries
    // none; the 404 request adds no entry.
    EXPECT_EQ(m_server.Tokens(), (std::vector<std::string>{strToken, "<none>"}));
    EXPECT_EQ(FindFinish(1)->nRet, CDownLoadManager::DownLoad_Ok);
    EXPECT_EQ(FindFinish(2)->nRet, CDownLoadManager::DownLoad_HttpError);
    QFile log(QString::fromStdString(kvl::DPrintLog::instance()->GetLogFile()));
    // If the log cannot be opened, these checks are skipped. Otherwise the 404 must be logged and
    // the token must appear nowhere in the log.
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains("HTTP status 404")) << "the failure should be logged";
        EXPECT_FALSE(text.contains(QByteArray::fromStdString(strToken)));
    }
}

TEST_F(DownLoadManagerTest, FiftyTasksReportEachOnceWithinTheParallelLimit)
{
    const int nTasks = 50;
    // The server's MaxSlowInFlight must never exceed this limit. Each task has its own size (1000
    // + i) and id, so a file's contents identify its task.
    m_pManager->SetMaxParallel(4);
    for (int i = 0; i < nTasks; ++i)
        m_pManager->AddDownLoadTask(m_server.Url(QStringLiteral("/slow/%1/%2").arg(1000 + i).arg(i)),
                                    Path(QString::number(i)), i, false);
    EXPECT_EQ(m_pManager->GetPendingCount(), nTasks);

    ASSERT_TRUE(WaitForFinishes(nTasks));
    ExpectSettled(nTasks);
    std::set<int> setIds;
    for (const Finish_t& finish : m_vecFinish) {
        setIds.insert(finish.nTaskId);
        EXPECT_EQ(finish.nRet, CDownLoadManager::DownLoad_Ok) << "task " << finish.nTaskId;
        EXPECT_TRUE(ReadFile(finish.strFilePath) == CDownloadTestServer::Body(1000 + finish.nTaskId, finish.nTaskId))
            << "task " << finish.nTaskId;
    }
    // Fifty distinct ids running from 0 to 49, with fifty reports in all, mean each task reported
    // exactly once.
    EXPECT_EQ(setIds.size(), static_cast<size_t>(nTasks));
    EXPECT_EQ(*setIds.begin(), 0);
    EXPECT_EQ(*setIds.rbegin(), nTasks - 1);
    EXPECT_LE(m_server.MaxSlowInFlight(), 4);
    EXPECT_EQ(FolderEntries().size(), nTasks);
}

TEST_F(DownLoadManagerTest, CancelAllReportsEveryPendingTaskOnceLater)
{
    m_pManager->SetMaxParallel(4);
    for (int i = 0; i < 6; ++i)
        m_pManager->AddDownLoadTask(m_server.Url("/stall"), Path(QString::number(i)), i, false);
    // With a limit of 4, four stalled requests reach the server and two stay queued in the
    // manager. All six count as pending.
    ASSERT_TRUE(WaitUntil([&] { return m_server.WaitingArrivals() == 4; }));
    EXPECT_EQ(m_pManager->GetPendingCount(), 6);

    // All six must be reported as DownLoad_Cancelled, later, including the two never sent.
    // WaitingArrivals staying at 4 shows the queued tasks were dropped, not sent.
    m_pManager->CancelAll();
    EXPECT_TRUE(m_vecFinish.empty()) << "a report came from inside CancelAll";
    ASSERT_TRUE(WaitForFinishes(6));
    ExpectSettled(6);
    std::set<int> setIds;
    for (const Finish_t& finish : m_vecFinish) {
        setIds.insert(finish.nTaskId);
        EXPECT_EQ(finish.nRet, CDownLoadManager::DownLoad_Cancelled) << "task " << finish.nTaskId;
    }
    EXPECT_EQ(setIds.size(), 6u);
    EXPECT_EQ(m_server.WaitingArrivals(), 4) << "a queued task was sent after CancelAll";
    EXPECT_EQ(FolderEntries(), QStringList());

    // The manager goes on working.
    m_pManager->AddDownLoadTask(m_server.Url("/bytes/10/1"), Path("after"), 7, false);
    // Seven reports in all: the six cancellations plus task 7.
    ASSERT_TRUE(WaitForFinishes(7));
    EXPECT_EQ(FindFinish(7)->nRet, CDownLoadManager::DownLoad_Ok);
}

TEST_F(DownLoadManagerTest, DestructionStopsQuietlyAndRemovesTemporaryFiles)
{
    // Two stalled downloads run and one stays queued.
    m_pManager->SetMaxParallel(2);
    for (int i = 0; i < 3; ++i)
        m_pManager->AddDownLoadTask(m_server.Url("/stall"), Path(QString::number(i)), i, false);
    ASSERT_TRUE(WaitUntil([&] { return m_server.WaitingArrivals() == 2; }));
    // Half of each body is written by now (where the system offers unnamed temporary files they stay unseen).
    QTest::qWait(200);
    m_pManager->AddDownLoadTask(QString(), Path("bad"), 9, false); // its report is queued, not delivered

    // Destroying the manager mid-download must deliver no report, not even the one already queued
    // for the empty URL, and must leave no file. The 300 ms wait gives any stray report time to
    // appear.
    m_pManager.reset();
    QTest::qWait(300);
    EXPECT_TRUE(m_vecFinish.empty());
    EXPECT_EQ(FolderEntries(), QStringList());
}

} // namespace
