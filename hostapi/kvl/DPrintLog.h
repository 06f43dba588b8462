#pragma once
#include <string>

namespace kvl {

// Process-wide log facility. Every call writes one line (time, level, file, line, function, text) to the
// log file in the working folder and, at or above the stderr level, to stderr. Safe from any thread.
// Bounded: a text longer than the line cap is cut (at a character boundary, with a note of how much was
// left out), and when the file has reached the rotation size it becomes "<file>.1" (the former ".1"
// becomes ".2", and so on up to the number of old files kept) and a new file is started.
class DPrintLog
{
public:
    enum Level
    {
        LevelDebug = 2,
        LevelInfo = 4,
        LevelError = 6
    };

    static DPrintLog* instance();

    void Log(const char* file, int line, const char* function, const char* module, int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 7, 8)))
#endif
        ;

    // Where lines go; defaults: "<working folder>/pyrandel.log", stderr from level 6 (errors).
    // PYRANDEL_LOG_FILE and PYRANDEL_LOG_STDERR_LEVEL in the environment override them at first use.
    void SetLogFile(const std::string& strPath);
    std::string GetLogFile() const;
    void SetStderrLevel(int nLevel);
    void SetFileLevel(int nLevel);

    static constexpr size_t kDefaultMaxTextBytes = 8 * 1024;
    static constexpr long long kDefaultRotateBytes = 10LL * 1024 * 1024;
    static constexpr int kDefaultKeptFiles = 2;
    // Largest text of one line in bytes (values below 64 are raised to 64).
    void SetMaxTextBytes(size_t nBytes);
    // Size at which the file is rotated (values below 4 KiB are raised to 4 KiB), and the number of old
    // files kept beside it (0: the full file is simply started anew).
    void SetRotation(long long nRotateBytes, int nKeptFiles);

private:
    DPrintLog();
    ~DPrintLog();
    DPrintLog(const DPrintLog&) = delete;
    DPrintLog& operator=(const DPrintLog&) = delete;
    struct Impl;
    Impl* m_pImpl;
};

} // namespace kvl
