#pragma once
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

namespace Velmo {

class CVideoSurface;
class CVideoWndToolBar;

// What one cell of the grid holds besides its place: its surfaces, toolbar and per-cell state. A cell
// keeps all of it when it moves to another index (exchange) or is hidden by a smaller division.
// The widgets are children of the grid, which deletes them.
class CSmartVideoCell
{
public:
    CSmartVideoCell(CVideoSurface* pSurface, CVideoSurface* pFloat);

    CVideoSurface* m_pSurface;
    CVideoSurface* m_pFloat;
    CVideoWndToolBar* m_pToolBar = nullptr;
    bool m_bToolBarAsked = false; // the factory was asked (it may have declined)
    bool m_bToolBarFixed = false;
    int m_nPlayState = -1;
    int m_nScale = 1;
    bool m_bUpdateEnabled = true;
    bool m_bFloatVisible = false;
    bool m_bZoom = false;
    bool m_bRangeSelect = false;
    int m_nRegionSelectMode = 0;
    bool m_bSimulatePtz = false;
    bool m_bFishOpen = false;
    bool m_bSmartTrack = false;
    int m_nSplitMode = 0;
    bool m_bMouseTracking = false;
    QSize m_sizeScale;
    QSize m_sizeVaxFrame;
    int m_nFishRule = 0;
    QList<QPoint> m_listFishPoint;
    QList<int> m_listSelectedFishFrame;
};

} // namespace Velmo
