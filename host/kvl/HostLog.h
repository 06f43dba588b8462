#pragma once
#include "kvl/DPrintLog.h"

// Log lines of the host library itself: file name without folders, the function, an empty module text.
namespace kvl {
constexpr const char* HostLogFileName(const char* pPath)
{
    const char* pName = pPath;
    for (const char* p = pPath; *p; ++p) {
        if (*p == '/' || *p == '\\')
            pName = p + 1;
    }
    return pName;
}
} // namespace kvl

#define HOST_LOG(level, ...)                                                                                           \
    kvl::DPrintLog::instance()->Log(kvl::HostLogFileName(__FILE__), __LINE__, __func__, "", (level), __VA_ARGS__)
#define HOST_LOG_DEBUG(...) HOST_LOG(kvl::DPrintLog::LevelDebug, __VA_ARGS__)
#define HOST_LOG_INFO(...) HOST_LOG(kvl::DPrintLog::LevelInfo, __VA_ARGS__)
#define HOST_LOG_ERROR(...) HOST_LOG(kvl::DPrintLog::LevelError, __VA_ARGS__)
