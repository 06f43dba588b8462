#pragma once
#include <cstdint>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QVector>

#include "velmo/CFisheyeLayout.h"
#include "velmo/FisheyeTypes.h"

namespace Velmo {

// The remap table of a corrected fisheye picture: for every output pixel the source point it shows,
// sampled bilinearly (the four source pixels around the point, weighted in sixteenths of a pixel;
// outside the lens circle: black). Building costs trigonometry per pixel, applying four lookups and
// integer weights per pixel, so the table is built when the picture size, mount or layout change and a
// tile again only when its view is steered. Not thread-safe: one owner (CFisheyeCorrector) guards it.
//
// Lens model: equidistant (r = f * theta), f = radius / (field of view / 2). Camera coordinates: x and
// y along the picture's axes, z along the optical axis (down for a ceiling mount, up for a ground mount,
// forward for a wall mount).
class CFisheyeMap
{
public:
    struct Geometry
    {
        QSize sizeSource;   // pixels of the pictures handed to Apply
        QSize sizeOutput;   // pixels of the corrected picture
        FisheyeLens_s lens; // in source pixels
        int nMount = 1;
        bool operator==(const Geometry& other) const;
        bool operator!=(const Geometry& other) const { return !(*this == other); }
    };

    // Builds the whole table. An unusable geometry (empty sizes, a source less than two pixels wide or
    // high, no lens) gives an empty table.
    void Build(const Geometry& geometry, const QVector<FisheyeTile_s>& vecTile);
    // Builds one tile's part again (the geometry and the other tiles stay).
    void RebuildTile(int nTile, const FisheyeTile_s& tile);
    bool IsBuilt() const { return !m_vecIndex.empty(); }
    const Geometry& GetGeometry() const { return m_geometry; }
    // Number of table builds and tile rebuilds so far (for the rule "rebuilt only on change").
    int BuildCount() const { return m_nBuilds; }

    // The corrected picture of src (converted to RGB32 when it is not). False when no table is built
    // or src is not of the table's source size.
    bool Apply(const QImage& src, QImage& out) const;

    // The source point a point of a tile shows (u, v: 0..1 across the tile, tile pixels sized
    // nWidth x nHeight); false outside the lens.
    static bool SourcePoint(const Geometry& geometry, const FisheyeTile_s& tile, double dU, double dV, int nWidth,
                            int nHeight, QPointF& ptSource);
    // The source point of a camera-space ray; false outside the lens's field of view.
    static bool ProjectRay(const Geometry& geometry, double dX, double dY, double dZ, QPointF& ptSource);
    // The forward ray of a perspective tile, in camera coordinates.
    static void ViewAxes(int nMount, const FisheyeTile_s& tile, double (&forward)[3], double (&right)[3],
                         double (&up)[3]);

private:
    void FillTile(int nTile);

    Geometry m_geometry;
    QVector<FisheyeTile_s> m_vecTile;
    // Per output pixel: the index of the top-left source pixel of the four it blends (never in the last
    // row or column), -1 black; and the point's offset from it in sixteenths, x in the low four bits.
    std::vector<int32_t> m_vecIndex;
    std::vector<uint8_t> m_vecFraction;
    int m_nBuilds = 0;
};

} // namespace Velmo
