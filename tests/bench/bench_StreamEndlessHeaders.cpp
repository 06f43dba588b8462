// The player's peak memory while a live answer sends endless headers (and then an endless chunk-size line),
// against a normal run of the same length. Prints the peaks (VmHWM) and the resident memory afterwards.
// Goal: the hostile runs stay under 100 MB above the normal run.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <QApplication>

#include "CHostileHttpServer.h"
#include "lumora/CMjpegStreamReader.h"
#include "lumora/CStreamWatchdog.h"

namespace {

using PyrandelTest::CHostileHttpServer;
using Reader = Lumora::CMjpegStreamReader;

unsigned long long StatusKb(const char* szField)
{
    std::FILE* pFile = std::fopen("/proc/self/status", "r");
    char szLine[256];
    unsigned long long nKb = 0;
    while (pFile != nullptr && std::fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        if (std::strncmp(szLine, szField, std::strlen(szField)) == 0)
            nKb = std::strtoull(szLine + std::strlen(szField), nullptr, 10);
    }
    if (pFile != nullptr)
        std::fclose(pFile);
    return nKb;
}

void ResetPeak()
{
    // Writing 5 to clear_refs resets VmHWM to the present resident size.
    if (std::FILE* pFile = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", pFile);
        std::fclose(pFile);
    }
}

struct CNoListener : Reader::IListener
{
    void OnStreamStarted(int) override {}
    bool OnPart(const Lumora::CMultipartParser::Part&, bool) override { return true; }
};

// Plays the answer for up to nSeconds (the stall and request limits) and prints the figures.
void Run(const char* szName, CHostileHttpServer& server, const CHostileHttpServer::Answer& answer, int nSeconds)
{
    server.SetAnswer("/videoService/media/live", answer);
    Lumora::CStreamWatchdog watchdog;
    Reader::Request request;
    request.strHost = "127.0.0.1";
    request.nPort = server.Port();
    request.bHttps = false;
    request.strTarget = "/videoService/media/live?channel=c";
    request.nRequestTimeoutMs = nSeconds * 1000;
    request.nStallTimeoutMs = nSeconds * 1000;
    Reader reader(request, watchdog);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
        reader.Stop();
    });
    ResetPeak();
    CNoListener listener;
    const Reader::Result result = reader.Run(listener);
    const unsigned long long nPeakKb = StatusKb("VmHWM:");
    stopper.join();
    std::printf("%-22s peak %7.1f MB, resident after %7.1f MB (%s)\n", szName, nPeakKb / 1024.0,
                StatusKb("VmRSS:") / 1024.0, result.strDetail.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the server's JPEG comes from Qt's image writer
    CHostileHttpServer server;
    if (!server.Start())
        return 1;
    const int nSeconds = 10;

    CHostileHttpServer::Answer normal;
    normal.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    normal.nContentLength = -2;
    const std::string strJpeg = CHostileHttpServer::JpegClaiming(16, 16);
    normal.strRepeat = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(strJpeg.size())
                       + "\r\n\r\n" + strJpeg + "\r\n";
    normal.nRepeats = 1000000000ULL;
    normal.nPieceBytes = normal.strRepeat.size();
    normal.nPaceMs = 4;
    Run("normal stream", server, normal, nSeconds);

    CHostileHttpServer::Answer headers;
    headers.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    headers.strHeadFillLine = "X-Pad: 0123456789\r\n";
    headers.nHeadFillLines = 1ULL << 40;
    Run("endless headers", server, headers, nSeconds);

    CHostileHttpServer::Answer chunk;
    chunk.headers.emplace_back("Content-Type", "multipart/x-mixed-replace; boundary=frame");
    chunk.headers.emplace_back("Transfer-Encoding", "chunked");
    chunk.nContentLength = -2;
    chunk.nFillBytes = 1ULL << 40;
    chunk.cFill = '1';
    Run("endless chunk-size line", server, chunk, nSeconds);
    server.Stop();
    return 0;
}
