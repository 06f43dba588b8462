/*
 * Holds the view tiles of a fisheye picture and turns each decoded picture into the corrected
 * layout. SetMode loads the tiles of a mount and show mode from CFisheyeLayout. Control changes
 * one tile's direction, field or motion and marks that tile dirty. Filter then applies ongoing
 * motions and rebuilds either the whole CFisheyeMap or only the dirty tiles before remapping the
 * image. Every public method takes m_mutex, and Clamp, Steer, HitTest and ApplyMotions run only
 * from inside those methods.
 */
#include "velmo/CFisheyeCorrector.h"

#include <cmath>

namespace Velmo {

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = kPi / 180.0;
const double kUnitsPerDegree = 128.0;   // pan and tilt magnitudes of operations 3 to 6
const double kPositionPerDegree = 10.0; // positions of operations 32 and 33
const double kMotionPerPixel = 0.02;    // degrees per picture per pixel of a continuous move
const double kZoomStep = 0.9;

// Maps any angle into [0, 360): -30 becomes 330 and 725 becomes 5.
double WrapDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

void CFisheyeCorrector::SetLens(const FisheyeLens_s& lens)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lens = lens;
}

FisheyeLens_s CFisheyeCorrector::GetLens() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lens;
}

bool CFisheyeCorrector::SetMode(int nMount, int nShowMode)
{
    // An empty tile list means the mount and mode pair is not supported; the current layout is
    // kept and false returned.
    QVector<FisheyeTile_s> vecTile = CFisheyeLayout::Tiles(nMount, nShowMode);
    if (vecTile.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nMount == m_nMount && nShowMode == m_nShowMode)
        return true; // the views keep where the operator steered them
    m_nMount = nMount;
    m_nShowMode = nShowMode;
    m_vecTile = vecTile;
    // A new layout stops every continuous motion and forces a full map build at the next Filter.
    m_vecMotion = QVector<Motion>(vecTile.size());
    m_vecDirty = QVector<bool>(vecTile.size(), false);
    m_bLayoutChanged = true;
    return true;
}

int CFisheyeCorrector::GetMount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nMount;
}

int CFisheyeCorrector::GetShowMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nShowMode;
}

void CFisheyeCorrector::SetCellSize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sizeCell = size;
}

QVector<FisheyeTile_s> CFisheyeCorrector::GetTiles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecTile;
}

int CFisheyeCorrector::GetBuildCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map.BuildCount();
}

void CFisheyeCorrector::Clamp(FisheyeTile_s& tile) const
{
    tile.dPan = WrapDegrees(tile.dPan);
    // The field of view stays within 20 to 120 degrees for every kind, and pan always wraps.
    tile.dFov = qBound(20.0, tile.dFov, 120.0);
    if (tile.nKind == FisheyeTile_s::Kind_Perspective) {
        // Wall mounts allow 70 degrees of tilt either way; other mounts allow 0 to 85.
        if (m_nMount == FisheyeMount_Wall)
            tile.dTilt = qBound(-70.0, tile.dTilt, 70.0);
        else
            tile.dTilt = qBound(0.0, tile.dTilt, 85.0);
    } else if (tile.nKind == FisheyeTile_s::Kind_Panorama) {
        // Panoramas tilt only on a wall mount, up to 40 degrees either way. Tiles of other kinds
        // never tilt.
        tile.dTilt = m_nMount == FisheyeMount_Wall ? qBound(-40.0, tile.dTilt, 40.0) : 0.0;
    } else {
        tile.dTilt = 0.0;
    }
}

// The caller passes a valid index and already holds m_mutex.
void CFisheyeCorrector::Steer(int nTile, double dPanDeg, double dTiltDeg)
{
    // The halves of a split panorama turn together.
    const bool bAllPanoramas = m_vecTile[nTile].nKind == FisheyeTile_s::Kind_Panorama;
    for (int i = 0; i < m_vecTile.size(); ++i) {
        if (i != nTile && !(bAllPanoramas && m_vecTile[i].nKind == FisheyeTile_s::Kind_Panorama))
            continue;
        m_vecTile[i].dPan += dPanDeg;
        m_vecTile[i].dTilt += dTiltDeg;
        Clamp(m_vecTile[i]);
        m_vecDirty[i] = true;
    }
}

