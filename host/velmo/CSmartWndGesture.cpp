#include "CSmartWndGesture.h"

#include <cmath>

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
    static const int s_arrBySector[8] = {4, 6, 1, 5, 3, 7, 2, 8}; // counter-clockwise from "right"
    const double dAngle = std::atan2(-double(ptDelta.y()), double(ptDelta.x())) * 180.0 / M_PI;
    int nSector = int(std::floor((dAngle + 22.5) / 45.0));
    nSector = ((nSector % 8) + 8) % 8;
    return s_arrBySector[nSector];
}

int CSmartWndGesture::PtzStep(const QPoint& ptDelta, const QSize& sizeSurface)
{
    const int nHalf = qMax(1, qMin(sizeSurface.width(), sizeSurface.height()) / 2);
    const double dLength = std::hypot(double(ptDelta.x()), double(ptDelta.y()));
    return qBound(1, int(dLength * 8 / nHalf), 8);
}

int CSmartWndGesture::WheelSteps(int nDelta)
{
    if (nDelta == 0)
        return 0;
    const int nSteps = nDelta / 120;
    return nSteps != 0 ? nSteps : (nDelta > 0 ? 1 : -1);
}

} // namespace Velmo
