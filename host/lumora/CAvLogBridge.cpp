/*
 * Routes FFmpeg's log callback into the host log. OnAvLog drops lines less severe than warnings
 * and shares one fixed one-second window across all threads, passing at most kMaxLinesPerSecond
 * lines and counting the rest. It names each line by the reporting context's class and passes it
 * through Scrub, then logs it with the count left out since the last logged line.
 */
#include "lumora/CAvLogBridge.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

#include "kvl/HostLog.h"

namespace Lumora {

namespace {

constexpr size_t kMaxChars = 300;

std::mutex g_mutexRate;
long long g_nWindowStartMs = 0;
int g_nLinesInWindow = 0;
long long g_nSuppressed = 0;

long long SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OnAvLog(void* pAvClass, int nLevel, const char* szFormat, va_list args)
{
    // FFmpeg levels grow as severity falls, so this keeps warnings, errors and anything worse.
    if (nLevel > AV_LOG_WARNING)
        return;
    char szLine[1024];
    // Text longer than 1023 bytes is cut here, before Scrub.
    vsnprintf(szLine, sizeof(szLine), szFormat, args);
    long long nSuppressed = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutexRate);
        const long long nNow = SteadyMs();
        if (nNow - g_nWindowStartMs >= 1000) {
            g_nWindowStartMs = nNow;
            g_nLinesInWindow = 0;
        }
        if (++g_nLinesInWindow > CAvLogBridge::kMaxLinesPerSecond) {
            ++g_nSuppressed;
            return;
        }
        nSuppressed = g_nSuppressed;
        g_nSuppressed = 0;
    }
    const char* szName = "ffmpeg";
    if (pAvClass != nullptr) {
        // FFmpeg passes a context whose first member points to its AVClass.
        const AVClass* pClass = *static_cast<AVClass**>(pAvClass);
        if (pClass != nullptr && pClass->class_name != nullptr)
            szName = pClass->class_name;
    }
    const std::string strText = CAvLogBridge::Scrub(szLine);
    if (nSuppressed > 0)
        HOST_LOG_INFO("%s: %s (%lld more lines left out)", szName, strText.c_str(), nSuppressed);
    else
        HOST_LOG_INFO("%s: %s", szName, strText.c_str());
}

} // namespace

void CAvLogBridge::Install()
{
    static std::once_flag s_once;
    // call_once keeps repeated Install calls from registering the callback again.
    std::call_once(s_once, [] { av_log_set_callback(&OnAvLog); });
}

std::string CAvLogBridge::Scrub(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size());
    size_t i = 0;
    while (i < strText.size()) {
        const size_t nScheme = strText.find("://", i);
        if (nScheme == std::string::npos) {
            strOut.append(strText, i, std::string::npos);
            break;
        }
        // Copy up to the authority, then the URL without its user part and its query.
        strOut.append(strText, i, nScheme + 3 - i);
        size_t nEnd = nScheme + 3;
        while (nEnd < strText.size() && strText[nEnd] > ' ' && strText[nEnd] != '"' && strText[nEnd] != '\'')
            ++nEnd;
        std::string strRest = strText.substr(nScheme + 3, nEnd - nScheme - 3);
        strRest = strRest.substr(0, strRest.find_first_of("?#"));
        const size_t nSlash = strRest.find('/');
        const size_t nAt = strRest.rfind('@', nSlash);
        if (nAt != std::string::npos && (nSlash == std::string::npos || nAt < nSlash))
            strRest.erase(0, nAt + 1);
        strOut += strRest;
        i = nEnd;
    }
    // A ticket named outside a URL is taken out too.
    for (size_t nPos = strOut.find("ticket="); nPos != std::string::npos; nPos = strOut.find("ticket=", nPos + 7)) {
        size_t nEnd = nPos + 7;
        while (nEnd < strOut.size() && strOut[nEnd] > ' ' && strOut[nEnd] != '&')
            ++nEnd;
        // E.g. "ticket=abc&x=1" becomes "ticket=...&x=1".
        strOut.replace(nPos + 7, nEnd - nPos - 7, "...");
    }
    for (char& c : strOut) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    // FFmpeg lines end in a newline, which becomes a space above and is trimmed here.
    while (!strOut.empty() && strOut.back() == ' ')
        strOut.pop_back();
    if (strOut.size() > kMaxChars)
        strOut.resize(kMaxChars);
    return strOut;
}

} // namespace Lumora
