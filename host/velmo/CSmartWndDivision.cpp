/*
 * Turns a division count into a tagSplitInfo grid of units, checks such layouts and maps them to
 * pixels. Regular layouts carry only rows and columns and leave the cell list empty, so UnitRects
 * expands them row by row. Irregular layouts list every cell. PixelRects takes its cells from
 * UnitRects and scales each unit edge to the area.
 */
#include "CSmartWndDivision.h"

#include <algorithm>

namespace Velmo {

namespace {

// An irregular layout: one large cell of nLarge x nLarge units at (nLeft, nTop) in an nSide x nSide grid,
// every other unit a cell of its own, numbered row by row.
tagSplitInfo LayoutWithLargeCell(int nSide, int nLarge, int nLeft, int nTop)
{
    tagSplitInfo info;
    info.nRows = nSide;
    info.nCols = nSide;
    const QRect rcLarge(nLeft, nTop, nLarge, nLarge);
    // The row-by-row scan places the large cell at its top-left unit and skips the other units it
    // covers. For nSide 3 and nLarge 2 at (0,0), that is the large cell plus five single units:
    // the six cells of division 6.
    for (int nRow = 0; nRow < nSide; ++nRow) {
        for (int nCol = 0; nCol < nSide; ++nCol) {
            if (nCol == nLeft && nRow == nTop)
                info.listCell.append(rcLarge);
            else if (!rcLarge.contains(nCol, nRow))
                info.listCell.append(QRect(nCol, nRow, 1, 1));
        }
    }
    return info;
}

// The cell list stays empty, which UnitRects reads as one cell per unit.
tagSplitInfo RegularLayout(int nRows, int nCols)
{
    tagSplitInfo info;
    info.nRows = nRows;
    info.nCols = nCols;
    return info;
}

} // namespace

bool CSmartWndDivision::IsAllowed(int nDivision)
{
    static const int s_arrAllowed[] = {1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64};
    return std::find(std::begin(s_arrAllowed), std::end(s_arrAllowed), nDivision) != std::end(s_arrAllowed);
}

tagSplitInfo CSmartWndDivision::ForDivision(int nDivision)
{
    switch (nDivision) {
    case 4: return RegularLayout(2, 2);
    // By the same count, (4,3,0,0) gives 16 - 9 + 1 = 8 cells, and (4,2,1,1) gives 16 - 4 + 1 = 13
    // with the large cell in the middle.
    case 6: return LayoutWithLargeCell(3, 2, 0, 0);
    case 8: return LayoutWithLargeCell(4, 3, 0, 0);
    case 9: return RegularLayout(3, 3);
    case 13: return LayoutWithLargeCell(4, 2, 1, 1);
    case 16: return RegularLayout(4, 4);
    case 20: return RegularLayout(4, 5);
    case 25: return RegularLayout(5, 5);
    case 36: return RegularLayout(6, 6);
    case 64: return RegularLayout(8, 8);
    default: return RegularLayout(1, 1);
    }
}

bool CSmartWndDivision::IsValid(const tagSplitInfo& info)
{
    if (info.nRows < 1 || info.nCols < 1 || info.nRows > kMaxCells || info.nCols > kMaxCells)
        return false;
    const int nCount = info.GetCellCount();
    if (nCount < 1 || nCount > kMaxCells)
        return false;
    const QRect rcUnits(0, 0, info.nCols, info.nRows);
    // Each cell is compared only with earlier ones, so every pair is tested once. An empty list
    // skips the loop and is judged by rows, columns and count alone.
    for (int i = 0; i < info.listCell.size(); ++i) {
        const QRect& rc = info.listCell.at(i);
        if (rc.isEmpty() || !rcUnits.contains(rc))
            return false;
        for (int j = 0; j < i; ++j) {
            if (info.listCell.at(j).intersects(rc))
                return false;
        }
    }
    return true;
}

QList<QRect> CSmartWndDivision::UnitRects(const tagSplitInfo& info)
{
    if (!info.listCell.isEmpty())
        return info.listCell;
    QList<QRect> listRect;
    for (int nRow = 0; nRow < info.nRows; ++nRow) {
        for (int nCol = 0; nCol < info.nCols; ++nCol)
            listRect.append(QRect(nCol, nRow, 1, 1));
    }
    return listRect;
}

QList<QRect> CSmartWndDivision::PixelRects(const tagSplitInfo& info, const QSize& sizeArea)
{
    QList<QRect> listPixel;
    if (info.nRows < 1 || info.nCols < 1)
        return listPixel;
    // 64-bit products: a 64-unit grid over a large virtual desktop stays exact.
    auto edgeX = [&](int nUnit) { return int(qint64(nUnit) * sizeArea.width() / info.nCols); };
    auto edgeY = [&](int nUnit) { return int(qint64(nUnit) * sizeArea.height() / info.nRows); };
    // For width 1000 over 3 columns the edges fall at 0, 333, 666 and 1000, giving widths 333, 333
    // and 334. A cell's right edge is the next cell's left edge, and QRect's inclusive right stops
    // one pixel short of it.
    for (const QRect& rcUnit : UnitRects(info)) {
        const int nLeft = edgeX(rcUnit.left());
        const int nTop = edgeY(rcUnit.top());
        const int nRight = edgeX(rcUnit.left() + rcUnit.width());
        const int nBottom = edgeY(rcUnit.top() + rcUnit.height());
        listPixel.append(QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop));
    }
    return listPixel;
}

} // namespace Velmo
