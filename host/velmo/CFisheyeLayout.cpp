/*
 * Turns a show mode and a mount into the output's frame rectangles and the tiles that CFisheyeMap
 * draws. GridRects lays out the frames in the play grid's numbering, and GridToCorrection
 * renumbers them as correction frames. Tiles joins the two: it sizes the tile list by the highest
 * correction number, then gives each tile a starting view, a panorama or the original circle,
 * together with its grid frame's rectangle. All functions are static and keep no state.
 */
#include "velmo/CFisheyeLayout.h"

#include "velmo/FisheyeTypes.h"

namespace Velmo {

namespace {

const double kTwoThirds = 2.0 / 3.0;

// Views start spread around the camera: around the circle for ceiling and ground, across the front for
// a wall.
FisheyeTile_s ViewTile(int nMount, int nIndex, int nCount)
{
    FisheyeTile_s tile;
    tile.nKind = FisheyeTile_s::Kind_Perspective;
    if (nMount == 2) {
        // Mount 2 spreads its views evenly from -60 to 60 degrees of yaw: three views give -60, 0
        // and 60, and a single view looks straight ahead.
        tile.dPan = nCount <= 1 ? 0.0 : -60.0 + 120.0 * nIndex / (nCount - 1);
        tile.dTilt = 0.0;
        tile.dFov = 60.0;
    } else {
        // Other mounts spread their views evenly around the full circle from azimuth 0: four views
        // give 0, 90, 180 and 270.
        tile.dPan = 360.0 * nIndex / nCount;
        tile.dTilt = 55.0;
        tile.dFov = 75.0;
    }
    return tile;
}

FisheyeTile_s PanoramaTile(int nMount, int nShowMode)
{
    FisheyeTile_s tile;
    tile.nKind = FisheyeTile_s::Kind_Panorama;
    if (nMount == 2) {
        tile.dPanoFrom = -90.0;
        tile.dPanoSpan = 180.0;
        tile.dPanoNear = -35.0; // elevation at the top row, the tilt moves the band
        tile.dPanoFar = 35.0;
    } else {
        tile.dPanoFrom = 0.0;
        tile.dPanoSpan = 360.0;
        tile.dPanoNear = 0.0;
        // Show mode 3 reaches 75 degrees below the horizon instead of 60.
        tile.dPanoFar = nShowMode == 3 ? 75.0 : 60.0;
    }
    return tile;
}

// These are the show modes whose main frame, grid frame 0, shows the uncorrected circle rather
// than a panorama.
bool MainIsOriginal(int nShowMode)
{
    switch (nShowMode) {
    case 1:
    case 4:
    case 8:
    case 9:
    case 11:
    case 12:
    case 14: return true;
    default: return false;
    }
}

// One row of nCount equal rectangles in the band top .. top + height.
void AddRow(QVector<QRectF>& vecRect, int nCount, double dTop, double dHeight)
{
    for (int i = 0; i < nCount; ++i)
        vecRect.append(QRectF(double(i) / nCount, dTop, 1.0 / nCount, dHeight));
}

} // namespace

QVector<QRectF> CFisheyeLayout::GridRects(int nShowMode)
{
    QVector<QRectF> vecRect;
    if (!IsValidMode(nShowMode))
        return vecRect;
    const QRectF rcFull(0, 0, 1, 1);
    const int nViews = Common::FisheyeViewCount(nShowMode);
    switch (nShowMode) {
    case 1:
    case 2:
    case 3: vecRect.append(rcFull); break;
    case 4:
        vecRect.append(QRectF(0, 0, 0.5, 1));
        vecRect.append(QRectF(0.5, 0, 0.5, 1));
        break;
    case 5:
        vecRect.append(rcFull);
        vecRect.append(QRectF(0, 0, 1, 0.5));
        vecRect.append(QRectF(0, 0.5, 1, 0.5));
        break;
    case 12:
        vecRect.append(QRectF(0, 0, 1, 0.5));
        AddRow(vecRect, 3, 0.5, 0.25);
        AddRow(vecRect, 3, 0.75, 0.25);
        break;
    case 13:
    case 14: {
        const double d = 1.0 / 3.0;
        vecRect.append(QRectF(d, d, d, d)); // the main frame in the middle
        // The eight outer cells follow in row order and skip the middle cell 4, so grid frames 1
        // to 8 run left to right and top to bottom around the main frame.
        for (int nCell = 0; nCell < 9; ++nCell) {
            if (nCell != 4)
                vecRect.append(QRectF((nCell % 3) * d, (nCell / 3) * d, d, d));
        }
        break;
    }
    default: // 1 + n: the main frame over one row of views
        vecRect.append(QRectF(0, 0, 1, kTwoThirds));
        AddRow(vecRect, nViews, kTwoThirds, 1.0 - kTwoThirds);
        break;
    }
    return vecRect;
}

int CFisheyeLayout::GridToCorrection(int nShowMode, int nGrid)
{
    switch (nShowMode) {
    // Mode 4: the left half (grid 0) is correction frame 1 and the right half (grid 1) is frame 0.
    case 4: return nGrid == 0 ? 1 : 0;
    // Mode 5: grid 0 covers the whole output but draws nothing itself; the two half-height bands,
    // grids 1 and 2, become frames 0 and 1.
    case 5: return nGrid == 0 ? -1 : nGrid - 1;
    // Mode 12: the main frame becomes frame 6, after the six views, and grids 1 to 6 become frames
    // 0 to 5.
    case 12: return nGrid == 0 ? 6 : nGrid - 1;
    case 13:
    // Modes 13 and 14: the main frame takes number 4, grids 1 to 4 become 0 to 3, and grids 5 to 8
    // keep their numbers. This makes every correction number equal to its cell's index in the 3x3
    // grid read row by row.
    case 14: return nGrid == 0 ? 4 : (nGrid <= 4 ? nGrid - 1 : nGrid);
    default: return nGrid;
    }
}

QVector<FisheyeTile_s> CFisheyeLayout::Tiles(int nMount, int nShowMode)
{
    QVector<FisheyeTile_s> vecTile;
    if (!IsValidMount(nMount) || !IsValidMode(nShowMode))
        return vecTile;
    const QVector<QRectF> vecRect = GridRects(nShowMode);
    int nCount = 0;
    for (int nGrid = 0; nGrid < vecRect.size(); ++nGrid)
        nCount = qMax(nCount, GridToCorrection(nShowMode, nGrid) + 1);
    vecTile.resize(nCount);
    const int nViews = Common::FisheyeViewCount(nShowMode);
    // Starting directions are handed out in grid order, so the first view frame in the grid gets
    // the first direction, whatever its correction number.
    int nView = 0;
    for (int nGrid = 0; nGrid < vecRect.size(); ++nGrid) {
        const int nTile = GridToCorrection(nShowMode, nGrid);
        if (nTile < 0)
            continue;
        FisheyeTile_s tile;
        if (nShowMode == 5) {
            tile = PanoramaTile(nMount, nShowMode);
            // Mode 5 splits the panorama into two bands of half the span each, and the second band
            // starts where the first ends. For ceiling or ground that gives 0..180 and 180..360
            // degrees; for mount 2 it gives -90..0 and 0..90.
            tile.dPanoSpan /= 2.0;
            tile.dPanoFrom += (nGrid - 1) * tile.dPanoSpan;
        } else if (nGrid > 0) {
            tile = ViewTile(nMount, nView++, nViews);
        } else if (MainIsOriginal(nShowMode)) {
            tile.nKind = FisheyeTile_s::Kind_Original;
        } else {
            tile = PanoramaTile(nMount, nShowMode);
        }
        // Each tile takes its grid frame's rectangle, so mode 4's frame 0 carries the right half.
        tile.rcOutput = vecRect[nGrid];
        vecTile[nTile] = tile;
    }
    return vecTile;
}

} // namespace Velmo
