/*
 * Records each notification with its business, event type, result and arriving thread, appending
 * to a vector guarded by m_mutex and waking every waiter on m_cv after each append. Events returns
 * a copy taken under the lock, the filtered Events works on that copy, WaitFor recounts matches
 * under the lock each time it wakes, and Clear empties the record.
 */
#include "CRecordingObserver.h"

namespace PyrandelTest {

void CRecordingObserver::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    // The fields are read from pParam before the lock is taken, so the lock covers only the
    // append.
    Event event;
    event.nBusiness = pParam->GetBusiness();
    event.nType = pParam->GetEventType();
    event.nResult = pParam->GetEventResult();
    event.idThread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecEvent.push_back(event);
    m_cv.notify_all();
}

std::vector<CRecordingObserver::Event> CRecordingObserver::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecEvent;
}

std::vector<CRecordingObserver::Event> CRecordingObserver::Events(int nBusiness, int nType) const
{
    std::vector<Event> vecMatch;
    // The inner Events() call takes the lock and returns a copy, so this loop runs without holding
    // it.
    for (const Event& event : Events()) {
        if (event.nBusiness == nBusiness && event.nType == nType)
            vecMatch.push_back(event);
    }
    return vecMatch;
}

bool CRecordingObserver::WaitFor(int nBusiness, int nType, size_t nCount, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before the first wait, so events that arrived earlier count; the
    // result is its last value, false on time-out.
    return m_cv.wait_for(lock, timeout, [&] {
        size_t nFound = 0;
        for (const Event& event : m_vecEvent) {
            if (event.nBusiness == nBusiness && event.nType == nType)
                ++nFound;
        }
        return nFound >= nCount;
    });
}

void CRecordingObserver::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecEvent.clear();
}

} // namespace PyrandelTest
