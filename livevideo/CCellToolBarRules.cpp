/*
 * Holds the toolbar rules that need no widget: button lists per use type and client type, codec
 * names for decoder types, and the stream title with its shortening. StreamText builds the title
 * from CodecName, and ShortenTitle measures it only through the width function it is given.
 */
#include "livevideo/CCellToolBarRules.h"

namespace Lvw {

namespace {
// Characters given back from the first one that does not fit, so the "..." has room.
const int kEllipsisRoom = 4;
} // namespace

// For example, use type 1 on client 3 gives 11 ids ending in Fix, UploadWorkdesk and
// ViewOperation, while client 1 gives 10 ending in ShareVideo and Fix.
std::vector<int> CCellToolBarRules::ButtonIds(int nUseType, int nClientType)
{
    switch (nUseType) {
    case 0: return {Btn_Close, Btn_Talk};
    case 1: {
        std::vector<int> vecId{Btn_Close,  Btn_PicSearch, Btn_Confirm, Btn_Capture,
                               Btn_Record, Btn_Talk,      Btn_Audio,   Btn_QuickPlay};
        if (!IsWorkdeskClient(nClientType))
            vecId.push_back(Btn_ShareVideo);
        vecId.push_back(Btn_Fix);
        if (IsWorkdeskClient(nClientType)) {
            vecId.push_back(Btn_UploadWorkdesk);
            vecId.push_back(Btn_ViewOperation);
        }
        return vecId;
    }
    case 2: return {Btn_Close, Btn_Audio};
    case 3: return {Btn_Close, Btn_Capture, Btn_Record, Btn_Audio};
    case 4: return {Btn_Close, Btn_Record, Btn_Audio, Btn_Talk};
    case 5: return {};
    case 6: return {Btn_Talk};
    default: return {Btn_Close};
    }
}

// Several decoder types share one name: 2, 4 and 8 are all "H.264".
QString CCellToolBarRules::CodecName(int nDemuxDecType)
{
    switch (nDemuxDecType) {
    case 1: return "MPEG4";
    case 2:
    case 4:
    case 8: return "H.264";
    case 3:
    case 6: return "MJPEG";
    case 7: return "AVS";
    case 9: return "MPEG2";
    case 10: return "VNC";
    case 11: return "SVAC";
    case 12: return "H.265";
    default: return QString();
    }
}

QString CCellToolBarRules::StreamText(int nDemuxDecType, bool bKnown, int nWidth, int nHeight, double dBitRate)
{
    const long long nBitRate = static_cast<long long>(dBitRate);
    // !(dBitRate > 0) also rejects NaN; the rate is truncated, so 2048.7 shows as 2048kbps.
    if (!bKnown || nWidth < 1 || nHeight < 1 || !(dBitRate > 0))
        return QString();
    const QString strCodec = CodecName(nDemuxDecType);
    const QString strCodecPart = strCodec.isEmpty() ? QString() : strCodec + ", ";
    return strCodecPart + QString("%1*%2, %3kbps").arg(nWidth).arg(nHeight).arg(nBitRate);
}

// For example, with "H.264, 1280*720, 2048kbps" and the first prefix too wide at 12 characters,
// the cut is at 8, the last comma at or before it is at 5, and the result is "H.264...".
QString CCellToolBarRules::ShortenTitle(const QString& strText, int nWidth,
                                        const std::function<int(const QString&)>& fnWidth)
{
    int nTooLong = -1;
    for (int n = 1; n <= strText.size(); ++n) {
        if (fnWidth(strText.left(n)) > nWidth) {
            nTooLong = n;
            break;
        }
    }
    if (nTooLong < 0)
        return strText;
    // When the first character that does not fit is among the first four, nothing is left and the
    // title is empty.
    const int nCut = nTooLong - kEllipsisRoom;
    if (nCut < 1)
        return QString();
    const int nComma = strText.lastIndexOf(',', nCut);
    if (nComma < 0)
        return QString();
    return strText.left(nComma) + "...";
}

} // namespace Lvw
