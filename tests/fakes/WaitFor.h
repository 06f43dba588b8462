#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

namespace PyrandelTest {

// Runs the event loop until pred() holds or nTimeoutMs have passed; returns pred(). Generous defaults:
// tests run on loaded two-core machines.
template <class Pred>
bool WaitFor(Pred pred, int nTimeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < nTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

} // namespace PyrandelTest
