#pragma once
#include <string>

namespace httplib {
class SSLClient;
}

namespace Orvex {

// The trust rules of every HTTPS connection the host makes to the platform, in one place: TLS 1.2 or newer,
// the system CAs plus the client's extra CA file (Localcfg.ini [Https] caFile) from the shared trust store,
// and the peer's certificate checked against the host name or address it was reached by.
class CTlsClientSetup
{
public:
    // false with a reason when the client cannot be set up so (no TLS context, no trust store, a host
    // OpenSSL cannot check). A CA file that cannot be loaded is logged and leaves the system CAs.
    static bool Apply(httplib::SSLClient& client, const std::string& strHost, const std::string& strCaFile,
                      std::string& strError);
};

} // namespace Orvex
