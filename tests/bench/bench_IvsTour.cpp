// Intelligent-video overlays and preview tours, measured:
//   1. drawing the overlays of a simulated analysing camera (two rules, four labelled objects, the
//      simulator's metadata read from its JSON) over the pictures of 16 cells of a 1920x1080 grid (480x270
//      each): time per frame per cell, reading included;
//   2. a channel tour over 16 cells against the platform simulator: time from a tour step to the first
//      frame of every one of its 16 cells (the cells opened by the page's CTourCellFiller). BENCH_STEPS sets
//      the steps measured (default 4).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "CSimIvsMetadata.h"
#include "CSimServices.h"
#include "WaitFor.h"
#include "livevideo/CTourCellFiller.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CIvsOverlay.h"
#include "orvex/CInterfaceSetManager.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kCells = 16;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BenchOverlays()
{
    std::vector<PyrandelSim::CSimVideoScene::SFigure> vecFigure;
    for (int i = 0; i < 4; ++i) {
        PyrandelSim::CSimVideoScene::SFigure figure;
        figure.m_nId = i;
        figure.m_dLeft = 0.1 + 0.2 * i;
        figure.m_dRight = figure.m_dLeft + 0.12;
        figure.m_dTop = 0.3;
        figure.m_dBottom = 0.95;
        figure.m_dTemp = 36.5 + 0.4 * i;
        vecFigure.push_back(figure);
    }
    const std::string strJson = PyrandelSim::CSimIvsMetadata::Part(vecFigure, 1000);
    std::vector<QImage> vecCell(kCells, QImage(480, 270, QImage::Format_RGB32));
    const int nFrames = 200;
    double dWorstMs = 0.0;
    const Clock::time_point tStart = Clock::now();
    for (int nFrame = 0; nFrame < nFrames; ++nFrame) {
        for (QImage& image : vecCell) {
            const Clock::time_point t0 = Clock::now();
            Lumora::CIvsOverlay overlay(1, "bench");
            overlay.OnMetadataPart(strJson.data(), strJson.size());
            overlay.OnPicture(1000);
            image.fill(Qt::black);
            overlay.Paint(image, QSize(1280, 720), QRect(), true, true);
            dWorstMs = std::max(dWorstMs, Ms(Clock::now() - t0));
        }
    }
    const double dPerCell = Ms(Clock::now() - tStart) / (nFrames * kCells);
    std::printf("overlays: %d frames x %d cells of 480x270, metadata of %zu bytes (2 rules, 4 objects)\n", nFrames,
                kCells, strJson.size());
    std::printf("  per frame per cell: %.3f ms mean (fill included), %.3f ms worst (goal <= 1 ms)\n", dPerCell,
                dWorstMs);
}

QString Catalog(const QTemporaryDir& dir)
{
    // Sixteen cameras, half of them analysing, so that each page of the tour opens 16 streams.
    QString strChannels;
    for (int i = 0; i < kCells; ++i)
        strChannels += QString("%1{\"code\": \"9000001$1$0$%2\", \"name\": \"Cam %2\", \"online\": 1, \"kind\": 1026, "
                               "\"type\": 1, \"flags\": 0, \"subStreamRight\": 1, \"ivs\": %3}")
                           .arg(i ? "," : "")
                           .arg(i)
                           .arg(i % 2);
    const QString strJson = "{\"devices\": [{\"code\": \"9000001\", \"name\": \"Bench\", \"type\": 1, \"kind\": 1026, "
                            "\"online\": 1, \"channels\": ["
                            + strChannels + "]}], \"plans\": []}";
    QFile file(dir.filePath("devices.json"));
    file.open(QIODevice::WriteOnly);
    file.write(strJson.toUtf8());
    return file.fileName();
}

void BenchTourStep()
{
    const int nSteps = qEnvironmentVariableIsSet("BENCH_STEPS")
                           ? std::max(1, qEnvironmentVariableIntValue("BENCH_STEPS"))
                           : 4;
    QTemporaryDir dir;
    PyrandelTest::CSimServices platform;
    PyrandelTest::CSimServices::Options options;
    options.simArgs << "--devices" << Catalog(dir);
    QString strError;
    if (!platform.Start(options, &strError)) {
        std::printf("tour: the simulator did not start: %s\n", strError.toUtf8().constData());
        return;
    }
    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd wnd(nullptr, 1);
    wnd.resize(1920, 1080);
    wnd.show();
    wnd.SetUseType(7);
    wnd.Init(16);
    wnd.SetSplit(16);
    wnd.InitLogic(&registry);
    Lvw::CTourCellFiller filler(&wnd, "002001");

    // Two pages of the same 16 channels in another order, so every step opens 16 new streams.
    QStringList listChannel;
    for (int i = 0; i < kCells; ++i)
        listChannel << QString("9000001$1$0$%1").arg(i);
    for (int i = kCells - 1; i >= 0; --i)
        listChannel << QString("9000001$1$0$%1").arg(i);

    Clock::time_point tStep;
    int nFirstFrames = 0;
    QObject::connect(&wnd, &Lvw::QRealMonitorWnd::sgnTourOpenWnd, &wnd, [&] {
        tStep = Clock::now();
        nFirstFrames = 0;
    });
    QObject::connect(&wnd, &Lvw::QRealMonitorWnd::sgnRealMonitorFirstStream, &wnd, [&](int nResult, long) {
        if (nResult == 0)
            ++nFirstFrames;
    });
    // Ten seconds per page: time enough for all first frames on a loaded machine.
    wnd.StartChannelTour(listChannel, 10, 2);
    std::vector<double> vecMs;
    for (int nStep = 0; nStep < nSteps; ++nStep) {
        if (!PyrandelTest::WaitFor([&] { return nFirstFrames >= kCells; }, 30000)) {
            std::printf("tour: step %d: only %d of %d first frames\n", nStep, nFirstFrames, kCells);
            break;
        }
        vecMs.push_back(Ms(Clock::now() - tStep));
        // The next step resets the count.
        PyrandelTest::WaitFor([&] { return nFirstFrames < kCells; }, 30000);
    }
    wnd.StopTour();
    wnd.Uninit();
    std::printf("tour: %d cells (sub streams 640x360), %zu steps measured\n", kCells, vecMs.size());
    for (size_t i = 0; i < vecMs.size(); ++i)
        std::printf("  step %zu: all first frames after %.0f ms (goal <= 1000 ms)\n", i, vecMs[i]);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchOverlays();
    BenchTourStep();
    return 0;
}
