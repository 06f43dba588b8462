// What H.264 cells cost: 16 cells of 640x360 H.264 (sub stream 1) and then one 1920x1080 cell (main
// stream) from the simulator's RTSP server, painted by the grid's own cell surfaces. Prints the time from
// open to each cell's first picture, pictures painted per second, pictures decoded but not shown
// (late), and the process's CPU while they play, beside the floor: `ffmpeg -threads 1 -i URL -f null -`
// decoding the same stream for the same time. Asserts none of them.
// BENCH_SECONDS sets how long each case plays (default 10).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "composition/CHostServices.h"
#include "orvex/CMediaUrlRequest.h"
#include "orvex/CPlatformSession.h"
#include "orvex/CSessionLookup.h"
#include "velmo/CFrameSink.h"
#include "velmo/CVideoSurface.h"

namespace {

// Both cases and the ffmpeg floor ask for the same channel, so the client and the floor decode the
// same stream.
const char* const kChannel = "1000009$1$0$0";

// Runs a local event loop for nMs, so the cells keep receiving and painting while the test waits.
void Settle(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns user plus system CPU seconds; with RUSAGE_CHILDREN it counts only children that have
// ended and been waited for.
double ProcessCpuSeconds(int nWho)
{
    rusage usage{};
    getrusage(nWho, &usage);
    // Seconds and microseconds are summed apart: 1 s 600000 us plus 2 s 700000 us gives 3 + 1.3 =
    // 4.3 s.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "N late ones not shown" summed over the log's closing lines of the runs.
long long DroppedInLog(const QString& strLog)
{
    QFile file(strLog);
    // -1 when the log cannot be read.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    long long nDropped = 0;
    // Sums every match in the whole file, so a case's figure is the difference of the totals read
    // before and after it.
    const QRegularExpression re("(\\d+) late ones not shown");
    auto it = re.globalMatch(QString::fromUtf8(file.readAll()));
    while (it.hasNext())
        nDropped += it.next().captured(1).toLongLong();
    return nDropped;
}

} // namespace

class RtspFigures : public testing::Test
{
protected:
    void SetUp() override
    {
        PyrandelTest::CSimServices::Options options;
        options.simArgs << "--rtsp-port"
                        << "0";
        QString strError;
        ASSERT_TRUE(m_sim.Start(options, &strError)) << strError.toStdString();
        // The log goes to the simulator's work dir, the same path DroppedInLog reads.
        kvl::DPrintLog::instance()->SetLogFile(m_sim.WorkDir().toStdString() + "/pyrandel.log");
        // ASSERT_NE ends SetUp if the services hold no preview manager of this type.
        m_pManager = dynamic_cast<Lumora::CPreviewManager*>(m_sim.Services()->GetServices().pPreviewManager);
        ASSERT_NE(m_pManager, nullptr);
        const char* pSeconds = std::getenv("BENCH_SECONDS");
        m_nSeconds = pSeconds != nullptr ? std::max(1, std::atoi(pSeconds)) : 10;
    }

    void RunCase(const char* szName, int nCells, int nStream)
    {
        QWidget grid;
        grid.resize(1920, 1080);
        auto* pLayout = new QGridLayout(&grid);
        pLayout->setSpacing(0);
        pLayout->setContentsMargins(0, 0, 0, 0);
        // Sixteen cells fill a 4 by 4 grid; a single cell takes the whole 1920x1080 widget.
        const int nSide = nCells > 1 ? 4 : 1;
        std::vector<Velmo::CVideoSurface*> vecCell;
        for (int i = 0; i < nCells; ++i) {
            auto* pCell = new Velmo::CVideoSurface(&grid);
            pLayout->addWidget(pCell, i / nSide, i % nSide);
            vecCell.push_back(pCell);
        }
        grid.show();
        Settle(200);

        const long long nDroppedBefore = DroppedInLog(m_sim.WorkDir() + "/pyrandel.log");
        std::vector<Lumora::CPreviewExternal*> vecPreview;
        std::vector<qint64> vecFirstMs(static_cast<size_t>(nCells), -1);
        QElapsedTimer timer;
        timer.start();
        // All cells are opened before the wait starts, so their first-picture times include
        // opening side by side.
        for (int i = 0; i < nCells; ++i) {
            Lumora::CPreviewExternal* pPreview = m_pManager->CreatePreview();
            Lumora::VideoParam param;
            param.strChannelId = kChannel;
            param.nStreamType = nStream;
            param.hWnd = vecCell[static_cast<size_t>(i)];
            pPreview->SetVideoParam(param);
            pPreview->OpenVideo();
            vecPreview.push_back(pPreview);
        }
        // Polls every 5 ms for up to 60 s; a cell that never paints keeps -1, which sorts first
        // and shows as the minimum.
        while (timer.elapsed() < 60000) {
            bool bAll = true;
            for (int i = 0; i < nCells; ++i) {
                if (vecFirstMs[static_cast<size_t>(i)] < 0
                    && vecCell[static_cast<size_t>(i)]->GetPaintedFrameCount() > 0)
                    vecFirstMs[static_cast<size_t>(i)] = timer.elapsed();
                bAll = bAll && vecFirstMs[static_cast<size_t>(i)] >= 0;
            }
            if (bAll)
                break;
            Settle(5);
        }
        std::vector<qint64> vecSorted = vecFirstMs;
        // For 16 cells the median is element 8 of the sorted copy, the upper of the two middle
        // ones; for one cell all three figures are that cell's.
        std::sort(vecSorted.begin(), vecSorted.end());

        std::vector<quint64> vecFramesBefore;
        for (auto* pCell : vecCell)
            vecFramesBefore.push_back(pCell->GetPaintedFrameCount());
        // Measured only once every cell plays, as in the painted-count baselines just above.
        const double dCpuBefore = ProcessCpuSeconds(RUSAGE_SELF);
        QElapsedTimer window;
        window.start();
        Settle(m_nSeconds * 1000);
        const double dWall = static_cast<double>(window.elapsed()) / 1000.0;
        const double dCpu = ProcessCpuSeconds(RUSAGE_SELF) - dCpuBefore;
        long long nPainted = 0;
        for (size_t i = 0; i < vecCell.size(); ++i)
            nPainted += static_cast<long long>(vecCell[i]->GetPaintedFrameCount() - vecFramesBefore[i]);
        for (auto* pPreview : vecPreview) {
            // Closing comes before the second log read, since the late counts are in the runs'
            // closing lines; the 200 ms settle gives them time to be written.
            pPreview->CloseVideo();
            m_pManager->DestroyPreview(pPreview);
        }
        Settle(200);
        const long long nDropped = DroppedInLog(m_sim.WorkDir() + "/pyrandel.log") - nDroppedBefore;

        // The floor: one ffmpeg decoding the same stream on one thread for the same time, times the cells.
        const double dFloor = FloorCpu(nStream, dWall);
        std::cout << "[" << szName << "] cells " << nCells << ", first picture ms: min " << vecSorted.front()
                  << " median " << vecSorted[vecSorted.size() / 2] << " max " << vecSorted.back() << "\n"
                  << "[" << szName << "] painted " << static_cast<double>(nPainted) / dWall / nCells
                  << " pictures/s per cell, late pictures not shown " << nDropped << "\n"
                  << "[" << szName << "] client CPU " << 100.0 * dCpu / dWall << "% of one core; floor (ffmpeg "
                  << "-threads 1, one stream) " << 100.0 * dFloor / dWall << "% x " << nCells << " = "
                  << 100.0 * dFloor * nCells / dWall << "%" << std::endl;
    }

    // Asks the logged-in session for the address of the same channel and stream type, lets ffmpeg
    // decode it for dSeconds to a null output on one thread over TCP, and counts ffmpeg's CPU as
    // the growth in finished children's usage.
    double FloorCpu(int nStream, double dSeconds)
    {
        std::shared_ptr<Orvex::CPlatformSession> pSession = Orvex::CSessionLookup::LoggedInUserSession();
        Orvex::CMediaUrlRequest::Query query;
        query.strChannelId = kChannel;
        query.nStreamType = nStream;
        const Orvex::CMediaUrlRequest::Result url = Orvex::CMediaUrlRequest::Ask(*pSession, query, 10000, nullptr);
        if (!url.IsOk())
            return -1.0;
        const double dBefore = ProcessCpuSeconds(RUSAGE_CHILDREN);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-hide_banner", "-loglevel", "error", "-rtsp_transport", "tcp", "-threads", "1", "-i",
                      QString::fromStdString(url.strUrl), "-t", QString::number(dSeconds), "-f", "null", "-"});
        // Allows 60 s beyond the play time for connecting; if ffmpeg has not ended by then, its
        // CPU is not in the children's usage read next.
        ffmpeg.waitForFinished(static_cast<int>(dSeconds * 1000) + 60000);
        return ProcessCpuSeconds(RUSAGE_CHILDREN) - dBefore;
    }

    PyrandelTest::CSimServices m_sim;
    Lumora::CPreviewManager* m_pManager = nullptr;
    int m_nSeconds = 10;
};

// Both cases share one simulator and log; stream type 2 is the 640x360 sub stream and 1 the
// 1920x1080 main stream.
TEST_F(RtspFigures, SixteenSubStreamCellsThenOneFullHdCell)
{
    RunCase("16 x 640x360 H.264", 16, 2);
    RunCase("1 x 1920x1080 H.264", 1, 1);
}
