// What sixteen live cells cost: 16 previews of 1280x720 MJPEG at 10 fps from the test platform on loopback,
// painted by the grid's own cell surfaces. Prints the time to each cell's first picture, pictures decoded
// and painted per second and the CPU of the GUI thread and of the whole process; asserts none of them.
// PYRANDEL_PLAYER_SECONDS sets how long the cells play (default 10).
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <QElapsedTimer>
#include <QGridLayout>
#include <QWidget>

#include "CPlayerFixture.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CPlatformSession.h"
#include "velmo/CFrameSink.h"
#include "velmo/CVideoSurface.h"

using Lumora::CPreviewExternal;
using namespace PlayerTest;

class PlayerFigures : public CPlayerFixture
{};

TEST_F(PlayerFigures, SixteenCells)
{
    const char* pSeconds = std::getenv("PYRANDEL_PLAYER_SECONDS");
    // std::atoi gives 0 for text that is not a number, and std::max lifts 0 or a negative value to
    // 1, so "abc" or "0" plays for 1 s.
    const int nSeconds = pSeconds != nullptr ? std::max(1, std::atoi(pSeconds)) : 10;
    // Stops the fixture's server so it can start again with these options (10 fps, 1280x720,
    // textured) before the login below.
    m_server.Stop();
    CMjpegTestServer::Options options;
    options.nFps = 10;
    options.mainSize = QSize(1280, 720);
    options.bTextured = true;
    ASSERT_TRUE(m_server.Start(options));
    m_pSession = LogIn();
    ASSERT_TRUE(m_pSession);

    // The grid's own cell surfaces, so the figures include painting the pictures.
    QWidget grid;
    // The 4 by 4 layout has no spacing or margins, so each cell is about 480x270; the printout
    // reports the cell's actual size.
    grid.resize(1920, 1080);
    auto* pLayout = new QGridLayout(&grid);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    std::vector<Velmo::CVideoSurface*> vecCell;
    for (int i = 0; i < 16; ++i) {
        auto* pCell = new Velmo::CVideoSurface(&grid);
        // Fills the grid row by row: cell 6 goes to row 6/4 = 1, column 6%4 = 2.
        pLayout->addWidget(pCell, i / 4, i % 4);
        vecCell.push_back(pCell);
    }
    grid.show();
    // Lets the grid show and lay out before any timing starts.
    Settle(200);

    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, and the test body runs on the thread
    // that owns and paints the widgets.
    const auto fnThreadCpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    };
    const auto fnProcessCpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    };
    QElapsedTimer wall;
    wall.start();
    std::vector<CPreviewExternal*> vecPreview;
    // -1 marks a cell that has not painted a picture yet; the predicate below fills in the elapsed
    // ms once.
    std::vector<qint64> vecFirst(16, -1);
    for (int i = 0; i < 16; ++i)
        vecPreview.push_back(Open("cam-bench-" + std::to_string(i), vecCell[static_cast<size_t>(i)], 1));
    WaitUntil(
        [&] {
            for (size_t i = 0; i < 16; ++i) {
                // Each cell's time is noted only on the first check where its painted count is
                // above 0, so it is bounded by how often the predicate is polled.
                if (vecFirst[i] < 0 && vecCell[i]->GetPaintedFrameCount() > 0)
                    vecFirst[i] = wall.elapsed();
            }
            return std::none_of(vecFirst.begin(), vecFirst.end(), [](qint64 n) { return n < 0; });
        },
        30000);

    // Baselines are taken after every cell plays, so start-up work is left out of the rates and
    // CPU figures.
    const double dGuiStart = fnThreadCpu();
    const double dProcessStart = fnProcessCpu();
    std::vector<quint64> vecFramesStart;
    std::vector<quint64> vecPaintedStart;
    for (Velmo::CVideoSurface* pCell : vecCell) {
        // The sink's count is pictures decoded and handed over; the painted count can lag it, and
        // the gap between the two totals shows pictures never painted.
        vecFramesStart.push_back(pCell->GetFrameSink()->GetFrameCount());
        vecPaintedStart.push_back(pCell->GetPaintedFrameCount());
    }
    QElapsedTimer playing;
    playing.start();
    Settle(nSeconds * 1000);
    // Rates divide by the measured time, not nSeconds, since the wait can run longer than asked.
    const double dElapsed = playing.elapsed() / 1000.0;
    const double dGui = fnThreadCpu() - dGuiStart;
    const double dProcess = fnProcessCpu() - dProcessStart;
    quint64 nDecoded = 0;
    quint64 nPainted = 0;
    for (size_t i = 0; i < vecCell.size(); ++i) {
        nDecoded += vecCell[i]->GetFrameSink()->GetFrameCount() - vecFramesStart[i];
        nPainted += vecCell[i]->GetPaintedFrameCount() - vecPaintedStart[i];
    }

    std::cout << "16 cells of 1280x720 MJPEG at 10 fps, cells " << vecCell[0]->width() << "x" << vecCell[0]->height()
              << ", " << dElapsed << " s\n";
    for (size_t i = 0; i < vecFirst.size(); ++i)
        std::cout << "  cell " << i << ": first picture painted after " << vecFirst[i] << " ms\n";
    std::cout << "  pictures decoded and handed over: " << nDecoded << " (" << nDecoded / dElapsed << " per second)\n"
              << "  pictures painted: " << nPainted << " (" << nPainted / dElapsed << " per second)\n"
              << "  GUI thread CPU (painting the cells): " << 100.0 * dGui / dElapsed << " % of one core\n"
              << "  whole process CPU (players, test platform, GUI): " << 100.0 * dProcess / dElapsed
              << " % of one core\n";
    for (CPreviewExternal*& pPreview : vecPreview)
        Destroy(pPreview);
}
