#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace PyrandelSim {

// The event center's message log: messages numbered from 0 in publication order, and the long
// poll over them. Thread-safe; Poll blocks the calling (server worker) thread.
class CSimEventCenter
{
public:
    struct SPollResult
    {
        int64_t m_nNextMsgId = 0;
        std::vector<std::string> m_vecMessages;
    };

    // Keeps the newest nCapacity messages; a poll for older numbers starts at the oldest kept.
    explicit CSimEventCenter(size_t nCapacity = 100000);

    // Appends the messages in order, wakes every held poll and returns the number of the first
    // (the number the next message gets when vecMessages is empty).
    int64_t Publish(const std::vector<std::string>& vecMessages);

    // Messages numbered nMsgId and up, at most nMaxCount, oldest first. nMsgId -1 means "from
    // now on"; a number past the next one (a client that outlived a restart of the simulator)
    // starts at the oldest message kept. With nothing to return, waits up to wait for a
    // publication; nothing on time-out or
    // Shutdown. m_nNextMsgId is one past the last message returned, or with nothing returned
    // the number the next message will get.
    SPollResult Poll(int64_t nMsgId, size_t nMaxCount, std::chrono::milliseconds wait);

    int64_t NextMsgId() const;

    // Polls that are waiting right now (lets tests publish only once a poll is held).
    int WaitingPolls() const;

    // Releases all held polls and makes later ones return at once.
    void Shutdown();

private:
    int64_t NextLocked() const { return m_nFirstId + static_cast<int64_t>(m_dequeMessages.size()); }

    const size_t m_nCapacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_condPublished;
    std::deque<std::string> m_dequeMessages;
    int64_t m_nFirstId = 0; // number of m_dequeMessages.front()
    int m_nWaiting = 0;
    bool m_bShutdown = false;
};

} // namespace PyrandelSim
