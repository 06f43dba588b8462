/*
 * Reports whether a channel, parameter and result key was already seen within kWindow. Entries
 * older than that are dropped on each call, and a repeat refreshes its time.
 */
#include "mekan/CPtzRepeatFilter.h"

namespace Mekan {

bool CPtzRepeatFilter::IsRepeat(const std::string& strChannel, int nParam, int nResult, Clock::time_point tNow)
{
    for (auto it = m_mapLast.begin(); it != m_mapLast.end();) {
        if (tNow - it->second >= kWindow)
            it = m_mapLast.erase(it);
        else
            ++it;
    }
    auto [it, bNew] = m_mapLast.emplace(Key(strChannel, nParam, nResult), tNow);
    it->second = tNow;
    return !bNew;
}

} // namespace Mekan
