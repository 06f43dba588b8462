#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PyrandelTest {

// The process's resident memory in bytes (VmRSS of /proc/self/status), 0 when it cannot be read.
inline unsigned long long ResidentBytes()
{
    std::FILE* pFile = std::fopen("/proc/self/status", "r");
    if (pFile == nullptr)
        return 0;
    char szLine[256];
    unsigned long long nKb = 0;
    while (std::fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        if (std::strncmp(szLine, "VmRSS:", 6) == 0) {
            nKb = std::strtoull(szLine + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(pFile);
    return nKb * 1024;
}

} // namespace PyrandelTest
