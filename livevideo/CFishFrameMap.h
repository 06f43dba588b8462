#pragma once

namespace Lvw {

// How the sub-frames of a fisheye cell are numbered. The grid counts a cell's sub-frames from its own point
// of view (0 is the full, undistorted view); the fisheye correction of the player counts them differently
// for each show mode. No pixels, no state.
class CFishFrameMap
{
public:
    // The correction's frame number for the grid's frame nFrame in show mode nShowMode.
    static int TranslateFrame(int nShowMode, int nFrame);
    // Number of sub-frames of a show mode, -1 for a mode that does not exist.
    static int FrameCount(int nShowMode);
    // 1 for the show modes whose little frames are asked for with the request mode flag set, else 0.
    static int RequestModeFlag(int nShowMode);
};

} // namespace Lvw
