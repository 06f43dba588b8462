#include "livevideo/CFishFrameMap.h"

namespace Lvw {

int CFishFrameMap::TranslateFrame(int nShowMode, int nFrame)
{
    switch (nShowMode) {
    case 4: return nFrame == 0 ? 1 : 0;
    case 5:
        if (nFrame == 2)
            return 1;
        return nFrame == 1 ? 0 : nFrame;
    case 12: return nFrame == 0 ? 6 : nFrame - 1;
    case 13:
    case 14:
        if (nFrame == 0)
            return 4;
        return nFrame >= 1 && nFrame <= 4 ? nFrame - 1 : nFrame;
    default: return nFrame;
    }
}

int CFishFrameMap::FrameCount(int nShowMode)
{
    switch (nShowMode) {
    case 2:
    case 3:
    case 5: return 0;
    case 4: return 1;
    case 6:
    case 9: return 2;
    case 7:
    case 8: return 3;
    case 10:
    case 11: return 4;
    case 12: return 6;
    case 13:
    case 14: return 8;
    default: return -1;
    }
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
