#pragma once
#include <string>

namespace PyrandelTest {

// A self-signed certificate for 127.0.0.1 and localhost (EC P-256, valid one day, its own CA), written as
// PEM files: what the tests' TLS servers show and what their clients are told to trust.
class CTestCertificate
{
public:
    // Into a folder, as test-cert.pem and test-key.pem.
    bool Create(const std::string& strFolder);
    const std::string& CertPath() const { return m_strCertPath; }
    const std::string& KeyPath() const { return m_strKeyPath; }

    // A new certificate and key into the two files; false when either cannot be made or written.
    static bool Write(const std::string& strCertPath, const std::string& strKeyPath);

private:
    std::string m_strCertPath;
    std::string m_strKeyPath;
};

} // namespace PyrandelTest
