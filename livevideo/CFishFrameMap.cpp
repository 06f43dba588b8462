/*
 * Per-show-mode lookups for fisheye cells with no state: a grid frame number translated to the
 * correction's numbering, the number of sub-frames of a mode, and its request mode flag.
 */
#include "livevideo/CFishFrameMap.h"

#include "velmo/FisheyeTypes.h"

namespace Lvw {

int CFishFrameMap::TranslateFrame(int nShowMode, int nFrame)
{
    switch (nShowMode) {
    case 4: return nFrame == 0 ? 1 : 0;
    case 5:
        if (nFrame == 2)
            return 1;
        return nFrame == 1 ? 0 : nFrame;
    // Frame 0 goes last and the others move down one: 0 gives 6, 1 gives 0, 4 gives 3.
    case 12: return nFrame == 0 ? 6 : nFrame - 1;
    case 13:
    case 14:
        if (nFrame == 0)
            return 4;
        // 0 gives 4 and frames 1 to 4 move down one, so 2 gives 1; frames above 4 pass unchanged.
        return nFrame >= 1 && nFrame <= 4 ? nFrame - 1 : nFrame;
    default: return nFrame;
    }
}

int CFishFrameMap::FrameCount(int nShowMode)
{
    const int nViews = Common::FisheyeViewCount(nShowMode);
    if (nViews > 0)
        return nViews;
    // The panoramas have no little frames; the original alone has no frame description at all.
    const bool bPanorama = nShowMode == Common::FISH_SHOW_PANORAMA || nShowMode == Common::FISH_SHOW_PANORAMA_WIDE
                           || nShowMode == Common::FISH_SHOW_DOUBLE_PANORAMA;
    return bPanorama ? 0 : -1;
}

int CFishFrameMap::RequestModeFlag(int nShowMode)
{
    switch (nShowMode) {
    case 4:
    case 8:
    case 11:
    case 12:
    case 14: return 1;
    default: return 0;
    }
}

} // namespace Lvw
