#pragma once
#include <QList>
#include <QRect>
#include <QSize>

#include "velmo/tagSplitInfo.h"

namespace Velmo {

// The layout rules of the cell grid, without pixels: which divisions exist, the unit layout of each (the
// irregular 6, 8 and 13 have one large cell), whether a tagSplitInfo layout is usable, and how unit
// rectangles become pixel rectangles that tile an area exactly.
class CSmartWndDivision
{
public:
    static const int kMaxCells = 64;

    static bool IsAllowed(int nDivision);
    // The layout of an allowed division (an irregular one with its cell list); an unknown division gives a
    // 1 x 1 layout.
    static tagSplitInfo ForDivision(int nDivision);
    // At least one and at most 64 cells; rows and columns 1..64; every listed cell a non-empty rectangle
    // inside the units, no two overlapping.
    static bool IsValid(const tagSplitInfo& info);
    // The unit rectangle of each cell, in cell order (row-major for a regular layout).
    static QList<QRect> UnitRects(const tagSplitInfo& info);
    // The pixel rectangle of each cell in an area of sizeArea: unit edges fall on u * width / columns
    // (truncated), so neighbouring cells share no pixel and the cells cover the area.
    static QList<QRect> PixelRects(const tagSplitInfo& info, const QSize& sizeArea);
};

} // namespace Velmo
