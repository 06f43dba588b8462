#pragma once
#include <QColor>
#include <QPoint>
#include <QVector>

namespace Lvw {

// One overlay polyline drawn over a cell's picture: colour, pen width in pixels, and the points in the
// cell surface's own pixels.
struct WndLine_t
{
    QColor color;
    int nWidth = 1;
    QVector<QPoint> vecPoint;
    int nOrder = 0; // stacking of split-trace frames: lists are kept in ascending order, the highest drawn last
};

} // namespace Lvw
