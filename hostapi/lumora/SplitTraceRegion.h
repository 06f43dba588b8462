#pragma once
#include <cstdint>

namespace Lumora {

// One region of a split-trace panorama, as the live window keeps it and hands it to the preview: eight 32-bit
// integers in this order. Left, top, right and bottom are pixels of the source picture (right and bottom
// exclusive); nPicWidth and nPicHeight the picture size the region was computed for.
struct SplitTraceRegion
{
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nRight = 0;
    int32_t nBottom = 0;
    int32_t nReserved1 = 0; // always 0
    int32_t nReserved2 = 0; // always 0
    int32_t nPicWidth = 0;
    int32_t nPicHeight = 0;

    bool operator==(const SplitTraceRegion& o) const
    {
        return nLeft == o.nLeft && nTop == o.nTop && nRight == o.nRight && nBottom == o.nBottom
               && nReserved1 == o.nReserved1 && nReserved2 == o.nReserved2 && nPicWidth == o.nPicWidth
               && nPicHeight == o.nPicHeight;
    }
    bool operator!=(const SplitTraceRegion& o) const { return !(*this == o); }
};

// Split-trace modes: 0 the normal picture; 1 the panorama with three detail windows in a 2 x 2 grid; 2 the
// panorama in the top-left 2 x 2 block of a 3 x 3 grid with five detail windows; 4 the panorama as a strip at
// the bottom with one large and two stacked detail windows above it; 5 the same strip with two rows of three.
// The region table the preview takes holds kSplitTraceMaxRegions entries; a mode uses the first 3, 5, 3 or 6.
constexpr int kSplitTraceMaxRegions = 6;

} // namespace Lumora
