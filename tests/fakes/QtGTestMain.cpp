// GoogleTest main for every test of Qt code: a QApplication, so widget tests run on a real (offscreen) GUI
// thread, and a guard that fails the test during which Qt reports a broken connection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include "CQtMessageGuard.h"

namespace {

// GoogleTest's assertions may be used from any thread; outside a test the failure still fails the run.
void FailCurrentTest(const QString& strMessage)
{
    ADD_FAILURE() << "Broken connection: " << strMessage.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    // A peer that closes a socket mid-write must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PyrandelTest::CQtMessageGuard guard(&FailCurrentTest);
    QApplication app(argc, argv);
    // Tests write logs and pictures into the working folder: give each run a fresh one.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    if (nResult == 0 && PyrandelTest::CQtMessageGuard::FaultCount() > 0) {
        std::fprintf(stderr, "%d broken connection(s) reported outside the tests\n",
                     PyrandelTest::CQtMessageGuard::FaultCount());
        return 1;
    }
    return nResult;
}
