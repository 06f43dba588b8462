/*
 * Builds and applies a fisheye remap table. Build stores the geometry and tiles, then FillTile
 * walks each tile's output rectangle and asks SourcePoint where each pixel centre comes from.
 * SourcePoint uses ViewAxes for perspective views and ProjectRay for the equidistant lens.
 * FillTile stores, per output pixel, the top-left source pixel index and a sixteenth-pixel offset,
 * and RebuildTile refills one tile over the existing table. Apply then reads only the table and
 * blends four source pixels per output pixel with integer weights.
 */
#include "velmo/CFisheyeMap.h"

#include <cmath>

namespace Velmo {

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;
const double kDefaultFovDeg = 180.0;

double LensHalfFov(const FisheyeLens_s& lens)
{
    // The field of view is in hundredths of a degree: 18000 gives 180 degrees and a half angle of
    // pi/2. Zero or a negative value falls back to 180, and any value is clamped to 10..360
    // degrees.
    const double dFov = lens.nFovCenti > 0 ? lens.nFovCenti / 100.0 : kDefaultFovDeg;
    return qBound(10.0, dFov, 360.0) * kDeg / 2.0;
}

// Four pixels weighted by the point's offset from the first in sixteenths (weights summing to 256). Red
// and blue, then alpha and green, are weighted two channels at a time: each product stays within its
// sixteen bits.
inline QRgb Blend(QRgb nTopLeft, QRgb nTopRight, QRgb nBottomLeft, QRgb nBottomRight, uint32_t nFx, uint32_t nFy)
{
    // The four weights always sum to 256, because (16 - fx + fx) * (16 - fy + fy) = 16 * 16. For
    // example, fx 4 and fy 0 give 192 to the top-left pixel and 64 to the top-right.
    const uint32_t nTL = (16 - nFx) * (16 - nFy);
    const uint32_t nTR = nFx * (16 - nFy);
    const uint32_t nBL = (16 - nFx) * nFy;
    const uint32_t nBR = nFx * nFy;
    const uint32_t kMask = 0x00ff00ffu;
    // Masking leaves red in bits 16..23 and blue in bits 0..7, and each channel's weighted sum is
    // at most 255 * 256, so neither spills into the other. The shift by 8 divides by the weight
    // total.
    const uint32_t nRedBlue = ((nTopLeft & kMask) * nTL + (nTopRight & kMask) * nTR + (nBottomLeft & kMask) * nBL
                               + (nBottomRight & kMask) * nBR)
                              >> 8;
    // Alpha and green are shifted down before weighting; multiplying by weights totalling 256
    // moves them back up into bits 24..31 and 8..15, so no final shift is needed.
    const uint32_t nAlphaGreen = ((nTopLeft >> 8) & kMask) * nTL + ((nTopRight >> 8) & kMask) * nTR
                                 + ((nBottomLeft >> 8) & kMask) * nBL + ((nBottomRight >> 8) & kMask) * nBR;
    return (nRedBlue & kMask) | (nAlphaGreen & ~kMask);
}

void Normalize(double (&v)[3])
{
    const double dLen = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero-length vector is left as it is.
    if (dLen > 0) {
        v[0] /= dLen;
        v[1] /= dLen;
        v[2] /= dLen;
    }
}

} // namespace

bool CFisheyeMap::Geometry::operator==(const Geometry& other) const
{
    // The geometry's mount is compared, but the lens's own nMount field is not.
    return sizeSource == other.sizeSource && sizeOutput == other.sizeOutput && nMount == other.nMount
           && lens.nRadius == other.lens.nRadius && lens.nCenterX == other.lens.nCenterX
           && lens.nCenterY == other.lens.nCenterY && lens.nFovCenti == other.lens.nFovCenti;
}

