/*
 * Tracks two-way talk sessions against catalog targets. Open checks the target and the G.711
 * format and refuses a second open session on the same target; AddUplink decodes the received
 * audio into a bounded buffer; Close, BreakDownlink and WaitClosed let the media handlers end or
 * watch a session. A thread started in the constructor closes sessions whose uplink has gone
 * silent. One mutex and one condition variable guard all of this state, and every close wakes the
 * waiters. Closed sessions stay in the map, so Describe still reports them with their end reason.
 */
#include "CSimTalkBook.h"

#include "CSimG711.h"
#include "CSimToneSource.h"

#include <cstring>

namespace PyrandelSim {

namespace {

// The silence sweep wakes this often, so a silent session is closed up to this much later than its
// limit.
constexpr int kSweepMs = 200;

} // namespace

CSimTalkBook::CSimTalkBook(const CSimDeviceCatalog& catalog)
    : m_catalog(catalog)
    , m_thread([this] { SilenceLoop(); })
{
}

CSimTalkBook::~CSimTalkBook()
{
    Shutdown();
}

void CSimTalkBook::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Marks every open session ended so that each WaitClosed returns; the notify also wakes
        // SilenceLoop, which then sees m_bShutdown.
        m_bShutdown = true;
        for (auto& entry : m_mapSessions)
            if (entry.second.m_bOpen) {
                entry.second.m_bOpen = false;
                entry.second.m_strEndReason = "server stopped";
            }
        m_cond.notify_all();
    }
    // Skips the join when called from the sweep thread itself; a second call, such as the
    // destructor after an explicit Shutdown, finds the thread already joined.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CSimTalkBook::SetSilenceLimitMs(int nMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nSilenceMs = nMs;
}

bool CSimTalkBook::FindTarget(const std::string& strTarget, int nKind, int& nTalkAudioType) const
{
    for (const CSimDeviceCatalog::SChannel& channel : m_catalog.Channels()) {
        // Device targets match on the owning device code, channel and intercom targets on the
        // channel code. The first online match wins and gives the talk audio type it requires,
        // where 0 accepts either G.711 law.
        const bool bMatch = nKind == kKindDevice ? channel.m_strDeviceCode == strTarget
                                                 : channel.m_strCode == strTarget;
        if (bMatch && channel.m_bOnline) {
            nTalkAudioType = channel.m_nTalkAudioType;
            return true;
        }
    }
    return false;
}

CSimTalkBook::EOpen CSimTalkBook::Open(const std::string& strTarget, int nKind, const std::string& strClient,
                                       SFormat& format, int& nSessionId)
{
    if (nKind != kKindDevice && nKind != kKindChannel && nKind != kKindIntercom)
        return EOpen::BadRequest;
    int nTalkAudioType = 0;
    if (!FindTarget(strTarget, nKind, nTalkAudioType))
        return EOpen::UnknownTarget;
    // Only 8 kHz A-law or mu-law is accepted, and a target that names a type must get that type.
    // On refusal format is reset to the offered type so the caller can answer with it.
    const bool bG711 = format.m_nAudioType == kAudioG711A || format.m_nAudioType == kAudioG711Mu;
    if (format.m_nSampleRate != 8000 || !bG711 || (nTalkAudioType != 0 && format.m_nAudioType != nTalkAudioType)) {
        format = SFormat();
        format.m_nAudioType = nTalkAudioType != 0 ? nTalkAudioType : kAudioG711Mu;
        return EOpen::FormatRefused;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // The busy check and the insert happen under one lock, so two clients opening the same target
    // at once cannot both get a session.
    for (const auto& entry : m_mapSessions)
        if (entry.second.m_bOpen && entry.second.m_strTarget == strTarget)
            return EOpen::Busy;
    nSessionId = m_nNextId++;
    SSession& session = m_mapSessions[nSessionId];
    session.m_strTarget = strTarget;
    session.m_nKind = nKind;
    session.m_strClient = strClient;
    session.m_format = format;
    // The silence clock starts at open, so a client that never sends audio is closed once the
    // silence limit has passed.
    session.m_tLastUplink = Clock::now();
    return EOpen::Opened;
}

bool CSimTalkBook::AddUplink(int nSessionId, const char* pData, size_t nSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapSessions.find(nSessionId);
    if (it == m_mapSessions.end() || !it->second.m_bOpen)
        return false;
    SSession& session = it->second;
    // An empty chunk reports the session as open but does not refresh the silence clock.
    if (nSize == 0)
        return true;
    session.m_tLastUplink = Clock::now();
    session.m_nReceivedBytes += nSize;
    const std::vector<int16_t> vecSamples = Decode(session.m_format, pData, nSize);
    session.m_vecReceived.insert(session.m_vecReceived.end(), vecSamples.begin(), vecSamples.end());
    // Only the newest kMaxKeptSamples samples are kept; m_nReceivedBytes still counts every byte
    // that was received.
    if (session.m_vecReceived.size() > kMaxKeptSamples)
        session.m_vecReceived.erase(session.m_vecReceived.begin(),
                                    session.m_vecReceived.begin()
                                        + static_cast<long>(session.m_vecReceived.size() - kMaxKeptSamples));
    return true;
}

bool CSimTalkBook::FormatOf(int nSessionId, SFormat& format) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapSessions.find(nSessionId);
    if (it == m_mapSessions.end() || !it->second.m_bOpen)
        return false;
    format = it->second.m_format;
    return true;
}

