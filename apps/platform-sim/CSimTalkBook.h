#pragma once

#include "CSimDeviceCatalog.h"

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace PyrandelSim {

// The talk sessions of the simulated platform: who talks with which device or channel in which format,
// the operator's audio each session received, and the end of sessions whose uplink stays silent.
// Thread-safe; a thread of its own ends silent sessions.
class CSimTalkBook
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kKindDevice = 1;
    static constexpr int kKindChannel = 2;
    static constexpr int kKindIntercom = 4;
    static constexpr int kAudioPcm = 1;
    static constexpr int kAudioG711A = 2;
    static constexpr int kAudioG711Mu = 4;
    static constexpr int kDefaultSilenceMs = 10000;
    static constexpr size_t kMaxKeptSamples = 60 * 8000; // one minute of what a session received

    struct SFormat
    {
        int m_nAudioType = kAudioG711Mu;
        int m_nBits = 16;
        int m_nSampleRate = 8000;
    };
    enum class EOpen
    {
        Opened,
        UnknownTarget,
        Busy,
        FormatRefused, // the device's proposal is in format
        BadRequest,
    };

    explicit CSimTalkBook(const CSimDeviceCatalog& catalog);
    ~CSimTalkBook();
    CSimTalkBook(const CSimTalkBook&) = delete;
    CSimTalkBook& operator=(const CSimTalkBook&) = delete;

    // A new session with the target for client strClient. format: the one asked for; on Opened the
    // session's, on FormatRefused the device's proposal.
    EOpen Open(const std::string& strTarget, int nKind, const std::string& strClient, SFormat& format, int& nSessionId);
    // Operator audio of an open session, in its format; false when the session is unknown or over.
    bool AddUplink(int nSessionId, const char* pData, size_t nSize);
    // The format of an open session; false when unknown or over.
    bool FormatOf(int nSessionId, SFormat& format) const;
    bool IsOpen(int nSessionId) const;
    // Ends a session; false when it is unknown or over already.
    bool Close(int nSessionId, const std::string& strReason);
    // The session's downlink connection is cut once (without the end of its body) while the session stays
    // open: a network fault for the client to get over. False when the session is unknown or over.
    bool BreakDownlink(int nSessionId);
    // True once after BreakDownlink: the downlink's cue to cut its connection.
    bool TakeDownlinkBreak(int nSessionId);
    // Waits until the session is over or tDeadline passes; true when it is over.
    bool WaitClosed(int nSessionId, Clock::time_point tDeadline) const;
    // Ends every session and the silence thread (the server stops).
    void Shutdown();

    void SetSilenceLimitMs(int nMs);
    // {"sessions": [{"sessionId","target","kind","client","audioType","bits","sampleRate","open","endReason",
    // "receivedBytes","receivedMs","dominantHz"}...]}, oldest first.
    Json::Value Describe() const;

    // Decodes audio of a session format to 16-bit samples.
    static std::vector<int16_t> Decode(const SFormat& format, const char* pData, size_t nSize);
    // Encodes 16-bit samples in a session format.
    static std::string Encode(const SFormat& format, const std::vector<int16_t>& vecSamples);

private:
    struct SSession
    {
        std::string m_strTarget;
        int m_nKind = 0;
        std::string m_strClient;
        SFormat m_format;
        bool m_bOpen = true;
        std::string m_strEndReason;
        bool m_bBreakDownlink = false;
        Clock::time_point m_tLastUplink;
        unsigned long long m_nReceivedBytes = 0;
        std::vector<int16_t> m_vecReceived;
    };

    // The session if it is known and open; the caller holds m_mutex.
    SSession* FindOpen(int nSessionId);
    // The device whose talk format rules the target (its code), or false for an unknown target.
    bool FindTarget(const std::string& strTarget, int nKind, int& nTalkAudioType) const;
    void SilenceLoop();

    const CSimDeviceCatalog& m_catalog;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cond;
    std::map<int, SSession> m_mapSessions;
    int m_nNextId = 1;
    int m_nSilenceMs = kDefaultSilenceMs;
    bool m_bShutdown = false;
    std::thread m_thread;
};

} // namespace PyrandelSim
