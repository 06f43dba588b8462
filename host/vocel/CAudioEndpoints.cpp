/*
 * A process-wide chooser for the speaker and the microphone. A WAV file path takes precedence over
 * the Qt sound device; it is read from PYRANDEL_SPEAKER_WAV or PYRANDEL_MICROPHONE_WAV at
 * construction, or set later. Speaker hands out one shared counting wrapper while any holder keeps
 * it, and builds a new one only after all holders release it. Every write through that wrapper is
 * reported via AddSpeakerSamples. Microphone builds a new source on every call.
 */
#include "vocel/CAudioEndpoints.h"

#include <cstdlib>

#include "kvl/HostLog.h"
#include "vocel/CQtAudioSink.h"
#include "vocel/CQtAudioSource.h"
#include "vocel/CWavFileSink.h"
#include "vocel/CWavFileSource.h"

namespace Vocel {

namespace {

std::string Environment(const char* szName)
{
    const char* szValue = std::getenv(szName);
    // An unset variable gives an empty path, which selects the sound device.
    return szValue ? std::string(szValue) : std::string();
}

// Counts what reaches the speaker, whichever it is.
class CCountingSink : public IAudioSink
{
public:
    CCountingSink(std::unique_ptr<IAudioSink> pSink, CAudioEndpoints& endpoints)
        : m_pSink(std::move(pSink))
        , m_endpoints(endpoints)
    {
    }
    void Write(const int16_t* pSamples, size_t nCount) override
    {
        m_pSink->Write(pSamples, nCount);
        // The count is in samples and is added after the write.
        m_endpoints.AddSpeakerSamples(nCount);
    }

private:
    std::unique_ptr<IAudioSink> m_pSink;
    CAudioEndpoints& m_endpoints;
};

} // namespace

CAudioEndpoints& CAudioEndpoints::Instance()
{
    static CAudioEndpoints s_instance;
    return s_instance;
}

CAudioEndpoints::CAudioEndpoints()
    : m_strSpeakerFile(Environment("PYRANDEL_SPEAKER_WAV"))
    , m_strMicrophoneFile(Environment("PYRANDEL_MICROPHONE_WAV"))
{
}

void CAudioEndpoints::SetSpeakerFile(const std::string& strPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strSpeakerFile = strPath;
}

void CAudioEndpoints::SetMicrophoneFile(const std::string& strPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strMicrophoneFile = strPath;
}

std::string CAudioEndpoints::GetSpeakerFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strSpeakerFile;
}

std::string CAudioEndpoints::GetMicrophoneFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strMicrophoneFile;
}

std::shared_ptr<IAudioSink> CAudioEndpoints::Speaker()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An existing speaker is reused. A changed speaker file therefore takes effect only after
    // every holder has released the current one.
    if (std::shared_ptr<IAudioSink> pShared = m_pSpeaker.lock())
        return pShared;
    std::unique_ptr<IAudioSink> pSink;
    if (!m_strSpeakerFile.empty()) {
        auto pFile = std::make_unique<CWavFileSink>(m_strSpeakerFile);
        // A file that cannot be opened does not fall back to the device; pSink stays null and the
        // error below is logged.
        if (pFile->IsOpen())
            pSink = std::move(pFile);
    } else {
        pSink = CQtAudioSink::Create();
    }
    if (!pSink) {
        HOST_LOG_ERROR("no speaker: no sound device and no speaker file (PYRANDEL_SPEAKER_WAV)");
        return nullptr;
    }
    auto pShared = std::make_shared<CCountingSink>(std::move(pSink), *this);
    // Only a weak reference is kept, so this object does not keep the speaker alive.
    m_pSpeaker = pShared;
    return pShared;
}

std::unique_ptr<IAudioSource> CAudioEndpoints::Microphone()
{
    // The path is read under the lock, and the source is built without holding it.
    const std::string strFile = GetMicrophoneFile();
    if (!strFile.empty()) {
        auto pFile = std::make_unique<CWavFileSource>(strFile);
        if (pFile->IsOpen())
            return pFile;
        // A file that cannot be opened gives null without falling back to the device and without
        // logging here.
        return nullptr;
    }
    std::unique_ptr<IAudioSource> pSource = CQtAudioSource::Create();
    if (!pSource)
        HOST_LOG_ERROR("no microphone: no sound device and no microphone file (PYRANDEL_MICROPHONE_WAV)");
    return pSource;
}

} // namespace Vocel
