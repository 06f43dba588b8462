#include "CSimFisheyeLens.h"

#include "CSimSnapshotRenderer.h"

#include <algorithm>
#include <cmath>

namespace PyrandelSim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfFov = kPi / 180.0 * (CSimFisheyeLens::kFovCenti / 200.0);
constexpr int32_t kBlack = -1;
constexpr int32_t kSurround = -2;
const QRgb kFloorColour = qRgb(40, 22, 70);
// The lens's edge is the horizon; at 60 degrees off the axis the view reaches the scene's side edges.
constexpr double kSceneEdgeDeg = 60.0;
// The ceiling camera's room reaches this far from under the camera, in scene widths and heights (the
// floor picture repeats to its walls).
constexpr double kRoomHalf = 0.7;

// The colour of a room's wall dHeightShare of the camera's height over the floor, at dAlong (scene
// pixels) along the wall: cool plaster, a warmer skirting, cold windows, as a thermal camera shows them.
QRgb WallColour(double dHeightShare, double dAlong, double dCameraHeight)
{
    if (dHeightShare < 0.04)
        return CSimSnapshotRenderer::Heat(0.26).rgb();
    const double dPeriod = dCameraHeight * 0.9;
    const double dAt = std::fmod(std::abs(dAlong), dPeriod) / dPeriod;
    if (dHeightShare > 0.3 && dHeightShare < 0.75 && dAt > 0.3 && dAt < 0.7)
        return CSimSnapshotRenderer::Heat(0.04).rgb();
    return CSimSnapshotRenderer::Heat(0.14 - 0.06 * dHeightShare).rgb();
}

} // namespace

CSimFisheyeLens::CSimFisheyeLens(QSize size, int nMount)
    : m_size(size)
    , m_nMount(nMount == kMountWall ? kMountWall : kMountCeiling)
{
    m_nCenterX = size.width() / 2;
    m_nCenterY = size.height() / 2;
    m_nRadius = std::max(1, std::min(size.width(), size.height()) / 2 - 2);
    m_dHeight = (size.width() / 2.0) / std::tan(kSceneEdgeDeg * kPi / 180.0);
    const size_t nPixels = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height());
    m_vecIndex.assign(nPixels, kBlack);
    m_vecSurround.assign(nPixels, kFloorColour);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double dDx = x + 0.5 - m_nCenterX;
            const double dDy = y + 0.5 - m_nCenterY;
            if (dDx * dDx + dDy * dDy > double(m_nRadius) * m_nRadius)
                continue;
            const size_t nAt = static_cast<size_t>(y) * size.width() + x;
            QPointF ptScene;
            int32_t nIndex = kSurround;
            if (ScenePoint(QPointF(x + 0.5, y + 0.5), ptScene)) {
                const int nSx = static_cast<int>(std::floor(ptScene.x()));
                const int nSy = static_cast<int>(std::floor(ptScene.y()));
                if (nSx >= 0 && nSy >= 0 && nSx < size.width() && nSy < size.height())
                    nIndex = nSy * size.width() + nSx;
                else if (m_nMount == kMountCeiling)
                    nIndex = RoomPoint(ptScene, m_vecSurround[nAt]);
            } else if (m_nMount == kMountCeiling) {
                m_vecSurround[nAt] = WallColour(1.0, 0.0, m_dHeight); // towards the horizon: high on a wall
            }
            m_vecIndex[nAt] = nIndex;
        }
    }
}

int32_t CSimFisheyeLens::RoomPoint(const QPointF& ptFloor, QRgb& rgbWall) const
{
    // Inside the room the floor picture repeats (its tiles are laid to repeat without a seam); beyond
    // it the ray met a wall first, at a height that falls as the floor point moves away.
    const double dW = m_size.width();
    const double dH = m_size.height();
    const double dDx = ptFloor.x() - dW / 2.0;
    const double dDy = ptFloor.y() - dH / 2.0;
    const double dReachX = kRoomHalf * dW / std::max(1e-9, std::abs(dDx));
    const double dReachY = kRoomHalf * dH / std::max(1e-9, std::abs(dDy));
    const double dReach = std::min(dReachX, dReachY); // share of the way to the floor point at the wall
    if (dReach >= 1.0) {
        const int nSx = static_cast<int>(std::floor(ptFloor.x() - std::floor(ptFloor.x() / dW) * dW));
        const int nSy = static_cast<int>(std::floor(ptFloor.y() - std::floor(ptFloor.y() / dH) * dH));
        return std::min(nSy, m_size.height() - 1) * m_size.width() + std::min(nSx, m_size.width() - 1);
    }
    const double dAlong = dReachX < dReachY ? dDy * dReach : dDx * dReach;
    rgbWall = WallColour(1.0 - dReach, dAlong, m_dHeight);
    return kSurround;
}

