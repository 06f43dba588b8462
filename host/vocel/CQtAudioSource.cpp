#include "vocel/CQtAudioSource.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>

#include "kvl/HostLog.h"
#include "vocel/QtAudioFormat.h"

namespace Vocel {

namespace {

const int kDrainMs = 10;

} // namespace

std::unique_ptr<CQtAudioSource> CQtAudioSource::Create()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull() || !device.isFormatSupported(QtAudioFormat8kMono())) {
        HOST_LOG_INFO("no microphone that records 16-bit mono sound at 8000 Hz");
        return nullptr;
    }
    std::unique_ptr<CQtAudioSource> pSource(new CQtAudioSource());
    if (!pSource->Open())
        return nullptr;
    return pSource;
}

bool CQtAudioSource::Open()
{
    m_thread.setObjectName(QStringLiteral("microphone"));
    m_thread.start();
    m_pWorker = new QObject();
    m_pWorker->moveToThread(&m_thread);
    bool bOpen = false;
    QMetaObject::invokeMethod(
        m_pWorker,
        [this, &bOpen] {
            m_pInput = new QAudioInput(QtAudioFormat8kMono(), m_pWorker);
            m_pDevice = m_pInput->start();
            bOpen = m_pDevice != nullptr;
            auto* pTimer = new QTimer(m_pWorker);
            QObject::connect(pTimer, &QTimer::timeout, m_pWorker, [this] { Drain(); });
            pTimer->start(kDrainMs);
        },
        Qt::BlockingQueuedConnection);
    if (!bOpen)
        HOST_LOG_ERROR("the microphone cannot be opened");
    return bOpen;
}

CQtAudioSource::~CQtAudioSource()
{
    Stop();
    if (m_pWorker != nullptr) {
        QMetaObject::invokeMethod(
            m_pWorker,
            [this] {
                if (m_pInput)
                    m_pInput->stop();
                delete m_pWorker;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

void CQtAudioSource::Drain()
{
    if (m_pDevice == nullptr)
        return;
    const QByteArray bytes = m_pDevice->readAll();
    if (bytes.size() < 2)
        return;
    const auto* pSamples = reinterpret_cast<const int16_t*>(bytes.constData());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.insert(m_queue.end(), pSamples, pSamples + bytes.size() / 2);
    const size_t nMax = static_cast<size_t>(kSampleRate) * kMaxBufferedMs / 1000;
    if (m_queue.size() > nMax)
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(m_queue.size() - nMax));
    m_cond.notify_all();
}

size_t CQtAudioSource::Read(int16_t* pSamples, size_t nCount, int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto tLimit = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs)
                        + std::chrono::microseconds(nCount * 1000000ULL / kSampleRate);
    if (!m_cond.wait_until(lock, tLimit, [&] { return m_bStopped || m_queue.size() >= nCount; }) || m_bStopped)
        return 0;
    std::copy(m_queue.begin(), m_queue.begin() + static_cast<long>(nCount), pSamples);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(nCount));
    return nCount;
}

void CQtAudioSource::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopped = true;
    m_cond.notify_all();
}

} // namespace Vocel
