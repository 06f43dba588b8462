#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace RestCodecTest {

// A platform that answers every REST path with a canned status and body, for answers the simulator
// never gives (HTTP 200 with a failure code, HTTP 500 with a success code, bodies that are no envelope).
// Login always succeeds with the token "canned-token". Plain HTTP on 127.0.0.1, a free port.
// Answers are set from the test thread; requests are served on the server's threads.
class CCannedPlatform
{
public:
    struct Answer
    {
        int nStatus = 200;
        std::string strBody;
    };
    // What the last REST request looked like when it arrived.
    struct Seen
    {
        std::string strMethod;
        std::string strPath;   // decoded by the server
        std::string strTarget; // as sent: path and query, still encoded
        std::multimap<std::string, std::string> params;
        std::string strBody;
        std::string strToken;
        std::string strContentType;
        bool bHasEvilHeader = false;
        int nCount = 0;
    };

    CCannedPlatform();
    ~CCannedPlatform();
    CCannedPlatform(const CCannedPlatform&) = delete;
    CCannedPlatform& operator=(const CCannedPlatform&) = delete;

    bool Start();
    void Stop();
    int Port() const { return m_nPort; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_nPort); }

    void SetAnswer(int nStatus, const std::string& strBody);
    // Every REST answer from now on comes this late (a platform that is slow or has stopped answering).
    void SetDelay(int nMs) { m_nDelayMs = nMs; }
    Seen LastRequest() const;

private:
    void Serve(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::Server> m_pServer;
    std::thread m_thread;
    int m_nPort = 0;
    mutable std::mutex m_mutex;
    Answer m_answer;
    std::atomic<int> m_nDelayMs{0};
    Seen m_seen;
};

} // namespace RestCodecTest
