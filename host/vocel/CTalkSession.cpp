/*
 * Carries the audio of one talk session on two threads. The uplink thread reads 20 ms pieces from
 * the microphone, encodes them in G.711 and feeds them to a chunked PUT of the session's uplink.
 * The downlink thread GETs the downlink and decodes each chunk to the speaker. Start launches
 * both. Stop raises m_bStopping under the mutex, wakes the microphone and both streams, then
 * joins. Only the first thread to end on its own reports through ReportEnd, and nothing is
 * reported once Stop has begun.
 */
#include "vocel/CTalkSession.h"

#include <vector>

#include "kvl/HostLog.h"
#include "vocel/CG711Codec.h"
#include "vocel/IAudioSink.h"
#include "vocel/IAudioSource.h"

namespace Vocel {

namespace {

const int kPieceSamples = 160; // 20 ms at 8000 Hz
const int kMicrophoneWaitMs = 1000;
const int kReadTimeoutMs = 15000; // the platform ends a silent session after 10 s
const char* const kAudioContentType = "audio/basic";

// Session 42 with "/uplink" gives "/videoService/talk/sessions/42/uplink".
std::string SessionPath(int nSessionId, const char* szLeaf)
{
    return "/videoService/talk/sessions/" + std::to_string(nSessionId) + szLeaf;
}

} // namespace

CTalkSession::CTalkSession(CAudioHttpStream::Endpoint endpoint, int nSessionId, int nAudioType,
                           std::unique_ptr<IAudioSource> pMicrophone, std::shared_ptr<IAudioSink> pSpeaker,
                           EndFunction fnEnd)
    : m_endpoint(std::move(endpoint))
    , m_nSessionId(nSessionId)
    , m_nAudioType(nAudioType)
    , m_pMicrophone(std::move(pMicrophone))
    , m_pSpeaker(std::move(pSpeaker))
    , m_fnEnd(std::move(fnEnd))
    , m_uplink(m_endpoint, kReadTimeoutMs)
    , m_downlink(m_endpoint, kReadTimeoutMs)
{
}

CTalkSession::~CTalkSession()
{
    Stop();
}

void CTalkSession::Start()
{
    // Both threads capture this, so Stop (also run by the destructor) must join them before any
    // member is destroyed.
    m_threadUp = std::thread([this] { RunUplink(); });
    m_threadDown = std::thread([this] { RunDownlink(); });
}

void CTalkSession::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    // The flag is raised first so the uplink callback returns false on its next call. The
    // microphone's Stop wakes a Read that may wait up to kMicrophoneWaitMs, and the streams' Stop
    // ends a Put or Get in progress.
    m_pMicrophone->Stop();
    m_uplink.Stop();
    m_downlink.Stop();
    if (m_threadUp.joinable())
        m_threadUp.join();
    if (m_threadDown.joinable())
        m_threadDown.join();
}

void CTalkSession::ReportEnd(End eEnd, const std::string& strDetail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first caller gets through, so fnEnd runs at most once. It runs with m_mutex held,
    // so it must not call Stop on this session.
    if (m_bStopping || m_bEndReported)
        return;
    m_bEndReported = true;
    HOST_LOG_INFO("talk session %d ended: %s", m_nSessionId, strDetail.c_str());
    if (m_fnEnd)
        m_fnEnd(eEnd, strDetail);
}

void CTalkSession::RunUplink()
{
    // eLaw starts as µ-law for LawOf to set from the session's audio type.
    CG711Codec::Law eLaw = CG711Codec::Law_Mu;
    CG711Codec::LawOf(m_nAudioType, eLaw);
    CG711Codec codec(eLaw);
    std::vector<int16_t> vecPiece(kPieceSamples);
    const CAudioHttpStream::Result result = m_uplink.Put(
        SessionPath(m_nSessionId, "/uplink"), kAudioContentType, [&](std::string& strPiece) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_bStopping)
                    return false;
            }
            // A microphone that delivers nothing sends nothing: the platform then ends the session.
            const size_t nRead = m_pMicrophone->Read(vecPiece.data(), vecPiece.size(), kMicrophoneWaitMs);
            if (nRead == 0)
                return true;
            // G.711 gives one byte per sample, so a full 160-sample piece becomes 160 bytes.
            const std::vector<uint8_t> vecBytes = codec.Encode(vecPiece.data(), nRead);
            strPiece.assign(vecBytes.begin(), vecBytes.end());
            m_nSentSamples += nRead;
            return true;
        });
    // A stream ended by Stop is not reported.
    if (result.bStopped)
        return;
    // An answered 404 means the platform no longer knows the session. Any other end of the uplink
    // counts as broken.
    if (result.bAnswered && result.nHttpStatus == 404)
        ReportEnd(End_PlatformClosed, "the platform ended the session (uplink)");
    else
        ReportEnd(End_Broken, "the uplink broke off: " + result.strDetail);
}

void CTalkSession::RunDownlink()
{
    CG711Codec::Law eLaw = CG711Codec::Law_Mu;
    CG711Codec::LawOf(m_nAudioType, eLaw);
    CG711Codec codec(eLaw);
    const CAudioHttpStream::Result result = m_downlink.Get(
        SessionPath(m_nSessionId, "/downlink"), nullptr, [&](const char* pData, size_t nSize) {
            const std::vector<int16_t> vecSamples = codec.Decode(reinterpret_cast<const uint8_t*>(pData), nSize);
            if (!vecSamples.empty())
                m_pSpeaker->Write(vecSamples.data(), vecSamples.size());
            return true;
        });
    if (result.bStopped)
        return;
    // An answered 200 or 404 with no error detail is the platform closing the stream normally.
    // Anything else counts as broken.
    if (result.bAnswered && (result.nHttpStatus == 200 || result.nHttpStatus == 404) && result.strDetail.empty())
        ReportEnd(End_PlatformClosed, "the platform ended the session");
    else
        ReportEnd(End_Broken, "the downlink broke off: " + result.strDetail);
}

} // namespace Vocel