bool CFisheyeMap::ProjectRay(const Geometry& geometry, double dX, double dY, double dZ, QPointF& ptSource)
{
    const double dRho = std::sqrt(dX * dX + dY * dY);
    // Theta is the ray's angle from the optical axis; the ray's length does not matter, so callers
    // may pass unnormalised rays.
    const double dTheta = std::atan2(dRho, dZ);
    const double dHalfFov = LensHalfFov(geometry.lens);
    if (dTheta > dHalfFov)
        return false;
    // Equidistant mapping: with a 180 degree lens (half angle 90) a ray 45 degrees off the axis
    // lands at half the radius.
    const double dR = dTheta / dHalfFov * geometry.lens.nRadius;
    // A ray on the axis has no direction in the picture plane; its radius is 0 there, so any
    // direction serves.
    const double dCos = dRho > 0 ? dX / dRho : 1.0;
    const double dSin = dRho > 0 ? dY / dRho : 0.0;
    ptSource = QPointF(geometry.lens.nCenterX + dR * dCos, geometry.lens.nCenterY + dR * dSin);
    return true;
}

void CFisheyeMap::ViewAxes(int nMount, const FisheyeTile_s& tile, double (&forward)[3], double (&right)[3],
                           double (&up)[3])
{
    const double dPan = tile.dPan * kDeg;
    const double dTilt = tile.dTilt * kDeg;
    if (nMount == FisheyeMount_Wall) {
        // Yaw about the vertical (y down), elevation up from the horizon.
        forward[0] = std::sin(dPan) * std::cos(dTilt);
        forward[1] = -std::sin(dTilt);
        forward[2] = std::cos(dPan) * std::cos(dTilt);
        right[0] = std::cos(dPan);
        right[1] = 0.0;
        right[2] = -std::sin(dPan);
        up[0] = -std::sin(dPan) * std::sin(dTilt);
        up[1] = -std::cos(dTilt);
        up[2] = -std::cos(dPan) * std::sin(dTilt);
        return;
    }
    // Ceiling and ground: azimuth around the axis, tilt away from it. "Up" of a ceiling view points to
    // the horizon; a ground camera looks up, so its views are turned half a turn.
    const double dSign = nMount == FisheyeMount_Ground ? -1.0 : 1.0;
    // Tilt 0 looks along the optical axis, and tilt 55 turns the view 55 degrees from the axis
    // toward azimuth pan. Right lies in the x-y plane, perpendicular to the azimuth.
    forward[0] = std::sin(dTilt) * std::cos(dPan);
    forward[1] = std::sin(dTilt) * std::sin(dPan);
    forward[2] = std::cos(dTilt);
    up[0] = dSign * std::cos(dTilt) * std::cos(dPan);
    up[1] = dSign * std::cos(dTilt) * std::sin(dPan);
    up[2] = -dSign * std::sin(dTilt);
    right[0] = -dSign * std::sin(dPan);
    right[1] = dSign * std::cos(dPan);
    right[2] = 0.0;
}

