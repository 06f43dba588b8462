#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "orvex/CExchangeWatch.h"
#include "orvex/PlatformReply.h"

namespace httplib {
class ClientImpl;
}

namespace Orvex {

// Blocking HTTP(S) exchanges with one HOST:PORT, from any number of threads at once. Each exchange
// borrows a client from a small pool (a client serves one request at a time; the pool keeps TLS contexts
// with their loaded trust stores for reuse) and opens its own connection.
// TLS: certificate verification on, system CAs plus the optional PEM file, TLS 1.2 minimum, and the
// certificate must be issued for HOST (name or IP address).
//
// Every exchange has an overall deadline measured from the call (connecting, sending and the whole
// answer), not only a limit per wait for data: a peer that trickles its answer cannot hold the caller
// longer. Answers larger than Settings::nMaxAnswerBytes are a failed exchange, never read whole into
// memory. Header values holding CR, LF or NUL are never written: such a request is refused. An exchange cut
// by its deadline or cancel flag is a failed request; the SIGPIPE a write to the cut socket raises is kept
// from the process (CBrokenPipeGuard), whatever the program's disposition of SIGPIPE.
class CHttpTransport
{
public:
    struct Settings
    {
        std::string strHost;
        int nPort = 0;
        bool bHttps = true;
        std::string strCaFile; // extra trusted PEM file, absolute; empty: system CAs only
        int nConnectTimeoutMs = 5000;
        int nReadTimeoutMs = 15000;
        // The whole exchange when the caller gives no time-out of its own; 0: connect plus read time-out.
        int nExchangeDeadlineMs = 0;
        size_t nMaxAnswerBytes = kDefaultMaxAnswerBytes;
    };
    static constexpr size_t kDefaultMaxAnswerBytes = 4 * 1024 * 1024;
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    explicit CHttpTransport(Settings settings);
    ~CHttpTransport();
    CHttpTransport(const CHttpTransport&) = delete;
    CHttpTransport& operator=(const CHttpTransport&) = delete;

    // strTarget is path and query, already encoded. A transport failure gives nError and strMessage;
    // otherwise status and body (not parsed here). nTimeoutMs > 0 is the exchange's overall deadline (and
    // bounds connecting and each wait, never beyond the settings' own limits); 0 keeps the settings'
    // deadline. A set pCancel ends the exchange at once (Platform_Failed), as a deadline does
    // (Platform_NoAnswer). pCancel must outlive the call.
    PlatformReply Send(const std::string& strVerb, const std::string& strTarget, const HeaderList& headers,
                       const std::string& strBody, const std::string& strContentType, int nTimeoutMs = 0,
                       const CCancelFlag* pCancel = nullptr) const;
    // Whether a value may be written into a header as it is: no CR, LF or NUL.
    static bool IsSafeHeaderValue(const std::string& strValue);

private:
    std::unique_ptr<httplib::ClientImpl> Acquire() const;
    void Release(std::unique_ptr<httplib::ClientImpl> pClient) const;
    std::unique_ptr<httplib::ClientImpl> CreateClient() const;
    bool ConfigureTls(httplib::ClientImpl& client) const;
    std::string Address() const;

    const Settings m_settings;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<httplib::ClientImpl>> m_vecIdle;
    mutable CExchangeWatch m_watch;
};

} // namespace Orvex
