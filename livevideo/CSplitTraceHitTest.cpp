/*
 * Maps a point in a cell's play area to a window number for split-trace modes 1, 2, 4 and 5; every
 * other mode gives 0. Each mode's function compares the point with fixed fractions of the width
 * and height. Coordinates are scaled by 100 in 64-bit integers or doubles, so multiplying large
 * sizes cannot overflow int.
 */
#include "livevideo/CSplitTraceHitTest.h"

namespace Lvw {

namespace {
// Upper edge of the main picture and the line between the two upper rows, as fractions of the height;
// right edge of the large sub-window of mode 4, as a fraction of the width.
const double kMainTop = 5.25 / 9.0;
// As fractions these are about 0.583 (main top), 0.251 (row line) and 0.583 (large right).
const double kRowLine = 2.256 / 9.0;
const double kLargeRight = 9.33 / 16.0;
} // namespace

int CSplitTraceHitTest::SubWnd(int nMode, int nX, int nY, int nWidth, int nHeight)
{
    switch (nMode) {
    case 1: return Quarters(nX, nY, nWidth, nHeight);
    case 2: return LargeWithFive(nX, nY, nWidth, nHeight);
    case 4: return LargeWithTwo(nX, nY, nWidth, nHeight);
    case 5: return TwoRowsOfThree(nX, nY, nWidth, nHeight);
    default: return 0;
    }
}

int CSplitTraceHitTest::Quarters(int nX, int nY, int nWidth, int nHeight)
{
    const long long x = nX * 100LL, y = nY * 100LL;
    // The bottom half uses > but the top half uses >=: on a 200-wide cell, x = 100 gives 1 in the
    // top half and 2 in the bottom half.
    if (y > nHeight * 100LL / 2)
        return x > nWidth * 100LL / 2 ? 3 : 2;
    return x >= nWidth * 100LL / 2 ? 1 : 0;
}

int CSplitTraceHitTest::LargeWithFive(int nX, int nY, int nWidth, int nHeight)
{
    const long long x = nX * 100LL, y = nY * 100LL;
    const long long w = nWidth, h = nHeight;
    // Points with nX of 0 or less skip every band and give 0.
    if (nX > 0 && nY < nHeight / 3)
        return x > 2 * w * 100 / 3 ? 1 : 0;
    if (nX > 0 && (h - 1) * 100 / 3 <= y && y <= (h + 1) * 200 / 3)
        return x > (w + 1) * 200 / 3 ? 2 : 0;
    // The bottom band splits at width thirds into 3, 4 and 5; a point exactly on a third line
    // matches none of them and gives 0.
    if (nX >= 1 && y > 2 * h * 100 / 3) {
        const long long nThird = w * 100 / 3, nTwoThirds = 2 * w * 100 / 3;
        if (x < nThird)
            return 3;
        if (x > nThird && x < nTwoThirds)
            return 4;
        if (x > nTwoThirds)
            return 5;
    }
    return 0;
}

int CSplitTraceHitTest::LargeWithTwo(int nX, int nY, int nWidth, int nHeight)
{
    const double x = nX * 100.0, y = nY * 100.0;
    const double h = nHeight * 100.0, w = nWidth * 100.0;
    if (y >= h * kMainTop)
        return 0;
    if (x <= w * kLargeRight)
        return 1;
    return y <= h * kRowLine ? 2 : 3;
}

int CSplitTraceHitTest::TwoRowsOfThree(int nX, int nY, int nWidth, int nHeight)
{
    const long long x = nX * 100LL;
    const double y = nY * 100.0, h = nHeight * 100.0;
    if (y >= h * kMainTop || nY < 0 || nX < 0 || nX >= nWidth)
        return 0;
    const long long nThird = nWidth * 100LL / 3, nTwoThirds = 2 * nWidth * 100LL / 3;
    // The upper row gives 1 to 3 and the lower gives 4 to 6. E.g. on 300 x 900, (150, 100) is in
    // column 1 and above the 225.6 row line, so it gives 2.
    const int nColumn = x < nThird ? 0 : (x < nTwoThirds ? 1 : 2);
    return y <= h * kRowLine ? 1 + nColumn : 4 + nColumn;
}

} // namespace Lvw