bool CFisheyeCorrector::Control(FisheyeControl_s& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int nTile = request.nFrame;
    if (nTile < 0 || nTile >= m_vecTile.size())
        return false;
    FisheyeTile_s& tile = m_vecTile[nTile];
    // Magnitude only; the operation gives the direction, so nValue 256 and -256 both mean 2
    // degrees.
    const double dDegrees = std::abs(request.nValue) / kUnitsPerDegree;
    switch (request.nOperation) {
    case FisheyeControl_s::Op_ZoomIn:
    case FisheyeControl_s::Op_ZoomOut: {
        if (tile.nKind != FisheyeTile_s::Kind_Perspective)
            return true; // original and panoramas show all they can
        // Each step scales the field by 0.9. Zooming in 2 steps turns 90 degrees into 72.9, and
        // zooming out 2 steps turns it into about 111, before Clamp bounds the result.
        const int nSteps = request.nOperation == FisheyeControl_s::Op_ZoomIn ? request.nValue : -request.nValue;
        tile.dFov *= std::pow(kZoomStep, nSteps);
        Clamp(tile);
        m_vecDirty[nTile] = true;
        return true;
    }
    // The picture follows the pointer: dragging right turns the view left.
    case FisheyeControl_s::Op_PanLeft: Steer(nTile, dDegrees, 0.0); return true;
    case FisheyeControl_s::Op_PanRight: Steer(nTile, -dDegrees, 0.0); return true;
    case FisheyeControl_s::Op_TiltUp: Steer(nTile, 0.0, dDegrees); return true;
    case FisheyeControl_s::Op_TiltDown: Steer(nTile, 0.0, -dDegrees); return true;
    case FisheyeControl_s::Op_Move:
        // A continuous move only stores a per-picture step that ApplyMotions adds at each Filter.
        // For example, nX 50 turns the view 1 degree per picture, and nX and nY of 0 stop it.
        if (request.nValue == FisheyeControl_s::kMoveContinuous) {
            m_vecMotion[nTile].dPanStep = -request.nX * kMotionPerPixel;
            m_vecMotion[nTile].dTiltStep = request.nY * kMotionPerPixel;
            return true;
        }
        // Absolute position in tenths of a degree: nX 900 points the view at pan 90.
        tile.dPan = request.nX / kPositionPerDegree;
        tile.dTilt = request.nY / kPositionPerDegree;
        Clamp(tile);
        m_vecDirty[nTile] = true;
        return true;
    case FisheyeControl_s::Op_GetPosition:
        // Inverse of the absolute move, rounded: a pan of 12.34 degrees reports 123.
        request.nX = int(std::lround(tile.dPan * kPositionPerDegree));
        request.nY = int(std::lround(tile.dTilt * kPositionPerDegree));
        return true;
    case FisheyeControl_s::Op_HitTest: request.nResult = HitTest(nTile, request.nX, request.nY) ? 1 : 0; return true;
    default: return false;
    }
}

