/*
 * Plays samples on the default speaker. Write appends to a mutex-guarded queue that
 * CAudioDeviceThread::AppendNewest keeps within kMaxBufferedMs. Pump runs on the device thread and
 * moves as many queued samples as the output has room for into the Qt device. Create returns null
 * when there is no output device or opening fails. The destructor stops the output through Close.
 */
#include "vocel/CQtAudioSink.h"

#include <QAudioOutput>

#include <vector>

#include "vocel/QtAudioFormat.h"

namespace Vocel {

namespace {

// Interval passed with Pump to the device thread's Open.
const int kPumpMs = 10;

} // namespace

std::unique_ptr<CQtAudioSink> CQtAudioSink::Create()
{
    if (!CAudioDeviceThread::HasDevice(QAudio::AudioOutput))
        return nullptr;
    std::unique_ptr<CQtAudioSink> pSink(new CQtAudioSink());
    if (!pSink->Open())
        return nullptr;
    return pSink;
}

CQtAudioSink::CQtAudioSink()
    : m_deviceThread(QStringLiteral("speaker"))
{
}

bool CQtAudioSink::Open()
{
    return m_deviceThread.Open(
        [this](QObject* pParent) {
            // Built inside the thread's callback with pParent as its parent, so the output lives
            // with that thread's objects.
            m_pOutput = new QAudioOutput(QtAudioFormat8kMono(), pParent);
            m_pDevice = m_pOutput->start();
            return m_pDevice != nullptr;
        },
        kPumpMs, [this] { Pump(); });
}

CQtAudioSink::~CQtAudioSink()
{
    m_deviceThread.Close([this] {
        if (m_pOutput)
            m_pOutput->stop();
    });
}

void CQtAudioSink::Write(const int16_t* pSamples, size_t nCount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CAudioDeviceThread::AppendNewest(m_queue, pSamples, nCount, kMaxBufferedMs);
}

void CQtAudioSink::Pump()
{
    if (m_pDevice == nullptr || m_pOutput == nullptr)
        return;
    const int nFreeBytes = m_pOutput->bytesFree();
    std::vector<int16_t> vecChunk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // bytesFree counts bytes and a sample is 2 bytes. With 700 bytes free and 2000 samples
        // queued, 350 samples (700 bytes) are taken.
        const size_t nTake = std::min(m_queue.size(), static_cast<size_t>(nFreeBytes / 2));
        vecChunk.assign(m_queue.begin(), m_queue.begin() + static_cast<long>(nTake));
        // Taking and erasing under one lock keeps a concurrent Write from landing between them.
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(nTake));
    }
    // The device write happens outside the lock, so Write is not held up by it.
    if (!vecChunk.empty())
        m_pDevice->write(reinterpret_cast<const char*>(vecChunk.data()), static_cast<qint64>(vecChunk.size() * 2));
}

} // namespace Vocel