bool CSimFisheyeLens::ScenePoint(const QPointF& ptPicture, QPointF& ptScene) const
{
    const double dDx = ptPicture.x() - m_nCenterX;
    const double dDy = ptPicture.y() - m_nCenterY;
    const double dR = std::sqrt(dDx * dDx + dDy * dDy);
    if (dR > m_nRadius)
        return false;
    const double dTheta = dR / m_nRadius * kHalfFov;
    if (dTheta >= 89.0 * kPi / 180.0)
        return false; // the horizon: the floor never ends
    const double dDistance = m_dHeight * std::tan(dTheta);
    const double dCos = dR > 0 ? dDx / dR : 1.0;
    const double dSin = dR > 0 ? dDy / dR : 0.0;
    ptScene = QPointF(m_size.width() / 2.0 + dDistance * dCos, m_size.height() / 2.0 + dDistance * dSin);
    return true;
}

QPointF CSimFisheyeLens::PicturePoint(const QPointF& ptFloor, double dAbove) const
{
    const double dDx = ptFloor.x() - m_size.width() / 2.0;
    const double dDy = ptFloor.y() - m_size.height() / 2.0;
    const double dDistance = std::sqrt(dDx * dDx + dDy * dDy);
    // Things reaching up to the camera's height are cut off just below it.
    const double dTheta = std::atan2(dDistance, std::max(1.0, m_dHeight - dAbove));
    const double dR = dTheta / kHalfFov * m_nRadius;
    const double dCos = dDistance > 0 ? dDx / dDistance : 1.0;
    const double dSin = dDistance > 0 ? dDy / dDistance : 0.0;
    return QPointF(m_nCenterX + dR * dCos, m_nCenterY + dR * dSin);
}

QTransform CSimFisheyeLens::TopTransform(const QPointF& ptFloor, double dHeight) const
{
    // A thing right under the camera is seen from above; it is laid towards the bottom of the picture.
    const QPointF ptTop = PicturePoint(ptFloor, dHeight);
    const QPointF ptOut = ptTop - QPointF(m_nCenterX, m_nCenterY);
    const double dAngle = std::hypot(ptOut.x(), ptOut.y()) > 0.5 ? std::atan2(ptOut.y(), ptOut.x()) : kPi / 2;
    // The drawing's up (0, -1) turned to point away from the centre.
    QTransform transform;
    transform.translate(ptTop.x(), ptTop.y());
    transform.rotateRadians(dAngle + kPi / 2);
    return transform;
}

QTransform CSimFisheyeLens::UprightTransform(const QPointF& ptFloor, double dHeight, double dDrawnHeight) const
{
    const QPointF ptFeet = PicturePoint(ptFloor, 0.0);
    const QPointF ptTop = PicturePoint(ptFloor, dHeight);
    const QPointF ptMiddle = PicturePoint(ptFloor, dHeight / 2.0);
    const QPointF ptOut = ptMiddle - QPointF(m_nCenterX, m_nCenterY);
    const double dAngle = std::hypot(ptOut.x(), ptOut.y()) > 0.5 ? std::atan2(ptOut.y(), ptOut.x()) : kPi / 2;
    // Along the radius the thing reaches from its feet to its top; across, a length at mid height turns
    // the view by length / distance, which the picture shows at the middle's radius.
    const double dDistance = std::max(
        1.0, std::hypot(ptFloor.x() - m_size.width() / 2.0, ptFloor.y() - m_size.height() / 2.0));
    const double dAcross = std::hypot(ptOut.x(), ptOut.y()) / dDistance;
    const double dDrawn = std::max(1e-6, dDrawnHeight);
    const double dAlong = std::hypot(ptTop.x() - ptFeet.x(), ptTop.y() - ptFeet.y());
    QTransform transform;
    transform.translate(ptFeet.x(), ptFeet.y());
    transform.rotateRadians(dAngle + kPi / 2);
    transform.scale(std::max(1e-3, dHeight * dAcross / dDrawn), std::max(1e-3, dAlong / dDrawn));
    return transform;
}

void CSimFisheyeLens::Apply(const QImage& scene, QImage& picture) const
{
    if (picture.size() != m_size || picture.format() != QImage::Format_RGB32)
        picture = QImage(m_size, QImage::Format_RGB32);
    const QImage source = scene.format() == QImage::Format_RGB32 ? scene : scene.convertToFormat(QImage::Format_RGB32);
    if (source.size() != m_size) {
        picture.fill(Qt::black);
        return;
    }
    const int nWidth = m_size.width();
    for (int y = 0; y < m_size.height(); ++y) {
        QRgb* pOut = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const int32_t* pIndex = m_vecIndex.data() + static_cast<size_t>(y) * nWidth;
        const QRgb* pSurround = m_vecSurround.data() + static_cast<size_t>(y) * nWidth;
        for (int x = 0; x < nWidth; ++x) {
            const int32_t n = pIndex[x];
            if (n >= 0)
                pOut[x] = reinterpret_cast<const QRgb*>(source.constScanLine(n / nWidth))[n % nWidth];
            else
                pOut[x] = n == kSurround ? pSurround[x] : qRgb(0, 0, 0);
        }
    }
}

std::string CSimFisheyeLens::Header() const
{
    return std::to_string(m_nRadius) + "," + std::to_string(m_nCenterX) + "," + std::to_string(m_nCenterY) + ","
           + std::to_string(kFovCenti) + "," + std::to_string(m_nMount);
}

} // namespace PyrandelSim
