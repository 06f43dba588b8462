#pragma once

#include <cstddef>
#include <string>

namespace PyrandelSim {

// Unpredictable values from the OpenSSL generator.
class CSimRandom
{
public:
    // nBytes random bytes as lower-case hex: URL-safe, so a token needs no percent-encoding.
    // Throws std::runtime_error when the generator fails (it does not on a working system).
    static std::string Hex(size_t nBytes);

    static std::string ToHex(const unsigned char* pData, size_t nSize);
};

} // namespace PyrandelSim
