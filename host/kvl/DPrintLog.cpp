/*
 * Writes formatted log lines to a rotating file and to standard error through one process-wide
 * instance. Log formats the text, caps its length and flattens line breaks before taking the
 * mutex. Under the mutex it opens the file lazily, rotates it when the next line would pass the
 * size limit, and writes the whole line with one fwrite, so lines from different threads do not
 * interleave. The setters change the shared Impl under the same mutex, except the text cap, which
 * is atomic.
 */
#include "kvl/DPrintLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "kvl/DStr.h"

namespace kvl {

namespace {

const char* LevelName(int nLevel)
{
    switch (nLevel) {
    case DPrintLog::LevelDebug: return "DEBUG";
    case DPrintLog::LevelInfo: return "INFO";
    case DPrintLog::LevelError: return "ERROR";
    // Levels without a name are placed by comparison: below LevelInfo reads TRACE, below
    // LevelError reads WARN, and anything higher reads FATAL.
    default: return nLevel < DPrintLog::LevelInfo ? "TRACE" : (nLevel < DPrintLog::LevelError ? "WARN" : "FATAL");
    }
}

std::string CurrentFolder()
{
    std::vector<char> vecBuffer(4096);
    if (getcwd(vecBuffer.data(), vecBuffer.size()) != nullptr)
        return vecBuffer.data();
    // "." when the working folder cannot be read, e.g. when its path is longer than 4096 bytes.
    return ".";
}

std::string TimeText()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t tNow = std::chrono::system_clock::to_time_t(now);
    const auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tmLocal{};
    localtime_r(&tNow, &tmLocal);
    char szTime[80];
    std::snprintf(szTime, sizeof(szTime), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", tmLocal.tm_year + 1900,
                  tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour, tmLocal.tm_min, tmLocal.tm_sec,
                  static_cast<int>(nMs));
    return szTime;
}

std::string FormatText(const char* pFormat, va_list args)
{
    if (pFormat == nullptr)
        return std::string();
    va_list argsCopy;
    va_copy(argsCopy, args);
    char szSmall[512];
    // vsnprintf consumes a va_list, so the first try uses a copy and args stays usable for the
    // second pass.
    const int nNeeded = std::vsnprintf(szSmall, sizeof(szSmall), pFormat, argsCopy);
    va_end(argsCopy);
    if (nNeeded < 0)
        return std::string("(bad log format)");
    if (static_cast<size_t>(nNeeded) < sizeof(szSmall))
        return std::string(szSmall, static_cast<size_t>(nNeeded));
    // One byte more than needed for the terminating NUL, trimmed again afterwards; e.g. 700
    // characters get a 701-byte buffer and end as 700.
    std::string strText(static_cast<size_t>(nNeeded) + 1, '\0');
    std::vsnprintf(&strText[0], strText.size(), pFormat, args);
    strText.resize(static_cast<size_t>(nNeeded));
    return strText;
}

// One call is one line: a line break inside a text (platform messages, file names) must not start a
// line a reader would take for a record of its own.
void FlattenLineBreaks(std::string& strText)
{
    for (char& c : strText) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
}

// Cuts strText to at most nMaxBytes, never inside a UTF-8 sequence, and says how much was left out.
void CapText(std::string& strText, size_t nMaxBytes)
{
    if (strText.size() <= nMaxBytes)
        return;
    size_t nKeep = nMaxBytes;
    // Steps back over continuation bytes (10xxxxxx) so the cut falls before the start of a
    // character; e.g. a cap of 10 on a 3-byte character starting at byte 9 keeps 9 bytes. The note
    // appended afterwards may take the text past the cap.
    while (nKeep > 0 && (static_cast<unsigned char>(strText[nKeep]) & 0xC0) == 0x80)
        --nKeep;
    const size_t nCut = strText.size() - nKeep;
    strText.resize(nKeep);
    strText += " [... " + std::to_string(nCut) + " bytes cut]";
}

} // namespace

struct DPrintLog::Impl
{
    std::mutex mutex;
    std::string strPath;
    FILE* pFile = nullptr;
    bool bOpenFailed = false; // reported once, then lines go to stderr only
    int nStderrLevel = LevelError;
    int nFileLevel = LevelDebug;
    std::atomic<size_t> nMaxTextBytes{kDefaultMaxTextBytes}; // read before the lock is taken
    long long nRotateBytes = kDefaultRotateBytes;
    int nKeptFiles = kDefaultKeptFiles;
    long long nFileBytes = 0; // size of the open file

    void CloseFile()
    {
        if (pFile != nullptr)
            std::fclose(pFile);
        pFile = nullptr;
        bOpenFailed = false;
    }

    FILE* File()
    {
        if (pFile == nullptr && !bOpenFailed) {
            // Opened lazily in append mode; after a failure, no open is tried again until
            // CloseFile clears bOpenFailed.
            pFile = std::fopen(strPath.c_str(), "a");
            if (pFile == nullptr) {
                bOpenFailed = true;
                std::fprintf(stderr, "log: cannot open %s (%s); logging to stderr only\n", strPath.c_str(),
                             std::strerror(errno));
            } else {
                std::fseek(pFile, 0, SEEK_END);
                // Starts the size count from what the file already holds.
                nFileBytes = std::ftell(pFile);
            }
        }
        return pFile;
    }

