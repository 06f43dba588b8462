#pragma once
#include <memory>
#include <string>

#include "orvex/CServiceDirectory.h"
#include "orvex/PlatformSessionOptions.h"

namespace Orvex {

class CPlatformSession;

// Everything a client needs before it loads modules: logs in to the platform, builds the service
// managers (user and login with its watchdog, device directory, local config, preview, playback, talk,
// device functions, local database), announces them in CServiceDirectory, and takes them down again
// in the reverse order. After a lost connection comes back, the device directory is refreshed.
// Start and Stop belong to one thread (the client's main thread).
// The composition sits above every other host folder: it includes them, none of them includes it, and the
// module cannot see it (pyrandel_host_composition gives its header to the client and the tests only).
class CHostServices
{
public:
    struct Options
    {
        PlatformSessionOptions session;
        int nWatchdogIntervalMs = 5000;
        int nDirectoryRefreshMs = 30000; // background refresh of the device tree; 0: off
    };

    CHostServices();
    explicit CHostServices(const Options& options);
    // Stop().
    ~CHostServices();
    CHostServices(const CHostServices&) = delete;
    CHostServices& operator=(const CHostServices&) = delete;

    // Logs in to strServer ("HOST:PORT") and, on success, builds and announces the services. Returns an
    // Orvex::PlatformError; strMessage receives a sentence for the user either way. A device tree that
    // cannot be fetched at start is logged and left to the background refresh.
    int Start(const std::string& strServer, const std::string& strUser, const std::string& strPassword,
              std::string& strMessage);
    // Withdraws the services from the directory (modules must be unloaded first), stops every service
    // thread, deletes the managers and logs out.
    void Stop();
    bool IsStarted() const;

    std::shared_ptr<CPlatformSession> GetSession() const;
    // What Start announced; all null when not started.
    CServiceDirectory::Services GetServices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace Orvex
