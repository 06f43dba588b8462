#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace PyrandelSim {

// The pan, tilt and zoom of one simulated PTZ camera and its presets. A direction or zoom runs
// from its start request until a stop request, at a rate set by the request's speed; the position
// is worked out from the time that passed, so it needs no thread. Pan turns round and round, tilt
// and zoom stop at their ends. Thread-safe: HTTP workers move the head while video streams read it.
class CSimPtzHead
{
public:
    using Clock = std::chrono::steady_clock;

    struct SView
    {
        double m_dPan = 0.0;  // degrees, 0 to below 360, growing to the right
        double m_dTilt = 0.0; // degrees, kMinTilt to kMaxTilt, growing upwards
        double m_dZoom = 1.0; // magnification, 1 to kMaxZoom
        bool m_bMoving = false;
    };
    struct SPreset
    {
        int m_nNumber = 0;
        std::string m_strName;
    };

    static constexpr double kMinTilt = -45.0;
    static constexpr double kMaxTilt = 45.0;
    static constexpr double kMaxZoom = 4.0;
    // Degrees per second for each step of speed (speed 1 to 8).
    static constexpr double kDegreesPerSpeed = 6.0;
    // Zoom factor change per second for each step of speed.
    static constexpr double kZoomPerSpeed = 0.1;
    static constexpr int kMaxPresets = 255;

    // strGuardName: the camera's guard (home) preset, number 1, at the start position.
    explicit CSimPtzHead(const std::string& strGuardName = "Home");

    // Direction 1 up, 2 down, 3 left, 4 right, 5 left up, 6 left down, 7 right up, 8 right down;
    // speed 1 to 8. A stop ends the pan and tilt whatever its direction. False for values outside.
    bool Direction(int nDirection, bool bStop, int nSpeed, Clock::time_point tNow = Clock::now());
    // Operation 0 zoom in, 3 zoom out; a stop ends the zoom. False for other operations or speeds.
    bool Zoom(int nOperation, bool bStop, int nSpeed, Clock::time_point tNow = Clock::now());

    SView View(Clock::time_point tNow = Clock::now()) const;

    // The guard preset (number -1 when none) and the others in ascending number.
    SPreset Guard() const;
    std::vector<SPreset> Presets() const;
    // Keeps the present position as a new preset; its number, or -1 when all numbers are taken.
    int AddPreset(const std::string& strName, Clock::time_point tNow = Clock::now());
    // Stops any movement and goes to the preset; false for an unknown number.
    bool GoToPreset(int nNumber, Clock::time_point tNow = Clock::now());

private:
    struct SStored
    {
        std::string m_strName;
        SView m_view;
    };

    // The position at tNow with the running movements folded in; the caller holds the mutex.
    SView Settled(Clock::time_point tNow) const;
    // Folds the movement so far into the base position and restarts the clock at tNow.
    void Settle(Clock::time_point tNow);

    mutable std::mutex m_mutex;
    SView m_base;
    Clock::time_point m_tBase;
    double m_dPanRate = 0.0; // degrees per second
    double m_dTiltRate = 0.0;
    double m_dZoomRate = 0.0; // factor per second
    int m_nGuard = 1;
    std::map<int, SStored> m_mapPresets;
};

} // namespace PyrandelSim
