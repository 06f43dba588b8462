#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QSize>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace PlayerTest {

// A platform that logs in and serves live MJPEG streams on 127.0.0.1 (a free port), HTTP or HTTPS.
// GET /videoService/media/live?channel=C&stream=S with the issued X-Subject-Token; what a channel does
// depends on its code (see ChannelBehaviour in the .cpp): "cam…" streams steadily until the client
// leaves; "offline", "refused", "silent", "drop", "ended", "stall", "garbage", "noboundary", "empty",
// "zerojpeg", "huge", "text", "error500" and "nosub" play the faults their names say.
//
// Pictures: the main stream (1) is 320 x 240, the sub streams 160 x 120 (by default); each has four
// quadrants, red top left, green top right, blue bottom left, white bottom right.
// The server's threads block SIGPIPE themselves, so the process keeps the default disposition and a
// player thread that wrote to a closed socket without guarding itself would end the test.
class CMjpegTestServer
{
public:
    static constexpr const char* kToken = "player-test-token";
    static constexpr int kMainWidth = 320;
    static constexpr int kMainHeight = 240;

    struct Options
    {
        bool bHttps = false;
        std::string strCertPath;
        std::string strKeyPath;
        int nFps = 25;
        int nPort = 0; // 0: any free port
        QSize mainSize{kMainWidth, kMainHeight};
        bool bTextured = false; // pictures with fine detail, as large as a camera's
    };

    CMjpegTestServer();
    ~CMjpegTestServer();
    CMjpegTestServer(const CMjpegTestServer&) = delete;
    CMjpegTestServer& operator=(const CMjpegTestServer&) = delete;

    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    void Stop();
    int Port() const { return m_nPort; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_nPort); }

    // Streams being written now (their client has not left yet), and live requests so far.
    int ActiveStreams() const { return m_nActive.load(); }
    int LiveRequests() const { return m_nRequests.load(); }
    // The query of the last live request as sent (still encoded) and whether it carried the token.
    std::string LastTarget() const;
    bool LastHadToken() const;

    static QByteArray QuadrantJpeg(const QSize& size, bool bTextured = false);

private:
    struct Stream;

    void OnLive(const httplib::Request& req, httplib::Response& res);
    void StartStream(httplib::Response& res, const std::string& strChannel, int nStream, int nDelivered);
    void Hold();
    // Sleeps up to nMs; false when the server stops.
    bool Pause(int nMs);

    std::unique_ptr<httplib::Server> m_pServer;
    std::thread m_thread;
    int m_nPort = 0;
    int m_nFps = 25;
    QByteArray m_jpegMain;
    QByteArray m_jpegSub;
    QByteArray m_jpegZeroHeight;

    std::mutex m_mutex;
    std::condition_variable m_cvStop;
    bool m_bStopping = false;
    std::string m_strLastTarget;
    bool m_bLastHadToken = false;
    std::atomic<int> m_nActive{0};
    std::atomic<int> m_nRequests{0};
};

} // namespace PlayerTest
