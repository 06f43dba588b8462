#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace PyrandelTest {

// A minimal plain-HTTP platform on loopback whose device tree answer the test sets at will (the
// simulator's catalog is fixed): login always succeeds, the tree answers the body and status last given.
// It can go away and come back on the same port.
class CFakeTreePlatform
{
public:
    CFakeTreePlatform();
    ~CFakeTreePlatform();

    // nPort 0: a free port.
    bool Start(int nPort = 0);
    void Stop();
    int Port() const { return m_nPort; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_nPort); }
    void SetTree(int nStatus, const std::string& strBody);
    int TreeRequests() const { return m_nTreeRequests; }

private:
    std::unique_ptr<httplib::Server> m_pServer;
    std::thread m_thread;
    int m_nPort = 0;
    mutable std::mutex m_mutex;
    int m_nStatus = 200;
    std::string m_strBody;
    std::atomic<int> m_nTreeRequests{0};
};

} // namespace PyrandelTest
