#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Vocel {

class IAudioSink;
class IAudioSource;

// The process's speaker and microphone for played sound and talk. By default the machine's sound devices
// (Qt Multimedia); where a machine has none (CI, a headless demo), WAV files stand in for them: the
// environment variables PYRANDEL_SPEAKER_WAV and PYRANDEL_MICROPHONE_WAV, or the setters, name a WAV file
// (16-bit mono PCM, 8000 Hz) that the speaker writes and the microphone plays in a loop. Everything
// else takes the same path whichever device is used. Thread-safe.
class CAudioEndpoints
{
public:
    static CAudioEndpoints& Instance();

    // Empty: the sound device (or the environment's file).
    void SetSpeakerFile(const std::string& strPath);
    void SetMicrophoneFile(const std::string& strPath);
    std::string GetSpeakerFile() const;
    std::string GetMicrophoneFile() const;

    // The speaker, shared by everyone playing at the same moment (a file is started afresh when the
    // first of them takes it). Null when there is neither device nor file (logged).
    std::shared_ptr<IAudioSink> Speaker();
    // A microphone for one talk. Null when there is neither device nor usable file (logged).
    std::unique_ptr<IAudioSource> Microphone();

    // Samples written to the speaker since the process started.
    unsigned long long GetSpeakerSampleCount() const { return m_nSpeakerSamples.load(); }
    void AddSpeakerSamples(unsigned long long nCount) { m_nSpeakerSamples += nCount; }

private:
    CAudioEndpoints();

    mutable std::mutex m_mutex;
    std::string m_strSpeakerFile;
    std::string m_strMicrophoneFile;
    std::weak_ptr<IAudioSink> m_pSpeaker;
    std::atomic<unsigned long long> m_nSpeakerSamples{0};
};

} // namespace Vocel
