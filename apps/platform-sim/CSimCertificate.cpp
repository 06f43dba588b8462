/*
 * Keeps a self-signed TLS certificate and its private key as two PEM files in a data folder and
 * loads them into an OpenSSL server context. Ensure either checks an existing pair through
 * CheckExisting or, when either file is absent, has Create build a new P-256 key and certificate
 * and write the key (mode 0600) before the certificate (mode 0644). The constructor fixes both
 * paths once, so every later call works on the same two files. ConfigureContext reads those files
 * back from disk, so it needs a successful Ensure first. The unnamed-namespace helpers wrap
 * OpenSSL objects in unique_ptr deleters and turn the library's error queue into text.
 */
#include "CSimCertificate.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace PyrandelSim {

namespace {

// Ten years of 365 days in seconds, 10 * 365 * 86400 = 315,360,000; leap days are not counted, so
// the end date falls a few days short of the calendar anniversary.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

// Deleter that calls the given OpenSSL free function, so the unique_ptr aliases below release
// X509, EVP_PKEY and GENERAL_NAMES objects on every early return.
template <typename T, void (*Free)(T*)>
struct SFree
{
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, SFree<X509, X509_free>>;
using PKeyPtr = std::unique_ptr<EVP_PKEY, SFree<EVP_PKEY, EVP_PKEY_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, SFree<GENERAL_NAMES, GENERAL_NAMES_free>>;

// Takes the oldest error from OpenSSL's per-thread queue as text and then empties the queue, so a
// later call does not report a stale error; an empty queue gives a fixed message.
std::string OpenSslError()
{
    const unsigned long nCode = ERR_get_error();
    if (nCode == 0)
        return "unknown OpenSSL error";
    char aText[256];
    ERR_error_string_n(nCode, aText, sizeof(aText));
    ERR_clear_error();
    return aText;
}

struct SFileCloser
{
    void operator()(FILE* p) const { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

// Uses raw open() so the mode is set when the file is created, then wraps the descriptor in a FILE
// for the PEM writers; O_TRUNC overwrites an existing file, and a failed open returns null with
// errno set.
FilePtr OpenForWrite(const std::string& strPath, mode_t nMode)
{
    const int nFd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, nMode);
    if (nFd < 0)
        return nullptr;
    // The mode of open() only applies to a new file; an old one keeps its bits otherwise.
    ::fchmod(nFd, nMode);
    // If fdopen fails, no FILE owns the descriptor yet, so it is closed here and a null FilePtr is
    // returned.
    FILE* pFile = ::fdopen(nFd, "w");
    if (!pFile)
        ::close(nFd);
    return FilePtr(pFile);
}

// The context names pCert as both issuer and subject, which lets "hash" and "keyid:always" find
// the certificate's own public key; X509_add_ext keeps its own copy, so pExt is freed either way.
bool AddExtension(X509* pCert, int nNid, const char* szValue)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, pCert, pCert, nullptr, nullptr, 0);
    X509_EXTENSION* pExt = X509V3_EXT_conf_nid(nullptr, &ctx, nNid, szValue);
    if (!pExt)
        return false;
    const bool bOk = X509_add_ext(pCert, pExt, -1) == 1;
    X509_EXTENSION_free(pExt);
    return bOk;
}

// Built as values rather than as a config string, so a host name cannot add names of its own.
bool AddSubjectAltNames(X509* pCert, const std::vector<std::string>& vecHosts)
{
    // The stack owns every GENERAL_NAME pushed onto it, and NamesPtr frees the stack together with
    // its entries on every return.
    NamesPtr pNames(sk_GENERAL_NAME_new_null());
    if (!pNames)
        return false;
    for (const auto& strHost : vecHosts) {
        GENERAL_NAME* pName = GENERAL_NAME_new();
        if (!pName)
            return false;
        if (ASN1_OCTET_STRING* pIp = a2i_IPADDRESS(strHost.c_str())) {
            GENERAL_NAME_set0_value(pName, GEN_IPADD, pIp);
        } else {
            ASN1_IA5STRING* pDns = ASN1_IA5STRING_new();
            if (!pDns || ASN1_STRING_set(pDns, strHost.data(), static_cast<int>(strHost.size())) != 1) {
                ASN1_IA5STRING_free(pDns);
                GENERAL_NAME_free(pName);
                return false;
            }
            GENERAL_NAME_set0_value(pName, GEN_DNS, pDns);
        }
        // A name that failed to go onto the stack is still owned here, so it is freed before
        // returning.
        if (sk_GENERAL_NAME_push(pNames.get(), pName) == 0) {
            GENERAL_NAME_free(pName);
            return false;
        }
    }
    // Encodes the whole stack as one non-critical subjectAltName extension; the certificate gets
    // its own encoded copy and pNames is freed afterwards.
    return X509_add1_ext_i2d(pCert, NID_subject_alt_name, pNames.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

// 127 random bits give a positive serial below 2^127, which encodes in at most 16 bytes with no
// sign byte; TOP_ANY lets the leading bits be zero.
bool SetRandomSerial(X509* pCert)
{
    BIGNUM* pSerial = BN_new();
    const bool bOk = pSerial && BN_rand(pSerial, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1
                     && BN_to_ASN1_INTEGER(pSerial, X509_get_serialNumber(pCert)) != nullptr;
    BN_free(pSerial);
    return bOk;
}

// Accepts 1 to 253 characters of letters, digits, '-', '.' and ':' (the colon lets IPv6 addresses
// through); Ensure silently skips anything else, such as a name with a space or an underscore.
bool IsUsableHostName(const std::string& strHost)
{
    return !strHost.empty() && strHost.size() < 254 && std::all_of(strHost.begin(), strHost.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':';
    });
}

} // namespace

// If absolute() fails, the folder is used as given; either way it is normalised, so "data/../sim"
// under /opt becomes /opt/sim/server-cert.pem.
CSimCertificate::CSimCertificate(std::string strDataDir)
{
    std::error_code ec;
    auto dir = std::filesystem::absolute(strDataDir, ec);
    if (ec)
        dir = strDataDir;
    dir = dir.lexically_normal();
    m_strCertPath = (dir / "server-cert.pem").string();
    m_strKeyPath = (dir / "server-key.pem").string();
}

// With both files present nothing is made and vecExtraHosts is ignored, so new host names only
// count once both files are removed; with just one present, both are rewritten.
bool CSimCertificate::Ensure(const std::vector<std::string>& vecExtraHosts, std::string& strError)
{
    std::error_code ec;
    if (std::filesystem::exists(m_strCertPath, ec) && std::filesystem::exists(m_strKeyPath, ec))
        return CheckExisting(strError);

    // The two defaults come first; extra names that repeat them or each other are added only once.
    std::vector<std::string> vecHosts = {"127.0.0.1", "localhost"};
    for (const auto& strHost : vecExtraHosts) {
        if (IsUsableHostName(strHost) && std::find(vecHosts.begin(), vecHosts.end(), strHost) == vecHosts.end())
            vecHosts.push_back(strHost);
    }
    // A folder that cannot be made is not reported here; the open inside Create then fails and
    // supplies the error.
    std::filesystem::create_directories(std::filesystem::path(m_strCertPath).parent_path(), ec);
    if (!Create(vecHosts, strError))
        return false;
    std::cerr << "platform-sim: created certificate " << m_strCertPath << std::endl;
    return true;
}

bool CSimCertificate::Create(const std::vector<std::string>& vecHosts, std::string& strError) const
{
    PKeyPtr pKey(EVP_EC_gen("P-256"));
    X509Ptr pCert(X509_new());
    if (!pKey || !pCert) {
        strError = "cannot make a key: " + OpenSslError();
        return false;
    }
    X509* pX = pCert.get();
    X509_NAME* pName = X509_get_subject_name(pX);
    const auto* pCn = reinterpret_cast<const unsigned char*>("localhost");
    const auto* pOrg = reinterpret_cast<const unsigned char*>("PyrandelUI platform simulator");
    // The chain stops at the first failing step. Version 2 means X.509 v3, which extensions need.
    // notBefore one hour back lets a client whose clock runs up to an hour behind accept the
    // certificate.
    const bool bOk = X509_set_version(pX, 2) == 1 && SetRandomSerial(pX)
                     && X509_gmtime_adj(X509_getm_notBefore(pX), -3600)
                     && X509_gmtime_adj(X509_getm_notAfter(pX), kValiditySeconds)
                     && X509_set_pubkey(pX, pKey.get()) == 1
                     && X509_NAME_add_entry_by_txt(pName, "O", MBSTRING_ASC, pOrg, -1, -1, 0) == 1
                     && X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, pCn, -1, -1, 0) == 1
                     && X509_set_issuer_name(pX, pName) == 1
                     // Self-signed: the same certificate is the trust anchor the client loads and the server's.
                     && AddExtension(pX, NID_basic_constraints, "critical,CA:TRUE")
                     && AddExtension(pX, NID_key_usage, "critical,digitalSignature,keyCertSign")
                     && AddExtension(pX, NID_ext_key_usage, "serverAuth")
                     && AddExtension(pX, NID_subject_key_identifier, "hash")
                     && AddExtension(pX, NID_authority_key_identifier, "keyid:always")
                     && AddSubjectAltNames(pX, vecHosts) && X509_sign(pX, pKey.get(), EVP_sha256()) > 0;
    if (!bOk) {
        strError = "cannot make the certificate: " + OpenSslError();
        return false;
    }

    // The key is written first; if the certificate write then fails, only the key file exists, and
    // the next Ensure makes both anew.
    FilePtr pKeyFile = OpenForWrite(m_strKeyPath, 0600);
    if (!pKeyFile || PEM_write_PrivateKey(pKeyFile.get(), pKey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        // errno explains a failed open, OpenSSL's queue a failed PEM write.
        strError = "cannot write " + m_strKeyPath + ": " + (pKeyFile ? OpenSslError() : std::strerror(errno));
        return false;
    }
    FilePtr pCertFile = OpenForWrite(m_strCertPath, 0644);
    if (!pCertFile || PEM_write_X509(pCertFile.get(), pX) != 1) {
        strError = "cannot write " + m_strCertPath + ": " + (pCertFile ? OpenSslError() : std::strerror(errno));
        return false;
    }
    return true;
}

// Only checks that the pair parses and belongs together; expiry and host names are not looked at.
bool CSimCertificate::CheckExisting(std::string& strError) const
{
    FilePtr pCertFile(std::fopen(m_strCertPath.c_str(), "r"));
    FilePtr pKeyFile(std::fopen(m_strKeyPath.c_str(), "r"));
    if (!pCertFile || !pKeyFile) {
        // Names the key path when only the key could not be opened, otherwise the certificate
        // path.
        strError = "cannot read " + std::string(pCertFile ? m_strKeyPath : m_strCertPath) + ": " + std::strerror(errno);
        return false;
    }
    X509Ptr pCert(PEM_read_X509(pCertFile.get(), nullptr, nullptr, nullptr));
    PKeyPtr pKey(PEM_read_PrivateKey(pKeyFile.get(), nullptr, nullptr, nullptr));
    if (!pCert || !pKey || X509_check_private_key(pCert.get(), pKey.get()) != 1) {
        // Clears the queue so the parse failure does not surface in a later OpenSslError.
        ERR_clear_error();
        strError = m_strCertPath + " and " + m_strKeyPath
                   + " are not a matching PEM certificate and key; remove both to have new ones made";
        return false;
    }
    struct stat info
    {};
    // Any group or other permission bit (mask 077), for example mode 0644, sends the key back to
    // 0600; the result of chmod is not checked.
    if (::stat(m_strKeyPath.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        ::chmod(m_strKeyPath.c_str(), 0600);
        std::cerr << "platform-sim: " << m_strKeyPath << " was readable by others; now mode 0600" << std::endl;
    }
    return true;
}

// The certificate file serves as its own chain; compression and renegotiation are switched off
// only after the pair has loaded and matched.
bool CSimCertificate::ConfigureContext(SSL_CTX& ctx) const
{
    const bool bOk = SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION) == 1
                     && SSL_CTX_use_certificate_chain_file(&ctx, m_strCertPath.c_str()) == 1
                     && SSL_CTX_use_PrivateKey_file(&ctx, m_strKeyPath.c_str(), SSL_FILETYPE_PEM) == 1
                     && SSL_CTX_check_private_key(&ctx) == 1;
    if (!bOk) {
        std::cerr << "platform-sim: TLS setup failed: " << OpenSslError() << std::endl;
        return false;
    }
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    return true;
}

} // namespace PyrandelSim
