// Opens 16 live cells at once from the platform simulator: time from the open to each cell's first painted frame
// (waited for in a sleeping event loop, noticed when a cell's paint event has drawn a frame), then the GUI
// thread's CPU share (the module's slots plus the cells' painting) beside the whole process's (which adds the
// host players' decoding threads) while the 16 cells play. The live window's share counts its events (queued
// slots, timers, painting) and the slots its objects run through direct connections (timed between Qt's
// slot-begin and slot-end hooks, the ones its test library uses), and the timers that fire in the GUI thread
// are listed by owner. BENCH_SECONDS sets the play time (default 30), BENCH_STREAM the stream type (1 main
// 1280x720, 2 sub 640x360; default 1).
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include "BenchLive.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

// Qt's hooks around every signal emission and directly called slot (exported by QtCore for its test library;
// the same declaration as Qt's own).
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject* caller, int signal_or_method_index, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signal_or_method_index);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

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
    Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(window.GetSmartVideoWnd()->GetWindowHwnd(nWnd));
    return pSurface ? pSurface->GetPaintedFrameCount() : 0;
}

bool IsModuleObject(QObject* pObject)
{
    return pObject && std::strncmp(pObject->metaObject()->className(), "Lvw::", 5) == 0;
}

// Adds up the GUI thread's CPU time spent in the live window's own objects: events delivered to them (queued
// slots and stream results, timers, painting of its frame) and slots of theirs called directly by a signal
// (the host grid's mouse and cell signals, the window's own), each counted once however they nest. Also
// counts the timer events of the GUI thread by the class of the timer's owner.
class CModuleTimingApp : public QApplication
{
public:
    CModuleTimingApp(int& argc, char** argv)
        : QApplication(argc, argv)
    {
        s_pApp = this;
        static QSignalSpyCallbackSet callbacks = {nullptr, &CModuleTimingApp::OnSlotBegin, nullptr,
                                                  &CModuleTimingApp::OnSlotEnd};
        qt_register_signal_spy_callbacks(&callbacks);
    }
    ~CModuleTimingApp() override
    {
        qt_register_signal_spy_callbacks(nullptr);
        s_pApp = nullptr;
    }

    bool notify(QObject* pReceiver, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Timer && IsGuiThread())
            CountTimer(pReceiver);
        bool bResult = false;
        if (m_nDepth > 0 || !IsModuleObject(pReceiver)) {
            bResult = QApplication::notify(pReceiver, pEvent);
        } else {
            Begin();
            bResult = QApplication::notify(pReceiver, pEvent);
            End();
            ++m_nModuleEvents;
        }
        if (pEvent->type() == QEvent::Paint && m_fnAfterPaint)
            m_fnAfterPaint();
        return bResult;
    }
    double ModuleSeconds() const { return m_dModuleSeconds; }
    quint64 ModuleEvents() const { return m_nModuleEvents; }
    quint64 DirectSlots() const { return m_nDirectSlots; }
    std::map<std::string, quint64> TimerEvents() const { return m_mapTimerEvents; }
    void ClearTimerEvents() { m_mapTimerEvents.clear(); }
    // Called after every paint event (GUI thread).
    void SetAfterPaint(std::function<void()> fnAfterPaint) { m_fnAfterPaint = std::move(fnAfterPaint); }

private:
    bool IsGuiThread() const { return QThread::currentThread() == thread(); }
    void Begin()
    {
        if (m_nDepth++ == 0)
            m_dStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    void End()
    {
        if (--m_nDepth == 0)
            m_dModuleSeconds += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m_dStart;
    }
    void CountTimer(QObject* pReceiver)
    {
        // A QTimer is named after its owner: the class of its parent (a member timer has none).
        QObject* pOwner = pReceiver;
        if (qobject_cast<QTimer*>(pReceiver) && pReceiver->parent())
            pOwner = pReceiver->parent();
        std::string strOwner = pOwner->metaObject()->className();
        if (pOwner == pReceiver && qobject_cast<QTimer*>(pReceiver))
            strOwner = "QTimer (member of a window or player)";
        ++m_mapTimerEvents[strOwner];
    }
    // Directly called slots of the module's objects; the hooks run on any thread: only the GUI thread's count.
    static void OnSlotBegin(QObject* pReceiver, int, void**)
    {
        if (s_pApp && s_pApp->IsGuiThread() && IsModuleObject(pReceiver)) {
            if (s_pApp->m_nDepth == 0)
                ++s_pApp->m_nDirectSlots;
            s_pApp->m_vecSlotFrames.push_back(true);
            s_pApp->Begin();
        } else if (s_pApp && s_pApp->IsGuiThread()) {
            s_pApp->m_vecSlotFrames.push_back(false);
        }
    }
    static void OnSlotEnd(QObject*, int)
    {
        if (!s_pApp || !s_pApp->IsGuiThread() || s_pApp->m_vecSlotFrames.empty())
            return;
        const bool bModule = s_pApp->m_vecSlotFrames.back();
        s_pApp->m_vecSlotFrames.pop_back();
        if (bModule)
            s_pApp->End();
    }

    static CModuleTimingApp* s_pApp;
    int m_nDepth = 0;
    double m_dStart = 0.0;
    double m_dModuleSeconds = 0.0;
    quint64 m_nModuleEvents = 0;
    quint64 m_nDirectSlots = 0;
    std::vector<bool> m_vecSlotFrames;
    std::map<std::string, quint64> m_mapTimerEvents;
    std::function<void()> m_fnAfterPaint;
};

