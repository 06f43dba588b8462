#include "CSimStreamHub.h"

#include <sys/socket.h>

namespace PyrandelSim {

bool CSimStreamHub::Enter(int nSocket, uint64_t& nTicket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bShutdown)
        return false;
    nTicket = m_nNextTicket++;
    m_mapSockets[nTicket] = nSocket;
    return true;
}

void CSimStreamHub::Leave(uint64_t nTicket)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapSockets.erase(nTicket);
}

bool CSimStreamHub::WaitUntil(Clock::time_point tDeadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_cond.wait_until(lock, tDeadline, [this] { return m_bShutdown; });
}

bool CSimStreamHub::ShuttingDown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bShutdown;
}

void CSimStreamHub::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShutdown = true;
        // Under the lock: Leave, which comes before the library closes a socket, waits for us,
        // so no number here can name a socket reused by someone else.
        for (const auto& entry : m_mapSockets) {
            if (entry.second >= 0)
                ::shutdown(entry.second, SHUT_RDWR);
        }
    }
    m_cond.notify_all();
}

size_t CSimStreamHub::ActiveCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapSockets.size();
}

} // namespace PyrandelSim
