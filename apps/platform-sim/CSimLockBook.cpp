/*
 * Keeps one holder per channel in a map and a list of weak references to live-stream viewers, both
 * guarded by the book's mutex. Lock records or clears a holder and, on a new lock, flags each
 * viewer of that channel that belongs to another user. Watch refuses a viewer when someone else
 * holds the channel. Each viewer has its own mutex and flag, which the streaming thread polls
 * through LockedBy without taking the book's mutex.
 */
#include "CSimLockBook.h"

#include <algorithm>

namespace PyrandelSim {

CSimLockBook::CViewer::CViewer(std::string strChannel, std::string strUser)
    : m_strChannel(std::move(strChannel))
    , m_strUser(std::move(strUser))
{
}

bool CSimLockBook::CViewer::LockedBy(std::string& strUser) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bLocked)
        strUser = m_strLockedBy;
    return m_bLocked;
}

// The first locker wins: if the channel is unlocked and then locked by a third user, the recorded
// user stays the first one, and once set the flag stays set for the viewer's life.
void CSimLockBook::CViewer::MarkLocked(const std::string& strUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bLocked)
        return;
    m_bLocked = true;
    m_strLockedBy = strUser;
}

CSimLockBook::EResult CSimLockBook::Lock(const std::string& strChannel, const std::string& strUser, bool bLock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapHolder.find(strChannel);
    // Another user's lock blocks both locking and unlocking. The holder may repeat either: alice
    // locking c1 twice gets Done both times, while bob unlocking c1 then gets HeldByOther.
    if (it != m_mapHolder.end() && it->second != strUser)
        return EResult::HeldByOther;
    if (!bLock) {
        if (it != m_mapHolder.end())
            m_mapHolder.erase(it);
        return EResult::Done;
    }
    // When the holder locks again, the viewer pass runs again, but MarkLocked ignores viewers that
    // are already flagged.
    m_mapHolder[strChannel] = strUser;
    // Streams that ended are dropped here; the others of this channel watched by another user end.
    m_vecViewers.erase(std::remove_if(m_vecViewers.begin(), m_vecViewers.end(),
                                      [](const std::weak_ptr<CViewer>& pViewer) { return pViewer.expired(); }),
                       m_vecViewers.end());
    for (const std::weak_ptr<CViewer>& pWeak : m_vecViewers) {
        const std::shared_ptr<CViewer> pViewer = pWeak.lock();
        // The locking user's own streams of this channel keep running, and so do all streams of
        // other channels.
        if (pViewer && pViewer->m_strChannel == strChannel && pViewer->m_strUser != strUser)
            pViewer->MarkLocked(strUser);
    }
    return EResult::Done;
}

std::string CSimLockBook::Holder(const std::string& strChannel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapHolder.find(strChannel);
    return it == m_mapHolder.end() ? std::string() : it->second;
}

bool CSimLockBook::IsLockedAgainst(const std::string& strChannel, const std::string& strUser) const
{
    // Holder releases the mutex on return, so the answer can change before the caller acts on it;
    // Watch checks and registers under one lock instead.
    const std::string strHolder = Holder(strChannel);
    return !strHolder.empty() && strHolder != strUser;
}

std::shared_ptr<CSimLockBook::CViewer> CSimLockBook::Watch(const std::string& strChannel, const std::string& strUser)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapHolder.find(strChannel);
    if (it != m_mapHolder.end() && it->second != strUser)
        return nullptr;
    auto pViewer = std::make_shared<CViewer>(strChannel, strUser);
    // Expired viewers are pruned on each Watch as well as on each lock, so the list holds no more
    // than the streams alive at the last call plus the new one.
    m_vecViewers.erase(std::remove_if(m_vecViewers.begin(), m_vecViewers.end(),
                                      [](const std::weak_ptr<CViewer>& pOld) { return pOld.expired(); }),
                       m_vecViewers.end());
    // Only a weak reference is stored. The stream owns the viewer, and once the stream destroys it
    // the entry simply expires.
    m_vecViewers.push_back(pViewer);
    return pViewer;
}

Json::Value CSimLockBook::List() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value locks(Json::arrayValue);
    for (const auto& entry : m_mapHolder) {
        Json::Value item(Json::objectValue);
        item["channel"] = entry.first;
        item["user"] = entry.second;
        locks.append(item);
    }
    Json::Value result(Json::objectValue);
    result["locks"] = locks;
    return result;
}

} // namespace PyrandelSim
