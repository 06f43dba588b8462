#include "QtTestMain.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>

#include "CQtMessageGuard.h"

namespace PyrandelTest {

namespace {

std::unique_ptr<CQtMessageGuard> g_pOuterGuard;
// True while QtTest runs test functions on the main thread; only then may a failure be recorded there.
std::atomic<bool> g_bInTestRun{false};

bool OnMainThread()
{
    QCoreApplication* pApp = QCoreApplication::instance();
    return pApp && QThread::currentThread() == pApp->thread();
}

// QtTest's result bookkeeping belongs to the main thread; elsewhere the count fails the run at the end.
void FailCurrentTestFunction(const QString& strMessage)
{
    if (g_bInTestRun && OnMainThread())
        QTest::qFail(qPrintable(QStringLiteral("Broken connection: ") + strMessage), __FILE__, __LINE__);
}

} // namespace

CQtTestSetUp::CQtTestSetUp()
{
    g_pOuterGuard = std::make_unique<CQtMessageGuard>(&FailCurrentTestFunction);
}

CQtTestSetUp::~CQtTestSetUp()
{
    g_pOuterGuard.reset();
}

int RunQtTest(QObject* pTestObject, int argc, char** argv)
{
    // QtTest installs its own message handler while it runs (for its log and QTest::ignoreMessage) and
    // does not pass messages on, so the guard goes on top of it for the run.
    QTest::qInit(pTestObject, argc, argv);
    int nResult = 0;
    {
        CQtMessageGuard guard(&FailCurrentTestFunction);
        g_bInTestRun = true;
        nResult = QTest::qRun();
        g_bInTestRun = false;
    }
    QTest::qCleanup();
    // Also those of the test object's constructor, seen by the outer guard before QtTest ran.
    const int nFaults = CQtMessageGuard::FaultCount();
    if (nResult == 0 && nFaults > 0) {
        std::fprintf(stderr, "%d broken connection(s) reported outside the test functions\n", nFaults);
        return 1;
    }
    return nResult;
}

} // namespace PyrandelTest
