#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace PyrandelSimTest {

// Reads an RTSP URL the way a player does, with libavformat over TCP: what the stream is and how it ends.
// For tests only; every wait is bounded by the time limit given.
class CRtspReader
{
public:
    struct SResult
    {
        int m_nOpenError = 0;   // AVERROR of opening (0: opened)
        std::string m_strCodec; // "h264", "hevc"
        int m_nWidth = 0;
        int m_nHeight = 0;
        int m_nPackets = 0;
        int m_nKeyPackets = 0;
        bool m_bFirstIsKey = false;
        int m_nEndError = 0; // what ended the reading (0: the packet count was reached)
        bool m_bTimedOut = false;
    };

    // Reads up to nPackets video packets, giving up after limit.
    static SResult Read(const std::string& strUrl, int nPackets, std::chrono::seconds limit,
                        std::atomic<int>* pPacketsSoFar = nullptr);
};

} // namespace PyrandelSimTest
