// PTZ of the live window, measured end to end with the host's real services:
//  1. button press to the request on the wire (a recording platform in this process takes the PTZ
//     requests and notes when each arrives);
//  2. button press to the first painted frame that shows the simulator's camera moved (10 frames a second);
//  3. a storm of 50 wheel notches 10 ms apart: the starts and stops the window asks for and the ones that
//     reach the wire.
// BENCH_ROUNDS sets the rounds of 1 (default 50) and 2 (default 10).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <httplib.h>

#include "BenchLive.h"
#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "mekan/CDeviceFunctionManager.h"
#include "mekan/CPtzService.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/CPlatformSession.h"
#include "velmo/CFrameSink.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPtzChannel = "1000001$1$0$0";

// Takes a login and PTZ requests, noting when each PTZ request arrived and its body.
class CRecordingPlatform
{
public:
    struct Arrival
    {
        Clock::time_point t;
        std::string strPath;
        std::string strBody;
    };

    bool Start()
    {
        m_server.Post("/videoService/accounts/authorize", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"code":1000,"desc":"ok","data":{"token":"bench","userId":"1","userName":"admin"}})",
                            "application/json");
        });
        m_server.Post("/videoService/ptz/(direction|control)",
                      [this](const httplib::Request& req, httplib::Response& res) {
                          {
                              std::lock_guard<std::mutex> lock(m_mutex);
                              m_vecArrivals.push_back({Clock::now(), req.path, req.body});
                          }
                          res.set_content(R"({"code":1000,"desc":"success"})", "application/json");
                      });
        m_nPort = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return m_nPort > 0;
    }
    ~CRecordingPlatform()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_nPort; }
    std::vector<Arrival> Arrivals()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecArrivals;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecArrivals.clear();
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_nPort = 0;
    std::mutex m_mutex;
    std::vector<Arrival> m_vecArrivals;
};

