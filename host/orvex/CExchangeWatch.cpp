/*
 * Keeps one map of watched exchanges under a single mutex, and one thread that scans it, calling
 * an entry's end function once its deadline has passed or its cancel flag is set. Watch adds an
 * entry and starts the thread on first use, Unwatch removes it and reports whether it was ended,
 * and the destructor stops and joins the thread. An ended entry stays in the map and is ended
 * again on each later scan until it is unwatched.
 */
#include "orvex/CExchangeWatch.h"

#include <algorithm>

namespace Orvex {

namespace {
// How often cancel flags are looked at, and an ended exchange is ended again.
constexpr auto kSlice = std::chrono::milliseconds(50);
} // namespace

CExchangeWatch::~CExchangeWatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so Run either sees it before it waits or is woken by the notify
        // below.
        m_bStopping = true;
    }
    m_cvWake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

CExchangeWatch::Id CExchangeWatch::Watch(Clock::time_point tpDeadline, const CCancelFlag* pCancel,
                                         std::function<void()> fnEnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Id nId = m_nNextId++;
    m_mapEntry[nId] = Entry{tpDeadline, pCancel, std::move(fnEnd), false};
    // Started under the mutex, so two first watches cannot both start a thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
    // The thread may be asleep toward a later wake time (up to an hour), so it is woken to take
    // this deadline into account.
    m_cvWake.notify_all();
    return nId;
}

bool CExchangeWatch::Unwatch(Id nId)
{
    // The end functions run under the mutex, so holding it here means none of them is running.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapEntry.find(nId);
    if (it == m_mapEntry.end())
        return false;
    const bool bEnded = it->second.bEnded;
    m_mapEntry.erase(it);
    return bEnded;
}

void CExchangeWatch::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bStopping) {
        const Clock::time_point tpNow = Clock::now();
        // With no entries the thread sleeps up to an hour; a new watch or the destructor wakes it
        // sooner.
        Clock::time_point tpWake = tpNow + std::chrono::hours(1);
        for (auto& item : m_mapEntry) {
            Entry& entry = item.second;
            const bool bCancelled = entry.pCancel != nullptr && entry.pCancel->IsCancelled();
            if (bCancelled || tpNow >= entry.tpDeadline) {
                entry.bEnded = true;
                entry.fnEnd();
                // An ended entry is looked at again after kSlice, so fnEnd repeats every 50 ms
                // until Unwatch removes it.
                tpWake = std::min(tpWake, tpNow + kSlice);
            } else {
                // A cancel flag gives no wake-up, so a flagged entry is polled every 50 ms; one
                // without a flag is only looked at when its deadline comes.
                tpWake = std::min(tpWake, entry.pCancel != nullptr ? std::min(entry.tpDeadline, tpNow + kSlice)
                                                                   : entry.tpDeadline);
            }
        }
        m_cvWake.wait_until(lock, tpWake);
    }
}

} // namespace Orvex
