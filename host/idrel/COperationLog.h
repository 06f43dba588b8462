#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "orvex/CServiceThread.h"

namespace Orvex {
class CPlatformSession;
}

namespace Idrel {

// The platform's operation log (POST /videoService/logs/operations {"type", "text", "module"}). Entries
// are sent one after another on a thread of the log's own, in the order they were written, so the
// writer (the GUI thread) never waits for the platform. A refused or failed entry is logged with its
// type and the reason; entries still queued when the log is destroyed are logged as not sent.
class COperationLog
{
public:
    static constexpr int kSendTimeoutMs = 10000;

    explicit COperationLog(std::shared_ptr<Orvex::CPlatformSession> pSession);
    ~COperationLog();
    COperationLog(const COperationLog&) = delete;
    COperationLog& operator=(const COperationLog&) = delete;

    // 0 when queued; -1 (logged) without text or session. Text that is not valid UTF-8 is repaired
    // (each bad byte becomes U+FFFD) so the platform always receives valid JSON text.
    int Write(const char* szText, int nType, const std::string& strModule);

private:
    void Send(const std::string& strText, int nType, const std::string& strModule);

    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::atomic<int> m_nQueued{0};
    Orvex::CServiceThread m_thread;
};

} // namespace Idrel
