#include "orvex/CTlsClientSetup.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <httplib.h>

#include "orvex/CTrustStoreCache.h"

namespace Orvex {

namespace {

bool IsIpAddress(const std::string& strHost)
{
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, strHost.c_str(), buffer) == 1 || inet_pton(AF_INET6, strHost.c_str(), buffer) == 1;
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

bool CTlsClientSetup::Apply(httplib::SSLClient& client, const std::string& strHost, const std::string& strCaFile,
                            std::string& strError)
{
    SSL_CTX* pContext = client.ssl_context();
    if (pContext == nullptr) {
        strError = "no TLS context";
        return false;
    }
    if (SSL_CTX_set_min_proto_version(pContext, TLS1_2_VERSION) != 1) {
        strError = "cannot require TLS 1.2: " + OpenSslErrorText();
        return false;
    }
    X509_STORE* pStore = CTrustStoreCache::Acquire(strCaFile);
    if (pStore == nullptr) {
        strError = "no trust store: " + OpenSslErrorText();
        return false;
    }
    SSL_CTX_set_cert_store(pContext, pStore); // takes the reference Acquire gave us
    // Without a path of its own the HTTP library loads the whole system bundle into the store again at the
    // first connection. The system folder is only searched when a certificate is needed and is already part
    // of the store, so naming it adds nothing but keeps the library from loading the bundle (or failing on a
    // CA file the store already did without).
    client.set_ca_cert_path(std::string(), X509_get_default_cert_dir());

    // OpenSSL checks the name (or address) during chain verification, on top of cpp-httplib's own check.
    X509_VERIFY_PARAM* pParam = SSL_CTX_get0_param(pContext);
    const int nSet = IsIpAddress(strHost) ? X509_VERIFY_PARAM_set1_ip_asc(pParam, strHost.c_str())
                                          : X509_VERIFY_PARAM_set1_host(pParam, strHost.c_str(), 0);
    if (nSet != 1) {
        strError = "cannot set the expected host " + strHost + ": " + OpenSslErrorText();
        return false;
    }
    X509_VERIFY_PARAM_set_hostflags(pParam, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    client.enable_server_certificate_verification(true);
    return true;
}

} // namespace Orvex
