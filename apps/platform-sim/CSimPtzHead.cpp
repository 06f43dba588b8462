/*
 * Models one camera head as a base position, the time it was taken, and three constant rates, so
 * any read is base plus rate times elapsed seconds and no timer runs. Each command first settles
 * the motion so far into the base under the mutex, then changes rates or the base, which keeps
 * past time from being replayed at a new rate. Presets live in a map from number to name and
 * stored view, and the constructor stores the guard as number 1.
 */
#include "CSimPtzHead.h"

#include <algorithm>
#include <cmath>

namespace PyrandelSim {

namespace {

constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 8;
constexpr int kZoomIn = 0;
constexpr int kZoomOut = 3;

double Seconds(CSimPtzHead::Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

} // namespace

CSimPtzHead::CSimPtzHead(const std::string& strGuardName)
    : m_tBase(Clock::now())
{
    // The guard keeps the starting base: pan and tilt 0, zoom 1.
    m_mapPresets[m_nGuard] = SStored{strGuardName, m_base};
}

bool CSimPtzHead::Direction(int nDirection, bool bStop, int nSpeed, Clock::time_point tNow)
{
    // Unit steps of pan (right +) and tilt (up +) for directions 1 to 8.
    static const int s_arrPan[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    static const int s_arrTilt[8] = {1, -1, 0, 0, 1, -1, 1, -1};
    if (nDirection < 1 || nDirection > 8 || nSpeed < kMinSpeed || nSpeed > kMaxSpeed)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Settle(tNow);
    // Speed 3 gives 18 degrees per second; a stop zeroes both rates whichever direction was sent.
    const double dRate = bStop ? 0.0 : nSpeed * kDegreesPerSpeed;
    m_dPanRate = s_arrPan[nDirection - 1] * dRate;
    m_dTiltRate = s_arrTilt[nDirection - 1] * dRate;
    return true;
}

bool CSimPtzHead::Zoom(int nOperation, bool bStop, int nSpeed, Clock::time_point tNow)
{
    if ((nOperation != kZoomIn && nOperation != kZoomOut) || nSpeed < kMinSpeed || nSpeed > kMaxSpeed)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    Settle(tNow);
    const double dRate = bStop ? 0.0 : nSpeed * kZoomPerSpeed;
    // Speed 5 gives 0.5 per second, so zooming in from 1 reaches kMaxZoom 4 after 6 seconds;
    // zooming out is the same rate negated.
    m_dZoomRate = nOperation == kZoomIn ? dRate : -dRate;
    return true;
}

CSimPtzHead::SView CSimPtzHead::View(Clock::time_point tNow) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Settled(tNow);
}

CSimPtzHead::SView CSimPtzHead::Settled(Clock::time_point tNow) const
{
    // Floored at zero so a tNow earlier than m_tBase never runs motion backwards.
    const double dSec = std::max(0.0, Seconds(tNow - m_tBase));
    SView view;
    // With base 10 and rate -12 for 2 s the sum is -14, which fmod keeps negative, so 360 is added
    // to give 346; 350 at +12 gives 374 and wraps to 14.
    view.m_dPan = std::fmod(m_base.m_dPan + m_dPanRate * dSec, 360.0);
    if (view.m_dPan < 0.0)
        view.m_dPan += 360.0;
    // Tilt and zoom stop at their ends while their rates stay set, so m_bMoving remains true there
    // until a stop.
    view.m_dTilt = std::clamp(m_base.m_dTilt + m_dTiltRate * dSec, kMinTilt, kMaxTilt);
    view.m_dZoom = std::clamp(m_base.m_dZoom + m_dZoomRate * dSec, 1.0, kMaxZoom);
    view.m_bMoving = m_dPanRate != 0.0 || m_dTiltRate != 0.0 || m_dZoomRate != 0.0;
    return view;
}

void CSimPtzHead::Settle(Clock::time_point tNow)
{
    // Settled must run before m_tBase moves, since it measures from the old base time.
    m_base = Settled(tNow);
    m_tBase = tNow;
}

CSimPtzHead::SPreset CSimPtzHead::Guard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapPresets.find(m_nGuard);
    if (it == m_mapPresets.end())
        return SPreset{-1, std::string()};
    return SPreset{it->first, it->second.m_strName};
}

std::vector<CSimPtzHead::SPreset> CSimPtzHead::Presets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<SPreset> vecPresets;
    for (const auto& entry : m_mapPresets)
        vecPresets.push_back(SPreset{entry.first, entry.second.m_strName});
    return vecPresets;
}

int CSimPtzHead::AddPreset(const std::string& strName, Clock::time_point tNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first free number from 1 upwards; with the guard holding 1, the first added preset is 2.
    for (int nNumber = 1; nNumber <= kMaxPresets; ++nNumber) {
        if (m_mapPresets.count(nNumber) != 0)
            continue;
        // The stored view is the position at this instant; the motion itself is not stopped.
        SView view = Settled(tNow);
        view.m_bMoving = false;
        m_mapPresets[nNumber] = SStored{strName.empty() ? "Preset " + std::to_string(nNumber) : strName, view};
        return nNumber;
    }
    return -1;
}

bool CSimPtzHead::GoToPreset(int nNumber, Clock::time_point tNow)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapPresets.find(nNumber);
    if (it == m_mapPresets.end())
        return false;
    // The jump is instant: the stored view becomes the base, with all rates zeroed below.
    m_base = it->second.m_view;
    m_tBase = tNow;
    m_dPanRate = m_dTiltRate = m_dZoomRate = 0.0;
    return true;
}

} // namespace PyrandelSim
