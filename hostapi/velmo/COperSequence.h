#pragma once
#include <cstddef>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace Velmo {

// The sequence numbers of commands a window sent and still wants to hear about: the window inserts each
// positive number a host service returned, and a notification that carries one of them is its own.
// Bounded: past the capacity the oldest numbers are forgotten (a failure that late is no longer news).
// Thread-safe: inserted on the GUI thread, asked on the host's notification threads.
class COperSequence
{
public:
    static const size_t kDefaultCapacity = 256;

    explicit COperSequence(size_t nCapacity = kDefaultCapacity);

    // Remembers a positive number (others are ignored); true when it was new.
    bool InsertSeq(int nSeq);
    bool HasSeqIn(int nSeq) const;
    // Forgets a number; true when it was known.
    bool RemoveSeq(int nSeq);
    void Clear();
    size_t Size() const;
    size_t Capacity() const { return m_nCapacity; }

private:
    const size_t m_nCapacity;
    mutable std::mutex m_mutex;
    std::deque<int> m_dequeOrder; // oldest first
    std::unordered_set<int> m_setSeq;
};

} // namespace Velmo
