#pragma once
#include <array>
#include <mutex>

#include <QImage>
#include <QRect>
#include <QSize>

#include "lumora/SplitTraceRegion.h"

namespace Lumora {

// The split-trace picture of a preview: the stream's picture as a panorama plus, in each detail window of the
// mode's arrangement, the crop of one region of it, all painted into one image of the decoded picture's size
// (which the surface then shows as it shows any picture). Modes as in SplitTraceRegion.h; mode 0 leaves pictures
// alone.
//
// Thread-safe: the GUI thread sets the mode and the regions, the player's thread paints. Regions are cut to the
// picture when painted; a region with nothing left inside it leaves its detail window black.
class CSplitTracePainter
{
public:
    // 0 or -1 for a mode other than 0, 1, 2, 4, 5 (nothing changes then).
    int SetMode(int nMode);
    int Mode() const;
    bool IsOn() const { return Mode() != 0; }
    // The regions, in picture pixels: nCount entries (at most kSplitTraceMaxRegions are taken). 0, or -1 for a
    // null table or a negative count.
    int SetRegions(const SplitTraceRegion* pRegion, int nCount);

    // The arrangement painted from a decoded picture: image holds the whole picture of pictureSize pixels,
    // scaled (regions are scaled with it). Mode 0 or a null image: image itself.
    QImage Paint(const QImage& image, const QSize& pictureSize) const;

    // Areas of an arrangement in a target of size: index 0 the panorama, 1 .. n the detail windows; empty for
    // indexes the mode does not have.
    static QRect Area(int nMode, int nIndex, const QSize& size);
    static int RegionCount(int nMode);

private:
    mutable std::mutex m_mutex;
    int m_nMode = 0;
    std::array<SplitTraceRegion, kSplitTraceMaxRegions> m_aRegion{};
};

} // namespace Lumora