template <class Pred>
bool Spin(Pred pred, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < nTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return pred();
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Print(const char* szWhat, std::vector<double> vecMs, const char* szGoal)
{
    if (vecMs.empty()) {
        std::printf("%-44s no samples\n", szWhat);
        return;
    }
    std::sort(vecMs.begin(), vecMs.end());
    const double dMedian = vecMs[vecMs.size() / 2];
    const double dP95 = vecMs[std::min(vecMs.size() - 1, vecMs.size() * 95 / 100)];
    std::printf("%-44s n=%zu median %.1f ms, p95 %.1f ms, max %.1f ms (goal %s)\n", szWhat, vecMs.size(), dMedian, dP95,
                vecMs.back(), szGoal);
}

// Mean absolute difference of a band of the picture above the people's heads and right of the caption: a
// still camera paints it the same in every frame, a turning one slides the room's windows through it.
double BandDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    const int nTop = a.height() * 5 / 100, nBottom = a.height() * 24 / 100;
    const int nLeft = a.width() * 35 / 100, nRight = a.width() - 2;
    double dSum = 0.0;
    int nCount = 0;
    for (int y = nTop; y < nBottom; y += 2) {
        for (int x = nLeft; x < nRight; x += 2) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            dSum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++nCount;
        }
    }
    return nCount ? dSum / nCount / 3.0 : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(6);
    const int nRounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 50;

    PyrandelTest::CSimServices platform;
    if (!PyrandelBench::StartPlatform(platform))
        return 1;
    auto* pDeviceFunction = dynamic_cast<Mekan::CDeviceFunctionManager*>(
        platform.Services()->GetServices().pDeviceFunctionManager);
    Mekan::CPtzService* pPtz = pDeviceFunction ? pDeviceFunction->GetPtzService() : nullptr;
    if (!pPtz)
        return 1;

    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd window(nullptr, 1);
    PyrandelBench::PrepareLiveWindow(window, registry, 7, 4);
    window.CreatePtzBtnMgr();
    Velmo::CSmartVideoWnd* pGrid = window.GetSmartVideoWnd();
    window.OpenVideo(kPtzChannel, 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false);
    Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(window.GetWndHwnd(0));
    if (!pSurface || !Spin([&] { return pSurface->GetFrameSink()->GetFrameCount() >= 3; }, 60000)) {
        std::fprintf(stderr, "the PTZ camera does not play\n");
        return 1;
    }
    QPushButton* pRight = pGrid->findChild<QPushButton*>("BTN_RIGHT");
    QPushButton* pLeft = pGrid->findChild<QPushButton*>("BTN_LEFT");
    pGrid->SetWndVideoSelected(0);
    // The buttons act on the cell they were placed over; the pointer is not moved here.
    QRect rcWnd;
    QPoint ptGlobal;
    pGrid->GetWndMgrSize(0, rcWnd, ptGlobal);
    window.GetPtzControl()->OnMouseMoved();
    window.GetPtzControl()->OnHoverTick(0);

    // 1. Press to the request on the wire.
    CRecordingPlatform recorder;
    QTemporaryDir work;
    std::ofstream(work.filePath("Localcfg.ini").toStdString()) << "[Https]\nenable=0\n";
    Orvex::CPlatformSession::Options options;
    options.strWorkDir = work.path().toStdString();
    if (!recorder.Start())
        return 1;
    auto pRecordSession = Orvex::CPlatformSession::Create("127.0.0.1:" + std::to_string(recorder.Port()), options);
    if (pRecordSession->Login("admin", "admin123") != Orvex::Platform_Ok)
        return 1;
    pPtz->SetSessionProvider([pRecordSession] { return pRecordSession; });
    std::vector<double> vecWire;
    for (int i = 0; i < nRounds; ++i) {
        for (const char* szSignal : {"pressed", "released"}) {
            recorder.Clear();
            const Clock::time_point tPress = Clock::now();
            QMetaObject::invokeMethod(pRight, szSignal);
            if (!Spin([&] { return !recorder.Arrivals().empty(); }, 10000)) {
                std::fprintf(stderr, "no request arrived\n");
                return 1;
            }
            vecWire.push_back(Ms(recorder.Arrivals().front().t - tPress));
        }
    }
    Print("button press to request on the wire", vecWire, "<= 20 ms");

    // 3. Wheel storm: 50 notches 10 ms apart.
    recorder.Clear();
    for (int i = 0; i < 50; ++i) {
        window.OnMouseSimPtzWndWheel(0, 120);
        Spin([] { return false; }, 10);
    }
    Spin(
        [&] {
            const auto vecArrivals = recorder.Arrivals();
            return !vecArrivals.empty() && vecArrivals.back().strBody.find("\"stop\":true") != std::string::npos;
        },
        10000);
    int nStarts = 0, nStops = 0;
    for (const auto& arrival : recorder.Arrivals())
        (arrival.strBody.find("\"stop\":true") != std::string::npos ? nStops : nStarts) += 1;
    std::printf("%-44s 50 notches: %d starts and %d stop(s) on the wire\n", "wheel storm", nStarts, nStops);

    // 2. Press to the first frame that shows the camera moved, against the simulator.
    pPtz->SetSessionProvider(nullptr);
    const int nMoveRounds = std::getenv("BENCH_ROUNDS") ? std::max(1, nRounds / 5) : 10;
    std::vector<double> vecFrame;
    double dStillMax = 0.0;
    for (int i = 0; i < nMoveRounds; ++i) {
        QPushButton* pButton = i % 2 == 0 ? pRight : pLeft;
        // A still camera: two frames in a row agree on the band.
        QImage reference;
        QRect rcRegion;
        quint64 nCount = pSurface->GetFrameSink()->GetFrameCount();
        Spin([&] { return pSurface->GetFrameSink()->GetFrameCount() > nCount + 2; }, 5000);
        pSurface->GetFrameSink()->GetPicture(reference, rcRegion);
        reference = reference.copy();
        // What a still camera changes in the band (the people and the caption stay out of it): nothing, or
        // JPEG noise at most; a move must stand clear of it.
        nCount = pSurface->GetFrameSink()->GetFrameCount();
        Spin([&] { return pSurface->GetFrameSink()->GetFrameCount() > nCount + 2; }, 5000);
        QImage still;
        pSurface->GetFrameSink()->GetPicture(still, rcRegion);
        const double dStill = BandDifference(reference, still);
        dStillMax = std::max(dStillMax, dStill);
        const double dThreshold = std::max(0.05, 3 * dStill);
        const Clock::time_point tPress = Clock::now();
        QMetaObject::invokeMethod(pButton, "pressed");
        bool bMoved = false;
        Spin(
            [&] {
                QImage now;
                QRect rc;
                pSurface->GetFrameSink()->GetPicture(now, rc);
                const double dDiff = BandDifference(reference, now);
                if (std::getenv("BENCH_TRACE"))
                    std::fprintf(stderr, "%.0f ms diff %.2f\n", Ms(Clock::now() - tPress), dDiff);
                bMoved = dDiff > dThreshold;
                return bMoved;
            },
            5000);
        if (bMoved)
            vecFrame.push_back(Ms(Clock::now() - tPress));
        QMetaObject::invokeMethod(pButton, "released");
        Spin([] { return false; }, 300);
    }
    Print("button press to a frame showing the move", vecFrame, "<= 300 ms at 10 fps");
    std::printf("%-44s %.3f (mean absolute difference of the band)\n", "still camera, largest frame-to-frame change",
                dStillMax);

    window.Uninit();
    return 0;
}
