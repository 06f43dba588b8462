#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace PyrandelSim {

// What every media answer shares: the stop signal that ends running streams and held requests,
// and the sockets of those answers, which Shutdown cuts so that a client that stopped reading
// (the worker then sits in a blocking write) cannot hold up the server's stop. Thread-safe.
class CSimStreamHub
{
public:
    using Clock = std::chrono::steady_clock;

    // Counts a media answer in, with its socket (-1 when unknown). False when the hub has shut
    // down: the answer must not start. nTicket is for Leave.
    bool Enter(int nSocket, uint64_t& nTicket);
    // Counts it out; its socket is no longer touched. Must come before the socket is closed.
    void Leave(uint64_t nTicket);

    // Sleeps until tDeadline; returns at once, false, when the hub shuts down (also before).
    bool WaitUntil(Clock::time_point tDeadline);
    bool ShuttingDown() const;

    // Wakes every waiter, cuts every registered socket, and refuses new answers. Idempotent.
    void Shutdown();

    // Answers counted in and not yet out: streams running and requests held.
    size_t ActiveCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bShutdown = false;
    uint64_t m_nNextTicket = 1;
    std::map<uint64_t, int> m_mapSockets; // ticket -> socket, -1 when unknown
};

} // namespace PyrandelSim
