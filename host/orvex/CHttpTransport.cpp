#include <algorithm>

#include "orvex/CHttpTransport.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include "kvl/HostLog.h"

namespace Orvex {

namespace {

constexpr size_t kMaxIdleClients = 4;

bool IsIpAddress(const std::string& strHost)
{
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, strHost.c_str(), buffer) == 1 || inet_pton(AF_INET6, strHost.c_str(), buffer) == 1;
}

void SetTimeouts(httplib::ClientImpl& client, int nConnectMs, int nReadMs)
{
    const auto Seconds = [](int nMs) { return static_cast<time_t>(nMs / 1000); };
    const auto Micros = [](int nMs) { return static_cast<time_t>((nMs % 1000) * 1000); };
    client.set_connection_timeout(Seconds(nConnectMs), Micros(nConnectMs));
    client.set_read_timeout(Seconds(nReadMs), Micros(nReadMs));
    client.set_write_timeout(Seconds(nReadMs), Micros(nReadMs));
}

std::string OpenSslErrorText()
{
    const unsigned long nError = ERR_get_error();
    ERR_clear_error();
    if (nError == 0)
        return "no detail";
    char szText[256];
    ERR_error_string_n(nError, szText, sizeof(szText));
    return szText;
}

} // namespace

CHttpTransport::CHttpTransport(Settings settings)
    : m_settings(std::move(settings))
{
}

CHttpTransport::~CHttpTransport() = default;

std::string CHttpTransport::Address() const
{
    const bool bIpv6 = m_settings.strHost.find(':') != std::string::npos;
    return (bIpv6 ? "[" + m_settings.strHost + "]" : m_settings.strHost) + ":" + std::to_string(m_settings.nPort);
}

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
    if (m_vecIdle.size() < kMaxIdleClients)
        m_vecIdle.push_back(std::move(pClient));
}

std::unique_ptr<httplib::ClientImpl> CHttpTransport::CreateClient() const
{
    std::unique_ptr<httplib::ClientImpl> pClient;
    if (m_settings.bHttps) {
        pClient.reset(new httplib::SSLClient(m_settings.strHost, m_settings.nPort));
        if (!pClient->is_valid() || !ConfigureTls(*pClient))
            return nullptr;
    } else {
        pClient.reset(new httplib::ClientImpl(m_settings.strHost, m_settings.nPort));
    }
    // Paths and queries arrive encoded by the session; a second encoding would change them.
    pClient->set_url_encode(false);
    pClient->set_keep_alive(false);
    pClient->set_follow_location(false);
    SetTimeouts(*pClient, m_settings.nConnectTimeoutMs, m_settings.nReadTimeoutMs);
    return pClient;
}

bool CHttpTransport::ConfigureTls(httplib::ClientImpl& client) const
{
    auto& sslClient = static_cast<httplib::SSLClient&>(client);
    SSL_CTX* pContext = sslClient.ssl_context();
    if (pContext == nullptr)
        return false;

    if (SSL_CTX_set_min_proto_version(pContext, TLS1_2_VERSION) != 1) {
        HOST_LOG_ERROR("cannot require TLS 1.2: %s", OpenSslErrorText().c_str());
        return false;
    }
    // The system store and the configured file together; naming a file must not drop the system CAs.
    if (SSL_CTX_set_default_verify_paths(pContext) != 1)
        HOST_LOG_ERROR("cannot load the system CA store: %s", OpenSslErrorText().c_str());
    if (!m_settings.strCaFile.empty()
        && SSL_CTX_load_verify_locations(pContext, m_settings.strCaFile.c_str(), nullptr) != 1) {
        const std::string strDetail = OpenSslErrorText();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bCaFileFailed) {
            m_bCaFileFailed = true;
            HOST_LOG_ERROR("cannot load the CA file %s named by Localcfg.ini [Https] caFile (%s); only the "
                           "system CAs are trusted", m_settings.strCaFile.c_str(), strDetail.c_str());
        }
    }

    // OpenSSL checks the name (or address) during chain verification, on top of cpp-httplib's own check.
    X509_VERIFY_PARAM* pParam = SSL_CTX_get0_param(pContext);
    const int nSet = IsIpAddress(m_settings.strHost)
                         ? X509_VERIFY_PARAM_set1_ip_asc(pParam, m_settings.strHost.c_str())
                         : X509_VERIFY_PARAM_set1_host(pParam, m_settings.strHost.c_str(), 0);
    if (nSet != 1) {
        HOST_LOG_ERROR("cannot set the expected host %s: %s", m_settings.strHost.c_str(), OpenSslErrorText().c_str());
        return false;
    }
    X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    sslClient.enable_server_certificate_verification(true);
    return true;
}

PlatformReply CHttpTransport::Send(const std::string& strVerb, const std::string& strTarget,
                                   const HeaderList& headers, const std::string& strBody,
                                   const std::string& strContentType, int nTimeoutMs) const
{
    PlatformReply reply;
    std::unique_ptr<httplib::ClientImpl> pClient = Acquire();
    if (!pClient) {
        reply.nError = Platform_Failed;
        reply.strMessage = "Cannot set up a TLS client for " + Address() + ".";
        return reply;
    }
    // Clients are pooled: a shorter limit holds for this request only.
    const bool bOwnTimeout = nTimeoutMs > 0;
    if (bOwnTimeout)
        SetTimeouts(*pClient, std::min(nTimeoutMs, m_settings.nConnectTimeoutMs),
                    std::min(nTimeoutMs, m_settings.nReadTimeoutMs));

    httplib::Request request;
    request.method = strVerb;
    request.path = strTarget;
    for (const auto& header : headers)
        request.headers.emplace(header.first, header.second);
    if (!strBody.empty()) {
        request.body = strBody;
        request.headers.emplace("Content-Type", strContentType);
    }

    httplib::Result result = pClient->send(request);
    if (bOwnTimeout)
        SetTimeouts(*pClient, m_settings.nConnectTimeoutMs, m_settings.nReadTimeoutMs);
    if (result) {
        reply.nHttpStatus = result->status;
        reply.strBody = result->body;
        Release(std::move(pClient));
        return reply;
    }

    const std::string strAddress = Address();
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
        const long nVerify = static_cast<httplib::SSLClient&>(*pClient).get_openssl_verify_result();
        reply.nError = Platform_TlsUntrusted;
        if (nVerify == X509_V_OK || nVerify == X509_V_ERR_HOSTNAME_MISMATCH || nVerify == X509_V_ERR_IP_ADDRESS_MISMATCH) {
            reply.strMessage = "The certificate of the platform at " + strAddress + " is not issued for "
                               + m_settings.strHost + " (" + (nVerify == X509_V_OK ? std::string("host name mismatch")
                                                                                 : X509_verify_cert_error_string(nVerify))
                               + "). Connect with a name or address the certificate lists.";
            break;
        }
        reply.strMessage = "The certificate of the platform at " + strAddress + " is not trusted ("
                           + X509_verify_cert_error_string(nVerify)
                           + "). Name its CA in Localcfg.ini [Https] caFile or add it to the system store.";
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bCaFileFailed)
            reply.strMessage += " The configured CA file " + m_settings.strCaFile + " could not be loaded.";
        break;
    }
    default:
        reply.nError = Platform_Failed;
        reply.strMessage = "Request to the platform at " + strAddress + " failed: " + httplib::to_string(result.error()) + ".";
        break;
    }
    ERR_clear_error();
    Release(std::move(pClient));
    return reply;
}

} // namespace Orvex
