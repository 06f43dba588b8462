#pragma once
#include <QRectF>
#include <QVector>

namespace Velmo {

// One part of a corrected fisheye picture: where it lies in the output (fractions of the output size)
// and what it shows. Angles in degrees.
struct FisheyeTile_s
{
    enum Kind
    {
        Kind_Original,    // the fisheye circle itself, turned by dPan
        Kind_Panorama,    // a cylindrical unrolling: azimuth dPanoFrom .. + dPanoSpan, turned by dPan
        Kind_Perspective, // a virtual pinhole camera: pan, tilt, horizontal field of view
    };
    int nKind = Kind_Original;
    QRectF rcOutput;
    double dPan = 0.0;  // azimuth (ceiling, ground) or yaw (wall)
    double dTilt = 0.0; // perspective: from the axis (ceiling, ground) or elevation (wall); panorama: tilt
    double dFov = 70.0; // perspective: horizontal field of view
    double dPanoFrom = 0.0;
    double dPanoSpan = 360.0;
    double dPanoNear = 0.0; // panorama rows: from the horizon (0) to dPanoFar degrees below it (ceiling)
    double dPanoFar = 60.0;
};

// The layouts of the fisheye show modes: the tiles of a mode, numbered as the correction numbers its
// frames, and the frame outlines in the play grid's numbering (0 the main frame). Plain rules.
class CFisheyeLayout
{
public:
    static bool IsValidMount(int nMount) { return nMount >= 1 && nMount <= 3; }
    static bool IsValidMode(int nShowMode) { return nShowMode >= 1 && nShowMode <= 14; }
    // Tiles by correction frame number; empty for an unknown mount or mode.
    static QVector<FisheyeTile_s> Tiles(int nMount, int nShowMode);
    // Rectangles (fractions of the output) by grid frame number; empty for an unknown mode.
    static QVector<QRectF> GridRects(int nShowMode);
    // The correction frame number of grid frame nGrid, or -1 when that frame draws nothing itself.
    static int GridToCorrection(int nShowMode, int nGrid);
};

} // namespace Velmo
