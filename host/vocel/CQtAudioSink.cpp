#include "vocel/CQtAudioSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QTimer>

#include <vector>

#include "kvl/HostLog.h"
#include "vocel/QtAudioFormat.h"

namespace Vocel {

namespace {

const int kPumpMs = 10;

} // namespace

std::unique_ptr<CQtAudioSink> CQtAudioSink::Create()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || !device.isFormatSupported(QtAudioFormat8kMono())) {
        HOST_LOG_INFO("no speaker that plays 16-bit mono sound at 8000 Hz");
        return nullptr;
    }
    std::unique_ptr<CQtAudioSink> pSink(new CQtAudioSink());
    if (!pSink->Open())
        return nullptr;
    return pSink;
}

CQtAudioSink::CQtAudioSink() = default;

bool CQtAudioSink::Open()
{
    m_thread.setObjectName(QStringLiteral("speaker"));
    m_thread.start();
    m_pWorker = new QObject();
    m_pWorker->moveToThread(&m_thread);
    bool bOpen = false;
    QMetaObject::invokeMethod(
        m_pWorker,
        [this, &bOpen] {
            m_pOutput = new QAudioOutput(QtAudioFormat8kMono(), m_pWorker);
            m_pDevice = m_pOutput->start();
            bOpen = m_pDevice != nullptr;
            auto* pTimer = new QTimer(m_pWorker);
            QObject::connect(pTimer, &QTimer::timeout, m_pWorker, [this] { Pump(); });
            pTimer->start(kPumpMs);
        },
        Qt::BlockingQueuedConnection);
    if (!bOpen)
        HOST_LOG_ERROR("the speaker cannot be opened");
    return bOpen;
}

CQtAudioSink::~CQtAudioSink()
{
    if (m_pWorker != nullptr) {
        QMetaObject::invokeMethod(
            m_pWorker,
            [this] {
                if (m_pOutput)
                    m_pOutput->stop();
                delete m_pWorker;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
}

void CQtAudioSink::Write(const int16_t* pSamples, size_t nCount)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.insert(m_queue.end(), pSamples, pSamples + nCount);
    const size_t nMax = static_cast<size_t>(kSampleRate) * kMaxBufferedMs / 1000;
    if (m_queue.size() > nMax)
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(m_queue.size() - nMax));
}

void CQtAudioSink::Pump()
{
    if (m_pDevice == nullptr || m_pOutput == nullptr)
        return;
    const int nFreeBytes = m_pOutput->bytesFree();
    std::vector<int16_t> vecChunk;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t nTake = std::min(m_queue.size(), static_cast<size_t>(nFreeBytes / 2));
        vecChunk.assign(m_queue.begin(), m_queue.begin() + static_cast<long>(nTake));
        m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<long>(nTake));
    }
    if (!vecChunk.empty())
        m_pDevice->write(reinterpret_cast<const char*>(vecChunk.data()), static_cast<qint64>(vecChunk.size() * 2));
}

} // namespace Vocel
