/*
 * Runs a loopback httplib server on its own listening thread, with bodies regenerated from a size
 * and seed on each request so a test can compare a download with Body(). Start binds a free port,
 * launches the listener and waits until it runs. Stop releases waiting routes before stopping and
 * joining. The holding routes share one released flag under m_mutex with a condition variable.
 * Nothing resets that flag, so a release lasts for the object's life.
 */
#include "CDownloadTestServer.h"

#include <httplib.h>

#include <chrono>

namespace DownloadTest {

namespace {
constexpr int kMaxHoldMs = 120 * 1000; // a forgotten Release() must not hang the test run

// The body is shared so content-provider lambdas can keep it alive after the handler returns.
std::shared_ptr<std::string> BodyText(int nSize, int nSeed)
{
    const QByteArray body = CDownloadTestServer::Body(nSize, nSeed);
    return std::make_shared<std::string>(body.constData(), static_cast<size_t>(body.size()));
}

void SetChunkedBody(httplib::Response& response, std::shared_ptr<std::string> pBody)
{
    // httplib passes the count of bytes already sent, and each call writes at most 64 KiB. For
    // 100000 bytes: offset 0 writes 65536, offset 65536 writes 34464, and offset 100000 ends the
    // body.
    response.set_chunked_content_provider("application/octet-stream", [pBody](size_t nOffset, httplib::DataSink& sink) {
        if (nOffset >= pBody->size()) {
            sink.done();
            return true;
        }
        const size_t nLength = std::min<size_t>(64 * 1024, pBody->size() - nOffset);
        return sink.write(pBody->data() + nOffset, nLength);
    });
}
} // namespace

CDownloadTestServer::CDownloadTestServer() = default;

CDownloadTestServer::~CDownloadTestServer()
{
    Stop();
}

QByteArray CDownloadTestServer::Body(int nSize, int nSeed)
{
    // Every byte value appears, zero included, and two seeds give different files.
    QByteArray body(nSize, Qt::Uninitialized);
    // The seed is mixed into a fixed start value. Each step then advances a linear congruential
    // state, and each byte is its top 8 bits.
    quint32 nState = 2166136261u ^ static_cast<quint32>(nSeed);
    for (int i = 0; i < nSize; ++i) {
        nState = nState * 1664525u + 1013904223u;
        body[i] = static_cast<char>(nState >> 24);
    }
    return body;
}

bool CDownloadTestServer::Start()
{
    m_pServer = std::make_unique<httplib::Server>();
    // Each held request occupies one of these 24 workers.
    m_pServer->new_task_queue = [] { return new httplib::ThreadPool(24); };
    m_pServer->set_keep_alive_timeout(2);
    AddRoutes();
    // A port of zero or below means binding failed. m_pServer stays set, so Stop still cleans up.
    m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    if (m_nPort <= 0)
        return false;
    // listen_after_bind blocks on m_thread, so Start polls is_running every 5 ms for up to 30 s.
    m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!m_pServer->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_pServer->is_running();
}

void CDownloadTestServer::Stop()
{
    // Returns at once when never started or already stopped, so the destructor's call after an
    // explicit Stop does nothing.
    if (!m_pServer)
        return;
    // Releasing first lets held handlers return instead of keeping workers until kMaxHoldMs.
    Release();
    m_pServer->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_pServer.reset();
}

void CDownloadTestServer::Release()
{
    {
        // The flag is set under the mutex before notifying, so a waiter checking the predicate
        // cannot miss it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bReleased = true;
    }
    m_released.notify_all();
}

bool CDownloadTestServer::WaitForRelease(int nMaxMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before waiting, so after a release every call returns true at once.
    // False means the wait timed out.
    return m_released.wait_for(lock, std::chrono::milliseconds(nMaxMs), [this] { return m_bReleased; });
}

QString CDownloadTestServer::Url(const QString& strPath) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_nPort).arg(strPath);
}

std::vector<std::string> CDownloadTestServer::Tokens() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The result is copied under the lock because /token handlers append from worker threads.
    return m_vecTokens;
}

void CDownloadTestServer::AddRoutes()
{
    httplib::Server& server = *m_pServer;
    server.Get(R"(/bytes/(\d+)/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        const auto pBody = BodyText(std::stoi(request.matches[1]), std::stoi(request.matches[2]));
        response.set_content(*pBody, "application/octet-stream");
    });
    server.Get(R"(/chunked/(\d+)/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        SetChunkedBody(response, BodyText(std::stoi(request.matches[1]), std::stoi(request.matches[2])));
    });
    server.Get(R"(/slow/(\d+)/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        // When the exchange fails, nMax is reloaded, and the loop ends once nNow is no longer
        // above the stored maximum. Two overlapping requests count 1 then 2, leaving the maximum
        // at 2.
        const int nNow = ++m_nSlowInFlight;
        int nMax = m_nMaxSlowInFlight;
        while (nNow > nMax && !m_nMaxSlowInFlight.compare_exchange_weak(nMax, nNow)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const auto pBody = BodyText(std::stoi(request.matches[1]), std::stoi(request.matches[2]));
        response.set_content(*pBody, "application/octet-stream");
        --m_nSlowInFlight;
    });
    server.Get(R"(/gated/(\d+)/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        // The arrival is counted before waiting, so a test can see that the request is being held.
        ++m_nWaitingArrivals;
        WaitForRelease(kMaxHoldMs);
        const auto pBody = BodyText(std::stoi(request.matches[1]), std::stoi(request.matches[2]));
        response.set_content(*pBody, "application/octet-stream");
    });
    server.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
        response.status = std::stoi(request.matches[1]);
        response.set_content("error page", "text/plain");
    });
    server.Get("/redirect",
               [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/bytes/16/1"); });
    server.Get("/short", [](const httplib::Request&, httplib::Response& response) {
        const auto pBody = BodyText(1000, 7);
        response.set_content_provider(1000, "application/octet-stream",
                                      [pBody](size_t nOffset, size_t, httplib::DataSink& sink) {
                                          // Writes 500 bytes at offset 0. The next call returns
                                          // false, ending the response short of the announced
                                          // 1000.
                                          return nOffset == 0 && sink.write(pBody->data(), 500);
                                      });
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
        ++m_nWaitingArrivals;
        const auto pBody = BodyText(1000, 8);
        response.set_content_provider(1000, "application/octet-stream",
                                      [this, pBody](size_t nOffset, size_t, httplib::DataSink& sink) {
                                          if (nOffset == 0)
                                              return sink.write(pBody->data(), 500);
                                          // After the first half, the next call blocks until
                                          // release or timeout, then returns false to close the
                                          // connection.
                                          WaitForRelease(kMaxHoldMs);
                                          return false;
                                      });
    });
    server.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            // Each call waits up to 100 ms, so bytes go out at about that pace until a release
            // ends the stream.
            if (WaitForRelease(100))
                return false;
            return sink.write("x", 1);
        });
    });
    server.Get("/token", [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecTokens.push_back(request.has_header("X-Subject-Token") ? request.get_header_value("X-Subject-Token")
                                                                        : std::string("<none>"));
        }
        response.set_content("ok", "text/plain");
    });
}

} // namespace DownloadTest
