/*
 * Runs a GStreamer RTSP server on its own GLib main context and loop thread, mounting one factory
 * per codec at every live and playback path of each catalog channel. A client gets in only with a
 * single-use ticket, taken in the DESCRIBE hook. The resulting grant, with a live-view lock for
 * live mode, is attached to the client object and becomes a CSimRtspSession when the media is
 * configured. A pacing thread steps every session once per frame interval, feeding clips shared by
 * channel, size and codec, and schedules connections to close on the main context when a session
 * ends. Start comes before Stop, which ends the threads before releasing the GLib objects.
 */
#include "CSimRtspServer.h"

#include "CSimEncodedClip.h"
#include "CSimPlatform.h"
#include "CSimRtspSession.h"

#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsrc.h>
#pragma pop_macro("signals")

#include <iostream>

namespace PyrandelSim {

namespace {

// Key of a client's SClientGrant on its GstRTSPClient; the data's destroy function frees the grant
// when the client object goes.
constexpr const char* kGrantKey = "pyrandel-rtsp-grant";
// Role carried by the default token of TLS connections, and required by the factories only when a
// certificate is set.
constexpr const char* kRole = "viewer";
// Whole milliseconds, so a kFps that does not divide 1000 paces slightly faster than kFps.
constexpr std::chrono::milliseconds kFrameInterval{1000 / CSimEncodedClip::kFps};
// A pacing thread that fell this far behind starts a new grid instead of sending a burst.
constexpr std::chrono::milliseconds kMaxLag{200};
// After a playback's end of stream: time for the last packets and the RTCP BYE before the connection closes.
constexpr unsigned kByeGraceMs = 500;
// Upper bound of the thread pool that serves client connections.
constexpr guint kClientThreads = 16;
// Text because it is spliced into the launch string as appsrc's max-bytes.
constexpr const char* kMaxQueuedBytes = "2000000";

// What a client's DESCRIBE was granted, kept on the client object until it goes.
struct SClientGrant
{
    CSimRtspTickets::SGrant m_grant;
    std::shared_ptr<CSimLockBook::CViewer> m_pViewer; // live only
    // Set by the first media built for the client, so a second media under the same grant is
    // refused.
    bool m_bMediaBuilt = false;
};

// The value of ticket=... in a URL's query; empty when there is none.
std::string TicketOf(const gchar* szQuery)
{
    if (!szQuery)
        return std::string();
    const std::string strQuery(szQuery);
    size_t nPos = 0;
    // The <= lets an empty pair after a final '&' be read, and the loop ends once nPos passes the
    // end; for "a=1&ticket=ab" the pairs are "a=1" and "ticket=ab", giving "ab".
    while (nPos <= strQuery.size()) {
        const size_t nEnd = std::min(strQuery.find('&', nPos), strQuery.size());
        const std::string strPair = strQuery.substr(nPos, nEnd - nPos);
        // rfind at position 0 is a prefix test; the value is returned as written, without
        // unescaping.
        if (strPair.rfind("ticket=", 0) == 0)
            return strPair.substr(7);
        nPos = nEnd + 1;
    }
    return std::string();
}

const char* TakeFailure(CSimRtspTickets::ETake eTake)
{
    switch (eTake) {
    case CSimRtspTickets::ETake::Unknown: return "no ticket, or one unknown or used already";
    case CSimRtspTickets::ETake::Expired: return "an expired ticket";
    case CSimRtspTickets::ETake::Foreign: return "a ticket of another channel, stream or mode";
    // Granted is no failure and falls through to the empty text.
    case CSimRtspTickets::ETake::Granted: break;
    }
    return "";
}

} // namespace

QSize CSimRtspServer::FrameSize(int nStream)
{
    // Stream 1 is 1920x1080; every other stream number, 2 and 3 included, is 640x360.
    return nStream == 1 ? QSize(1920, 1080) : QSize(640, 360);
}

// m_tickets reads m_settings, not the moved-from settings, which works only while m_settings is
// declared before m_tickets, since members initialize in declaration order.
CSimRtspServer::CSimRtspServer(CSimPlatform& platform, SSettings settings)
    : m_platform(platform)
    , m_settings(std::move(settings))
    , m_tickets(m_settings.m_ticketLifetime)
{
}

CSimRtspServer::~CSimRtspServer()
{
    // Stop checks each resource before releasing it, so it also runs for a server that never
    // started or was already stopped.
    Stop();
}

void CSimRtspServer::CheckElements()
{
    // The common elements count against both codecs; each codec records only its first missing
    // element, hence the break.
    const std::vector<const char*> vecCommon = {"appsrc", "appsink", "videoconvert"};
    const std::map<CSimDeviceCatalog::ECodec, std::vector<const char*>> mapCodec = {
        {CSimDeviceCatalog::ECodec::H264, {"x264enc", "h264parse", "rtph264pay"}},
        {CSimDeviceCatalog::ECodec::H265, {"x265enc", "h265parse", "rtph265pay"}},
    };
    for (const auto& codec : mapCodec) {
        std::vector<const char*> vecNeeded = vecCommon;
        vecNeeded.insert(vecNeeded.end(), codec.second.begin(), codec.second.end());
        for (const char* szName : vecNeeded) {
            GstElementFactory* pFactory = gst_element_factory_find(szName);
            if (pFactory) {
                gst_object_unref(pFactory);
                continue;
            }
            m_mapUnavailable[codec.first] = std::string("the GStreamer element ") + szName + " is missing";
            std::cerr << "platform-sim: no " << CSimDeviceCatalog::CodecName(codec.first)
                      << " over RTSP: " << m_mapUnavailable[codec.first] << std::endl;
            break;
        }
    }
}

std::string CSimRtspServer::Unavailable(CSimDeviceCatalog::ECodec eCodec) const
{
    // Checked in this order: MJPEG never, then a stopped server, then a missing element; an empty
    // answer means the codec can be served.
    if (eCodec == CSimDeviceCatalog::ECodec::Mjpeg)
        return "MJPEG is not served over RTSP";
    if (!m_bRunning)
        return "the RTSP server is not running";
    const auto it = m_mapUnavailable.find(eCodec);
    return it == m_mapUnavailable.end() ? std::string() : it->second;
}

GstRTSPMediaFactory* CSimRtspServer::CreateFactory(CSimDeviceCatalog::ECodec eCodec)
{
    // The payloader is named pay0 because the RTSP server finds its streams as pay0, pay1 and so
    // on; config-interval=-1 repeats the parameter sets with each key frame so a client can decode
    // from its first one.
    const std::string strCodec = CSimDeviceCatalog::CodecName(eCodec);
    // The pacing thread pushes one access unit a frame; appsrc stamps it with the running time.
    const std::string strLaunch = std::string("( appsrc name=src is-live=true format=time do-timestamp=true max-bytes=")
                                  + kMaxQueuedBytes + " ! " + strCodec + "parse ! rtp" + strCodec
                                  + "pay name=pay0 pt=96 config-interval=-1 )";
    GstRTSPMediaFactory* pFactory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(pFactory, strLaunch.c_str());
    // Every session has its own position in the loop and its own end.
    gst_rtsp_media_factory_set_shared(pFactory, FALSE);
    // TCP interleaved only: a SETUP asking for UDP is answered 461.
    gst_rtsp_media_factory_set_protocols(pFactory, GST_RTSP_LOWER_TRANS_TCP);
    // The role is required only with TLS, where SetUpTls installs the auth object whose default
    // token carries it.
    if (!m_settings.m_strCertificate.empty()) {
        gst_rtsp_media_factory_add_role(pFactory, kRole, GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                        GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
    }
    // The callback receives this server as user data, so the server must outlive the factories and
    // their media.
    g_signal_connect(pFactory, "media-configure", G_CALLBACK(&CSimRtspServer::OnMediaConfigure), this);
    return pFactory;
}

bool CSimRtspServer::SetUpTls(std::string& strError)
{
    GError* pError = nullptr;
    GTlsCertificate* pCertificate = g_tls_certificate_new_from_files(m_settings.m_strCertificate.c_str(),
                                                                     m_settings.m_strKey.c_str(), &pError);
    if (!pCertificate) {
        strError = std::string("cannot use the certificate for RTSP over TLS: ") + (pError ? pError->message : "");
        g_clear_error(&pError);
        return false;
    }
    // The ticket is the only admission; TLS only hides it. Every connection may reach the factories.
    GstRTSPAuth* pAuth = gst_rtsp_auth_new();
    // The auth object keeps its own references to the certificate and token, so the local ones are
    // released below.
    gst_rtsp_auth_set_tls_certificate(pAuth, pCertificate);
    GstRTSPToken* pToken = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, kRole, nullptr);
    gst_rtsp_auth_set_default_token(pAuth, pToken);
    gst_rtsp_token_unref(pToken);
    gst_rtsp_server_set_auth(m_pServer, pAuth);
    g_object_unref(pAuth);
    g_object_unref(pCertificate);
    return true;
}

void CSimRtspServer::MountChannels()
{
    // DESCRIBE needs a mount at exactly its path: every path a URL may name gets one, each codec's factory.
    std::map<CSimDeviceCatalog::ECodec, GstRTSPMediaFactory*> mapFactory;
    // Codecs with a missing element get no factory, so their channels stay unmounted.
    for (CSimDeviceCatalog::ECodec eCodec : {CSimDeviceCatalog::ECodec::H264, CSimDeviceCatalog::ECodec::H265}) {
        if (!m_mapUnavailable.count(eCodec))
            mapFactory[eCodec] = CreateFactory(eCodec);
    }
    GstRTSPMountPoints* pMounts = gst_rtsp_server_get_mount_points(m_pServer);
    for (const CSimDeviceCatalog::SChannel& channel : m_platform.Catalog().Channels()) {
        const auto it = mapFactory.find(channel.m_eCodec);
        // MJPEG and unavailable codecs are skipped, so a DESCRIBE for such a channel finds no
        // mount.
        if (it == mapFactory.end())
            continue;
        CSimRtspTickets::SGrant grant;
        grant.m_strChannel = channel.m_strCode;
        grant.m_eCodec = channel.m_eCodec;
        // Six mounts per channel, live and playback for streams 1 to 3, each path from UrlPath so
        // it matches what IssueUrl hands out.
        for (bool bPlayback : {false, true}) {
            for (int nStream = 1; nStream <= 3; ++nStream) {
                grant.m_bPlayback = bPlayback;
                grant.m_nStream = nStream;
                // add_factory takes ownership of a reference, hence the extra g_object_ref per
                // mount.
                gst_rtsp_mount_points_add_factory(pMounts, CSimRtspTickets::UrlPath(grant).c_str(),
                                                  GST_RTSP_MEDIA_FACTORY(g_object_ref(it->second)));
            }
        }
    }
    g_object_unref(pMounts);
    // Drops the creation reference; the mounts keep each factory alive.
    for (const auto& entry : mapFactory)
        g_object_unref(entry.second);
}

bool CSimRtspServer::CreateServer(std::string& strError)
{
    m_pServer = gst_rtsp_server_new();
    gst_rtsp_server_set_address(m_pServer, m_settings.m_strBind.c_str());
    gst_rtsp_server_set_service(m_pServer, std::to_string(m_settings.m_nPort).c_str());
    GstRTSPThreadPool* pPool = gst_rtsp_server_get_thread_pool(m_pServer);
    gst_rtsp_thread_pool_set_max_threads(pPool, kClientThreads);
    g_object_unref(pPool);
    // TLS and mounts are set before the listening source exists, so no client reaches a
    // half-configured server.
    if (!m_settings.m_strCertificate.empty() && !SetUpTls(strError))
        return false;
    MountChannels();
    g_signal_connect(m_pServer, "client-connected", G_CALLBACK(&CSimRtspServer::OnClientConnected), this);

    GError* pError = nullptr;
    m_pSource = gst_rtsp_server_create_source(m_pServer, nullptr, &pError);
    if (!m_pSource) {
        strError = "cannot listen for RTSP on " + m_settings.m_strBind + " port " + std::to_string(m_settings.m_nPort)
                   + (pError ? std::string(": ") + pError->message : std::string());
        g_clear_error(&pError);
        return false;
    }
    // Attached to the private context, so connections are served by the loop thread started in
    // Start.
    g_source_attach(m_pSource, m_pContext);
    // The port actually bound, which IssueUrl writes into URLs; it can differ from the setting
    // when the system chooses the port.
    m_nPort = gst_rtsp_server_get_bound_port(m_pServer);
    return true;
}

bool CSimRtspServer::Start(std::string& strError)
{
    GError* pError = nullptr;
    // gst_init_check reports a failure instead of ending the process.
    if (!gst_init_check(nullptr, nullptr, &pError)) {
        strError = std::string("cannot start GStreamer: ") + (pError ? pError->message : "");
        g_clear_error(&pError);
        return false;
    }
    CheckElements();
    m_pContext = g_main_context_new();
    m_pLoop = g_main_loop_new(m_pContext, FALSE);
    // On failure Stop releases the context, the loop and any partly built server.
    if (!CreateServer(strError)) {
        Stop();
        return false;
    }
    // The context is made thread-default inside the loop thread, so sources the RTSP machinery
    // creates there attach to it.
    m_threadLoop = std::thread([this] {
        g_main_context_push_thread_default(m_pContext);
        g_main_loop_run(m_pLoop);
        g_main_context_pop_thread_default(m_pContext);
    });
    m_threadPace = std::thread([this] { Pace(); });
    // Set only once both threads run, so Unavailable reports a stopped server until then.
    m_bRunning = true;
    return true;
}

void CSimRtspServer::Stop()
{
    m_bRunning = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexSessions);
        // Set under the mutex so the pacing thread's predicate wait cannot miss it.
        m_bStop = true;
    }
    m_cvStop.notify_all();
    // The pacing thread ends first, so no session is stepped or closed while clients are being
    // removed.
    if (m_threadPace.joinable())
        m_threadPace.join();
    if (m_pServer) {
        // Removing every client closes their connections while the loop still runs.
        gst_rtsp_server_client_filter(
            m_pServer, [](GstRTSPServer*, GstRTSPClient*, gpointer) { return GST_RTSP_FILTER_REMOVE; }, nullptr);
    }
    if (m_pSource) {
        g_source_destroy(m_pSource);
        g_source_unref(m_pSource);
        m_pSource = nullptr;
    }
    if (m_threadLoop.joinable()) {
        g_main_loop_quit(m_pLoop);
        m_threadLoop.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexSessions);
        // Sessions go only after the loop thread has ended, so no hook runs against them
        // meanwhile.
        m_vecSessions.clear();
    }
    if (m_pServer) {
        g_object_unref(m_pServer);
        m_pServer = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexClips);
        m_mapClips.clear();
    }
    if (m_pLoop) {
        g_main_loop_unref(m_pLoop);
        m_pLoop = nullptr;
    }
    if (m_pContext) {
        g_main_context_unref(m_pContext);
        m_pContext = nullptr;
    }
}

