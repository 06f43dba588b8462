#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "orvex/PlatformReply.h"

namespace httplib { class ClientImpl; }

namespace Orvex {

// Blocking HTTP(S) exchanges with one HOST:PORT, from any number of threads at once. Each exchange
// borrows a client from a small pool (a client serves one request at a time; the pool keeps TLS contexts
// with their loaded trust stores for reuse) and opens its own connection.
// TLS: certificate verification on, system CAs plus the optional PEM file, TLS 1.2 minimum, and the
// certificate must be issued for HOST (name or IP address).
class CHttpTransport
{
public:
    struct Settings
    {
        std::string strHost;
        int nPort = 0;
        bool bHttps = true;
        std::string strCaFile;           // extra trusted PEM file, absolute; empty: system CAs only
        int nConnectTimeoutMs = 5000;
        int nReadTimeoutMs = 15000;
    };
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    explicit CHttpTransport(Settings settings);
    ~CHttpTransport();
    CHttpTransport(const CHttpTransport&) = delete;
    CHttpTransport& operator=(const CHttpTransport&) = delete;

    // strTarget is path and query, already encoded. A transport failure gives nError and strMessage;
    // otherwise status and body (not parsed here). nTimeoutMs > 0 bounds connecting and each wait for data
    // of this request (never beyond the settings' own limits); 0 keeps the settings' time-outs.
    PlatformReply Send(const std::string& strVerb, const std::string& strTarget, const HeaderList& headers,
                       const std::string& strBody, const std::string& strContentType, int nTimeoutMs = 0) const;

private:
    std::unique_ptr<httplib::ClientImpl> Acquire() const;
    void Release(std::unique_ptr<httplib::ClientImpl> pClient) const;
    std::unique_ptr<httplib::ClientImpl> CreateClient() const;
    bool ConfigureTls(httplib::ClientImpl& client) const;
    std::string Address() const;

    const Settings m_settings;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<httplib::ClientImpl>> m_vecIdle;
};

} // namespace Orvex
