/*
 * Turns a decoded picture into a split-trace image: the whole picture as a panorama, plus the crop
 * of each region scaled into its own detail window. Area gives the rectangles of each mode's
 * arrangement, and RegionCount gives how many detail windows the mode has. The GUI thread calls
 * SetMode and SetRegions while the painting thread calls Paint. All three share the mode and the
 * region table under one mutex, and Paint copies both before it draws, so a change made during
 * painting only shows from the next picture.
 */
#include "lumora/CSplitTracePainter.h"

#include <algorithm>

#include <QPainter>

namespace Lumora {

namespace {

// The panorama strip of modes 4 and 5 starts at 5.25/9 of the height; the row line lies at 2.625/9; the large
// detail window of mode 4 ends at 9.33/16 of the width.
const double kStripTop = 5.25 / 9.0;
const double kRowLine = 2.625 / 9.0;
const double kLargeRight = 9.33 / 16.0;

// The right and bottom edges are exclusive. QRect built from two points includes both corners, so
// one is taken off to keep neighbouring windows from overlapping by a pixel.
QRect Span(int nLeft, int nTop, int nRight, int nBottom)
{
    return QRect(QPoint(nLeft, nTop), QPoint(nRight - 1, nBottom - 1));
}

} // namespace

int CSplitTracePainter::RegionCount(int nMode)
{
    switch (nMode) {
    case 1: return 3;
    case 2: return 5;
    case 4: return 3;
    case 5: return 6;
    default: return 0;
    }
}

int CSplitTracePainter::SetMode(int nMode)
{
    // Mode 0 is accepted on its own because its RegionCount is 0, the same as an unknown mode.
    if (nMode != 0 && RegionCount(nMode) == 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nMode = nMode;
    return 0;
}

int CSplitTracePainter::Mode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMode;
}

int CSplitTracePainter::SetRegions(const SplitTraceRegion* pRegion, int nCount)
{
    if (pRegion == nullptr || nCount < 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aRegion.fill(SplitTraceRegion());
    // Entries past nCount stay default, and entries past kSplitTraceMaxRegions are dropped, so a
    // short table leaves the later windows with nothing to show.
    std::copy(pRegion, pRegion + std::min(nCount, kSplitTraceMaxRegions), m_aRegion.begin());
    return 0;
}

QRect CSplitTracePainter::Area(int nMode, int nIndex, const QSize& size)
{
    const int w = size.width(), h = size.height();
    const int nStrip = static_cast<int>(h * kStripTop), nRow = static_cast<int>(h * kRowLine);
    // Valid indexes run from 0 (the panorama) to RegionCount inclusive, because each detail window
    // comes after the panorama.
    if (nIndex < 0 || nIndex > RegionCount(nMode))
        return QRect();
    switch (nMode) {
    case 1: {
        // In mode 1 the panorama and three details form a 2x2 grid: index 3 gives nCol 1 and nLine
        // 1, the bottom-right quarter.
        const int nCol = nIndex % 2, nLine = nIndex / 2;
        return Span(nCol * w / 2, nLine * h / 2, (nCol + 1) * w / 2, (nLine + 1) * h / 2);
    }
    case 2: {
        if (nIndex == 0)
            return Span(0, 0, w * 2 / 3, h * 2 / 3);
        // In mode 2 the panorama takes the top-left 2x2 of a 3x3 grid. The five details fill the L
        // around it: the right column from the top, then the bottom row from the left.
        static const int s_aCol[] = {2, 2, 0, 1, 2}, s_aRow[] = {0, 1, 2, 2, 2};
        const int c = s_aCol[nIndex - 1], r = s_aRow[nIndex - 1];
        return Span(c * w / 3, r * h / 3, (c + 1) * w / 3, (r + 1) * h / 3);
    }
    case 4: {
        // Mode 4 puts the panorama in the strip at the bottom. Above it, a large window on the
        // left sits beside two windows stacked on the right, split at the row line.
        const int nLarge = static_cast<int>(w * kLargeRight);
        switch (nIndex) {
        case 0: return Span(0, nStrip, w, h);
        case 1: return Span(0, 0, nLarge, nStrip);
        case 2: return Span(nLarge, 0, w, nRow);
        default: return Span(nLarge, nRow, w, nStrip);
        }
    }
    case 5: {
        if (nIndex == 0)
            return Span(0, nStrip, w, h);
        // Mode 5 lays six details in two rows of three above the strip. Index 4 gives c 0 and r 1,
        // the left window between the row line and the strip.
        const int c = (nIndex - 1) % 3, r = (nIndex - 1) / 3;
        return Span(c * w / 3, r == 0 ? 0 : nRow, (c + 1) * w / 3, r == 0 ? nRow : nStrip);
    }
    default: return QRect();
    }
}

QImage CSplitTracePainter::Paint(const QImage& image, const QSize& pictureSize) const
{
    int nMode = 0;
    std::array<SplitTraceRegion, kSplitTraceMaxRegions> aRegion;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        nMode = m_nMode;
        aRegion = m_aRegion;
    }
    // An empty pictureSize would make the scale below divide by zero, so the image is returned
    // unchanged.
    if (nMode == 0 || image.isNull() || pictureSize.isEmpty())
        return image;

    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.drawImage(Area(nMode, 0, canvas.size()), image);
    // Regions are in picture pixels; the decoded image may be smaller than the picture.
    const double dX = static_cast<double>(image.width()) / pictureSize.width();
    const double dY = static_cast<double>(image.height()) / pictureSize.height();
    const QRect rcImage = image.rect();
    for (int i = 0; i < RegionCount(nMode); ++i) {
        const SplitTraceRegion& region = aRegion[static_cast<size_t>(i)];
        // Cut to the picture first, so any table the caller hands over maps into the image.
        auto x = [&](int nValue) { return static_cast<int>(std::clamp(nValue, 0, pictureSize.width()) * dX); };
        auto y = [&](int nValue) { return static_cast<int>(std::clamp(nValue, 0, pictureSize.height()) * dY); };
        const int nLeft = x(region.nLeft), nTop = y(region.nTop), nRight = x(region.nRight),
                  nBottom = y(region.nBottom);
        const QRect rcSource = QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop) & rcImage;
        // A region with no area after clamping leaves its window as the black fill.
        if (nRight <= nLeft || nBottom <= nTop || rcSource.isEmpty())
            continue;
        painter.drawImage(Area(nMode, i + 1, canvas.size()), image, rcSource);
    }
    return canvas;
}

} // namespace Lumora
