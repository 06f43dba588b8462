#pragma once
#include <string>
#include <vector>

namespace Mekan {

// Directions of a PTZ movement as the platform numbers them.
enum Direction_e
{
    Direction_Up = 1,
    Direction_Down = 2,
    Direction_Left = 3,
    Direction_Right = 4,
    Direction_LeftUp = 5,
    Direction_LeftDown = 6,
    Direction_RightUp = 7,
    Direction_RightDown = 8,
};

// Lens operations of PtzControl.
enum Ptz_Operator_e
{
    Ptz_Operator_ZoomIn = 0,
    Ptz_Operator_ZoomOut = 3,
};

// One preset of a camera: its number and name. A number below 0 names no preset.
struct CruisePresetInfo_t
{
    int nNumber = -1;
    std::string strName;
};

using PrePointInfoVec = std::vector<CruisePresetInfo_t>;

} // namespace Mekan
