/*
 * Issues and takes single-use tickets for RTSP URLs. Issue stores the grant under a random hex key
 * together with its issue time and appends the key to an issue-order deque, then trims the oldest
 * entries. Take erases the ticket first, whatever the outcome, and only then checks its lifetime
 * and path. Both work under one mutex.
 */
#include "CSimRtspTickets.h"

#include "CSimRandom.h"

#include <cctype>

namespace PyrandelSim {

namespace {

constexpr size_t kTicketBytes = 32;

std::string PathOf(const CSimRtspTickets::SGrant& grant, const std::string& strChannel)
{
    // For example, live stream 2 of channel "a$b" gives "/<codec name>/live/a%24b/2" from UrlPath.
    return std::string("/") + CSimDeviceCatalog::CodecName(grant.m_eCodec)
           + (grant.m_bPlayback ? "/playback/" : "/live/") + strChannel + "/" + std::to_string(grant.m_nStream);
}

// Channel codes hold '$' and may hold anything else: everything but unreserved characters is escaped.
std::string PercentEncode(const std::string& strText)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string strOut;
    // Each byte that is not unreserved becomes '%' and two uppercase hex digits, high nibble then
    // low: '$' (0x24) becomes "%24".
    for (unsigned char c : strText) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            strOut += static_cast<char>(c);
        } else {
            strOut += '%';
            strOut += kDigits[c >> 4];
            strOut += kDigits[c & 0x0f];
        }
    }
    return strOut;
}

} // namespace

CSimRtspTickets::CSimRtspTickets(std::chrono::seconds lifetime)
    : m_lifetime(lifetime)
{
}

std::string CSimRtspTickets::UrlPath(const SGrant& grant)
{
    return PathOf(grant, PercentEncode(grant.m_strChannel));
}

std::string CSimRtspTickets::DecodedPath(const SGrant& grant)
{
    return PathOf(grant, grant.m_strChannel);
}

void CSimRtspTickets::DropExpired(Clock::time_point tNow)
{
    // Issue order is expiry order: stop at the first ticket still good.
    while (!m_dequeOrder.empty()) {
        const auto it = m_mapTickets.find(m_dequeOrder.front());
        // Pops from the front while the oldest key is already taken (no longer in the map),
        // expired, or the map holds more than kMaxOutstanding.
        if (it != m_mapTickets.end() && tNow < it->second.m_tIssued + m_lifetime
            && m_mapTickets.size() <= kMaxOutstanding)
            break;
        if (it != m_mapTickets.end())
            m_mapTickets.erase(it);
        m_dequeOrder.pop_front();
    }
}

std::string CSimRtspTickets::Issue(const SGrant& grant, Clock::time_point tNow)
{
    // Generated before taking the lock, so the mutex is held only for the map and deque updates.
    const std::string strTicket = CSimRandom::Hex(kTicketBytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapTickets[strTicket] = SEntry{grant, tNow};
    m_dequeOrder.push_back(strTicket);
    DropExpired(tNow);
    return strTicket;
}

CSimRtspTickets::ETake CSimRtspTickets::Take(const std::string& strTicket, const std::string& strPath,
                                             Clock::time_point tNow, SGrant& grant)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapTickets.find(strTicket);
    if (strTicket.empty() || it == m_mapTickets.end())
        return ETake::Unknown;
    const SEntry entry = it->second;
    // Taken by any use: a ticket that was tried elsewhere or late is spent as well.
    m_mapTickets.erase(it);
    // With a 30 s lifetime, a ticket issued at t is good while tNow < t + 30 s; exactly at t + 30
    // s it is Expired.
    if (!(tNow < entry.m_tIssued + m_lifetime))
        return ETake::Expired;
    // Compared with the decoded path, so the caller must pass strPath already percent-decoded.
    if (strPath != DecodedPath(entry.m_grant))
        return ETake::Foreign;
    grant = entry.m_grant;
    return ETake::Granted;
}

} // namespace PyrandelSim
