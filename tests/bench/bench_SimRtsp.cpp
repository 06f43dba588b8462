// What the simulator's RTSP cameras cost: sixteen sessions of one picture size at once, as a client's
// sixteen-cell grid opens them. Prints the first session's wait for its first packet (the clip being
// encoded), the packets read and the simulator's CPU and memory once the clips are made; asserts none.
#include "CRtspReader.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

using PyrandelSimTest::CRtspReader;
using PyrandelSimTest::CSimTestHarness;

namespace {

constexpr int kSessions = 16;
constexpr auto kRunTime = std::chrono::seconds(10);
// One H.264 and one H.265 channel of the built-in catalog, alternating over the cells.
const char* const kChannels[] = {"1000009$1$0$0", "1000009$1$0$2"};

// Field nField of /proc/PID/stat (utime 14, stime 15, rss 24).
unsigned long long StatField(qint64 nPid, int nField)
{
    std::ifstream file("/proc/" + std::to_string(nPid) + "/stat");
    std::string strStat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto nParen = strStat.rfind(')');
    if (nParen == std::string::npos)
        return 0;
    std::istringstream fields(strStat.substr(nParen + 2));
    std::string strField;
    for (int n = 3; n <= nField && fields >> strField; ++n) {
        if (n == nField)
            return std::stoull(strField);
    }
    return 0;
}

double CpuSeconds(qint64 nPid)
{
    return static_cast<double>(StatField(nPid, 14) + StatField(nPid, 15)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double RssMb(qint64 nPid)
{
    return static_cast<double>(StatField(nPid, 24)) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

void Measure(int nStream)
{
    CSimTestHarness folder; // a data folder with the logins in the clear
    QProcess process;
    process.setProgram(QStringLiteral(PYRANDEL_SIM_EXECUTABLE));
    process.setArguments({"--port", "0", "--http", "--data-dir", QString::fromStdString(folder.DataDir())});
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    ASSERT_TRUE(process.waitForStarted(30000));
    int nPort = 0;
    QByteArray output;
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (nPort == 0 && std::chrono::steady_clock::now() < tGiveUp) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("PYRANDEL_SIM_PORT="))
                nPort = line.mid(18).toInt();
        }
    }
    ASSERT_GT(nPort, 0);
    httplib::Client client("127.0.0.1", nPort);
    const auto login = client.Post("/videoService/accounts/authorize", R"({"userName":"admin","password":"admin123"})",
                                   "application/json");
    ASSERT_TRUE(login);
    const std::string strToken = CSimTestHarness::ParseJson(login->body)["data"]["token"].asString();
    const auto urlOf = [&](int nCell) {
        const std::string strBody = std::string("{\"channel\":\"") + kChannels[nCell % 2]
                                    + "\",\"stream\":" + std::to_string(nStream) + "}";
        const auto res = client.Post("/videoService/media/url", {{"X-Subject-Token", strToken}}, strBody,
                                     "application/json");
        return res ? CSimTestHarness::ParseJson(res->body)["data"]["url"].asString() : std::string();
    };

    // Cold: the first session waits for its clip's first access unit.
    const auto tAsk = std::chrono::steady_clock::now();
    const auto first = CRtspReader::Read(urlOf(0), 1, std::chrono::seconds(90));
    const double dFirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tAsk).count();
    // Warm: both clips encoded once (a loop of ten seconds), then sixteen sessions for kRunTime.
    CRtspReader::Read(urlOf(1), 1, std::chrono::seconds(90));
    // The encoders finish their ten-second loops faster than real time; what follows measures serving only.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const int nPackets = static_cast<int>(kRunTime.count()) * 25;
    const double dCpuBefore = CpuSeconds(process.processId());
    const auto tStart = std::chrono::steady_clock::now();
    std::vector<std::future<CRtspReader::SResult>> vecReaders;
    for (int i = 0; i < kSessions; ++i) {
        vecReaders.push_back(std::async(std::launch::async, [url = urlOf(i), nPackets] {
            return CRtspReader::Read(url, nPackets, std::chrono::seconds(90));
        }));
    }
    int nRead = 0;
    for (auto& reader : vecReaders)
        nRead += reader.get().m_nPackets;
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    const double dCpu = CpuSeconds(process.processId()) - dCpuBefore;
    std::printf("stream %d: first packet after %.0f ms (opened: %s); %d sessions read %d of %d packets in %.1f s; "
                "simulator CPU %.2f s = %.1f %% of one core; RSS %.0f MB\n",
                nStream, dFirstMs, first.m_nOpenError == 0 ? "yes" : "no", kSessions, nRead, kSessions * nPackets,
                dWall, dCpu, 100.0 * dCpu / dWall, RssMb(process.processId()));
    process.terminate();
    process.waitForFinished(30000);
}

} // namespace

TEST(SimRtspBench, SixteenSubStreamSessions)
{
    Measure(2);
}

TEST(SimRtspBench, SixteenMainStreamSessions)
{
    Measure(1);
}
