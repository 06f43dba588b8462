#pragma once

namespace Velmo {

// The per-cell record every play window keeps, one per cell index. Windows derive their own record from it
// and delete it through this base.
struct BaseWndInfo
{
    virtual ~BaseWndInfo() = default;

    int nWndIndex = -1;      // cell index; equals the record's key in the window's record table
    int nFishMountMode = 0;  // fisheye mounting (1 ceiling, 2 wall, 3 floor); 0 while fisheye is off
    int nFishShowMode = 0;   // fisheye correction layout; 0 while fisheye is off
    bool bFishOpen = false;  // the stream carries fisheye information and correction may run
    int nSplitTraceMode = 0; // split-trace arrangement of the cell: 0 none, or 1, 2, 4, 5
};

} // namespace Velmo
