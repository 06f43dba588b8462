/*
 * Runs a loopback HTTP server that answers login with a fixed token and answers every other
 * request with one shared canned status and body, recording what that request looked like. Start
 * registers the routes, binds a free port and serves on its own thread. The test thread and the
 * server's threads meet under one mutex, which guards the answer and the record.
 */
#include "CCannedPlatform.h"

#include <chrono>

#include <httplib.h>

namespace RestCodecTest {

namespace {
const char kLoginAnswer[] =
    R"({"code":1000,"desc":"success","data":{"token":"canned-token","userId":"7","userName":"admin"}})";
}

CCannedPlatform::CCannedPlatform()
    : m_pServer(new httplib::Server)
{
}

CCannedPlatform::~CCannedPlatform()
{
    Stop();
}

bool CCannedPlatform::Start()
{
    // This route is registered before the catch-all Post, so login goes here. Login requests never
    // reach Serve and are not counted or recorded.
    m_pServer->Post("/videoService/accounts/authorize", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kLoginAnswer, "application/json;charset=UTF-8");
    });
    const auto serve = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    // Any path, line breaks included ('.' alone stops at them).
    const char* const szAnyPath = R"([\s\S]*)";
    m_pServer->Get(szAnyPath, serve);
    m_pServer->Put(szAnyPath, serve);
    m_pServer->Post(szAnyPath, serve);
    m_pServer->Delete(szAnyPath, serve);
    // A port of zero or less means binding failed, and no thread is started.
    m_nPort = m_pServer->bind_to_any_port("127.0.0.1");
    if (m_nPort <= 0)
        return false;
    m_thread = std::thread([this] { m_pServer->listen_after_bind(); });
    return true;
}

void CCannedPlatform::Stop()
{
    // The thread is joinable only after a successful Start, so calling Stop before Start, or
    // twice, does nothing.
    if (m_thread.joinable()) {
        m_pServer->stop();
        m_thread.join();
    }
}

void CCannedPlatform::SetAnswer(int nStatus, const std::string& strBody)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer.nStatus = nStatus;
    m_answer.strBody = strBody;
}

CCannedPlatform::Seen CCannedPlatform::LastRequest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

void CCannedPlatform::Serve(const httplib::Request& req, httplib::Response& res)
{
    // The delay is read once, and the sleep happens before the lock is taken, so SetAnswer and
    // LastRequest are not held up by a slow answer.
    if (const int nDelayMs = m_nDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seen.strMethod = req.method;
    m_seen.strPath = req.path;
    m_seen.strTarget = req.target;
    m_seen.params = req.params;
    m_seen.strBody = req.body;
    m_seen.strToken = req.get_header_value("X-Subject-Token");
    m_seen.strContentType = req.get_header_value("Content-Type");
    m_seen.bHasEvilHeader = req.has_header("X-Evil");
    // Counts every request except login, so a test can tell a retry from a single call.
    ++m_seen.nCount;
    res.status = m_answer.nStatus;
    res.set_content(m_answer.strBody, "application/json;charset=UTF-8");
}

} // namespace RestCodecTest
