#include "orvex/CBrokenPipeGuard.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace Orvex {

namespace {

sigset_t PipeSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool PipePending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

CBrokenPipeGuard::CBrokenPipeGuard()
{
    const sigset_t set = PipeSet();
    sigemptyset(&m_oldMask);
    m_bWasPending = PipePending();
    m_bBlocked = pthread_sigmask(SIG_BLOCK, &set, &m_oldMask) == 0;
}

CBrokenPipeGuard::~CBrokenPipeGuard()
{
    if (!m_bBlocked)
        return;
    // A SIGPIPE raised under the guard is pending now; take it before the old mask would deliver it.
    if (!m_bWasPending && PipePending()) {
        const sigset_t set = PipeSet();
        const timespec zero{0, 0};
        while (sigtimedwait(&set, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

} // namespace Orvex
