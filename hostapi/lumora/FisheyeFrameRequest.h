#pragma once
#include <QPoint>
#include <QSize>
#include <QVector>

namespace Lumora {

// What CPreviewExternal::GetFisheyeInfo is asked and answers: the cell and picture sizes with the lens
// and layout the correction uses, and back the size of the corrected picture with the outline of each
// frame (four corners, clockwise from the top left, in cell pixels, grid frame 0 first).
struct FisheyeFrameRequest_t
{
    QSize sizeWnd;
    QSize sizePicture;
    int nCenterX = 0;
    int nCenterY = 0;
    int nRadius = 0;
    int nMountMode = 0;
    int nShowMode = 0;
    // answer
    int nFrameWidth = 0;
    int nFrameHeight = 0;
    QVector<QPoint> vecPoint;
};

} // namespace Lumora