bool CSimTalkBook::IsOpen(int nSessionId) const
{
    SFormat format;
    return FormatOf(nSessionId, format);
}

CSimTalkBook::SSession* CSimTalkBook::FindOpen(int nSessionId)
{
    auto it = m_mapSessions.find(nSessionId);
    return it == m_mapSessions.end() || !it->second.m_bOpen ? nullptr : &it->second;
}

// Returns false for an unknown or already closed session and keeps the first end reason; the
// notify makes WaitClosed return at once.
bool CSimTalkBook::Close(int nSessionId, const std::string& strReason)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SSession* pSession = FindOpen(nSessionId);
    if (pSession == nullptr)
        return false;
    pSession->m_bOpen = false;
    pSession->m_strEndReason = strReason;
    m_cond.notify_all();
    return true;
}

bool CSimTalkBook::BreakDownlink(int nSessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SSession* pSession = FindOpen(nSessionId);
    if (pSession == nullptr)
        return false;
    // A one-shot flag: TakeDownlinkBreak reads it and clears it, so each BreakDownlink breaks the
    // downlink once.
    pSession->m_bBreakDownlink = true;
    return true;
}

bool CSimTalkBook::TakeDownlinkBreak(int nSessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapSessions.find(nSessionId);
    // Unlike the other calls this one does not require an open session, so a break set before a
    // close can still be taken.
    if (it == m_mapSessions.end() || !it->second.m_bBreakDownlink)
        return false;
    it->second.m_bBreakDownlink = false;
    return true;
}

bool CSimTalkBook::WaitClosed(int nSessionId, Clock::time_point tDeadline) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Unknown ids count as closed, so waiting on a bad id returns true at once; false means the
    // deadline passed.
    const auto closed = [&] {
        auto it = m_mapSessions.find(nSessionId);
        return it == m_mapSessions.end() || !it->second.m_bOpen;
    };
    return m_cond.wait_until(lock, tDeadline, closed);
}

void CSimTalkBook::SilenceLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bShutdown) {
        // The mutex is released while waiting; a notify from a close or from Shutdown only makes
        // the sweep run early.
        m_cond.wait_for(lock, std::chrono::milliseconds(kSweepMs));
        const auto tNow = Clock::now();
        for (auto& entry : m_mapSessions) {
            SSession& session = entry.second;
            if (session.m_bOpen && tNow - session.m_tLastUplink > std::chrono::milliseconds(m_nSilenceMs)) {
                session.m_bOpen = false;
                session.m_strEndReason = "uplink silent";
                m_cond.notify_all();
            }
        }
    }
}

Json::Value CSimTalkBook::Describe() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value sessions(Json::arrayValue);
    for (const auto& entry : m_mapSessions) {
        const SSession& session = entry.second;
        Json::Value item(Json::objectValue);
        item["sessionId"] = entry.first;
        item["target"] = session.m_strTarget;
        item["kind"] = session.m_nKind;
        item["client"] = session.m_strClient;
        item["audioType"] = session.m_format.m_nAudioType;
        item["bits"] = session.m_format.m_nBits;
        item["sampleRate"] = session.m_format.m_nSampleRate;
        item["open"] = session.m_bOpen;
        item["endReason"] = session.m_strEndReason;
        item["receivedBytes"] = static_cast<Json::UInt64>(session.m_nReceivedBytes);
        // One G.711 byte decodes to one 8 kHz sample, so the kept samples × 1000 / 8000 give
        // milliseconds: 16000 samples are 2000 ms.
        item["receivedMs"] = static_cast<Json::UInt64>(session.m_vecReceived.size() * 1000 / 8000);
        item["dominantHz"] = CSimToneAnalyzer::DominantHz(session.m_vecReceived);
        sessions.append(item);
    }
    Json::Value body(Json::objectValue);
    body["sessions"] = sessions;
    return body;
}

std::vector<int16_t> CSimTalkBook::Decode(const SFormat& format, const char* pData, size_t nSize)
{
    std::vector<int16_t> vecSamples;
    vecSamples.reserve(nSize);
    for (size_t i = 0; i < nSize; ++i) {
        const auto nCode = static_cast<uint8_t>(pData[i]);
        // Any type other than A-law decodes as mu-law; Open admits only these two types.
        vecSamples.push_back(format.m_nAudioType == kAudioG711A ? CSimG711::DecodeA(nCode) : CSimG711::DecodeMu(nCode));
    }
    return vecSamples;
}

std::string CSimTalkBook::Encode(const SFormat& format, const std::vector<int16_t>& vecSamples)
{
    std::string strBytes;
    strBytes.reserve(vecSamples.size());
    for (int16_t nSample : vecSamples)
        strBytes.push_back(static_cast<char>(format.m_nAudioType == kAudioG711A ? CSimG711::EncodeA(nSample)
                                                                                : CSimG711::EncodeMu(nSample)));
    return strBytes;
}

} // namespace PyrandelSim
