#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace PyrandelSim {

// Tokens handed out at login, kept in memory only. Thread-safe.
class CSimSessions
{
public:
    // How many live tokens are kept; the oldest login is forgotten first.
    static constexpr size_t kMaxSessions = 4096;

    // A new random token (64 hex characters) for strUserName.
    std::string Open(const std::string& strUserName);

    // True when strToken was handed out and is still kept; gives its user name.
    bool Find(const std::string& strToken, std::string* pUserName = nullptr) const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_mapUserByToken;
    std::deque<std::string> m_dequeOrder;
};

} // namespace PyrandelSim
