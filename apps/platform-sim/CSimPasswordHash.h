#pragma once

#include <string>

namespace PyrandelSim {

// Salted password hashes in the text form "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
class CSimPasswordHash
{
public:
    static constexpr int kDefaultIterations = 600000;

    // A fresh random salt each time, so equal passwords give different texts.
    static std::string Make(const std::string& strPassword, int nIterations = kDefaultIterations);

    // True when strPassword matches strEncoded; the comparison takes the same time wherever the
    // texts differ. A malformed strEncoded never matches.
    static bool Verify(const std::string& strPassword, const std::string& strEncoded);

    // Constant-time equality of two secrets of any lengths (compares their SHA-256 digests).
    static bool SecretsEqual(const std::string& strA, const std::string& strB);

private:
    static bool Derive(const std::string& strPassword, const std::string& strSalt, int nIterations,
                       std::string& strHash);
    static bool FromHex(const std::string& strHex, std::string& strBytes);
};

} // namespace PyrandelSim
