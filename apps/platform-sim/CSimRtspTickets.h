#pragma once

#include "CSimDeviceCatalog.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace PyrandelSim {

// The tickets of RTSP URLs. POST /videoService/media/url issues one per request; the RTSP server takes it on
// DESCRIBE. A ticket is random (CSPRNG), good for one session of the channel, stream and mode it was issued
// for (its URL path), and only within its lifetime. It is taken by its first use, good or bad, so a ticket
// tried on a foreign path or too late is gone as well. Thread-safe.
class CSimRtspTickets
{
public:
    using Clock = std::chrono::steady_clock;

    // What a ticket lets its holder play.
    struct SGrant
    {
        std::string m_strChannel;
        std::string m_strChannelName;
        CSimDeviceCatalog::ECodec m_eCodec = CSimDeviceCatalog::ECodec::H264;
        int m_nStream = 1;
        bool m_bPlayback = false;
        int64_t m_nStartSec = 0; // playback window, seconds since 1970
        int64_t m_nEndSec = 0;
        double m_dSpeed = 1.0;
        std::string m_strUser; // who asked: a lock by another user ends the session
    };

    // Outstanding tickets kept at most; the oldest go first.
    static constexpr size_t kMaxOutstanding = 4096;

    explicit CSimRtspTickets(std::chrono::seconds lifetime);

    std::chrono::seconds Lifetime() const { return m_lifetime; }

    // A new ticket for grant: 32 random bytes as hex (URL-safe).
    std::string Issue(const SGrant& grant, Clock::time_point tNow);

    enum class ETake
    {
        Granted,
        Unknown, // never issued, or taken already
        Expired,
        Foreign, // issued for another path
    };
    // Takes the ticket used on strPath (the URL path, percent-decoded). Granted fills grant.
    ETake Take(const std::string& strTicket, const std::string& strPath, Clock::time_point tNow, SGrant& grant);

    // The URL path of a grant, percent-encoded: /<codec>/<live|playback>/<channel>/<stream>.
    static std::string UrlPath(const SGrant& grant);
    // The same path decoded, as Take compares it.
    static std::string DecodedPath(const SGrant& grant);

private:
    struct SEntry
    {
        SGrant m_grant;
        Clock::time_point m_tIssued;
    };
    void DropExpired(Clock::time_point tNow);

    const std::chrono::seconds m_lifetime;
    std::mutex m_mutex;
    std::unordered_map<std::string, SEntry> m_mapTickets;
    std::deque<std::string> m_dequeOrder; // issue order, for dropping the oldest
};

} // namespace PyrandelSim
