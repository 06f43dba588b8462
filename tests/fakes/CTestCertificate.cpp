/*
 * Builds a self-signed EC certificate with OpenSSL and writes it and its private key as two PEM
 * files. Create fixes the two paths inside a folder and passes them to Write. Write generates the
 * key, fills in the certificate fields, adds the two extensions through AddExtension, signs, and
 * then writes each file through WritePem. It returns false at the first step that fails.
 */
#include "CTestCertificate.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace PyrandelTest {

namespace {

// One PEM file: the certificate when there is one, else the key. A write that does not reach the disk fails.
bool WritePem(const std::string& strPath, X509* pCert, EVP_PKEY* pKey)
{
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        return false;
    // A non-null certificate takes precedence over the key. The key is written without a cipher or
    // passphrase, so a server can load it unattended.
    const bool bWritten = pCert != nullptr
                              ? PEM_write_X509(pFile, pCert) == 1
                              : PEM_write_PrivateKey(pFile, pKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose runs even when the PEM write failed, so the handle is always closed. An error while
    // flushing at close also makes the result false.
    return std::fclose(pFile) == 0 && bWritten;
}

bool AddExtension(X509* pCert, int nNid, const char* pValue)
{
    X509V3_CTX context;
    // There is no config database, so values such as "IP:..." must be given inline. Issuer and
    // subject are both the certificate itself, because it signs itself.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, pCert, pCert, nullptr, nullptr, 0);
    X509_EXTENSION* pExtension = X509V3_EXT_conf_nid(nullptr, &context, nNid, pValue);
    if (pExtension == nullptr)
        return false;
    const bool bAdded = X509_add_ext(pCert, pExtension, -1) == 1;
    // X509_add_ext stores its own copy, so the local extension is freed whether or not it was
    // added.
    X509_EXTENSION_free(pExtension);
    return bAdded;
}

} // namespace

bool CTestCertificate::Create(const std::string& strFolder)
{
    // The paths are stored before writing, so CertPath and KeyPath name the intended files even
    // when Write returns false.
    m_strCertPath = strFolder + "/test-cert.pem";
    m_strKeyPath = strFolder + "/test-key.pem";
    return Write(m_strCertPath, m_strKeyPath);
}

bool CTestCertificate::Write(const std::string& strCertPath, const std::string& strKeyPath)
{
    // Each unique_ptr carries its OpenSSL free function, so every early return releases the key
    // and the certificate.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> pCert(X509_new(), X509_free);
    if (!pKey || !pCert)
        return false;
    // Version value 2 means X.509 v3, which the extensions added below require.
    X509_set_version(pCert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(pCert.get()), 1);
    // The validity starts an hour in the past, so a client clock a little behind still accepts it.
    // It ends 24 * 3600 = 86400 s after now.
    X509_gmtime_adj(X509_getm_notBefore(pCert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(pCert.get()), 24 * 3600);
    X509_set_pubkey(pCert.get(), pKey.get());
    X509_NAME* pName = X509_get_subject_name(pCert.get());
    X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(pCert.get(), pName);
    // Signing comes after both extensions because they are part of the signed data. The || chain
    // skips signing when either extension fails.
    if (!AddExtension(pCert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")
        || !AddExtension(pCert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || X509_sign(pCert.get(), pKey.get(), EVP_sha256()) == 0)
        return false;

    // The key file is written only after the certificate file succeeds.
    return WritePem(strCertPath, pCert.get(), nullptr) && WritePem(strKeyPath, nullptr, pKey.get());
}

} // namespace PyrandelTest