std::string CSimRtspServer::IssueUrl(const CSimRtspTickets::SGrant& grant)
{
    // Issue records the grant and returns a fresh ticket, carried as the ticket query that
    // TicketOf reads back at DESCRIBE.
    const std::string strTicket = m_tickets.Issue(grant, CSimRtspTickets::Clock::now());
    const std::string strScheme = m_settings.m_strCertificate.empty() ? "rtsp" : "rtsps";
    return strScheme + "://" + m_settings.m_strHostForUrl + ":" + std::to_string(m_nPort)
           + CSimRtspTickets::UrlPath(grant) + "?ticket=" + strTicket;
}

Json::Value CSimRtspServer::SessionsJson() const
{
    Json::Value sessions(Json::arrayValue);
    // A snapshot under the session lock, one entry per session from the grant it was built with.
    std::lock_guard<std::mutex> lock(m_mutexSessions);
    for (const auto& pSession : m_vecSessions) {
        Json::Value entry(Json::objectValue);
        entry["channel"] = pSession->Grant().m_strChannel;
        entry["stream"] = pSession->Grant().m_nStream;
        entry["mode"] = pSession->Grant().m_bPlayback ? "playback" : "live";
        entry["user"] = pSession->Grant().m_strUser;
        sessions.append(entry);
    }
    Json::Value body(Json::objectValue);
    body["sessions"] = sessions;
    return body;
}

