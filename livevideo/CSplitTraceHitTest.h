#pragma once

namespace Lvw {

// Which sub-window of a split-trace cell a point falls in (0 = the main picture), for a play rectangle of
// nWidth x nHeight pixels and the point (nX, nY) in it. The arrangements (modes): 1 four quarters, 2 one
// large picture with five small ones, 4 the main picture below one sub-window and two stacked ones on its
// right, 5 the main picture below two rows of three; any other mode has only the main picture. Comparisons are made on
// values scaled by 100 (integer divisions by 2 and 3, decimal ratios in double precision), so the boundaries fall
// exactly where the layouts draw them. No pixels, no state.
class CSplitTraceHitTest
{
public:
    static int SubWnd(int nMode, int nX, int nY, int nWidth, int nHeight);

private:
    static int Quarters(int nX, int nY, int nWidth, int nHeight);
    static int LargeWithFive(int nX, int nY, int nWidth, int nHeight);
    static int LargeWithTwo(int nX, int nY, int nWidth, int nHeight);
    static int TwoRowsOfThree(int nX, int nY, int nWidth, int nHeight);
};

} // namespace Lvw
