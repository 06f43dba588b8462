/*
 * Creates and checks salted PBKDF2-SHA256 password texts, and compares secrets without revealing
 * where they differ. Make draws a random salt, Derive stretches the password, and the scheme,
 * count, salt and hash are joined with '$', the last two as hex. Verify splits such a text back
 * into its parts, bounds the iteration count, decodes salt and hash with FromHex, then re-derives
 * and compares in constant time.
 */
#include "CSimPasswordHash.h"

#include "CSimRandom.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace PyrandelSim {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A hand-edited file must not make one login cost minutes.
constexpr long kMaxIterations = 10000000;

// Keeps empty pieces, so "a$$b" gives three parts and a trailing '$' adds an empty last part;
// Verify's check for exactly four parts relies on this.
std::vector<std::string> Split(const std::string& strText, char cSep)
{
    std::vector<std::string> vecParts;
    size_t nStart = 0;
    for (;;) {
        const auto nPos = strText.find(cSep, nStart);
        vecParts.push_back(strText.substr(nStart, nPos - nStart));
        if (nPos == std::string::npos)
            return vecParts;
        nStart = nPos + 1;
    }
}

} // namespace

// The result is always kHashBytes raw bytes, and the stack copy is wiped once it has been copied
// out.
bool CSimPasswordHash::Derive(const std::string& strPassword, const std::string& strSalt, int nIterations,
                              std::string& strHash)
{
    unsigned char aHash[kHashBytes];
    if (PKCS5_PBKDF2_HMAC(strPassword.data(), static_cast<int>(strPassword.size()),
                          reinterpret_cast<const unsigned char*>(strSalt.data()), static_cast<int>(strSalt.size()),
                          nIterations, EVP_sha256(), sizeof(aHash), aHash)
        != 1)
        return false;
    strHash.assign(reinterpret_cast<const char*>(aHash), sizeof(aHash));
    OPENSSL_cleanse(aHash, sizeof(aHash));
    return true;
}

// Rejects empty, odd-length or non-hex input before converting, so stoi only ever sees two valid
// hex digits; "0aFF" gives two bytes.
bool CSimPasswordHash::FromHex(const std::string& strHex, std::string& strBytes)
{
    if (strHex.empty() || strHex.size() % 2 != 0)
        return false;
    for (char c : strHex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    strBytes.clear();
    for (size_t i = 0; i < strHex.size(); i += 2)
        strBytes += static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16));
    return true;
}

std::string CSimPasswordHash::Make(const std::string& strPassword, int nIterations)
{
    unsigned char aSalt[kSaltBytes];
    // Make throws instead of returning a text that Verify would have to reject.
    if (RAND_bytes(aSalt, sizeof(aSalt)) != 1)
        throw std::runtime_error("the random generator failed");
    const std::string strSalt(reinterpret_cast<const char*>(aSalt), sizeof(aSalt));
    std::string strHash;
    if (!Derive(strPassword, strSalt, nIterations, strHash))
        throw std::runtime_error("PBKDF2 failed");
    return std::string(kScheme) + "$" + std::to_string(nIterations) + "$" + CSimRandom::ToHex(aSalt, sizeof(aSalt))
           + "$" + CSimRandom::ToHex(reinterpret_cast<const unsigned char*>(strHash.data()), strHash.size());
}

bool CSimPasswordHash::Verify(const std::string& strPassword, const std::string& strEncoded)
{
    const auto vecParts = Split(strEncoded, '$');
    if (vecParts.size() != 4 || vecParts[0] != kScheme)
        return false;
    char* pEnd = nullptr;
    const long nIterations = std::strtol(vecParts[1].c_str(), &pEnd, 10);
    // Refuses an empty count, trailing characters, zero, negatives and counts above kMaxIterations
    // before any derivation time is spent.
    if (vecParts[1].empty() || *pEnd != '\0' || nIterations < 1 || nIterations > kMaxIterations)
        return false;
    std::string strSalt;
    std::string strExpected;
    // The stored hash must be exactly kHashBytes long, so the comparison below reads the same
    // length from both strings.
    if (!FromHex(vecParts[2], strSalt) || !FromHex(vecParts[3], strExpected) || strExpected.size() != kHashBytes)
        return false;
    std::string strActual;
    if (!Derive(strPassword, strSalt, static_cast<int>(nIterations), strActual))
        return false;
    return CRYPTO_memcmp(strActual.data(), strExpected.data(), kHashBytes) == 0;
}

// Hashing both sides first gives them a fixed length, so secrets of different lengths are compared
// in the same way as secrets of equal length.
bool CSimPasswordHash::SecretsEqual(const std::string& strA, const std::string& strB)
{
    unsigned char aDigestA[SHA256_DIGEST_LENGTH];
    unsigned char aDigestB[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(strA.data()), strA.size(), aDigestA);
    SHA256(reinterpret_cast<const unsigned char*>(strB.data()), strB.size(), aDigestB);
    return CRYPTO_memcmp(aDigestA, aDigestB, sizeof(aDigestA)) == 0;
}

} // namespace PyrandelSim
