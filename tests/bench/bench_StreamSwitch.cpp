// Stream switching of a live cell, measured end to end with the host's real player against the simulator:
// the time from the operator's switch from the main stream to sub stream 1 until the cell has the sub
// stream's first picture (the first-picture result of the new stream), and the same back to the main
// stream. BENCH_ROUNDS sets the number of round trips (default 20).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "BenchLive.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"

namespace {

constexpr const char* kChannel = "1000001$1$0$0"; // Gate A thermal: both sub streams
constexpr int kTimeoutMs = 10000;

// Runs the event loop until fnDone or the time-out; false on the time-out.
template <class F>
bool Until(F fnDone)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void Print(const char* szName, std::vector<double> vecMs)
{
    if (vecMs.empty())
        return;
    std::sort(vecMs.begin(), vecMs.end());
    std::printf("%-28s n=%zu  median %.0f ms  p90 %.0f ms  max %.0f ms\n", szName, vecMs.size(),
                vecMs[vecMs.size() / 2], vecMs[vecMs.size() * 9 / 10], vecMs.back());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(6);
    const int nRounds = std::getenv("BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("BENCH_ROUNDS"))) : 20;

    PyrandelTest::CSimServices platform;
    if (!PyrandelBench::StartPlatform(platform))
        return 1;
    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd window(nullptr, 1);
    PyrandelBench::PrepareLiveWindow(window, registry, 7, 4);
    Velmo::CSmartVideoWnd* pGrid = window.GetSmartVideoWnd();

    long nFirstHandle = -1;
    QObject::connect(&window, &Lvw::QRealMonitorWnd::sgnRealMonitorFirstStream, &window,
                     [&](int nResult, long nHandle) {
                         if (nResult == 0)
                             nFirstHandle = nHandle;
                     });
    window.OpenVideo(kChannel, 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false);
    if (!Until([&] { return pGrid->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying; })) {
        std::fprintf(stderr, "the main stream did not play\n");
        return 1;
    }

    const Lvw::WndChannel_Info_t* pInfo = window.GetLiveWndInfo(0);
    std::vector<double> vecToSub;
    std::vector<double> vecToMain;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        for (int nType : {2, 1}) {
            nFirstHandle = -1;
            QElapsedTimer timer;
            timer.start();
            if (nType == 2)
                window.SwitchToSubStream1(0);
            else
                window.SwitchToMainStream(0);
            const long nHandle = pInfo->pPreview ? pInfo->pPreview->GetObjectHandle() : -1;
            if (!Until([&] { return nFirstHandle == nHandle; })) {
                std::fprintf(stderr, "round %d: no first picture of stream %d\n", nRound, nType);
                return 1;
            }
            (nType == 2 ? vecToSub : vecToMain).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("Stream switch of one cell to the first picture of the new stream (simulator, %d fps MJPEG):\n", 10);
    Print("main -> sub stream 1", vecToSub);
    Print("sub stream 1 -> main", vecToMain);
    window.Uninit();
    platform.Stop();
    return 0;
}
