#pragma once
#include <string>

namespace kvl {

// Process-wide log facility. Every call writes one line (time, level, file, line, function, text) to the
// log file in the working folder and, at or above the stderr level, to stderr. Safe from any thread.
class DPrintLog
{
public:
    enum Level { LevelDebug = 2, LevelInfo = 4, LevelError = 6 };

    static DPrintLog* instance();

    void Log(const char* file, int line, const char* function, const char* module, int level,
             const char* format, ...)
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

private:
    DPrintLog();
    ~DPrintLog();
    DPrintLog(const DPrintLog&) = delete;
    DPrintLog& operator=(const DPrintLog&) = delete;
    struct Impl;
    Impl* m_pImpl;
};

} // namespace kvl
