// Snapshots and local recordings of 16 cells playing live from the platform simulator, through the
// host's players:
//   1. the process's CPU while the 16 cells only play (BENCH_SECONDS, default 60);
//   2. snapshot latency: from the request to the picture's file on disk (its result arrives once the
//      file is complete), BENCH_SNAPSHOTS requests (default 200) spread over the cells; median and p95
//      (goal p95 <= 30 ms);
//   3. all 16 cells recording for BENCH_SECONDS: the CPU beyond playing (goal <= 5 % of one core) and
//      the frames written against the frames received (goal: within 1 %).
// BENCH_STREAM picks the stream (1 main 1280x720, 2 sub 640x360; default 1).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CServiceDirectory.h"
#include "orvex/IObserver.h"
#include "velmo/CVideoSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
using Lumora::CPreviewParam;
// Sixteen cells, laid out below as a 4 by 4 grid; the picture requests and the recordings all
// cycle over this count.
const int kCells = 16;

// CPU time of the whole process, every thread included, so the share of CPU per wall second can
// exceed 1.0 when more than one core is busy.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// An unset variable gives nDefault; Qt's integer read gives 0 for a set but non-numeric value.
int EnvInt(const char* pName, int nDefault)
{
    return qEnvironmentVariableIsSet(pName) ? qEnvironmentVariableIntValue(pName) : nDefault;
}

// The moment each snapshot and record result arrived, on the host's thread.
class CResults : public Orvex::IObserver
{
public:
    // Only the newest picture's time, path and result are kept; the counter tells a waiter that a
    // new one has arrived.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        // Parameters of any other type are ignored.
        auto pPreview = std::dynamic_pointer_cast<CPreviewParam>(pParam);
        if (!pPreview)
            return;
        // Locked because the main loop reads these fields through the getters while results arrive
        // on the host's thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (pPreview->GetEventType() == CPreviewParam::Event_CapturePicture) {
            // Taking the time here, rather than when WaitFor notices the change, keeps the loop's
            // polling delay out of the latency.
            m_lastPicture = Clock::now();
            m_strLastPath = pPreview->GetPictureInfo().strPicturePath;
            m_nLastResult = pPreview->GetEventResult();
            ++m_nPictures;
        } else if (pPreview->GetEventType() == CPreviewParam::Event_RecordInfo) {
            m_vecRecord.push_back(pPreview->GetRecordInfo());
        } else if (pPreview->GetEventType() == CPreviewParam::Event_FirstStreamOccur) {
            // Counts events, not distinct cells; the start-up wait compares this count with
            // kCells.
            ++m_nFirstFrames;
        }
    }
    int Pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nPictures;
    }
    int FirstFrames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nFirstFrames;
    }
    Clock::time_point LastPicture(std::string& strPath, int& nResult) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        strPath = m_strLastPath;
        nResult = m_nLastResult;
        return m_lastPicture;
    }
    // Returned as a copy under the lock, so the caller can iterate it while more results arrive.
    std::vector<CPreviewParam::RecordInfo_t> Records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecRecord;
    }

private:
    mutable std::mutex m_mutex;
    int m_nPictures = 0;
    int m_nFirstFrames = 0;
    Clock::time_point m_lastPicture;
    std::string m_strLastPath;
    int m_nLastResult = 0;
    std::vector<CPreviewParam::RecordInfo_t> m_vecRecord;
};

