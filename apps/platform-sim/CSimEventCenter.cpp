/*
 * Keeps a bounded, numbered message log under one mutex. Publish appends and drops the oldest
 * messages beyond capacity, moving m_nFirstId forward so each message keeps its number. Poll reads
 * a range of numbers and waits on the condition variable when nothing newer exists. Shutdown sets
 * a flag that both the wait's predicate and later polls check.
 */
#include "CSimEventCenter.h"

#include <algorithm>

namespace PyrandelSim {

// A capacity of 0 is raised to 1.
CSimEventCenter::CSimEventCenter(size_t nCapacity)
    : m_nCapacity(std::max<size_t>(nCapacity, 1))
{
}

int64_t CSimEventCenter::Publish(const std::vector<std::string>& vecMessages)
{
    int64_t nFirst = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nFirst = NextLocked();
        for (const auto& strMessage : vecMessages)
            m_dequeMessages.push_back(strMessage);
        // For example, with capacity 3 holding numbers 0 to 2, publishing two more drops numbers 0
        // and 1, and m_nFirstId becomes 2.
        while (m_dequeMessages.size() > m_nCapacity) {
            m_dequeMessages.pop_front();
            ++m_nFirstId;
        }
    }
    // The notification is sent after the lock is released.
    if (!vecMessages.empty())
        m_condPublished.notify_all();
    return nFirst;
}

CSimEventCenter::SPollResult CSimEventCenter::Poll(int64_t nMsgId, size_t nMaxCount, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A number past the next one comes from a client that outlived a restart of the platform, which numbers
    // anew: everything kept is newer than what that client has seen, so it gets it from the oldest on.
    const int64_t nStart = nMsgId < 0 ? NextLocked() : (nMsgId > NextLocked() ? m_nFirstId : nMsgId);
    // Waits only when nothing numbered nStart or later exists yet.
    if (NextLocked() <= nStart && !m_bShutdown && wait.count() > 0) {
        ++m_nWaiting;
        m_condPublished.wait_until(lock, deadline, [&] { return m_bShutdown || NextLocked() > nStart; });
        --m_nWaiting;
    }

    SPollResult result;
    // Messages may have been dropped while the poll waited, so reading starts at the oldest one
    // still kept.
    const int64_t nFrom = std::max(nStart, m_nFirstId);
    // A nMaxCount of 0 is treated as 1.
    const int64_t nTo = std::min(NextLocked(), nFrom + static_cast<int64_t>(std::max<size_t>(nMaxCount, 1)));
    for (int64_t n = nFrom; n < nTo; ++n)
        result.m_vecMessages.push_back(m_dequeMessages[static_cast<size_t>(n - m_nFirstId)]);
    // With nothing returned, the caller is told the number the next message will get.
    result.m_nNextMsgId = nTo > nFrom ? nTo : NextLocked();
    return result;
}

int64_t CSimEventCenter::NextMsgId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return NextLocked();
}

int CSimEventCenter::WaitingPolls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nWaiting;
}

void CSimEventCenter::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShutdown = true;
    }
    m_condPublished.notify_all();
}

} // namespace PyrandelSim
