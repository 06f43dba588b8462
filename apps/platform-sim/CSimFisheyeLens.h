#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QTransform>

#include <cstdint>
#include <string>
#include <vector>

namespace PyrandelSim {

// The lens of a simulated fisheye camera: a circular equidistant fisheye (r = f * theta) of 180 degrees
// filming a flat picture that lies square to its axis, at a distance from which the picture's side edges
// are 60 degrees off the axis. Straight lines of that picture become the curves a real fisheye makes of
// them, so a correction to a perspective view makes them straight again. The picture is black outside
// the circle and shows a plain surface where the view reaches past the flat picture (the ceiling camera:
// the floor picture repeated up to the walls of a room, and the walls).
//
// Two mounts, as the camera reports them in its header:
// - wall: the camera looks straight ahead; the flat picture is the room as seen from the camera's place
//   (people upright in it), so the fisheye shows them upright near the centre;
// - ceiling: the camera looks straight down; the flat picture is the floor, and whatever stands on it is
//   painted afterwards through UprightTransform: radial in the circle, head outward, as a ceiling fisheye
//   sees a standing person.
//
// The remap table is built once per size; Apply only looks up. Read-only after construction, so one
// lens may serve any number of streams.
class CSimFisheyeLens
{
public:
    static constexpr int kFovCenti = 18000;
    static constexpr int kMountCeiling = 1;
    static constexpr int kMountWall = 2;

    // nMount: kMountCeiling or kMountWall (anything else counts as the ceiling).
    explicit CSimFisheyeLens(QSize size, int nMount = kMountCeiling);

    // The flat picture (RGB32 of the lens's size) as the fisheye films it.
    void Apply(const QImage& scene, QImage& picture) const;

    // The flat picture's point a picture point shows; false outside the circle or past the flat picture.
    bool ScenePoint(const QPointF& ptPicture, QPointF& ptScene) const;
    // The picture point that shows a point of the flat picture (the inverse of ScenePoint).
    QPointF PicturePoint(const QPointF& ptScene) const { return PicturePoint(ptScene, 0.0); }
    // Ceiling: the picture point of the point dAbove (flat-picture pixels, less than CameraHeight) over
    // the floor point ptFloor.
    QPointF PicturePoint(const QPointF& ptFloor, double dAbove) const;

    // Ceiling: the transform that paints a thing drawn upright (feet at the origin, top at
    // (0, -dDrawnHeight)) standing on the floor point ptFloor, dHeight flat-picture pixels tall: feet
    // where the floor point shows, pointing away from the centre, reaching to where its top shows and as
    // wide as the lens shows it there.
    QTransform UprightTransform(const QPointF& ptFloor, double dHeight, double dDrawnHeight) const;
    // Ceiling: the origin where the top of such a thing shows, turned the same way, not scaled (for a
    // label over a head).
    QTransform TopTransform(const QPointF& ptFloor, double dHeight) const;

    QSize Size() const { return m_size; }
    int Mount() const { return m_nMount; }
    int Radius() const { return m_nRadius; }
    int CenterX() const { return m_nCenterX; }
    int CenterY() const { return m_nCenterY; }
    // The camera's distance from the flat picture (its height over the floor), in flat-picture pixels.
    double CameraHeight() const { return m_dHeight; }
    // "A,B,C,D,E" of the X-Fisheye answer header: radius, centre x, centre y, field of view in
    // hundredths of a degree, mount.
    std::string Header() const;

private:
    QSize m_size;
    int m_nMount = kMountCeiling;
    int m_nRadius = 0;
    int m_nCenterX = 0;
    int m_nCenterY = 0;
    double m_dHeight = 0.0;          // the camera's distance from the flat picture, in its pixels
    // Ceiling: the room's point a floor point beyond the floor picture shows: a pixel of the repeated
    // floor picture, or -2 with the colour of the wall the ray meets first.
    int32_t RoomPoint(const QPointF& ptFloor, QRgb& rgbWall) const;

    std::vector<int32_t> m_vecIndex; // per picture pixel: scene pixel, -1 black, -2 its surround colour
    std::vector<QRgb> m_vecSurround; // per picture pixel: what lies past the flat picture
};

} // namespace PyrandelSim