CModuleTimingApp* CModuleTimingApp::s_pApp = nullptr;

} // namespace

int main(int argc, char** argv)
{
    CModuleTimingApp app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    const int nSeconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS")
                                                                    : 30;
    const int nStream = qEnvironmentVariableIsSet("BENCH_STREAM") ? qEnvironmentVariableIntValue("BENCH_STREAM") : 1;

    PyrandelTest::CSimServices platform;
    if (!PyrandelBench::StartPlatform(platform))
        return 1;

    // The channels of the simulator's catalog that stream normally; cells beyond them repeat them.
    const QStringList listChannel = PyrandelBench::StreamingChannels();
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
        // A sleeping event loop, as the client's: a cell's first frame is noticed right after the paint event
        // that drew it (a loop of processEvents calls would spin and slow the players down).
        int nStarted = 0;
        QEventLoop starting;
        app.SetAfterPaint([&] {
            for (int i = 0; i < kCells; ++i) {
                if (vecFirstFrameMs[i] < 0 && PaintedFrames(window, i) > 0) {
                    vecFirstFrameMs[i] = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
                    ++nStarted;
                }
            }
            if (nStarted == kCells)
                starting.quit();
        });
        QTimer::singleShot(20000, &starting, &QEventLoop::quit);
        if (nStarted < kCells)
            starting.exec();
        app.SetAfterPaint({});

        const double dOpenCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - dOpenCpu0;
        const double dGui0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double dModule0 = app.ModuleSeconds();
        const quint64 nModuleEvents0 = app.ModuleEvents();
        const quint64 nDirectSlots0 = app.DirectSlots();
        app.ClearTimerEvents();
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
        const quint64 nDirectSlots = app.DirectSlots() - nDirectSlots0;
        const std::map<std::string, quint64> mapTimers = app.TimerEvents();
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
        std::printf("while playing %.1f s: %.1f frames painted per second in all\n", dWall,
                    (nFrames - nFrames0) / dWall);
        std::printf("GUI thread CPU: %.1f %% of one core (the module's events, the host grid's painting)\n",
                    100.0 * dGui / dWall);
        std::printf("  of which the live window's own work: %.2f %% of one core, %llu events and %llu slots called "
                    "directly (goal < 5 %%)\n",
                    100.0 * dModule / dWall, static_cast<unsigned long long>(nModuleEvents),
                    static_cast<unsigned long long>(nDirectSlots));
        std::printf("timers fired in the GUI thread, per second, by owner:\n");
        for (const auto& timer : mapTimers)
            std::printf("  %-40s %7.1f /s\n", timer.first.c_str(), timer.second / dWall);
        std::printf("whole process CPU: %.1f %% of one core (adds the host players' receiving and decoding)\n",
                    100.0 * dProc / dWall);
        // Close means finished: the time from a recording cell's close to its row in the record catalogue
        // (the close finishes the file, its result comes back queued, then the row is written and announced).
        double dCloseToRowMs = -1;
        const Lumora::CPreviewExternal* pRecording = window.GetLiveWndInfo(0)->pPreview;
        if (window.LocalRecord(0) == 0 && pRecording != nullptr) {
            QEventLoop recording;
            QTimer::singleShot(2000, &recording, &QEventLoop::quit);
            recording.exec();
            const auto closed = Clock::now();
            QObject::connect(&window, &Lvw::QRealMonitorWnd::sgnShowRecordNotify, &window, [&] {
                dCloseToRowMs = std::chrono::duration<double, std::milli>(Clock::now() - closed).count();
            });
            window.CloseVideoByWId(0, 0);
            QEventLoop committing;
            QTimer::singleShot(10000, &committing, &QEventLoop::quit);
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &committing, [&] {
                if (dCloseToRowMs >= 0)
                    committing.quit();
            });
            poll.start(1);
            if (dCloseToRowMs < 0)
                committing.exec();
        }
        std::printf("a recording cell closed: its catalogue row committed %.1f ms later (-1: none came)\n",
                    dCloseToRowMs);
        window.CloseAllVideo(0);
        window.Uninit();
    }
    platform.Stop();
    return 0;
}
