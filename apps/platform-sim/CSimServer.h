#pragma once

#include "CSimOptions.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace PyrandelSim {

class CSimCertificate;
class CSimHttpApi;
class CSimOperationsApi;
class CSimPlatform;
class CSimScenario;
class CSimStreamHub;
class CSimVideoApi;
class CSimPtzApi;
class CSimAudioApi;
class CSimTalkBook;
// Video locks.
class CSimLockApi;
class CSimViewsApi;
class CSimRtspServer;
class CSimMediaUrlApi;

// The whole simulator as one object: Start prepares the data folder (certificate, accounts),
// binds, and serves on a thread of its own; Stop ends it. Tests run it in-process on port 0.
// Start and Stop are called from one thread; the server answers on its own worker threads.
class CSimServer
{
public:
    explicit CSimServer(CSimOptions options);
    ~CSimServer();

    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    // False with a reason when the data folder, the certificate or the port cannot be used.
    bool Start(std::string& strError);
    // Releases held long polls, ends video streams and held video requests, stops the scenario
    // and the server; returns when all have ended.
    void Stop();

    int Port() const { return m_nPort; }
    // Absolute path of the PEM certificate; empty for plain HTTP.
    std::string CertificatePath() const;
    const CSimOptions& Options() const { return m_options; }
    CSimPlatform& Platform() { return *m_pPlatform; }
    // Running video streams and held video requests; valid after a successful Start.
    CSimStreamHub& Streams() { return *m_pStreams; }
    // Talk sessions and the audio they carried; valid after a successful Start.
    CSimTalkBook& Talk() { return *m_pTalk; }
    // The port of the H.264/H.265 RTSP server; valid after a successful Start.
    int RtspPort() const;

private:
    bool CreateServer(std::string& strError);
    void ConfigureServer();
    bool Bind(std::string& strError);
    bool StartRtsp(std::string& strError);
    std::string HostForUrl() const;

    CSimOptions m_options;
    std::unique_ptr<CSimPlatform> m_pPlatform;
    std::unique_ptr<CSimCertificate> m_pCertificate;
    std::unique_ptr<httplib::Server> m_pServer;
    std::unique_ptr<CSimHttpApi> m_pApi;
    std::unique_ptr<CSimStreamHub> m_pStreams;
    std::unique_ptr<CSimVideoApi> m_pVideo;
    std::unique_ptr<CSimOperationsApi> m_pOperations;
    std::unique_ptr<CSimPtzApi> m_pPtz;
    // Sound and talk.
    std::unique_ptr<CSimTalkBook> m_pTalk;
    std::unique_ptr<CSimAudioApi> m_pAudio;
    // Video locks.
    std::unique_ptr<CSimLockApi> m_pLocks;
    std::unique_ptr<CSimViewsApi> m_pViews; // saved views
    // H.264 / H.265 over RTSP and the URLs of it.
    std::unique_ptr<CSimRtspServer> m_pRtsp;
    std::unique_ptr<CSimMediaUrlApi> m_pMediaUrl;
    std::unique_ptr<CSimScenario> m_pScenario;
    std::thread m_threadListen;
    std::atomic<bool> m_bListenEnded{false};
    int m_nPort = 0;
};

} // namespace PyrandelSim
