/*
 * Hands out random login tokens mapped to user names and looks them up, holding at most
 * kMaxSessions tokens by dropping the oldest login once the cap is passed.
 */
#include "CSimSessions.h"

#include "CSimRandom.h"

namespace PyrandelSim {

std::string CSimSessions::Open(const std::string& strUserName)
{
    // 256 random bits: guessing one is hopeless, so a plain map lookup leaks nothing useful.
    std::string strToken = CSimRandom::Hex(32);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapUserByToken[strToken] = strUserName;
    m_dequeOrder.push_back(strToken);
    // Eviction follows login order, not last use: the 4097th login drops the first token even if
    // that token is still in use.
    while (m_dequeOrder.size() > kMaxSessions) {
        m_mapUserByToken.erase(m_dequeOrder.front());
        m_dequeOrder.pop_front();
    }
    return strToken;
}

bool CSimSessions::Find(const std::string& strToken, std::string* pUserName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapUserByToken.find(strToken);
    if (it == m_mapUserByToken.end())
        return false;
    if (pUserName)
        *pUserName = it->second;
    return true;
}

} // namespace PyrandelSim
