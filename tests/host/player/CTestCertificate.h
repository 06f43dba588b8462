#pragma once
#include <string>

namespace PlayerTest {

// A self-signed certificate for 127.0.0.1 (EC P-256, one day), written as PEM files into a folder.
class CTestCertificate
{
public:
    bool Create(const std::string& strFolder);
    const std::string& CertPath() const { return m_strCertPath; }
    const std::string& KeyPath() const { return m_strKeyPath; }

private:
    std::string m_strCertPath;
    std::string m_strKeyPath;
};

} // namespace PlayerTest
