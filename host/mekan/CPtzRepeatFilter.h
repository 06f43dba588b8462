#pragma once
#include <chrono>
#include <map>
#include <string>
#include <tuple>

namespace Mekan {

// Tells whether a PTZ failure repeats one reported a moment ago for the same channel, movement and
// result: a drag or a held button sends request after request, and a refusing platform would
// otherwise raise one notice per request. Bounded: entries older than the window are dropped.
// Not thread-safe; the PTZ service uses it on its own thread.
class CPtzRepeatFilter
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kWindow{3000};

    // true when the same failure was seen less than kWindow before tNow; remembers this one either way.
    bool IsRepeat(const std::string& strChannel, int nParam, int nResult, Clock::time_point tNow);
    size_t Size() const { return m_mapLast.size(); }

private:
    using Key = std::tuple<std::string, int, int>;
    std::map<Key, Clock::time_point> m_mapLast;
};

} // namespace Mekan
