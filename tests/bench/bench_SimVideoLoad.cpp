// What serving many streams costs: sixteen sub streams for five seconds over HTTPS and over HTTP.
// Prints frames, bytes and the simulator's CPU; asserts none of them.
#include "CMjpegPartReader.h"
#include "CSimMjpegStream.h"
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using PyrandelSimTest::CMjpegPartReader;
using PyrandelSimTest::CSimTestHarness;

namespace {

// Sixteen client threads, each with its own connection; with i % 6 over the six channels, channels
// 0 to 3 get three clients each and channels 4 and 5 get two.
constexpr int kStreams = 16;
// Each client's content callback returns false once the clock passes tStart plus this, which ends
// its Get, so the measured wall time is at least five seconds.
constexpr auto kRunTime = std::chrono::seconds(5);
// The built-in catalog's online channels that stream normally and have sub streams.
const char* const kChannels[] = {"1000001%241%240%240", "1000002%241%240%240", "1000003%241%240%240",
                                 "1000003%241%240%241", "1000005%241%240%240", "1000006%241%240%240"};

// User plus system CPU seconds a process has used so far; -1 when /proc cannot tell.
double CpuSeconds(qint64 nPid)
{
    std::ifstream file("/proc/" + std::to_string(nPid) + "/stat");
    std::string strStat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The last ')' closes the process name, which may itself hold spaces or parentheses;
    // substr(nParen + 2) skips ") " so the first token read is the state, field 3.
    const auto nParen = strStat.rfind(')');
    if (nParen == std::string::npos)
        return -1.0;
    std::istringstream fields(strStat.substr(nParen + 2));
    std::string strField;
    unsigned long long nUser = 0;
    unsigned long long nSystem = 0;
    // Fields after the name start with the state (field 3); utime and stime are fields 14 and 15.
    for (int nField = 3; nField <= 15 && fields >> strField; ++nField) {
        if (nField == 14)
            nUser = std::stoull(strField);
        if (nField == 15)
            nSystem = std::stoull(strField);
    }
    // utime and stime are in clock ticks; dividing by _SC_CLK_TCK gives seconds, e.g. 250 ticks at
    // 100 per second is 2.5 s.
    return static_cast<double>(nUser + nSystem) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Starts the simulator on a free port and waits until its standard output names the port and, over
// HTTPS, the certificate; the destructor terminates it.
class CSimProcess
{
public:
    explicit CSimProcess(bool bHttps)
        : m_bHttps(bHttps)
    {
        QStringList args{"--port", "0", "--data-dir", QString::fromStdString(m_folder.DataDir())};
        if (!bHttps)
            args << "--http";
        m_process.setProgram(QStringLiteral(PYRANDEL_SIM_EXECUTABLE));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(30000);
        QByteArray output;
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // output keeps growing and is split again on each pass, so a line that arrives over two
        // reads is matched once it is whole.
        while ((m_nPort == 0 || (bHttps && m_strCert.empty())) && std::chrono::steady_clock::now() < tEnd) {
            m_process.waitForReadyRead(1000);
            output += m_process.readAllStandardOutput();
            for (const QByteArray& line : output.split('\n')) {
                if (line.startsWith("PYRANDEL_SIM_PORT="))
                    m_nPort = line.mid(18).toInt();
                if (line.startsWith("PYRANDEL_SIM_CERT="))
                    m_strCert = line.mid(18).toStdString();
            }
        }
    }

    ~CSimProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(30000);
    }

    // Each call makes a new client, so every thread gets its own; over HTTPS the server's
    // certificate is checked against the one the simulator printed.
    std::unique_ptr<httplib::ClientImpl> Client() const
    {
        if (!m_bHttps)
            return std::make_unique<httplib::ClientImpl>("127.0.0.1", m_nPort);
        auto pClient = std::make_unique<httplib::SSLClient>("127.0.0.1", m_nPort);
        pClient->set_ca_cert_path(m_strCert.c_str());
        pClient->enable_server_certificate_verification(true);
        return pClient;
    }

    int Port() const { return m_nPort; }
    qint64 Pid() const { return m_process.processId(); }

private:
    // Declared first, so it is built before the constructor body reads DataDir and destroyed only
    // after the process has been stopped.
    CSimTestHarness m_folder; // its data folder, with the logins in the clear
    bool m_bHttps;
    QProcess m_process;
    int m_nPort = 0;
    std::string m_strCert;
};

void MeasureSixteenSubStreams(bool bHttps)
{
    CSimProcess sim(bHttps);
    ASSERT_GT(sim.Port(), 0);
    const auto login = sim.Client()->Post("/videoService/accounts/authorize",
                                          R"({"userName":"admin","password":"admin123"})", "application/json");
    ASSERT_TRUE(login);
    const std::string strToken = CSimTestHarness::ParseJson(login->body)["data"]["token"].asString();
    ASSERT_FALSE(strToken.empty());

    // Atomic because all sixteen client threads add to them.
    std::atomic<size_t> nFrames{0};
    std::atomic<size_t> nBytes{0};
    // Taken after the login, so the figure covers the streaming only.
    const double dCpuBefore = CpuSeconds(sim.Pid());
    const auto tStart = std::chrono::steady_clock::now();
    const auto tEnd = tStart + kRunTime;
    std::vector<std::thread> vecClients;
    for (int i = 0; i < kStreams; ++i) {
        // Capturing by reference is sound here because every thread is joined before sim, strToken
        // and the counters go out of scope.
        vecClients.emplace_back([&, i] {
            auto pClient = sim.Client();
            CMjpegPartReader reader(PyrandelSim::CSimMjpegStream::kBoundary);
            const std::string strPath = std::string("/videoService/media/live?stream=2&channel=")
                                        + kChannels[i % std::size(kChannels)];
            pClient->Get(strPath, {{"X-Subject-Token", strToken}}, [&](const char* pData, size_t nSize) {
                const size_t nBefore = reader.Parts().size();
                reader.Feed(pData, nSize);
                // Frames are counted as the growth of the reader's part list during this piece of
                // data.
                nFrames += reader.Parts().size() - nBefore;
                nBytes += nSize;
                return std::chrono::steady_clock::now() < tEnd;
            });
        });
    }
    for (auto& client : vecClients)
        client.join();
    const double dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    const double dCpu = CpuSeconds(sim.Pid()) - dCpuBefore;
    // Frames per stream are frames / 16 / wall time: 800 frames in 5.0 s is 10.0 fps each; 2.5 CPU
    // seconds in 5.0 s prints 50%.
    std::printf("[ figures  ] %s: %d sub streams for %.1f s: %zu frames (%.1f fps each), %.1f MB; "
                "simulator CPU %.2f s = %.0f%% of one core\n",
                bHttps ? "HTTPS" : "HTTP", kStreams, dWall, nFrames.load(),
                static_cast<double>(nFrames) / kStreams / dWall, static_cast<double>(nBytes) / 1e6, dCpu,
                100.0 * dCpu / dWall);
}

TEST(SimVideoLoad, SixteenSubStreamsForFiveSeconds)
{
    // Each call starts and stops its own simulator, so the HTTP run does not inherit the HTTPS
    // run's state.
    MeasureSixteenSubStreams(true);
    MeasureSixteenSubStreams(false);
}

} // namespace
