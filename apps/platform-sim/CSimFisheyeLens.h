#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

namespace PyrandelSim {

// The lens of a simulated fisheye camera: a ceiling camera looking straight down on its scene, the scene
// picture lying flat below it, filmed through a circular equidistant fisheye (r = f * theta) of 180
// degrees. Straight lines of the scene become the curves a real fisheye makes of them, so a correction
// to a perspective view makes them straight again. The picture is black outside the circle and shows
// a plain floor where the view reaches past the scene.
//
// The remap table is built once per size; Apply only looks up. Read-only after construction, so one
// lens may serve any number of streams.
class CSimFisheyeLens
{
public:
    static constexpr int kFovCenti = 18000;
    static constexpr int kMountCeiling = 1;

    explicit CSimFisheyeLens(QSize size);

    // The scene (RGB32 of the lens's size) as the fisheye films it.
    void Apply(const QImage& scene, QImage& picture) const;

    // The scene point a picture point shows; false outside the circle or past the scene's floor.
    bool ScenePoint(const QPointF& ptPicture, QPointF& ptScene) const;
    // The picture point that shows a scene point (the inverse of ScenePoint).
    QPointF PicturePoint(const QPointF& ptScene) const;

    QSize Size() const { return m_size; }
    int Radius() const { return m_nRadius; }
    int CenterX() const { return m_nCenterX; }
    int CenterY() const { return m_nCenterY; }
    // "A,B,C,D,E" of the X-Fisheye answer header: radius, centre x, centre y, field of view in
    // hundredths of a degree, mount.
    std::string Header() const;

private:
    QSize m_size;
    int m_nRadius = 0;
    int m_nCenterX = 0;
    int m_nCenterY = 0;
    double m_dHeight = 0.0;          // the camera's height over the scene, in scene pixels
    std::vector<int32_t> m_vecIndex; // per picture pixel: scene pixel, -1 black, -2 floor
};

} // namespace PyrandelSim
