#include "CSimServer.h"

#include "CSimCertificate.h"
#include "CSimHttpApi.h"
#include "CSimPlatform.h"
#include "CSimRandom.h"
#include "CSimScenario.h"
#include "CSimStreamHub.h"
#include "CSimOperationsApi.h"
#include "CSimVideoApi.h"
#include "CSimPtzApi.h"
#include "CSimAudioApi.h"
#include "CSimTalkBook.h"
// Video locks.
#include "CSimLockApi.h"
#include "CSimViewsApi.h"
#include "CSimMediaUrlApi.h"
#include "CSimRtspServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace PyrandelSim {

namespace {

// Held long polls each keep a worker for up to a minute and video streams for as long as they
// run; the pool must outnumber them (a client may fill a 64-cell grid and open more elsewhere).
constexpr size_t kWorkerThreads = 192;
// Longer than the longest poll hold, so a held request's connection is never cut.
constexpr time_t kKeepAliveSec = 75;
constexpr size_t kKeepAliveRequests = 1000;
constexpr time_t kReadTimeoutSec = 30;
constexpr time_t kWriteTimeoutSec = 30;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

std::mutex g_mutexLog;

// Method, path and status only: the path never carries the query (which may name a user) and no
// header (the token) is printed.
void LogRequest(const httplib::Request& req, const httplib::Response& res)
{
    std::lock_guard<std::mutex> lock(g_mutexLog);
    std::cerr << "platform-sim: " << req.method << " " << req.path << " " << res.status << std::endl;
}

} // namespace

CSimServer::CSimServer(CSimOptions options)
    : m_options(std::move(options))
{
}

CSimServer::~CSimServer()
{
    Stop();
}

int CSimServer::RtspPort() const
{
    return m_pRtsp ? m_pRtsp->Port() : 0;
}

bool CSimServer::StartRtsp(std::string& strError)
{
    CSimRtspServer::SSettings settings;
    settings.m_strBind = m_options.m_strBind;
    settings.m_nPort = m_options.RtspPort();
    settings.m_strHostForUrl = HostForUrl();
    settings.m_ticketLifetime = std::chrono::seconds(m_options.m_nRtspTicketSec);
    if (m_options.m_bRtsps && m_pCertificate) {
        settings.m_strCertificate = m_pCertificate->CertificatePath();
        settings.m_strKey = m_pCertificate->KeyPath();
    }
    m_pRtsp = std::make_unique<CSimRtspServer>(*m_pPlatform, settings);
    return m_pRtsp->Start(strError);
}

std::string CSimServer::CertificatePath() const
{
    return m_pCertificate ? m_pCertificate->CertificatePath() : std::string();
}

std::string CSimServer::HostForUrl() const
{
    const std::string strHost = m_options.PublicHost();
    // An IPv6 literal needs brackets in HOST:PORT.
    return strHost.find(':') != std::string::npos && strHost.front() != '[' ? "[" + strHost + "]" : strHost;
}

bool CSimServer::CreateServer(std::string& strError)
{
    if (m_options.m_bHttp) {
        m_pServer = std::make_unique<httplib::Server>();
        return true;
    }
    m_pCertificate = std::make_unique<CSimCertificate>(m_options.m_strDataDir);
    if (!m_pCertificate->Ensure({m_options.PublicHost()}, strError))
        return false;
    const CSimCertificate* pCertificate = m_pCertificate.get();
    auto pServer = std::make_unique<httplib::SSLServer>(
        [pCertificate](SSL_CTX& ctx) { return pCertificate->ConfigureContext(ctx); });
    if (!pServer->is_valid()) {
        strError = "cannot set up TLS with " + m_pCertificate->CertificatePath();
        return false;
    }
    m_pServer = std::move(pServer);
    return true;
}

void CSimServer::ConfigureServer()
{
    httplib::Server& server = *m_pServer;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // Without it small answers wait for the peer's delayed ACK (about 40 ms each).
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(kKeepAliveSec);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_read_timeout(kReadTimeoutSec, 0);
    server.set_write_timeout(kWriteTimeoutSec, 0);
    server.set_payload_max_length(kMaxBodyBytes);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // simulator share the port silently instead of failing to start.
    server.set_socket_options([](int nSocket) {
        const int nOn = 1;
        ::setsockopt(nSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof(nOn));
    });
    server.set_logger(LogRequest);
}

