#pragma once

#include "CSimDeviceCatalog.h"
#include "CSimRtspTickets.h"

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/rtsp-server/rtsp-server.h>
#pragma pop_macro("signals")

#include <json/json.h>

#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PyrandelSim {

class CSimEncodedClip;
class CSimPlatform;
class CSimRtspSession;

// The cameras' H.264 and H.265 video over RTSP, served with GStreamer's gst-rtsp-server on a port of its own.
// A session needs a ticket from POST /videoService/media/url (CSimRtspTickets) in its DESCRIBE; SETUP without a
// DESCRIBE that passed is refused, and only TCP interleaved transport is offered (a UDP SETUP gets 461).
// Pictures come from loops encoded once per channel, size and codec (CSimEncodedClip), fed by one pacing thread
// at 25 frames a second to every session.
// Start and Stop on one thread; IssueUrl and the rest from any thread. The server's own work runs on a GLib
// main loop thread and gst-rtsp-server's client threads.
class CSimRtspServer
{
public:
    struct SSettings
    {
        std::string m_strBind = "127.0.0.1";
        int m_nPort = 8554; // 0 picks a free port
        std::string m_strHostForUrl = "127.0.0.1";
        std::chrono::seconds m_ticketLifetime{30};
        // RTSP over TLS (rtsps://) with this certificate and key; plain RTSP when empty.
        std::string m_strCertificate;
        std::string m_strKey;
    };

    // The frame size of a stream: main 1920x1080, the sub streams 640x360.
    static QSize FrameSize(int nStream);

    CSimRtspServer(CSimPlatform& platform, SSettings settings);
    ~CSimRtspServer();

    CSimRtspServer(const CSimRtspServer&) = delete;
    CSimRtspServer& operator=(const CSimRtspServer&) = delete;

    // False with a reason when GStreamer cannot start or the port cannot be had. A codec whose GStreamer
    // elements are missing does not stop the start: see Unavailable.
    bool Start(std::string& strError);
    // Ends every session (connections closed), the main loop and the encoders.
    void Stop();

    int Port() const { return m_nPort; }
    // Empty when the codec can be served, else why not.
    std::string Unavailable(CSimDeviceCatalog::ECodec eCodec) const;
    // A URL with a new ticket for grant.
    std::string IssueUrl(const CSimRtspTickets::SGrant& grant);
    int TicketLifetimeSec() const { return static_cast<int>(m_settings.m_ticketLifetime.count()); }
    // {"sessions": [{"channel", "stream", "mode", "user"}...]}: the sessions being fed now, for tests.
    Json::Value SessionsJson() const;

private:
    bool CreateServer(std::string& strError);
    bool SetUpTls(std::string& strError);
    GstRTSPMediaFactory* CreateFactory(CSimDeviceCatalog::ECodec eCodec);
    void CheckElements();
    void MountChannels();
    std::shared_ptr<CSimEncodedClip> Clip(const CSimRtspTickets::SGrant& grant);
    void Pace();
    // Closes the client's connection on the main loop thread, after nDelayMs.
    void CloseLater(GstRTSPClient* pClient, unsigned nDelayMs);

    static void OnClientConnected(GstRTSPServer*, GstRTSPClient* pClient, gpointer pSelf);
    static GstRTSPStatusCode OnPreDescribe(GstRTSPClient* pClient, GstRTSPContext* pContext, gpointer pSelf);
    static GstRTSPStatusCode OnPreSetup(GstRTSPClient* pClient, GstRTSPContext* pContext, gpointer pSelf);
    static void OnPlay(GstRTSPClient* pClient, GstRTSPContext* pContext, gpointer pSelf);
    static void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* pMedia, gpointer pSelf);
    void ConfigureMedia(GstRTSPMedia* pMedia);

    CSimPlatform& m_platform;
    const SSettings m_settings;
    CSimRtspTickets m_tickets;
    std::map<CSimDeviceCatalog::ECodec, std::string> m_mapUnavailable;

    GMainContext* m_pContext = nullptr;
    GMainLoop* m_pLoop = nullptr;
    GstRTSPServer* m_pServer = nullptr;
    GSource* m_pSource = nullptr;
    std::thread m_threadLoop;
    int m_nPort = 0;
    std::atomic<bool> m_bRunning{false}; // read by URL requests on the HTTP server's threads

    std::mutex m_mutexClips;
    std::map<std::string, std::shared_ptr<CSimEncodedClip>> m_mapClips;

    mutable std::mutex m_mutexSessions;
    std::condition_variable m_cvStop;
    bool m_bStop = false;
    std::vector<std::shared_ptr<CSimRtspSession>> m_vecSessions;
    std::thread m_threadPace;
};

} // namespace PyrandelSim
