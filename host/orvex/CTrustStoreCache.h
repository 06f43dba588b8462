#pragma once
#include <string>

typedef struct x509_store_st X509_STORE;

namespace Orvex {

// The certificates a platform connection trusts (the system CAs plus the client's extra CA file), loaded once
// and shared by every connection. Loading the system bundle costs tens of milliseconds of CPU; done per video
// stream, sixteen cells opened at once spent most of their first second on it.
class CTrustStoreCache
{
public:
    // A store for strCaFile (empty: system CAs only) with one reference for the caller (X509_STORE_free, or
    // hand it to SSL_CTX_set0_cert_store), or null when no store can be made. A CA file that changed on disk
    // since it was loaded is loaded again. Thread-safe.
    static X509_STORE* Acquire(const std::string& strCaFile);
    // Whether the store last made for strCaFile lacks that file because it could not be loaded.
    static bool CaFileFailed(const std::string& strCaFile);
};

} // namespace Orvex
