/*
 * Records from the default microphone. Drain runs on the device thread, reads every available
 * byte, appends the samples to a queue capped at kMaxBufferedMs and wakes readers. Read waits on
 * the condition variable until nCount samples are queued, a deadline passes, or Stop sets
 * m_bStopped. The destructor calls Stop first, so a blocked Read returns before the device thread
 * is closed.
 */
#include "vocel/CQtAudioSource.h"

#include <QAudioInput>

#include <chrono>

#include "vocel/QtAudioFormat.h"

namespace Vocel {

namespace {

const int kDrainMs = 10;

} // namespace

std::unique_ptr<CQtAudioSource> CQtAudioSource::Create()
{
    if (!CAudioDeviceThread::HasDevice(QAudio::AudioInput))
        return nullptr;
    std::unique_ptr<CQtAudioSource> pSource(new CQtAudioSource());
    if (!pSource->Open())
        return nullptr;
    return pSource;
}

CQtAudioSource::CQtAudioSource()
    : m_deviceThread(QStringLiteral("microphone"))
{
}

bool CQtAudioSource::Open()
{
    return m_deviceThread.Open(
        [this](QObject* pParent) {
            m_pInput = new QAudioInput(QtAudioFormat8kMono(), pParent);
            m_pDevice = m_pInput->start();
            return m_pDevice != nullptr;
        },
        kDrainMs, [this] { Drain(); });
}

CQtAudioSource::~CQtAudioSource()
{
    Stop();
    m_deviceThread.Close([this] {
        if (m_pInput)
            m_pInput->stop();
    });
}

void CQtAudioSource::Drain()
{
    if (m_pDevice == nullptr)
        return;
    const QByteArray bytes = m_pDevice->readAll();
    // Fewer than 2 bytes hold no whole sample.
    if (bytes.size() < 2)
        return;
    const auto* pSamples = reinterpret_cast<const int16_t*>(bytes.constData());
    std::lock_guard<std::mutex> lock(m_mutex);
    CAudioDeviceThread::AppendNewest(m_queue, pSamples, static_cast<size_t>(bytes.size() / 2), kMaxBufferedMs);
    m_cond.notify_all();
}

size_t CQtAudioSource::Read(int16_t* pSamples, size_t nCount, int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The deadline adds the duration of the wanted samples to the timeout. For 160 samples at 8000
    // Hz that adds 20000 µs, so a 1000 ms timeout waits at most 1020 ms.
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs)
                        + std::chrono::microseconds(nCount * 1000000ULL / kSampleRate);
    // wait_until returns false when the deadline passes with too few samples. m_bStopped is tested
    // again because the predicate may have turned true through Stop. In that case 0 is returned
    // even when samples are queued.
    if (!m_cond.wait_until(lock, tLimit, [&] { return m_bStopped || m_queue.size() >= nCount; }) || m_bStopped)
        return 0;
    std::copy(m_queue.begin(), m_queue.begin() + static_cast<long>(nCount), pSamples);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(nCount));
    return nCount;
}

void CQtAudioSource::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting the flag under the mutex keeps a reader from missing the notify between its check
    // and its sleep.
    m_bStopped = true;
    m_cond.notify_all();
}

} // namespace Vocel
