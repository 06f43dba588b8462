// The alarm strip under a day of alarms: 10,000 alarms (BENCH_ALARMS=N) with two 1920x1080 JPEG snapshots
// each, fed into a shown strip on the offscreen platform through the slot the page's download-finished
// handler calls. Prints the resident memory each alarm costs, the time one picture takes to join the strip
// at 10, 100, 1,000 and 10,000 tiles (the slot call plus the layout and paint events it posts), the longest
// stretch one add kept the GUI thread busy, and the longest block while the strip is scrolled from its
// newest end to its oldest.
// Goals: <= 0.1 MiB per alarm, the add at the last alarm within twice the add at 10, every add and every
// scroll step < 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "kvl/DPrintLog.h"
#include "ui/QPyrandelAlarmPic.h"
#include "ui/QPyrandelDefine.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kDefaultAlarms = 10000;
const int kPicturesPerAlarm = 2;
const int kBaseAlarms = 10; // memory growth is measured from here, after the first allocations settled
const int kWindow = 5;      // adds on each side of a mark whose median is reported

double Ms(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// CPU time of this thread: the same figure on a busy machine, where wall time also counts waiting for a core.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double ResidentMiB()
{
    QFile file("/proc/self/statm");
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// A camera-like frame: gradients, shapes and sensor noise, so the JPEG is as large as a real snapshot.
bool WriteSnapshot(const QString& strPath, int nSeed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor(20 + nSeed * 40, 30, 60));
    gradient.setColorAt(1, QColor(200, 120 + nSeed * 30, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(230, 230, 240));
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPoint(150 + i * 140, 540 + (i % 3) * 90), 60, 150);
    painter.end();
    QRandomGenerator random(static_cast<quint32>(nSeed + 7));
    for (int y = 0; y < image.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = static_cast<int>(random.bounded(24)) - 12;
            const QRgb c = pLine[x];
            pLine[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image.save(strPath, "JPEG", 85);
}

double MedianAround(const std::vector<double>& vec, int nMark)
{
    const int nFirst = std::max(0, nMark - 1 - kWindow);
    const int nLast = std::min(static_cast<int>(vec.size()), nMark + kWindow);
    std::vector<double> part(vec.begin() + nFirst, vec.begin() + nLast);
    std::sort(part.begin(), part.end());
    return part[part.size() / 2];
}

double Max(const std::vector<double>& vec)
{
    return *std::max_element(vec.begin(), vec.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kAlarms = qMax(2 * kBaseAlarms, qEnvironmentVariableIntValue("BENCH_ALARMS") > 0
                                                  ? qEnvironmentVariableIntValue("BENCH_ALARMS")
                                                  : kDefaultAlarms);
    QTemporaryDir tempDir;
    if (!tempDir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    kvl::DPrintLog::instance()->SetLogFile(QDir(tempDir.path()).filePath("bench.log").toStdString());

    const QString strSource[kPicturesPerAlarm] = {tempDir.filePath("snap_1.jpg"), tempDir.filePath("snap_2.jpg")};
    for (int i = 0; i < kPicturesPerAlarm; ++i) {
        if (!WriteSnapshot(strSource[i], i)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(strSource[i]));
            return 1;
        }
    }
    std::printf("snapshot files: %lld and %lld bytes, 1920x1080\n", QFile(strSource[0]).size(),
                QFile(strSource[1]).size());

    // Every alarm gets its own two files, as downloads would; hard links keep the disk use at two files.
    QDir picDir(tempDir.filePath("pictures"));
    picDir.mkpath(".");
    std::vector<PyrandelUI::AlarmInfo_t> vecAlarm(kAlarms);
    std::vector<QString> vecPath;
    for (int i = 0; i < kAlarms; ++i) {
        vecAlarm[i].strAlarmCode = QString("ALM-%1").arg(100000 + i);
        vecAlarm[i].nAlarmType = i % 2 ? PyrandelUI::AlarmType_OverTemperature : PyrandelUI::AlarmType_UnderTemperature;
        for (int j = 0; j < kPicturesPerAlarm; ++j) {
            const QString strPath = picDir.filePath(QString("%1_%2.jpg").arg(vecAlarm[i].strAlarmCode).arg(j + 1));
            if (::link(QFile::encodeName(strSource[j]).constData(), QFile::encodeName(strPath).constData()) != 0)
                QFile::copy(strSource[j], strPath);
            vecPath.push_back(strPath);
        }
    }

    PyrandelUI::QPyrandelAlarmPic strip;
    strip.resize(1280, 200);
    strip.show();
    QApplication::processEvents();

    std::vector<double> vecCall, vecEvents, vecTotal, vecCpu;
    double dBaseMiB = 0;
    for (int i = 0; i < kAlarms; ++i) {
        if (i == kBaseAlarms)
            dBaseMiB = ResidentMiB();
        for (int j = 0; j < kPicturesPerAlarm; ++j) {
            const double dCpu0 = ThreadCpuMs();
            const auto t0 = Clock::now();
            strip.OnAddAlarmPic(&vecAlarm[i], vecPath[static_cast<size_t>(i * kPicturesPerAlarm + j)]);
            const auto t1 = Clock::now();
            QApplication::sendPostedEvents();
            QApplication::processEvents();
            const auto t2 = Clock::now();
            vecCall.push_back(Ms(t0, t1));
            vecEvents.push_back(Ms(t1, t2));
            vecTotal.push_back(Ms(t0, t2));
            vecCpu.push_back(ThreadCpuMs() - dCpu0);
        }
    }
    const double dEndMiB = ResidentMiB();
    const double dPerAlarmMiB = (dEndMiB - dBaseMiB) / (kAlarms - kBaseAlarms);

    // Scrolling end to end, half a view per step, each step painted.
    QScrollBar* pBar = strip.findChild<QScrollArea*>("scrollArea")->horizontalScrollBar();
    std::vector<double> vecScroll;
    const int nStep = qMax(1, pBar->pageStep() / 2);
    for (int nValue = 0; nValue <= pBar->maximum() + nStep; nValue += nStep) {
        const auto t0 = Clock::now();
        pBar->setValue(qMin(nValue, pBar->maximum()));
        strip.repaint();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        vecScroll.push_back(Ms(t0, Clock::now()));
    }
    const double dScrolledMiB = ResidentMiB();

    const int nLastMark = kAlarms * kPicturesPerAlarm;
    std::printf("tiles: %d (alarms %d x %d pictures)\n", static_cast<int>(vecTotal.size()), kAlarms, kPicturesPerAlarm);
    std::printf("resident memory: %.1f MiB after %d alarms, %.1f MiB after %d; growth %.3f MiB per alarm "
                "(goal <= 0.1); %.1f MiB after scrolling end to end\n",
                dBaseMiB, kBaseAlarms, dEndMiB, kAlarms, dPerAlarmMiB, dScrolledMiB);
    std::printf("add one tile, median of the %d adds around the mark; wall time: slot call + posted events = "
                "total; thread CPU time of the total:\n",
                2 * kWindow + 1);
    for (int nMark : {10, 100, 1000, 10000, nLastMark}) {
        if (nMark > nLastMark || (nMark == nLastMark && nMark == 10000))
            continue;
        std::printf("  at %5d tiles: %7.3f ms + %7.3f ms = %7.3f ms   cpu %7.3f ms\n", nMark,
                    MedianAround(vecCall, nMark), MedianAround(vecEvents, nMark), MedianAround(vecTotal, nMark),
                    MedianAround(vecCpu, nMark));
    }
    const double dRatio = MedianAround(vecTotal, nLastMark) / MedianAround(vecTotal, 10);
    const double dCpuRatio = MedianAround(vecCpu, nLastMark) / MedianAround(vecCpu, 10);
    std::printf("add at %d tiles / add at 10 tiles: %.2f wall, %.2f cpu (goal <= 2)\n", nLastMark, dRatio, dCpuRatio);
    std::printf("longest block while adding: slot call %.2f ms, posted events %.2f ms, both %.2f ms wall, "
                "%.2f ms cpu (goal < 50)\n",
                Max(vecCall), Max(vecEvents), Max(vecTotal), Max(vecCpu));
    std::printf("scrolling end to end: %d steps of %d px, longest %.2f ms, median %.2f ms (goal < 50)\n",
                static_cast<int>(vecScroll.size()), nStep, Max(vecScroll),
                MedianAround(vecScroll, static_cast<int>(vecScroll.size()) / 2));
    // Wall time on a shared machine also counts time spent waiting for a core; the CPU figures do not.
    const bool bCommon = dPerAlarmMiB <= 0.1 && Max(vecScroll) < 50;
    std::printf("goals by wall time: %s; by CPU time: %s\n",
                bCommon && dRatio <= 2.0 && Max(vecTotal) < 50 ? "met" : "NOT met",
                bCommon && dCpuRatio <= 2.0 && Max(vecCpu) < 50 ? "met" : "NOT met");
    return 0;
}
