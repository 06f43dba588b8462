// Sound and talk of the live window, measured end to end with the host's real services against the
// simulator, WAV files standing in for the speaker and the microphone:
//  1. a click on a cell's sound to the first sound sample written to the speaker (goal <= 300 ms);
//  2. talk uplink latency: a microphone piece handed to the uplink to the platform holding it, plus the
//     20 ms the piece takes to be spoken (goal <= 150 ms);
//  3. the CPU one talk session costs the client, in percent of one core (goal <= 2 %).
// BENCH_ROUNDS sets the rounds of 1 (default 10); BENCH_TALK_SEC the length of 2 and 3 (default 8).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <json/json.h>

#include "BenchLive.h"
#include "composition/CHostServices.h"
#include "CSimServices.h"
#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CInterfaceSetManager.h"
#include "velmo/CSmartVideoWnd.h"
#include "vocel/CAudioEndpoints.h"
#include "vocel/CAudioTalkManager.h"
#include "vocel/CTalkSession.h"
#include "vocel/CWavFileSink.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSoundChannel = "1000001$1$0$0";
constexpr const char* kTalkDevice = "1000001";

template <class F>
bool Spin(F fnDone, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Print(const char* szName, std::vector<double> vecValue, const char* szUnit)
{
    if (vecValue.empty()) {
        std::printf("%-44s no samples\n", szName);
        return;
    }
    std::sort(vecValue.begin(), vecValue.end());
    std::printf("%-44s median %7.1f %s  p90 %7.1f %s  max %7.1f %s  (n=%zu)\n", szName, vecValue[vecValue.size() / 2],
                szUnit, vecValue[vecValue.size() * 9 / 10], szUnit, vecValue.back(), szUnit, vecValue.size());
}

long long ReceivedBytes(const PyrandelTest::CSimServices& platform)
{
    std::string strAnswer;
    if (platform.Request("GET", "/sim/talk", "", strAnswer) != 200)
        return -1;
    Json::Value value;
    Json::Reader().parse(strAnswer, value);
    const Json::Value& sessions = value["sessions"];
    for (const Json::Value& session : sessions)
        if (session["open"].asBool())
            return session["receivedBytes"].asInt64();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kvl::DPrintLog::instance()->SetStderrLevel(6);
    const int nRounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 10;
    const int nTalkSec = std::getenv("BENCH_TALK_SEC") ? std::atoi(std::getenv("BENCH_TALK_SEC")) : 8;

    QTemporaryDir files;
    const std::string strMicrophone = files.filePath("microphone.wav").toStdString();
    {
        Vocel::CWavFileSink microphone(strMicrophone);
        std::vector<int16_t> vecTone(16000);
        for (size_t i = 0; i < vecTone.size(); ++i)
            vecTone[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 1000.0 * double(i) / 8000));
        microphone.Write(vecTone.data(), vecTone.size());
    }
    Vocel::CAudioEndpoints::Instance().SetSpeakerFile(files.filePath("speaker.wav").toStdString());
    Vocel::CAudioEndpoints::Instance().SetMicrophoneFile(strMicrophone);

    PyrandelTest::CSimServices platform;
    if (!PyrandelBench::StartPlatform(platform))
        return 1;
    auto* pTalk = dynamic_cast<Vocel::CAudioTalkManager*>(platform.Services()->GetServices().pAudioTalkManager);
    if (pTalk == nullptr)
        return 1;

    // 1. Click to the first sound sample.
    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd window(nullptr, 1);
    PyrandelBench::PrepareLiveWindow(window, registry, 1, 4);
    window.OpenVideo(kSoundChannel, 1, 0, 0, true, false, QString(), false, QString(), QString(), QString(), false);
    if (!Spin([&] { return window.GetSmartVideoWnd()->GetPlayState(0) == Velmo::CSmartVideoWnd::PlayPlaying; },
              60000)) {
        std::fprintf(stderr, "the channel does not play\n");
        return 1;
    }
    Vocel::CAudioEndpoints& endpoints = Vocel::CAudioEndpoints::Instance();
    std::vector<double> vecClick;
    for (int i = 0; i < nRounds; ++i) {
        const unsigned long long nBefore = endpoints.GetSpeakerSampleCount();
        const auto t0 = Clock::now();
        window.OnVideoWndButtonClicked(0, 7);
        if (Spin([&] { return endpoints.GetSpeakerSampleCount() > nBefore; }, 10000))
            vecClick.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        window.OnVideoWndButtonClicked(0, 7);
        Spin([] { return false; }, 200);
    }
    window.CloseAllVideo(0);
    Print("click to first sound sample", vecClick, "ms");

    // 2 and 3. One talk session with a device: uplink latency and the client's CPU.
    const double dIdleCpu0 = CpuSeconds();
    const auto tIdle0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double dIdlePercent = 100.0 * (CpuSeconds() - dIdleCpu0)
                                / std::chrono::duration<double>(Clock::now() - tIdle0).count();

    if (pTalk->StartTalk(kTalkDevice, Vocel::Talk_Type_Device, nullptr, std::string()) != 0
        || !Spin([&] { return pTalk->GetTalkSession() != nullptr; }, 10000)) {
        std::fprintf(stderr, "the talk does not start\n");
        return 1;
    }
    std::shared_ptr<Vocel::CTalkSession> pSession = pTalk->GetTalkSession();
    std::vector<double> vecUplink;
    const auto tTalk0 = Clock::now();
    // The time each 100 ms mark of sound was handed to the uplink, and when the platform held it.
    std::vector<Clock::time_point> vecSent;
    size_t nNextReceived = 0;
    while (Clock::now() - tTalk0 < std::chrono::seconds(nTalkSec)) {
        const unsigned long long nSent = pSession->GetSentSamples();
        while (vecSent.size() < nSent / 800)
            vecSent.push_back(Clock::now());
        const long long nReceived = ReceivedBytes(platform); // one byte a sample (G.711)
        while (nReceived >= 0 && nNextReceived < vecSent.size()
               && static_cast<long long>((nNextReceived + 1) * 800) <= nReceived) {
            vecUplink.push_back(std::chrono::duration<double, std::milli>(Clock::now() - vecSent[nNextReceived]).count()
                                + 20.0);
            ++nNextReceived;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The CPU without this bench's polling: the talk runs, the bench sleeps.
    const double dCpu0 = CpuSeconds();
    const auto tCpu0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(nTalkSec));
    const double dTalkSec = std::chrono::duration<double>(Clock::now() - tCpu0).count();
    const double dTalkPercent = 100.0 * (CpuSeconds() - dCpu0) / dTalkSec;
    pTalk->StopTalk(kTalkDevice, Vocel::Talk_Type_Device);
    Spin([&] { return pTalk->RunStatus() == 0; }, 10000);

    Print("talk uplink latency (mic piece to platform)", vecUplink, "ms");
    std::printf("%-44s %.2f %% of one core above idle (client idle %.2f %%)\n", "CPU of one talk session",
                dTalkPercent - dIdlePercent, dIdlePercent);
    window.Uninit();
    platform.Stop();
    return 0;
}