std::shared_ptr<CSimEncodedClip> CSimRtspServer::Clip(const CSimRtspTickets::SGrant& grant)
{
    const QSize size = FrameSize(grant.m_nStream);
    // For channel cam1 on stream 2 the key is cam1|640x360|<codec name>; streams 2 and 3 give the
    // same key and share one encoded clip.
    const std::string strKey = grant.m_strChannel + "|" + std::to_string(size.width()) + "x"
                               + std::to_string(size.height()) + "|" + CSimDeviceCatalog::CodecName(grant.m_eCodec);
    std::lock_guard<std::mutex> lock(m_mutexClips);
    auto& pClip = m_mapClips[strKey];
    // Created under the lock, so concurrent first requests get the same clip.
    if (!pClip)
        pClip = std::make_shared<CSimEncodedClip>(grant.m_strChannel, QString::fromStdString(grant.m_strChannelName),
                                                  size, grant.m_eCodec);
    return pClip;
}

void CSimRtspServer::OnClientConnected(GstRTSPServer*, GstRTSPClient* pClient, gpointer pSelf)
{
    // Each new connection gets its hooks here, with the server as user data.
    g_signal_connect(pClient, "pre-describe-request", G_CALLBACK(&CSimRtspServer::OnPreDescribe), pSelf);
    g_signal_connect(pClient, "pre-setup-request", G_CALLBACK(&CSimRtspServer::OnPreSetup), pSelf);
    g_signal_connect(pClient, "play-request", G_CALLBACK(&CSimRtspServer::OnPlay), pSelf);
}