    // Before a line of nBytes is written: a full file moves to ".1" (older ones one place up).
    void RotateIfFull(size_t nBytes)
    {
        // An empty file is never rotated, so a single line longer than the limit is still written.
        if (pFile == nullptr || nFileBytes == 0 || nFileBytes + static_cast<long long>(nBytes) <= nRotateBytes)
            return;
        std::fclose(pFile);
        pFile = nullptr;
        if (nKeptFiles <= 0) {
            std::remove(strPath.c_str());
        } else {
            // E.g. with 3 kept files: .3 is removed, .2 becomes .3, .1 becomes .2, and the live
            // file becomes .1.
            std::remove((strPath + "." + std::to_string(nKeptFiles)).c_str());
            for (int n = nKeptFiles - 1; n >= 1; --n)
                std::rename((strPath + "." + std::to_string(n)).c_str(),
                            (strPath + "." + std::to_string(n + 1)).c_str());
            std::rename(strPath.c_str(), (strPath + ".1").c_str());
        }
        nFileBytes = 0;
        // Reopens an empty file at the same path.
        File();
    }
};

DPrintLog* DPrintLog::instance()
{
    // Never destroyed: modules and threads may still log while the process exits.
    static DPrintLog* s_pInstance = new DPrintLog();
    return s_pInstance;
}

DPrintLog::DPrintLog()
    : m_pImpl(new Impl)
{
    // The environment overrides the default path and the stderr level; empty values are ignored.
    m_pImpl->strPath = CurrentFolder() + "/pyrandel.log";
    if (const char* pFile = std::getenv("PYRANDEL_LOG_FILE")) {
        if (*pFile != '\0')
            m_pImpl->strPath = pFile;
    }
    if (const char* pLevel = std::getenv("PYRANDEL_LOG_STDERR_LEVEL")) {
        if (*pLevel != '\0')
            m_pImpl->nStderrLevel = DStr::atoi(pLevel);
    }
}

DPrintLog::~DPrintLog()
{
    m_pImpl->CloseFile();
    delete m_pImpl;
}

void DPrintLog::Log(const char* file, int line, const char* function, const char* module, int level, const char* format,
                    ...)
{
    va_list args;
    va_start(args, format);
    // Formatting, capping and building the line happen before the lock, so only the writes are
    // serialized.
    std::string strText = FormatText(format, args);
    va_end(args);
    // A platform may send texts of any size (alarm bodies, plans); one line never holds more than the cap.
    CapText(strText, m_pImpl->nMaxTextBytes.load());
    FlattenLineBreaks(strText);

    std::string strLine = TimeText();
    strLine += ' ';
    strLine += LevelName(level);
    strLine += ' ';
    if (module != nullptr && *module != '\0') {
        strLine += '[';
        strLine += module;
        strLine += "] ";
    }
    strLine += file != nullptr ? file : "?";
    strLine += ':';
    strLine += std::to_string(line);
    strLine += ' ';
    strLine += function != nullptr ? function : "?";
    strLine += ": ";
    strLine += strText;
    strLine += '\n';

    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    if (level >= m_pImpl->nFileLevel) {
        if (m_pImpl->File() != nullptr) {
            m_pImpl->RotateIfFull(strLine.size());
            // File() may have failed inside RotateIfFull, so the pointer is read again.
            if (FILE* pFile = m_pImpl->pFile) {
                std::fwrite(strLine.data(), 1, strLine.size(), pFile);
                std::fflush(pFile);
                m_pImpl->nFileBytes += static_cast<long long>(strLine.size());
            }
        }
    }
    // While the file cannot be opened, lines meant for it go to stderr instead.
    if (level >= m_pImpl->nStderrLevel || (m_pImpl->bOpenFailed && level >= m_pImpl->nFileLevel)) {
        std::fwrite(strLine.data(), 1, strLine.size(), stderr);
        std::fflush(stderr);
    }
}

void DPrintLog::SetLogFile(const std::string& strPath)
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->CloseFile();
    // Closing here makes the next Log open the new path, and retry after an earlier open failure.
    m_pImpl->strPath = strPath.empty() ? CurrentFolder() + "/pyrandel.log" : strPath;
}

std::string DPrintLog::GetLogFile() const
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    return m_pImpl->strPath;
}

void DPrintLog::SetStderrLevel(int nLevel)
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->nStderrLevel = nLevel;
}

void DPrintLog::SetFileLevel(int nLevel)
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    m_pImpl->nFileLevel = nLevel;
}

void DPrintLog::SetMaxTextBytes(size_t nBytes)
{
    // Lock-free, because Log reads the atomic before it takes the mutex; values under 64 become
    // 64.
    m_pImpl->nMaxTextBytes = nBytes < 64 ? 64 : nBytes;
}

void DPrintLog::SetRotation(long long nRotateBytes, int nKeptFiles)
{
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    // A rotate size under 4096 becomes 4096, and a negative file count becomes 0, in which case a
    // full file is deleted instead of kept.
    m_pImpl->nRotateBytes = nRotateBytes < 4096 ? 4096 : nRotateBytes;
    m_pImpl->nKeptFiles = nKeptFiles < 0 ? 0 : nKeptFiles;
}

} // namespace kvl
