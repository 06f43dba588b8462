/*
 * Plays one channel's sound: Start runs Execute on its own thread, and Execute finds the session's
 * endpoint and the speaker, opens an HTTP stream, checks its content type, and decodes µ-law
 * chunks. It writes them to the speaker only while this owner holds the sound. Report passes the
 * first result to the callback once, and it shares m_mutex and m_bStopped with Stop so that
 * nothing is reported after a stop. Stop marks the stop and stops the stream under that same lock,
 * then joins the thread.
 */
#include "lumora/CPreviewSound.h"

#include "kvl/CJsonReader.h"
#include "kvl/HostLog.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CPlatformSession.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "vocel/CAudioEndpoints.h"
#include "vocel/CAudioHttpStream.h"
#include "vocel/CG711Codec.h"
#include "vocel/IAudioSink.h"
#include "vocel/TalkTypes.h"

namespace Lumora {

namespace {

const char* const kAudioPath = "/videoService/media/audio";
const char* const kAudioType = "audio/basic";
const int kReadTimeoutMs = 5000;

// The "code" of an error answer's JSON envelope (only its first few kB were read), 0 when there is none.
int PlatformCodeOf(const std::string& strBody)
{
    Json::Value value;
    // An empty or unparsable body gives 0, so the caller falls back to the HTTP status.
    if (strBody.empty() || !kvl::CJsonReader::ParseObject(strBody, value, "a sound stream's error answer"))
        return 0;
    return kvl::CJsonReader::IntOr(value, "code", 0);
}

} // namespace

CPreviewSound::CPreviewSound(std::shared_ptr<CPreviewContext> pContext, std::string strChannelId, const void* pOwner,
                             ResultFunction fnResult)
    : m_pContext(std::move(pContext))
    , m_strChannelId(std::move(strChannelId))
    , m_pOwner(pOwner)
    , m_fnResult(std::move(fnResult))
{
}

CPreviewSound::~CPreviewSound()
{
    Stop();
}

std::string CPreviewSound::Target(const std::string& strChannelId)
{
    return std::string(kAudioPath) + "?" + Orvex::CPlatformSession::BuildQuery({{"channel", strChannelId}});
}

void CPreviewSound::Start()
{
    // The flag is set before the thread starts, so IsRunning is true as soon as Start returns.
    m_bRunning = true;
    m_thread = std::thread([this] { Execute(); });
}

void CPreviewSound::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag and the stream's stop share the lock that Execute takes to install the stream,
        // so either Execute sees the stop or Stop sees the stream.
        m_bStopped = true;
        if (m_pStream)
            m_pStream->Stop();
    }
    // The join happens outside the lock because the thread's Report needs m_mutex.
    if (m_thread.joinable())
        m_thread.join();
    m_bRunning = false;
}

void CPreviewSound::Report(int nResult)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first result is reported, and none after Stop.
    if (m_bReported || m_bStopped)
        return;
    m_bReported = true;
    if (nResult != 0)
        HOST_LOG_ERROR("the sound of channel %s cannot be played: %d", m_strChannelId.c_str(), nResult);
    if (m_fnResult)
        m_fnResult(nResult);
}

void CPreviewSound::Execute()
{
    Vocel::CAudioHttpStream::Endpoint endpoint;
    if (!Vocel::CAudioHttpStream::EndpointOf(m_pContext->FindSession(), endpoint)) {
        Report(CPreviewParam::StreamResult_ConnectFailed);
        m_bRunning = false;
        return;
    }
    const std::shared_ptr<Vocel::IAudioSink> pSpeaker = Vocel::CAudioEndpoints::Instance().Speaker();
    if (!pSpeaker) {
        Report(Vocel::Talk_Result_NoAudioDevice);
        m_bRunning = false;
        return;
    }
    auto pStream = std::make_shared<Vocel::CAudioHttpStream>(endpoint, kReadTimeoutMs);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A Stop that came before the stream existed ends the thread without a report.
        if (m_bStopped) {
            m_bRunning = false;
            return;
        }
        m_pStream = pStream;
    }
    Vocel::CG711Codec codec(Vocel::CG711Codec::Law_Mu);
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    bool bBadType = false;
    const Vocel::CAudioHttpStream::Result result = pStream->Get(
        Target(m_strChannelId),
        [&](const std::string& strType) {
            // This is a prefix match, so a type such as "audio/basic;rate=8000" passes; returning
            // false makes the stream end.
            bBadType = strType.compare(0, std::string(kAudioType).size(), kAudioType) != 0 || !codec.IsValid();
            return !bBadType;
        },
        [&](const char* pData, size_t nSize) {
            const std::vector<int16_t> vecSamples = codec.Decode(reinterpret_cast<const uint8_t*>(pData), nSize);
            // A chunk that decodes to nothing is skipped, and reading goes on.
            if (vecSamples.empty())
                return true;
            // The first decoded sound reports 0; every later call does nothing, because
            // m_bReported is set.
            Report(0);
            // One sound at a time: only the player that owns the sound is heard.
            if (playInfo.GetOpenSoundInstance() == m_pOwner)
                pSpeaker->Write(vecSamples.data(), vecSamples.size());
            return true;
        });
    // The flag is cleared before the failure is reported.
    m_bRunning = false;
    // The stream ended because of Stop, so nothing is reported.
    if (result.bStopped)
        return;
    if (bBadType || result.bOverBound) {
        // An over-long head or chunk framing was closed by the stream (and logged there).
        Report(CPreviewParam::StreamResult_BadData);
    } else if (!result.bAnswered) {
        Report(CPreviewParam::StreamResult_ConnectFailed);
    } else if (result.nHttpStatus != 200) {
        const int nCode = PlatformCodeOf(result.strErrorBody);
        // For example, a 404 whose body carries code 1404 reports 1404, and a 404 without a code
        // reports 404.
        Report(nCode != 0 ? nCode : result.nHttpStatus);
    } else {
        // If sound had already arrived, Report(0) has been sent and this call does nothing.
        Report(CPreviewParam::StreamResult_BadData); // ended before any sound came
        HOST_LOG_INFO("the sound of channel %s ended (%s)", m_strChannelId.c_str(), result.strDetail.c_str());
    }
}

} // namespace Lumora