// Runs the GUI's event loop for nMs, sleeping while there is nothing to do.
void Play(int nMs)
{
    QEventLoop loop;
    // The timer belongs to the loop, so it quits this loop and no other; the loop sleeps between
    // events instead of spinning.
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Unlike Play, this polls events in slices of at most 1 ms until pred holds or the timeout passes,
// then tests pred once more so that success at the deadline still counts.
template <class Pred>
bool WaitFor(Pred pred, int nTimeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (!pred() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return pred();
}

double Percentile(std::vector<double> vec, double dShare)
{
    // An empty sample prints as -1.
    if (vec.empty())
        return -1.0;
    std::sort(vec.begin(), vec.end());
    // The index is share times size, clamped to the last element: with 200 values, 0.5 gives index
    // 100, 0.95 gives index 190, and 1.0 gives index 199, the maximum.
    const size_t nIndex = std::min(vec.size() - 1, static_cast<size_t>(dShare * static_cast<double>(vec.size())));
    return vec[nIndex];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(99);
    const int nSeconds = EnvInt("BENCH_SECONDS", 60);
    const int nSnapshots = EnvInt("BENCH_SNAPSHOTS", 200);
    const int nStream = EnvInt("BENCH_STREAM", 1);

    PyrandelTest::CSimServices platform;
    QString strError;
    if (!platform.Start(&strError)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(strError));
        return 1;
    }
    Lumora::CPreviewManagerExternal* pManager = Orvex::CServiceDirectory::Instance().Get().pPreviewManager;
    QTemporaryDir outDir;
    // Pictures go to the temporary directory only when the manager is the host's own class;
    // otherwise its settings are left as they are. The directory is removed when outDir goes out
    // of scope at the end of main.
    if (auto* pHostManager = dynamic_cast<Lumora::CPreviewManager*>(pManager)) {
        Lumora::CPreviewContext::Settings settings = pHostManager->GetSettings();
        settings.strPictureDir = outDir.path().toStdString() + "/Picture";
        pHostManager->SetSettings(settings);
    }
    CResults results;
    // Registered before any cell opens, so no first-stream event is missed.
    pManager->RegisterObserver(&results);

    // Seven channel ids; cell i takes entry i % 7, so cell 9 plays entry 2.
    const char* const kChannels[] = {"1000001$1$0$0", "1000002$1$0$0", "1000003$1$0$0", "1000003$1$0$1",
                                     "1000003$1$0$2", "1000005$1$0$0", "1000006$1$0$0"};
    QWidget grid;
    auto* pLayout = new QGridLayout(&grid);
    pLayout->setSpacing(1);
    std::vector<Lumora::CPreviewExternal*> vecPreview;
    for (int i = 0; i < kCells; ++i) {
        auto* pSurface = new Velmo::CVideoSurface(&grid);
        // Cell i sits at row i / 4 and column i % 4; for example, cell 6 is at row 1, column 2.
        pLayout->addWidget(pSurface, i / 4, i % 4);
        vecPreview.push_back(pManager->CreatePreview());
    }
    grid.resize(1280, 720);
    grid.show();
    // Lets the shown grid handle its pending events before the surfaces are handed to the previews
    // as their windows.
    QCoreApplication::processEvents();
    for (int i = 0; i < kCells; ++i) {
        Lumora::VideoParam param;
        param.strChannelId = kChannels[i % (sizeof(kChannels) / sizeof(kChannels[0]))];
        param.nStreamType = nStream;
        // itemAt follows the order of the addWidget calls, so cell i draws into surface i.
        param.hWnd = pLayout->itemAt(i)->widget();
        vecPreview[i]->SetVideoParam(param);
        vecPreview[i]->OpenVideo();
    }
    if (!WaitFor([&] { return results.FirstFrames() >= kCells; }, 60000)) {
        std::fprintf(stderr, "only %d of %d cells play\n", results.FirstFrames(), kCells);
        return 1;
    }
    std::printf("cells: %d playing stream %d from the simulator (10 fps)\n", kCells, nStream);

    // 1. Playing only.
    double dCpu0 = CpuSeconds();
    auto wall0 = Clock::now();
    Play(nSeconds * 1000);
    // CPU seconds divided by wall seconds: for example, 30 s of CPU over 60 s is 50 % of one core.
    const double dPlayShare = (CpuSeconds() - dCpu0) / std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("playing only: whole process CPU %.1f %% of one core over %d s\n", 100.0 * dPlayShare, nSeconds);

    // 2. Snapshot request to file on disk.
    std::vector<double> vecLatencyMs;
    int nFailed = 0;
    for (int n = 0; n < nSnapshots; ++n) {
        // A picture counts as this request's only when the counter rises past its value from
        // before the call.
        const int nBefore = results.Pictures();
        const auto asked = Clock::now();
        // A non-zero return means the request was refused; it is counted as failed and no time is
        // taken.
        if (vecPreview[n % kCells]->CapturePicture(false, false, false, "", "", false, false, false) != 0) {
            ++nFailed;
            continue;
        }
        if (!WaitFor([&] { return results.Pictures() > nBefore; }, 10000)) {
            ++nFailed;
            continue;
        }
        std::string strPath;
        int nResult = 0;
        const auto done = results.LastPicture(strPath, nResult);
        // Success needs both a zero result and an existing file at the reported path.
        if (nResult != 0 || !QFileInfo(QString::fromStdString(strPath)).isFile()) {
            ++nFailed;
            continue;
        }
        vecLatencyMs.push_back(std::chrono::duration<double, std::milli>(done - asked).count());
        Play(20); // requests spread out as an operator's clicks are
    }
    std::printf("snapshot request to file on disk: %zu pictures, median %.2f ms, p95 %.2f ms, max %.2f ms, "
                "%d failed (goal p95 <= 30 ms)\n",
                vecLatencyMs.size(), Percentile(vecLatencyMs, 0.5), Percentile(vecLatencyMs, 0.95),
                Percentile(vecLatencyMs, 1.0), nFailed);

    // 3. All cells recording.
    for (int i = 0; i < kCells; ++i) {
        Lumora::LocalRecordInfo info;
        // Each cell records to a path of its own under Record.
        info.strFilePath = outDir.path().toStdString() + "/Record/cell" + std::to_string(i);
        vecPreview[i]->StartRecord(info);
    }
    // The CPU window starts after every StartRecord call, so starting the recordings is not
    // counted.
    dCpu0 = CpuSeconds();
    wall0 = Clock::now();
    Play(nSeconds * 1000);
    const double dRecordShare = (CpuSeconds() - dCpu0) / std::chrono::duration<double>(Clock::now() - wall0).count();
    for (Lumora::CPreviewExternal* pPreview : vecPreview)
        pPreview->StopRecord();
    // The wait's result is not checked; the print below reports how many record results actually
    // came.
    WaitFor([&] { return static_cast<int>(results.Records().size()) >= kCells; }, 60000);
    unsigned long long nWritten = 0;
    unsigned long long nReceived = 0;
    // Starts at 1.0, so a file with nothing received, or with more frames written than received,
    // never lowers it; for example, 594 written of 600 received gives 0.99.
    double dWorst = 1.0;
    for (const CPreviewParam::RecordInfo_t& record : results.Records()) {
        nWritten += record.nFrameCount;
        nReceived += record.nFramesReceived;
        if (record.nFramesReceived > 0)
            dWorst = std::min(dWorst, static_cast<double>(record.nFrameCount) / record.nFramesReceived);
    }
    // The two shares are subtracted: for example, 42 % while recording minus 39 % while playing is
    // 3 % beyond playing.
    std::printf("recording all %d cells for %d s: whole process CPU %.1f %% of one core, %.2f %% beyond playing "
                "(goal <= 5 %%)\n",
                kCells, nSeconds, 100.0 * dRecordShare, 100.0 * (dRecordShare - dPlayShare));
    // With nothing received the overall ratio prints as 0 instead of dividing by zero.
    std::printf("frames: %llu written of %llu received in %zu files (%.3f %%), worst file %.3f %% (goal >= 99 %%)\n",
                nWritten, nReceived, results.Records().size(),
                nReceived ? 100.0 * static_cast<double>(nWritten) / static_cast<double>(nReceived) : 0.0,
                100.0 * dWorst);

    // Each preview is closed before it is destroyed; the observer is removed and the simulator
    // stopped only after every preview is gone.
    for (Lumora::CPreviewExternal* pPreview : vecPreview) {
        pPreview->CloseVideo();
        pManager->DestroyPreview(pPreview);
    }
    pManager->UnRegisterObserver(&results);
    platform.Stop();
    return 0;
}
