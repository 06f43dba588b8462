#pragma once
#include <functional>
#include <vector>

#include <QString>

namespace Lvw {

// The rules of a live cell's toolbar that need no widget: which buttons a window of a use type has, the
// stream title (codec, resolution, bit rate) and how a title too wide for the bar is shortened.
// Plain functions; any thread.
class CCellToolBarRules
{
public:
    // Button ids, as the toolbar and its listener know them.
    enum Button_e
    {
        Btn_Close = 0,
        Btn_PicSearch = 1,
        Btn_Confirm = 2,
        Btn_Record = 3,
        Btn_UploadWorkdesk = 4,
        Btn_Capture = 5,
        Btn_Talk = 6,
        Btn_Audio = 7,
        Btn_QuickPlay = 8,
        Btn_Lock = 9,
        Btn_AlarmSend = 10,
        Btn_OpenDoor = 11,
        Btn_CloseDoor = 12,
        Btn_ShareVideo = 13,
        Btn_Fix = 14,
        Btn_ViewOperation = 16
    };

    // The buttons of a window of use type nUseType on a client of type nClientType, in the order they are
    // made; empty for use type 5 (no toolbar).
    static std::vector<int> ButtonIds(int nUseType, int nClientType);
    // Client types 3 and 4 upload pictures to a workdesk and have no share button.
    static bool IsWorkdeskClient(int nClientType) { return nClientType == 3 || nClientType == 4; }

    // The codec's name for the preview's demux/decoder type ("" for an unknown type).
    static QString CodecName(int nDemuxDecType);
    // "MJPEG, 1280*720, 2048kbps"; empty when a value cannot be read (bKnown false), the size is below 1 or
    // the bit rate is not positive. The codec part is left out for an unknown codec.
    static QString StreamText(int nDemuxDecType, bool bKnown, int nWidth, int nHeight, double dBitRate);

    // The title shown for strText in nWidth pixels, widths measured by fnWidth: the whole text when it
    // fits, else the text cut back to a comma (some room kept) and followed by "...", or empty when no
    // comma leaves a usable part.
    static QString ShortenTitle(const QString& strText, int nWidth, const std::function<int(const QString&)>& fnWidth);
};

} // namespace Lvw
