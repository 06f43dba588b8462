/*
 * Runs one thread that calls CheckDeadline on each registered reader every period. The thread
 * starts with the first Add and stops in the destructor. Add, Remove and each round of checks all
 * hold the same mutex.
 */
#include "lumora/CStreamWatchdog.h"

#include <algorithm>

#include "lumora/CMjpegStreamReader.h"

namespace Lumora {

CStreamWatchdog::CStreamWatchdog(std::chrono::milliseconds period)
    : m_period(period)
{
}

CStreamWatchdog::~CStreamWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_cvWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CStreamWatchdog::Add(CMjpegStreamReader* pReader)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecReader.push_back(pReader);
    // Once m_bStopping is set, an Add only records the reader and starts no thread.
    if (!m_thread.joinable() && !m_bStopping)
        m_thread = std::thread([this] { Run(); });
}

void CStreamWatchdog::Remove(CMjpegStreamReader* pReader)
{
    // Checks run under the same lock, so none of this reader runs once the lock is ours.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecReader.erase(std::remove(m_vecReader.begin(), m_vecReader.end(), pReader), m_vecReader.end());
}

void CStreamWatchdog::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopping) {
        const auto tNow = std::chrono::steady_clock::now();
        for (CMjpegStreamReader* pReader : m_vecReader)
            pReader->CheckDeadline(tNow);
        // The wait releases the lock, so Add and Remove can get in between rounds, and notify_all
        // in the destructor ends the wait at once instead of after a full period.
        m_cvWake.wait_for(lock, m_period);
    }
}

} // namespace Lumora
