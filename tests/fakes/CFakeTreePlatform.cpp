/*
 * Runs a loopback HTTP server with two routes: login always succeeds, and the device tree answers
 * whatever status and body SetTree last gave. Start can take a fixed port, so a test can stop the
 * platform and bring it back at the same address. The tree answer is guarded by a mutex, because
 * the test thread sets it while server threads read it.
 */
#include "CFakeTreePlatform.h"

#include <chrono>

#include <httplib.h>

namespace PyrandelTest {

CFakeTreePlatform::CFakeTreePlatform()
    : m_strBody(R"({"code":1000,"desc":"ok","data":{"devices":[]}})")
{
}

CFakeTreePlatform::~CFakeTreePlatform()
{
    Stop();
}

bool CFakeTreePlatform::Start(int nPort)
{
    // Stopping first lets Start be called again on a running object. It then builds a fresh
    // server, since the old one was destroyed.
    Stop();
    m_pServer.reset(new httplib::Server);
    m_pServer->Post("/videoService/accounts/authorize", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"code":1000,"desc":"ok","data":{"token":"t1","userId":"1","userName":"admin"}})",
                             "application/json;charset=UTF-8");
    });
    m_pServer->Get("/videoService/devices/tree", [this](const httplib::Request&, httplib::Response& response) {
        // Counted before the lock and atomically, so TreeRequests can be read without the mutex.
        ++m_nTreeRequests;
        std::lock_guard<std::mutex> lock(m_mutex);
        response.status = m_nStatus;
        response.set_content(m_strBody, "application/json;charset=UTF-8");
    });

    if (nPort == 0) {
        m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    } else {
        // The old socket may still be held for a moment after Stop.
        bool bBound = false;
        // Up to 100 tries, 50 ms apart, waits about 5 seconds for the port to come free.
        for (int nAttempt = 0; nAttempt < 100 && !bBound; ++nAttempt) {
            bBound = m_pServer->bind_to_port("127.0.0.1", nPort);
            if (!bBound)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // -1 makes the check below fail when the fixed port never came free.
        m_nPort = bBound ? nPort : -1;
    }
    if (m_nPort <= 0)
        return false;
    m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
    return true;
}

void CFakeTreePlatform::Stop()
{
    // Nothing is running before the first Start, or after a Stop.
    if (!m_pServer)
        return;
    m_pServer->stop();
    if (m_thread.joinable())
        m_thread.join();
    // Destroying the server releases its socket, so a later Start can bind the same port.
    m_pServer.reset();
}

void CFakeTreePlatform::SetTree(int nStatus, const std::string& strBody)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nStatus = nStatus;
    m_strBody = strBody;
}

} // namespace PyrandelTest
