#pragma once
#include <QList>
#include <QPoint>
#include <QSize>

namespace Velmo {

class CSmartVideoCell;

// What a mouse gesture in a grid cell means, without widgets: which kind of drag a left press turns into
// for a cell in its current state, and the direction and speed of a mouse-PTZ drag.
class CSmartWndGesture
{
public:
    enum EDrag
    {
        DragNone,     // no left button down
        DragPending,  // pressed, not moved far enough yet (or nothing to drag)
        DragPan,      // zoomed cell (also fisheye and split-trace cells, reported with their own signals)
        DragRange,    // rubber band of a range select
        DragExchange, // the cell is carried onto another
        DragPtz       // mouse PTZ
    };

    // The drag a moved left press becomes, by precedence: zoom, range select, mouse PTZ, fisheye or split
    // trace, exchange (when enabled), else nothing.
    static EDrag DragKind(const CSmartVideoCell& cell, bool bExchangeEnable);
    // States of the mouse-PTZ signals.
    enum EPtzState
    {
        PtzPressed = 1,
        PtzReleased = 2
    };

    // Direction of a drag vector (y grows downwards) as the PTZ service numbers them: 1 up, 2 down,
    // 3 left, 4 right, 5 left up, 6 left down, 7 right up, 8 right down; 45-degree sectors centred on
    // each. 0 for no movement.
    static int PtzDirection(const QPoint& ptDelta);
    // Direction a press at ptSurface points to, seen from the middle of a surface of sizeSurface: the
    // PtzDirection of the offset, or 0 inside the middle third (a press there only selects the cell).
    static int PtzPressDirection(const QPoint& ptSurface, const QSize& sizeSurface);
    // Speed 1..8: the drag's length against half the shorter side of the surface.
    static int PtzStep(const QPoint& ptDelta, const QSize& sizeSurface);
    // Whole wheel notches of a delta (120 per notch), at least one in the delta's direction.
    static int WheelSteps(int nDelta);
    // The fisheye frame under a point: the frame description holds four corners per frame, frame 0
    // (the main frame) first; a point in another frame gives that frame, anywhere else 0.
    static int FishFrameAt(const QList<QPoint>& listPoint, const QPoint& ptSurface);
};

} // namespace Velmo