bool CFisheyeCorrector::HitTest(int nTile, int nX, int nY) const
{
    // The point must fall on the original picture, and the direction it shows within the view's field.
    const FisheyeTile_s& view = m_vecTile[nTile];
    // Only perspective views can be hit, and only once a cell size is set and the lens is usable.
    if (view.nKind != FisheyeTile_s::Kind_Perspective || m_sizeCell.isEmpty() || !m_lens.IsUsable())
        return false;
    // Only the first Original tile is tested, because the loop body always returns.
    for (const FisheyeTile_s& original : m_vecTile) {
        if (original.nKind != FisheyeTile_s::Kind_Original)
            continue;
        // Tile rectangles are fractions of the cell; they are scaled to the cell pixels the point
        // is given in.
        const QRectF rc(original.rcOutput.left() * m_sizeCell.width(), original.rcOutput.top() * m_sizeCell.height(),
                        original.rcOutput.width() * m_sizeCell.width(),
                        original.rcOutput.height() * m_sizeCell.height());
        if (!rc.contains(nX, nY))
            return false;
        CFisheyeMap::Geometry geometry;
        geometry.lens = m_lens;
        geometry.nMount = m_nMount;
        QPointF ptSource;
        if (!CFisheyeMap::SourcePoint(geometry, original, (nX - rc.left()) / rc.width(), (nY - rc.top()) / rc.height(),
                                      int(rc.width()), int(rc.height()), ptSource))
            return false;
        const double dDx = ptSource.x() - m_lens.nCenterX;
        const double dDy = ptSource.y() - m_lens.nCenterY;
        // The angle from the lens axis grows linearly with distance from the centre. nFovCenti is
        // divided by 100 to get degrees, with 0 taken as 180, so a point at half the radius of a
        // 180-degree lens lies 45 degrees off the axis.
        const double dHalfFov = (m_lens.nFovCenti > 0 ? m_lens.nFovCenti / 100.0 : 180.0) * kDeg / 2.0;
        const double dTheta = std::sqrt(dDx * dDx + dDy * dDy) / m_lens.nRadius * dHalfFov;
        const double dPhi = std::atan2(dDy, dDx);
        const double ray[3] = {std::sin(dTheta) * std::cos(dPhi), std::sin(dTheta) * std::sin(dPhi), std::cos(dTheta)};
        double forward[3], right[3], up[3];
        CFisheyeMap::ViewAxes(m_nMount, view, forward, right, up);
        const double dDot = ray[0] * forward[0] + ray[1] * forward[1] + ray[2] * forward[2];
        // A hit means the angle between the ray and the view's forward axis is within half the
        // view's field. The dot product is bounded so rounding cannot push acos outside its
        // domain.
        return std::acos(qBound(-1.0, dDot, 1.0)) <= view.dFov * kDeg / 2.0;
    }
    return false;
}

void CFisheyeCorrector::ApplyMotions()
{
    // SetMode sizes m_vecMotion and m_vecTile alike, so every index here is valid for Steer.
    for (int i = 0; i < m_vecMotion.size(); ++i) {
        if (m_vecMotion[i].dPanStep != 0.0 || m_vecMotion[i].dTiltStep != 0.0)
            Steer(i, m_vecMotion[i].dPanStep, m_vecMotion[i].dTiltStep);
    }
}

QImage CFisheyeCorrector::Filter(const QImage& image, const QSize& sizePicture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (image.isNull() || m_vecTile.isEmpty() || !m_lens.IsUsable())
        return QImage();
    // The lens is described in picture pixels; the decoded picture may be smaller.
    const QSize sizeFull = sizePicture.isEmpty() ? image.size() : sizePicture;
    const double dScaleX = double(image.width()) / sizeFull.width();
    const double dScaleY = double(image.height()) / sizeFull.height();
    CFisheyeMap::Geometry geometry;
    geometry.sizeSource = image.size();
    geometry.sizeOutput = image.size();
    geometry.nMount = m_nMount;
    geometry.lens = m_lens;
    geometry.lens.nRadius = int(std::lround(m_lens.nRadius * qMin(dScaleX, dScaleY)));
    geometry.lens.nCenterX = int(std::lround(m_lens.nCenterX * dScaleX));
    geometry.lens.nCenterY = int(std::lround(m_lens.nCenterY * dScaleY));

    // Motions run first, so this picture already shows their step and the tiles they mark dirty
    // are rebuilt below.
    ApplyMotions();
    // A changed layout, an unbuilt map, or a new picture size or lens needs a full build. That
    // build covers every tile, so the dirty flags are just cleared.
    if (m_bLayoutChanged || !m_map.IsBuilt() || m_map.GetGeometry() != geometry) {
        m_map.Build(geometry, m_vecTile);
        m_bLayoutChanged = false;
        m_vecDirty.fill(false);
    } else {
        // Otherwise only the tiles steered since the last picture get their part of the map
        // rebuilt.
        for (int i = 0; i < m_vecDirty.size(); ++i) {
            if (m_vecDirty[i])
                m_map.RebuildTile(i, m_vecTile[i]);
        }
        m_vecDirty.fill(false);
    }
    // A failed remap yields a null image, as do a null input, an empty tile list or an unusable
    // lens.
    if (!m_map.Apply(image, m_imgOut))
        return QImage();
    return m_imgOut;
}

} // namespace Velmo