GstRTSPStatusCode CSimRtspServer::OnPreDescribe(GstRTSPClient* pClient, GstRTSPContext* pContext, gpointer pSelf)
{
    auto* pServer = static_cast<CSimRtspServer*>(pSelf);
    if (!pContext->uri)
        return GST_RTSP_STS_BAD_REQUEST;
    // The path is compared unescaped, so a percent-encoded request path matches its plain form.
    gchar* szPath = g_uri_unescape_string(pContext->uri->abspath, nullptr);
    const std::string strPath = szPath ? szPath : "";
    g_free(szPath);
    CSimRtspTickets::SGrant grant;
    // A used ticket answers Unknown, so the same URL cannot be described twice.
    const auto eTake = pServer->m_tickets.Take(TicketOf(pContext->uri->query), strPath, CSimRtspTickets::Clock::now(),
                                               grant);
    if (eTake != CSimRtspTickets::ETake::Granted) {
        // Neither the ticket nor the path is logged: the one is a credential, the other says little.
        std::cerr << "platform-sim: RTSP DESCRIBE refused (401): " << TakeFailure(eTake) << std::endl;
        return GST_RTSP_STS_UNAUTHORIZED;
    }
    auto pGrant = std::make_unique<SClientGrant>();
    // Only live viewing takes an entry in the lock book; playback needs none.
    if (!grant.m_bPlayback) {
        // Watch returns null when another user holds the channel's lock.
        pGrant->m_pViewer = pServer->m_platform.Locks().Watch(grant.m_strChannel, grant.m_strUser);
        if (!pGrant->m_pViewer) {
            std::cerr << "platform-sim: RTSP DESCRIBE refused (403): " << grant.m_strChannel
                      << " is locked by another user" << std::endl;
            return GST_RTSP_STS_FORBIDDEN;
        }
    }
    pGrant->m_grant = grant;
    // Ownership passes to the client object, whose destroy function frees the grant and releases
    // its viewer when the client goes.
    g_object_set_data_full(G_OBJECT(pClient), kGrantKey, pGrant.release(),
                           [](gpointer p) { delete static_cast<SClientGrant*>(p); });
    return GST_RTSP_STS_OK;
}

