/*
 * Carries out one HTTP(S) request per Send call. Send refuses unsafe headers, works out the
 * overall deadline, borrows a pooled client or makes one with TLS set up, and caps the answer
 * through the response handler and content receiver. The client is watched while it sends, so the
 * watch stops it at the deadline or on cancel. Library errors are then turned into PlatformError
 * codes with messages. A client goes back to the pool of at most four only after success or an
 * ordinary failure, never after a cut or an oversized answer.
 */
#include "orvex/CHttpTransport.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <httplib.h>

#include "kvl/HostLog.h"
#include "orvex/CBrokenPipeGuard.h"
#include "orvex/CTlsClientSetup.h"
#include "orvex/CTrustStoreCache.h"

namespace Orvex {

namespace {

constexpr size_t kMaxIdleClients = 4;

void SetTimeouts(httplib::ClientImpl& client, int nConnectMs, int nReadMs)
{
    // Milliseconds are split for the library; 2500 ms gives 2 s and 500000 µs. The write time-out
    // uses the read value.
    const auto Seconds = [](int nMs) { return static_cast<time_t>(nMs / 1000); };
    const auto Micros = [](int nMs) { return static_cast<time_t>((nMs % 1000) * 1000); };
    client.set_connection_timeout(Seconds(nConnectMs), Micros(nConnectMs));
    client.set_read_timeout(Seconds(nReadMs), Micros(nReadMs));
    client.set_write_timeout(Seconds(nReadMs), Micros(nReadMs));
}

} // namespace

CHttpTransport::CHttpTransport(Settings settings)
    : m_settings(std::move(settings))
{
}

CHttpTransport::~CHttpTransport() = default;

std::string CHttpTransport::Address() const
{
    // A colon can only come from an IPv6 literal, which needs brackets before the port: host ::1,
    // port 8443 gives [::1]:8443.
    const bool bIpv6 = m_settings.strHost.find(':') != std::string::npos;
    return (bIpv6 ? "[" + m_settings.strHost + "]" : m_settings.strHost) + ":" + std::to_string(m_settings.nPort);
}

// The newest idle client is reused first. A new one is made outside the lock, so a slow TLS setup
// does not hold up other threads; it may be null when that setup fails.
std::unique_ptr<httplib::ClientImpl> CHttpTransport::Acquire() const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_vecIdle.empty()) {
            std::unique_ptr<httplib::ClientImpl> pClient = std::move(m_vecIdle.back());
            m_vecIdle.pop_back();
            return pClient;
        }
    }
    return CreateClient();
}

void CHttpTransport::Release(std::unique_ptr<httplib::ClientImpl> pClient) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A fifth idle client is not kept: it is destroyed as pClient leaves the scope.
    if (m_vecIdle.size() < kMaxIdleClients)
        m_vecIdle.push_back(std::move(pClient));
}

std::unique_ptr<httplib::ClientImpl> CHttpTransport::CreateClient() const
{
    std::unique_ptr<httplib::ClientImpl> pClient;
    if (m_settings.bHttps) {
        pClient.reset(new httplib::SSLClient(m_settings.strHost, m_settings.nPort));
        // Null on failure: Send reports it as a TLS client that could not be set up.
        if (!pClient->is_valid() || !ConfigureTls(*pClient))
            return nullptr;
    } else {
        pClient.reset(new httplib::ClientImpl(m_settings.strHost, m_settings.nPort));
    }
    // Paths and queries arrive encoded by the session; a second encoding would change them.
    pClient->set_url_encode(false);
    // Each exchange opens its own connection; a redirect comes back as its status, not followed.
    pClient->set_keep_alive(false);
    pClient->set_follow_location(false);
    SetTimeouts(*pClient, m_settings.nConnectTimeoutMs, m_settings.nReadTimeoutMs);
    return pClient;
}

bool CHttpTransport::ConfigureTls(httplib::ClientImpl& client) const
{
    std::string strError;
    // The cast holds because CreateClient only calls this on the SSLClient it has just made.
    if (CTlsClientSetup::Apply(static_cast<httplib::SSLClient&>(client), m_settings.strHost, m_settings.strCaFile,
                               strError))
        return true;
    HOST_LOG_ERROR("no TLS client for %s: %s", Address().c_str(), strError.c_str());
    return false;
}

