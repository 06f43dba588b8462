#pragma once
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace PyrandelTest {

// Turns Qt's run-time warnings about broken connections into test failures. The module connects by
// signal and slot strings; a typo there, a signature that does not match or an argument type a queued
// connection cannot carry only prints a warning and leaves the feature silently dead.
//
// While a guard lives, every Qt message still goes to the handler that was installed before it (QtTest's
// logger, or Qt's default output); those that name a broken connection are counted and handed to the
// fault callback, which the test main points at its framework (a GoogleTest failure, a QtTest FAIL).
// Guards nest: each restores the handler and callback it found. Messages may come from any thread: the
// count is atomic and the callback must be safe to call from any thread.
// Install and remove guards on the main thread only, while no other thread is logging through Qt.
class CQtMessageGuard
{
public:
    using FaultCallback = void (*)(const QString& strMessage);

    explicit CQtMessageGuard(FaultCallback pfnOnFault = nullptr);
    ~CQtMessageGuard();
    CQtMessageGuard(const CQtMessageGuard&) = delete;
    CQtMessageGuard& operator=(const CQtMessageGuard&) = delete;

    // True for the messages Qt prints when a connection or a string-named call cannot work.
    static bool IsConnectionFault(const QString& strMessage);

    // Broken-connection messages seen by any guard since the process started.
    static int FaultCount();

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& strMessage);

    QtMessageHandler m_pfnPrevious = nullptr;
    QtMessageHandler m_pfnOuterForward = nullptr;
    FaultCallback m_pfnOuterOnFault = nullptr;
};

} // namespace PyrandelTest
