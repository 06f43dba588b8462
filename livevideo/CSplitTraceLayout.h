#pragma once
#include <vector>

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>

#include "livevideo/SplitTraceTypes.h"
#include "livevideo/WndLine.h"

namespace Lvw {

// The geometry of split-trace cells, without pixels and without state: how many regions a mode has, the
// default regions for a picture, rescaling a stored layout to a new picture size, where a picture point lies
// in the cell, the areas of the cell's arrangement, the frames and separators drawn over it, and the rules
// that keep an edited region inside the picture.
//
// Cell coordinates are pixels of the cell's play rectangle (pw x ph); picture coordinates are pixels of the
// stream's picture (W x H).
class CSplitTraceLayout
{
public:
    // Order values of the frames: the region being edited is drawn over the others.
    static constexpr int kSelectedOrder = 100;
    static constexpr int kFirstOrder = 10;
    // The smallest region editing leaves, in picture pixels (never more than the picture).
    static constexpr int kMinRegionSide = 16;

    // 3, 5, 3, 6 for modes 1, 2, 4, 5; 0 for any other mode.
    static int RegionCount(int nMode);
    // Whether the layout file keeps layouts of this mode (1 and 2).
    static bool IsStoredMode(int nMode);

    // The default regions of a mode for a W x H picture, each recording W x H as its picture size; empty for
    // modes without regions.
    static std::vector<SplitTraceRegion> DefaultRegions(int nMode, int nWidth, int nHeight);

    // Rescales the first nCount regions from the picture size of region 0 to W x H; false (nothing changed)
    // when the size is the same, the layout holds fewer regions, or a size is not positive.
    static bool Rescale(SplitTraceLayout& layout, int nCount, int nWidth, int nHeight);

    // A picture point mapped into the panorama's part of the cell.
    static QPoint MapToCell(int nMode, int nX, int nY, int nWidth, int nHeight, int nPlayWidth, int nPlayHeight);

    // The panorama's area of the cell.
    static QRect PanoramaArea(int nMode, int nPlayWidth, int nPlayHeight);
    // The area of detail window nSub (0 .. RegionCount - 1); an empty rectangle for any other index.
    static QRect SubWindowArea(int nMode, int nSub, int nPlayWidth, int nPlayHeight);

    // The overlay of a split-trace cell: each region's frame in its colour (the region nSelected wider and on
    // top), the frame of detail window nSelected when it is one, and the grey separators of the arrangement;
    // in ascending order values, so the list's order is the drawing order.
    static QList<WndLine_t> Frames(int nMode, const std::vector<SplitTraceRegion>& vecRegion, int nWidth, int nHeight,
                                   int nPlayWidth, int nPlayHeight, int nSelected);
    static QColor RegionColor(int nIndex);

    // The region moved so that it lies inside the W x H picture, sides cut to the picture and to at least
    // kMinRegionSide (or the picture's side when smaller); the picture size is recorded.
    static SplitTraceRegion KeepInside(const SplitTraceRegion& region, int nWidth, int nHeight);
    // The region shifted by (nDx, nDy) picture pixels, kept inside.
    static SplitTraceRegion Moved(const SplitTraceRegion& region, int nDx, int nDy, int nWidth, int nHeight);
    // The region scaled around its centre by nPercent (110 larger, 90 smaller), kept inside.
    static SplitTraceRegion Scaled(const SplitTraceRegion& region, int nPercent, int nWidth, int nHeight);
    // The index of the region whose frame holds the cell point in the panorama, the last drawn first; -1 none.
    static int RegionAt(int nMode, const std::vector<SplitTraceRegion>& vecRegion, const QPoint& ptCell, int nWidth,
                        int nHeight, int nPlayWidth, int nPlayHeight);

private:
    static QList<QLine> Separators(int nMode, int nPlayWidth, int nPlayHeight);
    static WndLine_t Rectangle(const QPoint& ptTopLeft, const QPoint& ptBottomRight, const QColor& color, int nWidth,
                               int nOrder);
};

} // namespace Lvw
