// The client-side readers of the working folder's files against oversized files: a Localcfg.ini of 200 MB
// asked for a value as the alarm subscription asks on every poll, and a SplitInfo.xml of 58 MB read as the live
// page reads it at start. Prints the time of the first and of the following calls and the peak memory each
// reading adds (VmHWM, reset between the steps), and what is left in the folder afterwards.
// BENCH_INI_KB, BENCH_XML_KB and BENCH_CALLS change the sizes and the number of calls (sizes within the readers'
// bounds show the cost of a file that is read).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <malloc.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "livevideo/CSplitInfoFile.h"
#include "velmo/CLocalIniFile.h"

namespace {

long long EnvNumber(const char* szName, long long nDefault)
{
    const char* szValue = std::getenv(szName);
    return szValue != nullptr && std::atoll(szValue) > 0 ? std::atoll(szValue) : nDefault;
}

long long StatusKb(const char* szField)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::string strField = std::string(szField) + ":";
    while (std::getline(status, strLine)) {
        if (strLine.compare(0, strField.size(), strField) == 0)
            return std::atoll(strLine.c_str() + strField.size());
    }
    return -1;
}

// Lets VmHWM start again from the present resident size, so each step's peak is its own.
void ResetPeak()
{
    malloc_trim(0); // what an earlier step freed goes back to the system and does not hide this step's growth
    std::ofstream("/proc/self/clear_refs") << "5";
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// As a file written before the client started: a stamp only seconds old is not trusted and read again.
void DateBack(const QString& strPath)
{
    QFile file(strPath);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
}

void WriteIni(const QString& strPath, long long nBytes)
{
    std::ofstream file(strPath.toStdString(), std::ios::binary);
    file << "[Https]\nenable=1\ncaFile=ca.pem\n[Padding]\n";
    long long nWritten = 0;
    for (long long n = 0; nWritten < nBytes; ++n) {
        const std::string strLine = "key" + std::to_string(n) + "=some value an operator tool left behind\n";
        file << strLine;
        nWritten += static_cast<long long>(strLine.size());
    }
}

void WriteSplitInfo(const QString& strPath, long long nBytes)
{
    std::ofstream file(strPath.toStdString(), std::ios::binary);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SplitInfo version=\"1.13.0\">\n";
    long long nWritten = 0;
    for (long long n = 0; nWritten < nBytes; ++n) {
        std::string strEntry = "\t<CameraInfo ID=\"127.0.0.1:8443|" + std::to_string(n % 50) + "|100000"
                               + std::to_string(n) + "$1$0$0\" No=\"" + std::to_string(n)
                               + "\" SplitMode=\"1+5\" PicWidth=\"1920\" PicHeight=\"1080\"";
        for (int i = 0; i < 5; ++i) {
            const std::string strWnd = " Wnd" + std::to_string(i);
            strEntry += strWnd + "_left=\"100\"" + strWnd + "_right=\"700\"" + strWnd + "_top=\"80\"" + strWnd
                        + "_bottom=\"420\"";
        }
        strEntry += "/>\n";
        file << strEntry;
        nWritten += static_cast<long long>(strEntry.size());
    }
    file << "</SplitInfo>\n";
}

void PrintFolder(const QDir& dir)
{
    std::printf("  folder afterwards:");
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        std::printf(" %s (%lld KB)", info.fileName().toUtf8().constData(), info.size() >> 10);
    std::printf("\n");
}

void MeasureIni(const QDir& dir, long long nKilobytes, int nCalls)
{
    WriteIni(dir.filePath("Localcfg.ini"), nKilobytes << 10);
    DateBack(dir.filePath("Localcfg.ini"));
    std::printf("Localcfg.ini of %lld KB, [Https] enable asked %d times (as on every poll)\n", nKilobytes, nCalls);
    ResetPeak();
    const long long nBaseKb = StatusKb("VmRSS");
    auto start = std::chrono::steady_clock::now();
    const QVariant first = Velmo::CLocalIniFile::ReadValue("Https", "enable", "Localcfg.ini");
    const double dFirstMs = MsSince(start);
    start = std::chrono::steady_clock::now();
    for (int n = 1; n < nCalls; ++n)
        Velmo::CLocalIniFile::ReadValue("Https", "enable", "Localcfg.ini");
    const double dRestMs = nCalls > 1 ? MsSince(start) / (nCalls - 1) : 0.0;
    std::printf("  first call %.1f ms, each further call %.3f ms, value %s\n", dFirstMs, dRestMs,
                first.isValid() ? first.toString().toUtf8().constData() : "(none: defaults)");
    std::printf("  peak memory added %.1f MB\n", (StatusKb("VmHWM") - nBaseKb) / 1024.0);
    PrintFolder(dir);
}

void MeasureSplitInfo(const QDir& dir, long long nKilobytes)
{
    WriteSplitInfo(dir.filePath("SplitInfo.xml"), nKilobytes << 10);
    std::printf("SplitInfo.xml of %lld KB read at page start\n", nKilobytes);
    ResetPeak();
    const long long nBaseKb = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    Lvw::CSplitInfoFile file(dir.filePath("SplitInfo.xml"));
    const bool bRead = file.Read(QStringLiteral("1"), QStringLiteral("127.0.0.1:8443"));
    const double dMs = MsSince(start);
    std::printf("  read %.1f ms, %s (%d own and %d other entries)\n", dMs, bRead ? "read" : "not read",
                static_cast<int>(file.Mine().size()), static_cast<int>(file.Others().size()));
    std::printf("  peak memory added %.1f MB\n", (StatusKb("VmHWM") - nBaseKb) / 1024.0);
    PrintFolder(dir);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir iniWork, xmlWork;
    if (!iniWork.isValid() || !xmlWork.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The readers take relative names from the working folder, which is the process's current folder.
    QDir::setCurrent(iniWork.path());
    MeasureIni(QDir(iniWork.path()), EnvNumber("BENCH_INI_KB", 200 * 1024),
               static_cast<int>(EnvNumber("BENCH_CALLS", 10)));
    QFile::remove(QDir(iniWork.path()).filePath("Localcfg.ini"));
    QDir::setCurrent(xmlWork.path());
    MeasureSplitInfo(QDir(xmlWork.path()), EnvNumber("BENCH_XML_KB", 58 * 1024));
    return 0;
}