GstRTSPStatusCode CSimRtspServer::OnPreSetup(GstRTSPClient* pClient, GstRTSPContext*, gpointer)
{
    // A SETUP without a DESCRIBE that showed a ticket would be a way round it.
    return g_object_get_data(G_OBJECT(pClient), kGrantKey) ? GST_RTSP_STS_OK : GST_RTSP_STS_UNAUTHORIZED;
}

void CSimRtspServer::OnPlay(GstRTSPClient* pClient, GstRTSPContext*, gpointer pSelf)
{
    auto* pServer = static_cast<CSimRtspServer*>(pSelf);
    std::lock_guard<std::mutex> lock(pServer->m_mutexSessions);
    for (const auto& pSession : pServer->m_vecSessions) {
        // Client() hands back a reference, released just below.
        GstRTSPClient* pOwner = pSession->Client();
        if (pOwner == pClient)
            pSession->MarkPlaying();
        if (pOwner)
            g_object_unref(pOwner);
    }
}

void CSimRtspServer::OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* pMedia, gpointer pSelf)
{
    static_cast<CSimRtspServer*>(pSelf)->ConfigureMedia(pMedia);
}

void CSimRtspServer::ConfigureMedia(GstRTSPMedia* pMedia)
{
    // The current context belongs to the request building this media, which names the client and
    // so its grant.
    GstRTSPContext* pContext = gst_rtsp_context_get_current();
    GstRTSPClient* pClient = pContext ? pContext->client : nullptr;
    auto* pGrant = pClient ? static_cast<SClientGrant*>(g_object_get_data(G_OBJECT(pClient), kGrantKey)) : nullptr;
    GstElement* pElement = gst_rtsp_media_get_element(pMedia);
    // The appsrc named src in the launch string; without one the media is left untouched.
    GstElement* pAppSrc = gst_bin_get_by_name_recurse_up(GST_BIN(pElement), "src");
    gst_object_unref(pElement);
    if (!pAppSrc)
        return;
    if (!pGrant || pGrant->m_bMediaBuilt) {
        // A SETUP that skipped DESCRIBE builds its media before any hook sees it: the media ends before it
        // starts, so the request fails at once. One ticket, one session: a second media gets nothing either.
        std::cerr << "platform-sim: RTSP media without a ticket of its own refused" << std::endl;
        // An error on the bus fails the preparation at once (an end of stream would leave it waiting).
        GError* pError = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, "no ticket");
        gst_element_post_message(pAppSrc, gst_message_new_error(GST_OBJECT(pAppSrc), pError, nullptr));
        g_error_free(pError);
        gst_object_unref(pAppSrc);
        return;
    }
    pGrant->m_bMediaBuilt = true;
    auto pSession = std::make_shared<CSimRtspSession>(pAppSrc, Clip(pGrant->m_grant), pGrant->m_grant,
                                                      pGrant->m_pViewer, pClient);
    gst_object_unref(pAppSrc);
    // The media goes with TEARDOWN or the connection; the session stops feeding it then.
    g_signal_connect_data(
        pMedia, "unprepared", G_CALLBACK(+[](GstRTSPMedia*, gpointer p) {
            // The closure holds only a weak pointer, so the media does not keep a session alive
            // after Pace drops it; the pointer is deleted with the closure.
            if (auto pLive = static_cast<std::weak_ptr<CSimRtspSession>*>(p)->lock())
                pLive->MarkGone();
        }),
        new std::weak_ptr<CSimRtspSession>(pSession),
        [](gpointer p, GClosure*) { delete static_cast<std::weak_ptr<CSimRtspSession>*>(p); },
        static_cast<GConnectFlags>(0));
    std::cerr << "platform-sim: RTSP " << (pGrant->m_grant.m_bPlayback ? "playback" : "live") << " session of "
              << pGrant->m_grant.m_strChannel << " stream " << pGrant->m_grant.m_nStream << " started" << std::endl;
    // Added last, once the session is fully built, so Pace only steps complete sessions.
    std::lock_guard<std::mutex> lock(m_mutexSessions);
    m_vecSessions.push_back(pSession);
}