bool CHttpTransport::IsSafeHeaderValue(const std::string& strValue)
{
    // The explicit length 3 puts NUL into the set; the plain literal would end before it.
    return strValue.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

PlatformReply CHttpTransport::Send(const std::string& strVerb, const std::string& strTarget, const HeaderList& headers,
                                   const std::string& strBody, const std::string& strContentType, int nTimeoutMs,
                                   const CCancelFlag* pCancel) const
{
    PlatformReply reply;
    for (const auto& header : headers) {
        // Name and value both count; one bad header fails the whole request before a client is
        // taken.
        if (!IsSafeHeaderValue(header.second) || !IsSafeHeaderValue(header.first)) {
            // Written as it is, a line break would end the header and let the value add headers or requests.
            reply.nError = Platform_Failed;
            reply.strMessage = "The value of the header " + header.first
                               + " holds a line break; the request was not sent.";
            return reply;
        }
    }
    // The caller's time-out wins, then the settings' deadline, then connect plus read: with the
    // default settings and no time-out, 5000 + 15000 = 20000 ms.
    const int nDeadlineMs = nTimeoutMs > 0 ? nTimeoutMs
                            : m_settings.nExchangeDeadlineMs > 0
                                ? m_settings.nExchangeDeadlineMs
                                : m_settings.nConnectTimeoutMs + m_settings.nReadTimeoutMs;
    const CExchangeWatch::Clock::time_point tpDeadline = CExchangeWatch::Clock::now()
                                                         + std::chrono::milliseconds(nDeadlineMs);

    // The deadline shuts the socket in the middle of the exchange; the library's TLS shutdown then writes
    // to it, which must fail the request rather than end the process.
    const CBrokenPipeGuard pipeGuard;
    std::unique_ptr<httplib::ClientImpl> pClient = Acquire();
    if (!pClient) {
        reply.nError = Platform_Failed;
        reply.strMessage = "Cannot set up a TLS client for " + Address() + ".";
        return reply;
    }
    // Clients are pooled: a shorter limit holds for this request only.
    const bool bOwnTimeout = nTimeoutMs > 0;
    // Each limit is the smaller of the two: nTimeoutMs 8000 gives connect 5000 and read and write
    // 8000; 3000 gives 3000 for all.
    if (bOwnTimeout)
        SetTimeouts(*pClient, std::min(nTimeoutMs, m_settings.nConnectTimeoutMs),
                    std::min(nTimeoutMs, m_settings.nReadTimeoutMs));

    httplib::Request request;
    request.method = strVerb;
    request.path = strTarget;
    for (const auto& header : headers)
        request.headers.emplace(header.first, header.second);
    // Without a body no Content-Type is sent either.
    if (!strBody.empty()) {
        request.body = strBody;
        request.headers.emplace("Content-Type", strContentType);
    }
    // The body is collected here, so a too large answer stops at the cap instead of filling memory.
    const size_t nMaxBytes = m_settings.nMaxAnswerBytes;
    bool bTooLarge = false;
    request.response_handler = [&](const httplib::Response& response) {
        const std::string strLength = response.get_header_value("Content-Length");
        // A declared length above the cap stops before the body is read. A missing or unreadable
        // length gives 0 here and passes, so the receiver below bounds such an answer.
        bTooLarge = !strLength.empty() && std::strtoull(strLength.c_str(), nullptr, 10) > nMaxBytes;
        return !bTooLarge;
    };
    request.content_receiver = [&](const char* pData, size_t nSize, uint64_t, uint64_t) {
        // Checked before appending, so the body never grows past nMaxBytes. Returning false also
        // stops the read at the deadline or on cancel between chunks, without waiting for the
        // watch.
        if (reply.strBody.size() + nSize > nMaxBytes) {
            bTooLarge = true;
            return false;
        }
        reply.strBody.append(pData, nSize);
        return CExchangeWatch::Clock::now() < tpDeadline && (pCancel == nullptr || !pCancel->IsCancelled());
    };

    // Past the deadline (or once cancelled) the watch shuts the client's socket, whatever it waits for.
    httplib::ClientImpl* pWatched = pClient.get();
    // The raw pointer is safe to call only while watched; Unwatch below returns before pClient can
    // be pooled or destroyed.
    const CExchangeWatch::Id nWatchId = m_watch.Watch(tpDeadline, pCancel, [pWatched] { pWatched->stop(); });
    httplib::Result result = pClient->send(request);
    // Unwatch is called first on every path; the clock and flag checks also count an exchange that
    // ran past its deadline before the watch thread acted.
    const bool bEnded = m_watch.Unwatch(nWatchId) || CExchangeWatch::Clock::now() >= tpDeadline
                        || (pCancel != nullptr && pCancel->IsCancelled());
    if (bOwnTimeout)
        SetTimeouts(*pClient, m_settings.nConnectTimeoutMs, m_settings.nReadTimeoutMs);
    if (result && !bTooLarge && !bEnded) {
        reply.nHttpStatus = result->status;
        Release(std::move(pClient));
        return reply;
    }
    reply.strBody.clear();
    // Frees a partly read body, up to nMaxBytes, before the failure reply is returned.
    reply.strBody.shrink_to_fit();
    // The client is not released here and is destroyed with pClient.
    if (bTooLarge) {
        reply.nError = Platform_BadReply;
        reply.strMessage = "The answer of the platform at " + Address() + " is larger than " + std::to_string(nMaxBytes)
                           + " bytes; it was not read.";
        return reply;
    }
    if (bEnded) {
        // A client whose exchange was cut is not reused.
        const bool bCancelled = pCancel != nullptr && pCancel->IsCancelled();
        // When the flag is set it names the cause, even if the deadline has also passed.
        reply.nError = bCancelled ? Platform_Failed : Platform_NoAnswer;
        reply.strMessage = bCancelled ? "The request to the platform at " + Address() + " was cancelled."
                                      : "The platform at " + Address() + " did not answer completely within "
                                            + std::to_string(nDeadlineMs) + " ms.";
        return reply;
    }

    const std::string strAddress = Address();
    // Only errors that reach here are ordinary failures, after which the client is pooled again.
    switch (result.error()) {
    case httplib::Error::Connection:
    case httplib::Error::BindIPAddress:
        reply.nError = Platform_Unreachable;
        reply.strMessage = "Cannot connect to the platform at " + strAddress
                           + " (connection refused or host unreachable). Check the address and that the "
                             "platform is running.";
        break;
    case httplib::Error::ConnectionTimeout:
        reply.nError = Platform_Unreachable;
        reply.strMessage = "Connecting to the platform at " + strAddress + " timed out.";
        break;
    case httplib::Error::Read:
    case httplib::Error::Write:
        reply.nError = Platform_NoAnswer;
        reply.strMessage = "The platform at " + strAddress + " did not answer (connection closed or timed out).";
        break;
    case httplib::Error::SSLConnection:
        reply.nError = Platform_TlsHandshake;
        reply.strMessage = "No TLS 1.2 (or newer) session with " + strAddress
                           + ": the handshake failed. The platform may not speak HTTPS there "
                             "(see Localcfg.ini [Https] enable).";
        break;
    case httplib::Error::SSLLoadingCerts:
        reply.nError = Platform_TlsUntrusted;
        reply.strMessage = "The trusted certificates could not be loaded, so " + strAddress + " cannot be verified.";
        break;
    case httplib::Error::SSLServerVerification: {
        // This error only arises on a TLS exchange, so the client is an SSLClient.
        const long nVerify = static_cast<httplib::SSLClient&>(*pClient).get_openssl_verify_result();
        reply.nError = Platform_TlsUntrusted;
        // X509_V_OK with a failed verification, or a name or address mismatch, means the chain was
        // trusted but HOST is not in the certificate; the advice differs from an untrusted chain.
        if (nVerify == X509_V_OK || nVerify == X509_V_ERR_HOSTNAME_MISMATCH
            || nVerify == X509_V_ERR_IP_ADDRESS_MISMATCH) {
            reply.strMessage = "The certificate of the platform at " + strAddress + " is not issued for "
                               + m_settings.strHost + " ("
                               + (nVerify == X509_V_OK ? std::string("host name mismatch")
                                                       : X509_verify_cert_error_string(nVerify))
                               + "). Connect with a name or address the certificate lists.";
            break;
        }
        reply.strMessage = "The certificate of the platform at " + strAddress + " is not trusted ("
                           + X509_verify_cert_error_string(nVerify)
                           + "). Name its CA in Localcfg.ini [Https] caFile or add it to the system store.";
        // The note about the CA file is added only when the trust store cache recorded that file
        // as failed to load.
        if (CTrustStoreCache::CaFileFailed(m_settings.strCaFile))
            reply.strMessage += " The configured CA file " + m_settings.strCaFile + " could not be loaded.";
        break;
    }
    default:
        reply.nError = Platform_Failed;
        reply.strMessage = "Request to the platform at " + strAddress + " failed: " + httplib::to_string(result.error())
                           + ".";
        break;
    }
    // Empties OpenSSL's error queue for this thread, so errors from this exchange are not seen by
    // a later TLS call on it.
    ERR_clear_error();
    Release(std::move(pClient));
    return reply;
}

} // namespace Orvex
