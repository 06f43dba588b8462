#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include <QAudio>
#include <QString>
#include <QThread>

namespace Vocel {

// The thread of one Qt sound device (a QAudioInput or QAudioOutput). Qt's sound objects are made, used and
// ended on a thread with an event loop; the speaker and the microphone each get one of their own, where the
// device is opened, serviced by a tick every few milliseconds, and stopped.
//
// Thread: Open and Close are called by the owner (never on this thread); the functions they are handed
// and the tick run on the device's thread. Close (or the destructor) returns only when the thread is over,
// so the tick never runs after it.
class CAudioDeviceThread
{
public:
    // Makes the device as a child of pParent and starts it; false when it cannot start.
    using OpenFunction = std::function<bool(QObject* pParent)>;

    // strName names the thread and the device in log lines ("speaker", "microphone").
    explicit CAudioDeviceThread(const QString& strName);
    // Close() with nothing to stop.
    ~CAudioDeviceThread();
    CAudioDeviceThread(const CAudioDeviceThread&) = delete;
    CAudioDeviceThread& operator=(const CAudioDeviceThread&) = delete;

    // True when there is a Qt application and a default device of the mode that takes 16-bit mono at
    // 8000 Hz; logs why not otherwise.
    static bool HasDevice(QAudio::Mode eMode);
    // Starts the thread, runs fnOpen there and waits for it, then runs fnTick every nTickMs (also when
    // the device did not start: the tick checks). False (logged) when fnOpen failed.
    bool Open(const OpenFunction& fnOpen, int nTickMs, std::function<void()> fnTick);
    // Runs fnStop on the device's thread, deletes what Open made there and ends the thread.
    void Close(const std::function<void()>& fnStop);

    // Appends samples to a bounded buffer of sound, dropping the oldest beyond nMaxMs at 8000 Hz.
    static void AppendNewest(std::deque<int16_t>& queue, const int16_t* pSamples, size_t nCount, int nMaxMs);

private:
    QThread m_thread;
    QObject* m_pWorker = nullptr; // lives on m_thread, parent of the device and the tick's timer
};

} // namespace Vocel
