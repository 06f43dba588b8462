/*
 * Turns bytes from OpenSSL's RAND_bytes into lower-case hex, two characters per byte with the high
 * nibble first, so Hex(16) yields 32 characters.
 */
#include "CSimRandom.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace PyrandelSim {

std::string CSimRandom::Hex(size_t nBytes)
{
    std::vector<unsigned char> vecBytes(nBytes);
    // RAND_bytes signals success only with 1; any other result throws.
    if (RAND_bytes(vecBytes.data(), static_cast<int>(vecBytes.size())) != 1)
        throw std::runtime_error("the random generator failed");
    return ToHex(vecBytes.data(), vecBytes.size());
}

std::string CSimRandom::ToHex(const unsigned char* pData, size_t nSize)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string strHex;
    strHex.reserve(nSize * 2);
    for (size_t i = 0; i < nSize; ++i) {
        strHex += kDigits[pData[i] >> 4];
        strHex += kDigits[pData[i] & 0x0f];
    }
    return strHex;
}

} // namespace PyrandelSim
