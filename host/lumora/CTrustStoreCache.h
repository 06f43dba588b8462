#pragma once
#include <string>

typedef struct x509_store_st X509_STORE;

namespace Lumora {

// The certificates a stream trusts (the system CAs plus the client's extra CA file), loaded once and shared
// by every stream. Loading the system bundle costs tens of milliseconds of CPU; done per stream, sixteen
// cells opened at once spent most of their first second on it.
class CTrustStoreCache
{
public:
    // A store for strCaFile (empty: system CAs only) with one reference for the caller (X509_STORE_free, or
    // hand it to SSL_CTX_set0_cert_store), or null when no store can be made. A CA file that changed on disk
    // since it was loaded is loaded again. Thread-safe.
    static X509_STORE* Acquire(const std::string& strCaFile);
};

} // namespace Lumora
