#pragma once
#include <cstdint>
#include <string>

#include <QString>

namespace Lumora {
class CPreviewExternal;
}

namespace Velmo {

// What one cell of a CPlayerWnd plays: the player object, the channel and, for recordings, the window.
// The player object stays in the cell after its stream failed or ended (the cell shows why) until the
// cell is closed.
struct CPlayerCell
{
    Lumora::CPreviewExternal* pPreview = nullptr;
    std::string strChannelId;
    QString strChannelName;
    int nStreamType = 1;
    bool bPlayback = false;
    int64_t nStartTime = 0; // playback window, seconds since 1970
    int64_t nEndTime = 0;
    bool bCounted = false; // holds one preview count of the channel (live streams only)
    bool bFirstFrame = false;

    bool IsOpen() const { return pPreview != nullptr; }
};

} // namespace Velmo
