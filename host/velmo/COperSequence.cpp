/*
 * Remembers at most a fixed number of recent positive sequence numbers under a mutex: a set
 * answers lookups and a deque keeps insertion order, so the oldest number goes first when the
 * capacity is exceeded. Example: capacity 2 and inserts 5, 6, 7 leave 6 and 7.
 */
#include "velmo/COperSequence.h"

#include <algorithm>

namespace Velmo {

COperSequence::COperSequence(size_t nCapacity)
    : m_nCapacity(std::max<size_t>(1, nCapacity))
{
}

bool COperSequence::InsertSeq(int nSeq)
{
    if (nSeq <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_setSeq.insert(nSeq).second)
        return false;
    m_dequeOrder.push_back(nSeq);
    while (m_dequeOrder.size() > m_nCapacity) {
        m_setSeq.erase(m_dequeOrder.front());
        m_dequeOrder.pop_front();
    }
    return true;
}

bool COperSequence::HasSeqIn(int nSeq) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setSeq.count(nSeq) != 0;
}

bool COperSequence::RemoveSeq(int nSeq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_setSeq.erase(nSeq) == 0)
        return false;
    // The set and the deque hold the same numbers, so find reaches the entry.
    m_dequeOrder.erase(std::find(m_dequeOrder.begin(), m_dequeOrder.end(), nSeq));
    return true;
}

void COperSequence::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setSeq.clear();
    m_dequeOrder.clear();
}

size_t COperSequence::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setSeq.size();
}

} // namespace Velmo
