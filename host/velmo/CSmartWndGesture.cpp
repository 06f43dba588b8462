/*
 * Stateless helpers that turn raw mouse input in a cell into a drag kind, PTZ direction and speed
 * codes, wheel notches and fisheye frame hits.
 */
#include "CSmartWndGesture.h"

#include <cmath>

#include <QRect>

#include "CSmartVideoCell.h"

namespace Velmo {

CSmartWndGesture::EDrag CSmartWndGesture::DragKind(const CSmartVideoCell& cell, bool bExchangeEnable)
{
    if (cell.m_bZoom)
        return DragPan;
    if (cell.m_bRangeSelect || cell.m_nRegionSelectMode != 0)
        return DragRange;
    if (cell.m_bSimulatePtz)
        return DragPtz;
    if (cell.m_bFishOpen || cell.m_nSplitMode != 0)
        return DragPan;
    return bExchangeEnable ? DragExchange : DragPending;
}

int CSmartWndGesture::PtzDirection(const QPoint& ptDelta)
{
    if (ptDelta.isNull())
        return 0;
    // Counter-clockwise from "right": right, right up, up, left up, left, left down, down, right down.
    static const int s_arrBySector[8] = {4, 7, 1, 5, 3, 6, 2, 8};
    // Negating y makes upward drags positive, and the added 22.5 centres each sector on its
    // direction. (0,-10) gives 90 degrees, sector 2, up (1); (10,10) gives -45 degrees, sector -1,
    // wrapped to 7, right down (8).
    const double dAngle = std::atan2(-double(ptDelta.y()), double(ptDelta.x())) * 180.0 / M_PI;
    int nSector = int(std::floor((dAngle + 22.5) / 45.0));
    nSector = ((nSector % 8) + 8) % 8;
    return s_arrBySector[nSector];
}

int CSmartWndGesture::PtzPressDirection(const QPoint& ptSurface, const QSize& sizeSurface)
{
    const QPoint ptOffset(ptSurface.x() - sizeSurface.width() / 2, ptSurface.y() - sizeSurface.height() / 2);
    if (std::abs(ptOffset.x()) * 6 < sizeSurface.width() && std::abs(ptOffset.y()) * 6 < sizeSurface.height())
        return 0;
    return PtzDirection(ptOffset);
}

int CSmartWndGesture::PtzStep(const QPoint& ptDelta, const QSize& sizeSurface)
{
    // With 640x480 the half is 240, and a 100-pixel drag gives 800 / 240, truncated to 3.
    const int nHalf = qMax(1, qMin(sizeSurface.width(), sizeSurface.height()) / 2);
    const double dLength = std::hypot(double(ptDelta.x()), double(ptDelta.y()));
    return qBound(1, int(dLength * 8 / nHalf), 8);
}

int CSmartWndGesture::WheelSteps(int nDelta)
{
    if (nDelta == 0)
        return 0;
    // Division truncates toward zero: 240 gives 2, -240 gives -2, and 60 gives 0, then 1.
    const int nSteps = nDelta / 120;
    return nSteps != 0 ? nSteps : (nDelta > 0 ? 1 : -1);
}

int CSmartWndGesture::FishFrameAt(const QList<QPoint>& listPoint, const QPoint& ptSurface)
{
    // Frames are tried from the last down to 1, so a later frame wins where frames overlap. Points
    // 0 and 2 of each four serve as opposite corners, and points past a multiple of four are
    // ignored.
    for (int nFrame = listPoint.size() / 4 - 1; nFrame > 0; --nFrame) {
        const QRect rcFrame(listPoint[nFrame * 4], listPoint[nFrame * 4 + 2]);
        if (rcFrame.normalized().contains(ptSurface))
            return nFrame;
    }
    return 0;
}

} // namespace Velmo
