// Opens 16 live cells at once from the platform simulator: time from the open to each cell's first painted frame,
// then the GUI thread's CPU share (the module's slots plus the cells' painting) beside the whole process's (which
// adds the host players' decoding threads) while the 16 cells play. BENCH_SECONDS sets the play time (default 30),
// BENCH_STREAM the stream type (1 main 1280x720, 2 sub 640x360; default 1).
#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kCells = 16;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

quint64 PaintedFrames(Lvw::QRealMonitorWnd& window, int nWnd)
{
    Velmo::CVideoSurface* pSurface =
        Velmo::CVideoSurface::FromHandle(window.GetSmartVideoWnd()->GetWindowHwnd(nWnd));
    return pSurface ? pSurface->GetPaintedFrameCount() : 0;
}

// Adds up the GUI thread's CPU time spent in events delivered to the live window's own objects (its slots,
// queued stream results, its timers and painting of its frame), apart from the host grid and players.
class CModuleTimingApp : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (m_nDepth > 0 || !IsModuleObject(pReceiver))
            return QApplication::notify(pReceiver, pEvent);
        ++m_nDepth;
        const double dStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const bool bResult = QApplication::notify(pReceiver, pEvent);
        m_dModuleSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - dStart;
        ++m_nModuleEvents;
        --m_nDepth;
        return bResult;
    }
    double ModuleSeconds() const { return m_dModuleSeconds; }
    quint64 ModuleEvents() const { return m_nModuleEvents; }

private:
    static bool IsModuleObject(QObject* pObject)
    {
        return pObject && std::strncmp(pObject->metaObject()->className(), "Lvw::", 5) == 0;
    }

    int m_nDepth = 0;
    double m_dModuleSeconds = 0.0;
    quint64 m_nModuleEvents = 0;
};

} // namespace

int main(int argc, char** argv)
{
    CModuleTimingApp app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    const int nSeconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 30;
    const int nStream = qEnvironmentVariableIsSet("BENCH_STREAM") ? qEnvironmentVariableIntValue("BENCH_STREAM") : 1;

    PyrandelTest::CSimServices platform;
    QString strError;
    if (!platform.Start(&strError)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(strError));
        return 1;
    }

    // The channels of the simulator's catalog that stream normally; cells beyond them repeat them.
    const QStringList listChannel = {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1",
                                     "1000003$1$0$2", "1000005$1$0$0", "1000006$1$0$0"};
    Orvex::CInterfaceSetManager registry;
    std::vector<double> vecFirstFrameMs(kCells, -1);
    {
        Lvw::QRealMonitorWnd window(nullptr, 1);
        window.SetUseType(7);
        window.Init(kCells);
        window.InitLogic(&registry);
        window.SetSplit(kCells);
        window.resize(1280, 720);
        window.show();
        QCoreApplication::processEvents();

        const double dOpenCpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto opened = Clock::now();
        for (int i = 0; i < kCells; ++i)
            window.OpenVideo(listChannel.at(i % listChannel.size()), nStream, 0, i, true, false, QString(), false,
                             QString(), QString(), QString(), false);
        const auto deadline = opened + std::chrono::seconds(20);
        int nStarted = 0;
        while (nStarted < kCells && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (int i = 0; i < kCells; ++i) {
                if (vecFirstFrameMs[i] < 0 && PaintedFrames(window, i) > 0) {
                    vecFirstFrameMs[i] = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
                    ++nStarted;
                }
            }
        }

        const double dOpenCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - dOpenCpu0;
        const double dGui0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double dModule0 = app.ModuleSeconds();
        const quint64 nModuleEvents0 = app.ModuleEvents();
        const double dProc0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        quint64 nFrames0 = 0;
        for (int i = 0; i < kCells; ++i)
            nFrames0 += PaintedFrames(window, i);
        const auto playStart = Clock::now();
        // A real event loop: it sleeps while there is nothing to do, as the client's does (a loop of
        // processEvents calls would spin and count its own polling as GUI work).
        QEventLoop playing;
        QTimer::singleShot(nSeconds * 1000, &playing, &QEventLoop::quit);
        playing.exec();
        const double dWall = std::chrono::duration<double>(Clock::now() - playStart).count();
        const double dGui = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - dGui0;
        const double dModule = app.ModuleSeconds() - dModule0;
        const quint64 nModuleEvents = app.ModuleEvents() - nModuleEvents0;
        const double dProc = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - dProc0;
        quint64 nFrames = 0;
        for (int i = 0; i < kCells; ++i)
            nFrames += PaintedFrames(window, i);

        std::printf("cells: %d, stream %d, simulator at 10 fps\n", kCells, nStream);
        for (int i = 0; i < kCells; ++i)
            std::printf("  cell %2d  %-16s first frame after %7.1f ms\n", i,
                        qPrintable(listChannel.at(i % listChannel.size())), vecFirstFrameMs[i]);
        std::vector<double> vecSorted = vecFirstFrameMs;
        std::sort(vecSorted.begin(), vecSorted.end());
        std::printf("first frame: fastest %.1f ms, slowest %.1f ms (goal: every cell within 1000 ms; -1 = none)\n",
                    vecSorted.front(), vecSorted.back());
        std::printf("CPU of the whole process from the open until every cell showed a picture: %.0f ms\n",
                    dOpenCpu * 1000.0);
        std::printf("while playing %.1f s: %.1f frames painted per second in all\n", dWall, (nFrames - nFrames0) / dWall);
        std::printf("GUI thread CPU: %.1f %% of one core (the module's events, the host grid's painting)\n",
                    100.0 * dGui / dWall);
        std::printf("  of which the live window's own events: %.2f %% of one core, %llu events (goal < 5 %%)\n",
                    100.0 * dModule / dWall, static_cast<unsigned long long>(nModuleEvents));
        std::printf("whole process CPU: %.1f %% of one core (adds the host players' receiving and decoding)\n",
                    100.0 * dProc / dWall);
        window.CloseAllVideo(0);
        window.Uninit();
    }
    platform.Stop();
    return 0;
}