bool CSimServer::Bind(std::string& strError)
{
    if (m_options.m_nPort == 0) {
        m_nPort = m_pServer->bind_to_any_port(m_options.m_strBind);
    } else {
        m_nPort = m_pServer->bind_to_port(m_options.m_strBind, m_options.m_nPort) ? m_options.m_nPort : -1;
    }
    if (m_nPort <= 0) {
        strError = "cannot listen on " + m_options.m_strBind + " port " + std::to_string(m_options.m_nPort);
        m_nPort = 0;
        return false;
    }
    return true;
}

bool CSimServer::Start(std::string& strError)
{
    if (m_pServer) {
        strError = "already started";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_options.m_strDataDir, ec);
    if (ec) {
        strError = "cannot create " + m_options.m_strDataDir + ": " + ec.message();
        return false;
    }
    m_pPlatform = std::make_unique<CSimPlatform>(QSize(m_options.m_nPictureWidth, m_options.m_nPictureHeight));
    if (!m_pPlatform->Load(m_options.AccountsFile(), m_options.m_strDevicesFile, strError) || !CreateServer(strError)) {
        m_pServer.reset();
        return false;
    }
    ConfigureServer();
    if (!Bind(strError) || !StartRtsp(strError)) {
        m_pRtsp.reset();
        m_pServer.reset();
        return false;
    }

    const std::string strOwnAddress = HostForUrl() + ":" + std::to_string(m_nPort);
    CSimHttpApi::SAddresses addresses;
    addresses.m_strSubscribeAddress = m_options.m_strSubscribeAddress.empty() ? strOwnAddress
                                                                              : m_options.m_strSubscribeAddress;
    addresses.m_strImageAddress = m_options.m_strImageAddress.empty() ? m_options.Scheme() + "://" + strOwnAddress
                                                                      : m_options.m_strImageAddress;
    addresses.m_strSubscribePassword = CSimRandom::Hex(16);
    m_pApi = std::make_unique<CSimHttpApi>(*m_pPlatform, addresses);
    m_pStreams = std::make_unique<CSimStreamHub>();
    m_pVideo = std::make_unique<CSimVideoApi>(*m_pPlatform, *m_pStreams, m_options.m_nFps);
    // Routes match in the order they were added; the API ends with a catch-all for pictures.
    m_pVideo->Register(*m_pServer);
    m_pOperations = std::make_unique<CSimOperationsApi>(*m_pPlatform);
    m_pOperations->Register(*m_pServer);
    m_pPtz = std::make_unique<CSimPtzApi>(*m_pPlatform);
    m_pPtz->Register(*m_pServer);
    m_pTalk = std::make_unique<CSimTalkBook>(m_pPlatform->Catalog());
    m_pAudio = std::make_unique<CSimAudioApi>(*m_pPlatform, *m_pStreams, *m_pTalk);
    m_pAudio->Register(*m_pServer);
    // Video locks.
    m_pLocks = std::make_unique<CSimLockApi>(*m_pPlatform);
    m_pLocks->Register(*m_pServer);
    // Saved views
    m_pViews = std::make_unique<CSimViewsApi>(*m_pPlatform);
    m_pViews->Register(*m_pServer);
    m_pMediaUrl = std::make_unique<CSimMediaUrlApi>(*m_pPlatform, *m_pRtsp);
    m_pMediaUrl->Register(*m_pServer);
    m_pApi->Register(*m_pServer);

    // The socket already listens, so clients may connect before this thread gets going. Stop
    // only reaches a server that runs, so wait for that (or for the loop to give up).
    m_bListenEnded = false;
    m_threadListen = std::thread([this] {
        m_pServer->listen_after_bind();
        m_bListenEnded = true;
    });
    while (!m_pServer->is_running() && !m_bListenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m_bListenEnded) {
        m_threadListen.join();
        m_pServer.reset();
        strError = "the server stopped at once";
        return false;
    }

    if (m_options.m_nScenarioSec > 0) {
        m_pScenario = std::make_unique<CSimScenario>(*m_pPlatform, m_options.m_nScenarioSec);
        m_pScenario->Start();
    }
    return true;
}

void CSimServer::Stop()
{
    if (m_pScenario)
        m_pScenario->Stop();
    if (m_pPlatform)
        m_pPlatform->Events().Shutdown();
    if (m_pTalk)
        m_pTalk->Shutdown();
    if (m_pStreams)
        m_pStreams->Shutdown();
    if (m_pRtsp)
        m_pRtsp->Stop();
    if (m_pServer)
        m_pServer->stop();
    if (m_threadListen.joinable())
        m_threadListen.join();
    m_pScenario.reset();
}

} // namespace PyrandelSim
