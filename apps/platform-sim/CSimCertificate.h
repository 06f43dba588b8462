#pragma once

#include <openssl/ssl.h>

#include <string>
#include <vector>

namespace PyrandelSim {

// The simulator's self-signed TLS certificate and key, kept in the data folder as
// server-cert.pem and server-key.pem (mode 0600). Made at first start, reused afterwards, so a
// client that trusts the certificate once keeps trusting it.
class CSimCertificate
{
public:
    explicit CSimCertificate(std::string strDataDir);

    // Makes the pair when either file is missing: EC P-256, SHA-256, CN localhost, valid ten
    // years, subjectAltName IP:127.0.0.1, DNS:localhost and the names in vecExtraHosts.
    // An existing pair is checked (readable, key matches) and used as it is.
    bool Ensure(const std::vector<std::string>& vecExtraHosts, std::string& strError);

    // Absolute paths, valid after Ensure.
    const std::string& CertificatePath() const { return m_strCertPath; }
    const std::string& KeyPath() const { return m_strKeyPath; }

    // Loads the pair into ctx and allows TLS 1.2 and newer only.
    bool ConfigureContext(SSL_CTX& ctx) const;

private:
    bool Create(const std::vector<std::string>& vecHosts, std::string& strError) const;
    bool CheckExisting(std::string& strError) const;

    std::string m_strCertPath;
    std::string m_strKeyPath;
};

} // namespace PyrandelSim
