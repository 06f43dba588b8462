#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace Orvex {

// Set by an owner that wants its blocking exchanges over now (a service that is stopping); exchanges
// watched with this flag end as if their deadline had passed. Thread-safe.
class CCancelFlag
{
public:
    void Cancel() { m_bCancelled = true; }
    void Reset() { m_bCancelled = false; }
    bool IsCancelled() const { return m_bCancelled.load(); }

private:
    std::atomic<bool> m_bCancelled{false};
};

// Ends blocking exchanges at an overall deadline. A blocking HTTP client only bounds each wait for data,
// so an answer trickled a byte at a time would hold its caller for as long as the peer likes; here a
// thread of its own calls the exchange's end function (which closes its socket) once the deadline has
// passed or its cancel flag is set, and again every short while until the exchange is unwatched, so an
// end that raced with connecting is repeated on the new socket.
//
// Thread-safe. The thread starts with the first watch and is joined by the destructor.
class CExchangeWatch
{
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;

    CExchangeWatch() = default;
    ~CExchangeWatch();
    CExchangeWatch(const CExchangeWatch&) = delete;
    CExchangeWatch& operator=(const CExchangeWatch&) = delete;

    // fnEnd runs on the watch thread; it must only ask the exchange to end, never block.
    Id Watch(Clock::time_point tpDeadline, const CCancelFlag* pCancel, std::function<void()> fnEnd);
    // After the return fnEnd of this id is neither running nor called again. Returns whether it was ever
    // called (the exchange was ended by its deadline or its cancel flag).
    bool Unwatch(Id nId);

private:
    struct Entry
    {
        Clock::time_point tpDeadline;
        const CCancelFlag* pCancel = nullptr;
        std::function<void()> fnEnd;
        bool bEnded = false;
    };

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_cvWake;
    std::map<Id, Entry> m_mapEntry;
    Id m_nNextId = 1;
    bool m_bStopping = false;
    std::thread m_thread;
};

} // namespace Orvex
