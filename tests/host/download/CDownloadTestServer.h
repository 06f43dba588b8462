#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace DownloadTest {

// A plain HTTP server on loopback (free port) with the answers a download can meet:
//   /bytes/SIZE/SEED     SIZE bytes of Body(SIZE, SEED) with Content-Length
//   /chunked/SIZE/SEED   the same, chunked (no length announced)
//   /slow/SIZE/SEED      the same after a short pause; counts the requests in flight
//   /gated/SIZE/SEED     the same once Release() was called
//   /status/CODE         that status with a small body
//   /redirect            302 to /bytes/16/1
//   /short               announces 1000 bytes, sends 500 and closes
//   /stall               announces 1000 bytes, sends 500 and waits for Release() (then closes)
//   /trickle             chunked, one byte every 100 ms until Release()
//   /token               records the X-Subject-Token header, answers "ok"
// Requests that wait hold a worker until Release() or Stop().
class CDownloadTestServer
{
public:
    CDownloadTestServer();
    ~CDownloadTestServer();
    CDownloadTestServer(const CDownloadTestServer&) = delete;
    CDownloadTestServer& operator=(const CDownloadTestServer&) = delete;

    bool Start();
    void Stop();
    void Release();

    QString Url(const QString& strPath) const;
    static QByteArray Body(int nSize, int nSeed);

    // X-Subject-Token values seen on /token, "<none>" when the header was absent.
    std::vector<std::string> Tokens() const;
    int MaxSlowInFlight() const { return m_nMaxSlowInFlight; }
    // Requests of /stall and /gated that arrived so far.
    int WaitingArrivals() const { return m_nWaitingArrivals; }

private:
    void AddRoutes();
    bool WaitForRelease(int nMaxMs);

    std::unique_ptr<httplib::Server> m_pServer;
    std::thread m_thread;
    int m_nPort = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_bReleased = false;
    std::vector<std::string> m_vecTokens;

    std::atomic<int> m_nSlowInFlight{0};
    std::atomic<int> m_nMaxSlowInFlight{0};
    std::atomic<int> m_nWaitingArrivals{0};
};

} // namespace DownloadTest
