#pragma once
#include <QMetaType>
#include <QPoint>
#include <QVector>

namespace Common {

// The correction layouts of a fisheye cell ("show modes"). "Main" is the big frame of a layout, the
// numbered views are perspective views steered like PTZ cameras; a panorama unrolls the whole circle
// (ceiling and ground mounts) or its 180-degree front (wall mount).
enum FISH_SHOWMODES_BASE
{
    FISH_SHOW_NONE = 0,
    FISH_SHOW_ORIGINAL = 1,        // the fisheye picture as the camera sends it
    FISH_SHOW_PANORAMA = 2,        // one panorama
    FISH_SHOW_PANORAMA_WIDE = 3,   // one panorama reaching further down (ceiling) or tilted (wall)
    FISH_SHOW_ORIGINAL_1 = 4,      // the original beside one view
    FISH_SHOW_DOUBLE_PANORAMA = 5, // the panorama in two halves, one above the other
    FISH_SHOW_PANORAMA_2 = 6,      // 1 + 2: panorama over two views
    FISH_SHOW_PANORAMA_3 = 7,      // 1 + 3: panorama over three views
    FISH_SHOW_ORIGINAL_3 = 8,      // 1 + 3: original over three views
    FISH_SHOW_ORIGINAL_2 = 9,      // 1 + 2: original over two views
    FISH_SHOW_PANORAMA_4 = 10,     // 1 + 4: panorama over four views
    FISH_SHOW_ORIGINAL_4 = 11,     // 1 + 4: original over four views
    FISH_SHOW_ORIGINAL_6 = 12,     // 1 + 6: original over two rows of three views
    FISH_SHOW_PANORAMA_8 = 13,     // 1 + 8: panorama in the middle of eight views
    FISH_SHOW_ORIGINAL_8 = 14,     // 1 + 8: original in the middle of eight views
    FISH_SHOW_COUNT
};

// The number of perspective views a show mode lays out beside its main frame (the grid's frame rule,
// the correction's view count): 0 for the original, the panoramas and unknown modes.
inline int FisheyeViewCount(int nShowMode)
{
    switch (nShowMode) {
    case FISH_SHOW_ORIGINAL_1: return 1;
    case FISH_SHOW_PANORAMA_2:
    case FISH_SHOW_ORIGINAL_2: return 2;
    case FISH_SHOW_PANORAMA_3:
    case FISH_SHOW_ORIGINAL_3: return 3;
    case FISH_SHOW_PANORAMA_4:
    case FISH_SHOW_ORIGINAL_4: return 4;
    case FISH_SHOW_ORIGINAL_6: return 6;
    case FISH_SHOW_PANORAMA_8:
    case FISH_SHOW_ORIGINAL_8: return 8;
    default: return 0;
    }
}

} // namespace Common

namespace Velmo {

// Mounting kinds of a fisheye camera.
enum FisheyeMount_e
{
    FisheyeMount_Ceiling = 1,
    FisheyeMount_Wall = 2,
    FisheyeMount_Ground = 3,
};

// A state notification of the fisheye drawing object (CFisheyeRealizer::sgnNotifyFisheyeState).
struct FisheyeParam_s
{
    enum Kind
    {
        Kind_FramesChanged = 1, // the layout's frames changed (mode set, size changed): fetch them again
        Kind_Available = 2,     // bFlag: the stream's fisheye information is (or is no longer) usable
        Kind_MouseTracking = 3, // bFlag: the cell should report mouse moves (correction running)
        Kind_ViewMoved = 4,     // a view was steered: its outline in the original moved
        Kind_FloatWindow = 5,   // bFlag: the cell's floating window shows
    };
    int nObjectHandle = -1;
    int nKind = 0;
    bool bFlag = false;
    int nValue = 0; // the frame a notification is about, or 0
};

// The stream's description of its fisheye picture, in picture pixels.
struct FisheyeLens_s
{
    int nRadius = 0;  // radius of the fisheye circle
    int nCenterX = 0; // centre of the circle
    int nCenterY = 0;
    int nFovCenti = 0; // field of view of the lens in hundredths of a degree; 0: 180 degrees
    int nMount = 0;    // mount the camera reports (FisheyeMount_e), 0: none

    bool IsUsable() const { return nRadius > 0 && nCenterX > 0 && nCenterY > 0; }
};

// A request to the correction of one cell (CFisheyeRealizer::ControlFishEye / GetFishEyePtzInfo), as the
// play window's gestures make them.
struct FisheyeControl_s
{
    enum Operation
    {
        Op_ZoomIn = 1, // nValue wheel steps
        Op_ZoomOut = 2,
        Op_TiltDown = 3, // nValue in 1/128 degree
        Op_TiltUp = 4,
        Op_PanLeft = 5, // nValue in 1/128 degree
        Op_PanRight = 6,
        Op_Move = 32,        // kind 18: keep moving by (nX, nY) per frame, (0, 0) stops; otherwise go to (nX, nY)
        Op_GetPosition = 33, // answers the frame's position in nX, nY (tenths of a degree: pan, tilt)
        Op_HitTest = 34,     // (nX, nY) a point of the cell; nResult 1 when it falls in the frame's outline
    };
    static const int kMoveContinuous = 18;

    int nOperation = 0;
    int nFrame = 0;
    int nValue = 0;
    int nX = 0;
    int nY = 0;
    int nResult = 0;
};

} // namespace Velmo

Q_DECLARE_METATYPE(Velmo::FisheyeParam_s)
Q_DECLARE_METATYPE(Common::FISH_SHOWMODES_BASE)
