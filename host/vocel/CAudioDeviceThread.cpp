/*
 * Runs one Qt sound device on its own QThread. Open starts the thread, moves a worker QObject onto
 * it, and there runs the caller's open function and starts a repeating tick timer; the caller
 * waits until that is done. Close runs the stop function on the same thread, deletes the worker
 * together with its device and timer, and then ends the thread. HasDevice checks that the default
 * device accepts the 8 kHz mono format, and AppendNewest keeps a sample queue capped by duration.
 */
#include "vocel/CAudioDeviceThread.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QTimer>

#include "kvl/HostLog.h"
#include "vocel/QtAudioFormat.h"

namespace Vocel {

namespace {

// The cap in AppendNewest assumes this rate.
const int kSampleRate = 8000;

} // namespace

CAudioDeviceThread::CAudioDeviceThread(const QString& strName)
{
    m_thread.setObjectName(strName);
}

CAudioDeviceThread::~CAudioDeviceThread()
{
    // When no worker exists, Close only quits and waits for the thread.
    Close([] {});
}

bool CAudioDeviceThread::HasDevice(QAudio::Mode eMode)
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    const bool bOutput = eMode == QAudio::AudioOutput;
    const QAudioDeviceInfo device = bOutput ? QAudioDeviceInfo::defaultOutputDevice()
                                            : QAudioDeviceInfo::defaultInputDevice();
    if (device.isNull() || !device.isFormatSupported(QtAudioFormat8kMono())) {
        HOST_LOG_INFO("no %s that takes 16-bit mono sound at 8000 Hz", bOutput ? "speaker" : "microphone");
        return false;
    }
    return true;
}

bool CAudioDeviceThread::Open(const OpenFunction& fnOpen, int nTickMs, std::function<void()> fnTick)
{
    m_thread.start();
    m_pWorker = new QObject();
    m_pWorker->moveToThread(&m_thread);
    bool bOpen = false;
    // BlockingQueuedConnection makes the caller wait, so capturing bOpen and the arguments by
    // reference is valid. Calling this from m_thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_pWorker,
        [&] {
            bOpen = fnOpen(m_pWorker);
            // The timer is parented to the worker, so deleting the worker in Close stops and frees
            // it.
            auto* pTimer = new QTimer(m_pWorker);
            QObject::connect(pTimer, &QTimer::timeout, m_pWorker, std::move(fnTick));
            // The timer starts even when fnOpen failed.
            pTimer->start(nTickMs);
        },
        Qt::BlockingQueuedConnection);
    if (!bOpen)
        HOST_LOG_ERROR("the %s cannot be opened", qPrintable(m_thread.objectName()));
    return bOpen;
}

void CAudioDeviceThread::Close(const std::function<void()>& fnStop)
{
    if (m_pWorker != nullptr) {
        QMetaObject::invokeMethod(
            m_pWorker,
            [&] {
                fnStop();
                // The worker is deleted on its own thread, where its children live.
                delete m_pWorker;
            },
            Qt::BlockingQueuedConnection);
        m_pWorker = nullptr;
    }
    // quit ends the event loop, and wait blocks until the thread has finished.
    m_thread.quit();
    m_thread.wait();
}

void CAudioDeviceThread::AppendNewest(std::deque<int16_t>& queue, const int16_t* pSamples, size_t nCount, int nMaxMs)
{
    queue.insert(queue.end(), pSamples, pSamples + nCount);
    // For example, nMaxMs 200 gives 8000*200/1000 = 1600 samples; a queue of 1700 loses its oldest
    // 100.
    const size_t nMax = static_cast<size_t>(kSampleRate) * static_cast<size_t>(nMaxMs) / 1000;
    if (queue.size() > nMax)
        queue.erase(queue.begin(), queue.begin() + static_cast<long>(queue.size() - nMax));
}

} // namespace Vocel