bool CFisheyeMap::SourcePoint(const Geometry& geometry, const FisheyeTile_s& tile, double dU, double dV, int nWidth,
                              int nHeight, QPointF& ptSource)
{
    const FisheyeLens_s& lens = geometry.lens;
    switch (tile.nKind) {
    case FisheyeTile_s::Kind_Original: {
        // The lens circle's square, fitted into the tile with its aspect kept, turned about its centre.
        const double dSide = qMin(nWidth, nHeight);
        // x and y are measured in half sides of the tile's largest centred square, so the unit
        // circle in those units is the lens circle fitted into the tile.
        const double dX = (dU * nWidth - nWidth / 2.0) / (dSide / 2.0);
        const double dY = (dV * nHeight - nHeight / 2.0) / (dSide / 2.0);
        const double dA = -tile.dPan * kDeg;
        const double dRx = dX * std::cos(dA) - dY * std::sin(dA);
        const double dRy = dX * std::sin(dA) + dY * std::cos(dA);
        // Points of the tile outside the fitted circle stay black.
        if (dRx * dRx + dRy * dRy > 1.0)
            return false;
        ptSource = QPointF(lens.nCenterX + dRx * lens.nRadius, lens.nCenterY + dRy * lens.nRadius);
        return true;
    }
    case FisheyeTile_s::Kind_Panorama: {
        const double dAz = (tile.dPanoFrom + tile.dPan + dU * tile.dPanoSpan) * kDeg;
        if (geometry.nMount == FisheyeMount_Wall) {
            // A cylinder about the vertical; the band of elevations moves with the tilt.
            const double dTop = std::tan(qBound(-80.0, tile.dPanoFar + tile.dTilt, 80.0) * kDeg);
            const double dBottom = std::tan(qBound(-80.0, tile.dPanoNear + tile.dTilt, 80.0) * kDeg);
            const double dElev = dTop + (dBottom - dTop) * dV; // tan of the elevation
            // A positive elevation gives a negative y, which points up in the picture.
            return ProjectRay(geometry, std::sin(dAz), -dElev, std::cos(dAz), ptSource);
        }
        // A cylinder about the axis: the top row is the horizon (ceiling) or the bottom row (ground).
        const double dRow = geometry.nMount == FisheyeMount_Ground ? 1.0 - dV : dV;
        // The z component is the tangent of the depression below the horizon. Near 0 gives a
        // horizontal ray 90 degrees off the axis, and far 60 gives tan 60, about 1.73, which puts
        // the ray 30 degrees off the axis. The clamp to 0..85 keeps the tangent finite.
        const double dNear = std::tan(qBound(0.0, tile.dPanoNear, 85.0) * kDeg);
        const double dFar = std::tan(qBound(0.0, tile.dPanoFar, 85.0) * kDeg);
        const double dDown = dNear + (dFar - dNear) * dRow;
        const double dSign = geometry.nMount == FisheyeMount_Ground ? -1.0 : 1.0;
        return ProjectRay(geometry, std::cos(dAz), dSign * std::sin(dAz), dDown, ptSource);
    }
    case FisheyeTile_s::Kind_Perspective: {
        double forward[3], right[3], up[3];
        ViewAxes(geometry.nMount, tile, forward, right, up);
        // The focal length in tile pixels makes the tile width span the field of view: a width of
        // 640 with a 90 degree field gives a focal length of 320. The field is clamped to 5..150
        // degrees.
        const double dFocal = (nWidth / 2.0) / std::tan(qBound(5.0, tile.dFov, 150.0) * kDeg / 2.0);
        const double dPx = dU * nWidth - nWidth / 2.0;
        const double dPy = dV * nHeight - nHeight / 2.0;
        double ray[3];
        for (int i = 0; i < 3; ++i)
            ray[i] = forward[i] * dFocal + right[i] * dPx - up[i] * dPy;
        Normalize(ray);
        return ProjectRay(geometry, ray[0], ray[1], ray[2], ptSource);
    }
    default: return false;
    }
}

void CFisheyeMap::Build(const Geometry& geometry, const QVector<FisheyeTile_s>& vecTile)
{
    m_geometry = geometry;
    m_vecTile = vecTile;
    m_vecIndex.clear();
    m_vecFraction.clear();
    // The geometry and tiles are stored even when the table stays empty, so RebuildTile can still
    // update a tile.
    if (geometry.sizeSource.width() < 2 || geometry.sizeSource.height() < 2 || geometry.sizeOutput.isEmpty()
        || !geometry.lens.IsUsable())
        return;
    const size_t nPixels = static_cast<size_t>(geometry.sizeOutput.width()) * geometry.sizeOutput.height();
    // Pixels that no tile covers stay -1 and are drawn black; where rectangles overlap, the later
    // tile wins.
    m_vecIndex.assign(nPixels, -1);
    m_vecFraction.assign(nPixels, 0);
    ++m_nBuilds;
    for (int i = 0; i < m_vecTile.size(); ++i)
        FillTile(i);
}

void CFisheyeMap::RebuildTile(int nTile, const FisheyeTile_s& tile)
{
    // An out-of-range tile number is ignored; without a built table only the tile is stored, and
    // the build count does not change.
    if (nTile < 0 || nTile >= m_vecTile.size())
        return;
    m_vecTile[nTile] = tile;
    if (!IsBuilt())
        return;
    ++m_nBuilds;
    FillTile(nTile);
}

