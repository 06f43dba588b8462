#pragma once
#include <signal.h>

namespace Orvex {

// Keeps SIGPIPE from ending the process while the calling thread talks to a peer. A write to a connection
// the peer (or a deadline) already closed raises SIGPIPE, whose default action ends the whole process, and
// neither OpenSSL's socket writes nor the HTTP library's let the host ask the kernel for an error instead
// (MSG_NOSIGNAL is used only where the host writes to the socket itself). So for the guard's lifetime the
// signal is blocked in this thread: such a write fails with EPIPE, and a SIGPIPE the thread raised is taken
// off again before the old mask returns. The process's disposition is never touched, so the host does not
// depend on the program ignoring SIGPIPE.
//
// Thread: a guard belongs to the thread that made it; guards may nest.
class CBrokenPipeGuard
{
public:
    CBrokenPipeGuard();
    ~CBrokenPipeGuard();
    CBrokenPipeGuard(const CBrokenPipeGuard&) = delete;
    CBrokenPipeGuard& operator=(const CBrokenPipeGuard&) = delete;

private:
    sigset_t m_oldMask;
    bool m_bWasPending = false; // a SIGPIPE was already pending: it is left for its owner
    bool m_bBlocked = false;
};

} // namespace Orvex
