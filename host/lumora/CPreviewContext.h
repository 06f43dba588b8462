#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "orvex/BaseParam.h"
#include "orvex/CSessionLookup.h"

namespace Orvex {
class CPlatformSession;
}

namespace Lumora {

class CPreviewLock;
class CStreamWatchdog;

// What a preview manager shares with its preview objects and their threads, which may outlive it by
// a little: the way to the manager's observers (cut when the manager goes away), the settings, the
// platform session to play from, and the watchdog of the stream time limits.
class CPreviewContext
{
public:
    struct Settings
    {
        int nRequestTimeoutMs = 10000;          // no answer within this: Event_RequestTimeout
        int nStallTimeoutMs = 10000;            // no data within this: the stream is lost
        size_t nMaxPartBytes = 8 * 1024 * 1024; // a larger picture ends the stream as bad data
        std::string strPictureDir;              // snapshots' folder; empty: "Picture/" in the current directory
    };
    using NotifyFunction = std::function<void(const std::shared_ptr<Orvex::BaseParam>&)>;
    using SessionProvider = Orvex::CSessionLookup::Provider;
    // How a channel's streams come: "mjpeg", "h264" or "h265" (the device tree's "codec" member).
    using CodecProvider = std::function<std::string(const std::string& strChannelId)>;
    // Tests and benchmarks: a file (or URL) an RTSP channel's stream is read from instead of the URL the
    // platform hands out; empty: ask the platform.
    using SourceProvider = std::function<std::string(const std::string& strChannelId, int nStreamType)>;

    explicit CPreviewContext(NotifyFunction fnNotify);
    ~CPreviewContext();
    CPreviewContext(const CPreviewContext&) = delete;
    CPreviewContext& operator=(const CPreviewContext&) = delete;

    // Hands the result to the manager's observers on the calling thread; nothing after Detach().
    void Notify(const std::shared_ptr<Orvex::BaseParam>& pParam);
    // Returns once no notification runs any more.
    void Detach();

    Settings GetSettings() const;
    void SetSettings(const Settings& settings);

    // The session of the logged-in user (the user manager's session id), unless a provider is set.
    std::shared_ptr<Orvex::CPlatformSession> FindSession() const;
    void SetSessionProvider(SessionProvider fnProvider);

    // The channel's codec; by default from the device directory announced in the service directory
    // ("mjpeg" without one). Any thread.
    std::string ChannelCodec(const std::string& strChannelId) const;
    void SetCodecProvider(CodecProvider fnProvider);
    std::string FixedSource(const std::string& strChannelId, int nStreamType) const;
    void SetSourceProvider(SourceProvider fnProvider);

    CStreamWatchdog& Watchdog() { return *m_pWatchdog; }
    // The video locks the previews ask for; results reach the observers through Notify.
    CPreviewLock& Locks() { return *m_pLocks; }

    // A handle no other preview of this process has had.
    static int NextObjectHandle();

private:
    mutable std::mutex m_mutex;
    std::mutex m_mutexNotify;
    NotifyFunction m_fnNotify;
    Settings m_settings;
    Orvex::CSessionLookup m_sessionLookup;
    CodecProvider m_fnCodec;   // guarded by m_mutex
    SourceProvider m_fnSource; // guarded by m_mutex
    std::unique_ptr<CStreamWatchdog> m_pWatchdog;
    // Last, so it goes first: its thread's last results still find the notification path.
    std::unique_ptr<CPreviewLock> m_pLocks;
};

} // namespace Lumora