void CFisheyeMap::FillTile(int nTile)
{
    const FisheyeTile_s& tile = m_vecTile[nTile];
    const int nOutW = m_geometry.sizeOutput.width();
    const int nOutH = m_geometry.sizeOutput.height();
    const int nSrcW = m_geometry.sizeSource.width();
    const int nSrcH = m_geometry.sizeSource.height();
    // Edges are rounded to whole output pixels, so neighbouring tiles share an edge without a gap.
    // A left edge at 1/3 of 1920 pixels starts at x 640.
    const int nLeft = qBound(0, int(std::lround(tile.rcOutput.left() * nOutW)), nOutW);
    const int nTop = qBound(0, int(std::lround(tile.rcOutput.top() * nOutH)), nOutH);
    const int nRight = qBound(0, int(std::lround(tile.rcOutput.right() * nOutW)), nOutW);
    const int nBottom = qBound(0, int(std::lround(tile.rcOutput.bottom() * nOutH)), nOutH);
    const int nWidth = nRight - nLeft;
    const int nHeight = nBottom - nTop;
    for (int y = nTop; y < nBottom; ++y) {
        int32_t* pRow = m_vecIndex.data() + static_cast<size_t>(y) * nOutW;
        uint8_t* pFraction = m_vecFraction.data() + static_cast<size_t>(y) * nOutW;
        // u and v are taken at pixel centres; an empty rectangle never enters these loops, so its
        // zero size is never divided by.
        const double dV = (y - nTop + 0.5) / nHeight;
        for (int x = nLeft; x < nRight; ++x) {
            QPointF pt;
            int32_t nIndex = -1;
            uint8_t nFraction = 0;
            if (SourcePoint(m_geometry, tile, (x - nLeft + 0.5) / nWidth, dV, nWidth, nHeight, pt) && pt.x() >= 0
                && pt.y() >= 0 && pt.x() < nSrcW && pt.y() < nSrcH) {
                // Pixel centres lie at half pixels; the four around the point start at the top-left one,
                // kept off the last row and column (a point beyond the last centre takes it at 15/16).
                const int nFx = qBound(0, int(std::lround((pt.x() - 0.5) * 16)), (nSrcW - 1) * 16 - 1);
                const int nFy = qBound(0, int(std::lround((pt.y() - 0.5) * 16)), (nSrcH - 1) * 16 - 1);
                nIndex = (nFy >> 4) * nSrcW + (nFx >> 4);
                // The x fraction goes in the low four bits and the y fraction in the high four.
                nFraction = uint8_t((nFx & 15) | ((nFy & 15) << 4));
            }
            pRow[x] = nIndex;
            pFraction[x] = nFraction;
        }
    }
}

bool CFisheyeMap::Apply(const QImage& src, QImage& out) const
{
    if (!IsBuilt() || src.size() != m_geometry.sizeSource)
        return false;
    // RGB32 and ARGB32 share one 32-bit layout, so both are read directly; any other format is
    // converted first.
    const QImage source = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                              ? src
                              : src.convertToFormat(QImage::Format_RGB32);
    // An output image that is shared is replaced with a new one, so filling it never writes into
    // pixels another QImage holds.
    if (out.size() != m_geometry.sizeOutput || out.format() != QImage::Format_RGB32 || out.isDetached() == false)
        out = QImage(m_geometry.sizeOutput, QImage::Format_RGB32);
    const int nSrcW = source.width();
    const int nOutW = out.width();
    const int nOutH = out.height();
    // Rows of a QImage may be padded: the top-left pixel and the row below are found through the stride.
    const int nStride = source.bytesPerLine() / 4;
    const bool bPacked = nStride == nSrcW;
    const QRgb* pSrc = reinterpret_cast<const QRgb*>(source.constBits());
    for (int y = 0; y < nOutH; ++y) {
        QRgb* pOut = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int32_t* pRow = m_vecIndex.data() + static_cast<size_t>(y) * nOutW;
        const uint8_t* pFraction = m_vecFraction.data() + static_cast<size_t>(y) * nOutW;
        for (int x = 0; x < nOutW; ++x) {
            const int32_t n = pRow[x];
            if (n < 0) {
                pOut[x] = 0xff000000u;
                continue;
            }
            // A packed source is indexed directly; otherwise the index is split into row and
            // column and the row is found through the stride.
            const QRgb* pTop = bPacked ? pSrc + n : pSrc + static_cast<size_t>(n / nSrcW) * nStride + n % nSrcW;
            const uint32_t nFx = pFraction[x] & 15u;
            const uint32_t nFy = pFraction[x] >> 4;
            // The right neighbour is one pixel on, the lower one stride pixels on, and both exist
            // because of the bounds FillTile keeps.
            pOut[x] = Blend(pTop[0], pTop[1], pTop[nStride], pTop[nStride + 1], nFx, nFy);
        }
    }
    return true;
}

} // namespace Velmo
