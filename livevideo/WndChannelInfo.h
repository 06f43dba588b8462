#pragma once
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include "velmo/BaseWndInfo.h"
#include "velmo/NativeHandle.h"

namespace Lumora {
class CPreviewExternal;
}
namespace Revana {
class CPlaybackExternal;
}

namespace Lvw {

// The live window's record of one cell: the stream it shows and everything the cell's features read and
// write. A record is in use while pPreview is set. Copyable: handlers that call out work on a copy and write
// it back (QRealMonitorWnd::CopyWndInfoOut).
struct WndChannel_Info_t : public Velmo::BaseWndInfo
{
    // Bits of nChnFlags.
    static const quint32 kChnFlagFisheye = 0x1;
    static const quint32 kChnFlagDeviceType1012 = 0x2;

    int nParam = 0;                  // the caller's value given at opening
    Velmo::NativeWnd hWnd = nullptr; // the cell's drawing surface the stream renders into
    quint32 nChnFlags = 0;
    bool bChnFlag = false;        // the channel reports kind 1
    QString strPlaybackChannelId; // non-empty while the cell plays a recording back
    bool bTalking = false;
    bool bAudio = false;    // the stream's sound is on (kept through a loss, for reopening)
    bool bLocked = false;   // the video is locked by this client
    int nObjectHandle = -1; // the preview's handle: key of every stream result
    int nStreamType = 0;    // 1 main, 2 sub stream 1, 3 sub stream 2
    int nStreamState = 0;   // 0 after the first picture, 2 lost, 3 request timed out
    int nExchanging = 0;    // 1 while a main/sub stream exchange is pending
    int nStreamType2 = 0;   // stream switching: the type before the last switch, or the one switched to
    QString strChannelId;
    QString strDeviceId;       // the channel's device, looked up at opening
    bool bByChannelId = false; // opened by OpenVideoSimple
    int nSimplePlayMode = 0;   // the play mode given to OpenVideoSimple
    QString strChannelName;
    int nChannelExtra = -1; // the channel's position within its device
    int nDisplayType = 3;   // 0 kind-1 channel, 2 device type 1012, else 3
    Lumora::CPreviewExternal* pPreview = nullptr;
    bool bAlarmConfirm = false; // the cell shows an alarm awaiting confirmation
    QString strBindChannelId;   // channel of that alarm
    int nAlarmCountdown = -1;
    int nAlarmKind = -1;
    QString strAlarmText;
    qint64 nAlarmValue = 0;
    bool bOpenMark = false;
    bool bRecordBtn = true; // the toolbar offers local recording for this cell
    int nSmartTrack = 0;    // 1 while smart tracking runs
    QString strDisplayCode; // code shown and counted; the channel id stands in when empty
    bool bRoute = false;    // the relay-route flag given at opening
    QString strRoute1;
    QString strRoute2;
    QString strRoute3;
    // The cell's stream is counted in the preview counts under strCountedName (from its "stream obtained"
    // result until it closes or is lost), so every count taken is given back exactly once.
    bool bPreviewCounted = false;
    QString strCountedName;
    // PTZ: the speed of the cell's movements (1 to 8), the guard preset and the presets by number, as the
    // PTZ service last listed them for the channel.
    int nPtzSpeed = 4;
    int nGuardPrePoint = -1;
    QString strGuardPrePointName;
    QMap<int, QString> mapPrePoint;
    // Sound and talk: the operator may hear the cell's sound; the kind of the cell's talk (Vocel::Talk_Type_e,
    // 1 device, 2 channel, 4 through a device of kind 10).
    bool bAudioRight = true;
    int nTalkType = 1;
    // Local recording and quick playback: the stream's manufacturer code (from its first part), when the
    // last local recording started, and the cell's instant playback (made by the playback service while
    // the cell plays its channel's recent recordings back; strPlaybackChannelId is set with it).
    int nStreamManufacture = 0;
    QDateTime recordStartTime;
    Revana::CPlaybackExternal* pPlayback = nullptr;
    // Intelligent-video overlays of the stream: rules and objects shown (1) or hidden (0).
    int nIvsRuleShow = 0;
    int nIvsObjShow = 0;
    // Fisheye: the stream's fisheye description as it came (A radius, B and C the circle's centre, D the
    // lens's field of view, E the mount the camera reports), whether correction was started on this
    // stream before, and the cell's fisheye capability (0 for a usable description, -1 before one).
    quint16 nFishA = 0;
    quint16 nFishB = 0;
    quint16 nFishC = 0;
    qint32 nFishD = 0;
    qint32 nFishE = 0;
    bool bFishStartedBefore = false;
    int nFishCapability = -1;
    // Right-click menu: the cell is marked as an alarm window.
    bool bAlarmWnd = false;

    // The code the cell is shown and counted under.
    QString NameForCount() const { return strDisplayCode.isEmpty() ? strChannelId : strDisplayCode; }
    bool IsPlayingBack() const { return !strPlaybackChannelId.isEmpty(); }

    // Back to an empty cell: every stream field returns to its default; the cell index, the fisheye and
    // split-trace state of the base, the instant playback, the alarm mark and the alarm-window mark are kept.
    void ResetStream()
    {
        WndChannel_Info_t empty;
        empty.nWndIndex = nWndIndex;
        empty.nFishMountMode = nFishMountMode;
        empty.nFishShowMode = nFishShowMode;
        empty.bFishOpen = bFishOpen;
        empty.nSplitTraceMode = nSplitTraceMode;
        empty.strPlaybackChannelId = strPlaybackChannelId;
        empty.pPlayback = pPlayback;
        empty.bRecordBtn = bRecordBtn;
        empty.bAlarmConfirm = bAlarmConfirm;
        empty.strBindChannelId = strBindChannelId;
        empty.nAlarmCountdown = nAlarmCountdown;
        empty.nAlarmKind = nAlarmKind;
        empty.strAlarmText = strAlarmText;
        empty.nAlarmValue = nAlarmValue;
        empty.bAlarmWnd = bAlarmWnd;
        *this = empty;
    }
    void ClearAlarmConfirm()
    {
        bAlarmConfirm = false;
        strBindChannelId.clear();
        nAlarmCountdown = -1;
        nAlarmKind = -1;
        strAlarmText.clear();
        nAlarmValue = 0;
    }
};

} // namespace Lvw
