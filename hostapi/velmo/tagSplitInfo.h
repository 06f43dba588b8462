#pragma once
#include <QList>
#include <QRect>

namespace Velmo {

// A cell-grid layout: nRows x nCols grid units, and one rectangle (in grid units) per cell. An empty list
// means the regular layout of nRows x nCols equal cells.
struct tagSplitInfo
{
    int nRows = 1;
    int nCols = 1;
    QList<QRect> listCell;

    int GetCellCount() const { return listCell.isEmpty() ? nRows * nCols : listCell.size(); }
};

} // namespace Velmo