void CSimRtspServer::CloseLater(GstRTSPClient* pClient, unsigned nDelayMs)
{
    // A zero delay closes on the next iteration of the server's loop, not inside the pacing
    // thread.
    GSource* pSource = g_timeout_source_new(nDelayMs);
    g_source_set_callback(
        pSource,
        [](gpointer p) -> gboolean {
            gst_rtsp_client_close(static_cast<GstRTSPClient*>(p));
            return G_SOURCE_REMOVE;
        },
        g_object_ref(pClient), g_object_unref);
    g_source_attach(pSource, m_pContext);
    g_source_unref(pSource);
}

void CSimRtspServer::Pace()
{
    auto tNext = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(m_mutexSessions);
    while (!m_bStop) {
        // Copied so Step runs without the lock, letting hooks add sessions or mark them playing
        // meanwhile.
        const auto vecSessions = m_vecSessions;
        lock.unlock();
        std::vector<std::shared_ptr<CSimRtspSession>> vecDone;
        for (const auto& pSession : vecSessions) {
            const CSimRtspSession::EStep eStep = pSession->Step();
            if (eStep == CSimRtspSession::EStep::Going)
                continue;
            vecDone.push_back(pSession);
            GstRTSPClient* pClient = pSession->Client();
            // Ended needs no close; Finished waits kByeGraceMs; any other end closes at once.
            if (pClient && eStep != CSimRtspSession::EStep::Ended)
                CloseLater(pClient, eStep == CSimRtspSession::EStep::Finished ? kByeGraceMs : 0);
            if (pClient)
                g_object_unref(pClient);
        }
        lock.lock();
        for (const auto& pDone : vecDone)
            m_vecSessions.erase(std::remove(m_vecSessions.begin(), m_vecSessions.end(), pDone), m_vecSessions.end());
        // Advancing from the last deadline rather than from now keeps the frame grid steady.
        tNext += kFrameInterval;
        const auto tNow = std::chrono::steady_clock::now();
        // A pass that wakes 300 ms late, with kMaxLag at 200 ms, restarts the grid from now
        // instead of running steps back to back to catch up.
        if (tNow > tNext + kMaxLag)
            tNext = tNow;
        // Sleeps until the next frame or until Stop sets m_bStop, whichever comes first.
        m_cvStop.wait_until(lock, tNext, [this] { return m_bStop; });
    }
}

} // namespace PyrandelSim
