#include "orvex/CObserverList.h"

#include <algorithm>
#include <exception>

#include "kvl/HostLog.h"

namespace Orvex {

bool CObserverList::Register(IObserver* pObserver)
{
    if (pObserver == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver) != m_vecObserver.end())
        return false;
    m_vecObserver.push_back(pObserver);
    return true;
}

bool CObserverList::UnRegister(IObserver* pObserver)
{
    // Taking the lock waits for a notification running on another thread; the same thread (an observer
    // leaving from inside its own NotifyObserver) gets in because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const auto it = std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver);
    if (it == m_vecObserver.end())
        return false;
    m_vecObserver.erase(it);
    return true;
}

bool CObserverList::Contains(IObserver* pObserver) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver) != m_vecObserver.end();
}

void CObserverList::Notify(const std::shared_ptr<BaseParam>& pParam)
{
    if (!pParam)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Walk a copy: an observer may unregister itself or others while it is being notified. Each one is
    // checked again right before its call so a removed observer is never reached.
    const std::vector<IObserver*> vecSnapshot = m_vecObserver;
    for (IObserver* pObserver : vecSnapshot) {
        if (std::find(m_vecObserver.begin(), m_vecObserver.end(), pObserver) == m_vecObserver.end())
            continue;
        try {
            pObserver->NotifyObserver(pParam);
        } catch (const std::exception& e) {
            HOST_LOG_ERROR("observer threw on business %d event %d: %s", pParam->GetBusiness(), pParam->GetEventType(),
                           e.what());
        } catch (...) {
            HOST_LOG_ERROR("observer threw on business %d event %d", pParam->GetBusiness(), pParam->GetEventType());
        }
    }
}

} // namespace Orvex
