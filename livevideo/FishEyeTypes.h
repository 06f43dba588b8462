#pragma once
#include <QPoint>
#include <QVector>

namespace Lvw {

// One request to the fisheye correction of a cell's player: the operation code, the sub-frame it is for,
// a magnitude or kind, a point, and the answer the player gives back (GetFishEyePtzInfo fills nX and nY
// with the current position; operation 34 sets nResult to 1 when the point falls in the frame).
struct FishEyeRequest_t
{
    int nOperation = 0;
    int nFrame = 0;
    int nValue = 0;
    int nX = 0;
    int nY = 0;
    int nResult = 0;
};

// The fisheye frame description a player reports: the size of the corrected picture and the outline
// points of its sub-frames, in picture pixels.
struct FishFrameInfo_t
{
    int nWidth = 0;
    int nHeight = 0;
    QVector<QPoint> vecPoint;
};

} // namespace Lvw
