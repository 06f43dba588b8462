// Right-click to menu shown on a live window of 16 cells playing from the platform simulator: the time from
// the right button's press on a cell to the first paint of that cell's menu (built afresh from the cell's
// state each time), over BENCH_CLICKS clicks (default 40) spread over the cells. Prints min, median, 90th
// percentile and max in milliseconds. BENCH_STREAM sets the stream type (1 main 1280x720, 2 sub 640x360;
// default 1). By default the platform does not answer rights requests for the whole run (the simulator holds
// them), as the menu must show at once then too; BENCH_RIGHTS_HELD=0 lets it answer. The window's start
// (InitLogic) is timed as well.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "BenchLive.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kCells = 16;

// Notes the first paint of the menu after each press, then closes the menu.
class CMenuWatch : public QObject
{
public:
    Clock::time_point tPress;
    std::vector<double> vecMs;
    std::vector<double> vecBuiltMs; // press to the menu about to show: built, styled, not yet on screen
    bool bWaiting = false;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        auto* pMenu = qobject_cast<QMenu*>(pWatched);
        if (pMenu != nullptr && bWaiting && pEvent->type() == QEvent::Show)
            vecBuiltMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - tPress).count());
        if (pMenu != nullptr && bWaiting && pEvent->type() == QEvent::Paint) {
            bWaiting = false;
            vecMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - tPress).count());
            QTimer::singleShot(0, pMenu, &QMenu::close);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    const int nClicks = qEnvironmentVariableIsSet("BENCH_CLICKS") ? qEnvironmentVariableIntValue("BENCH_CLICKS") : 40;
    const int nStream = qEnvironmentVariableIsSet("BENCH_STREAM") ? qEnvironmentVariableIntValue("BENCH_STREAM") : 1;

    const bool bRightsHeld = !qEnvironmentVariableIsSet("BENCH_RIGHTS_HELD")
                             || qEnvironmentVariableIntValue("BENCH_RIGHTS_HELD") != 0;

    PyrandelTest::CSimServices platform;
    PyrandelTest::CSimServices::Options options;
    options.nRightsHoldMs = bRightsHeld ? 120000 : 0;
    if (!PyrandelBench::StartPlatform(platform, options))
        return 1;
    const QStringList listChannel = PyrandelBench::StreamingChannels();
    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd window(nullptr, 1);
    window.SetUseType(7);
    window.Init(kCells);
    const auto tInit = Clock::now();
    window.InitLogic(&registry);
    const double dInitMs = std::chrono::duration<double, std::milli>(Clock::now() - tInit).count();
    window.SetSplit(kCells);
    window.InitRClickMenu(true, nullptr);
    window.resize(1280, 720);
    window.show();
    for (int i = 0; i < kCells; ++i)
        window.OpenVideo(listChannel.at(i % listChannel.size()), nStream, 0, i, true, false, QString(), false,
                         QString(), QString(), QString(), false);

    // Every cell plays (its first frame painted) before the clicks start.
    Velmo::CSmartVideoWnd* pGrid = window.GetSmartVideoWnd();
    const auto waitStart = Clock::now();
    for (;;) {
        int nPlaying = 0;
        for (int i = 0; i < kCells; ++i) {
            Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(pGrid->GetWindowHwnd(i));
            nPlaying += pSurface && pSurface->GetPaintedFrameCount() > 0 ? 1 : 0;
        }
        if (nPlaying == kCells)
            break;
        if (Clock::now() - waitStart > std::chrono::seconds(30)) {
            std::fprintf(stderr, "only %d of %d cells play\n", nPlaying, kCells);
            return 1;
        }
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }

    CMenuWatch watch;
    // The window's menu is a child of the window: watch every menu's paint.
    app.installEventFilter(&watch);
    for (int n = 0; n < nClicks; ++n) {
        const int nWnd = (n * 5) % kCells;
        QRect rcPlay;
        window.GetVideoPlayRect(nWnd, rcPlay);
        const QPoint pt = rcPlay.center();
        QCursor::setPos(pGrid->mapToGlobal(pt));
        QMouseEvent press(QEvent::MouseButtonPress, pt, pGrid->mapToGlobal(pt), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        watch.bWaiting = true;
        watch.tPress = Clock::now();
        // Returns once the menu has been shown and closed again.
        QApplication::sendEvent(pGrid, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pt, pGrid->mapToGlobal(pt), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(pGrid, &release);
        // The players go on between clicks.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    app.removeEventFilter(&watch);
    window.Uninit();

    if (watch.vecMs.empty() || watch.vecBuiltMs.empty()) {
        std::fprintf(stderr, "no menu was shown\n");
        return 1;
    }
    const auto Print = [&](const char* szWhat, std::vector<double> vecMs) {
        std::sort(vecMs.begin(), vecMs.end());
        std::printf("%s, %d cells playing (stream %d), rights %s, %zu clicks: min %.1f ms, median %.1f ms, "
                    "90%% %.1f ms, max %.1f ms (goal: median <= 50 ms, max <= 100 ms)\n",
                    szWhat, kCells, nStream, bRightsHeld ? "not answered" : "answered", vecMs.size(), vecMs.front(),
                    vecMs[vecMs.size() / 2], vecMs[vecMs.size() * 9 / 10], vecMs.back());
    };
    std::printf("window start (InitLogic), rights %s: %.1f ms\n", bRightsHeld ? "not answered" : "answered", dInitMs);
    Print("right-click to menu built and shown", watch.vecBuiltMs);
    Print("right-click to menu painted", watch.vecMs);
    return 0;
}
