#pragma once
#include <vector>

#include <QMap>
#include <QString>

namespace Lvw {

// What the right-click menu of a live cell knows when it is built: the facts of the cell (read from a copy
// of its record), of the window and of the menu itself. Plain values, so the rules can be driven by a
// table without a display. CLiveMenuFactsReader fills it from a live window.
struct LiveMenuFacts_t
{
    // The window.
    bool bTouring = false;    // either tour flag of the window is set
    bool bOperEnabled = true; // the platform connection is up
    bool bFullScreen = false; // the window shows full screen
    bool bLocateDisabled = false;
    bool bAnyCellBusy = false; // some cell of the 64 plays, requests or plays back
    int nClientType = 0;
    int nUserDefineValue = 0; // not read by the rules; carried for the play-mode command

    // The cell.
    int nVideoState = 0; // the preview's video state, 0 without one (3 is playing)
    bool bHasPreview = false;
    bool bMulticast = false;       // the preview is a multicast stream
    bool bPlaybackIdSet = false;   // the cell's playback channel id is not empty
    bool bHasPlayback = false;     // the cell has an instant-playback object
    int nPlaybackState = 0;        // of that object; 0 without one
    bool bReversePlayback = false; // the instant playback plays backwards
    bool bByChannelId = false;     // opened by channel id alone
    int nStreamState = 0;          // non-zero: a stream request is pending or the stream was lost
    QString strChannelId;
    bool bChnFlag = false;
    quint32 nChnFlags = 0; // bit 0: fisheye channel
    int nParam = 0;
    bool bAudio = false;         // sound on (0 without a preview)
    bool bTalking = false;       // talk runs (0 without a preview)
    bool bTalkKindCloses = true; // the talk kind is 1 or 4 (counts as matching without a preview)
    int nStreamType = 1;         // 1 without a preview
    int nPlayMode = 0;           // 0 without a preview
    bool bRecording = false;     // local recording runs (of the playback when playing back)
    bool bLocalRecordAllowed = false;
    bool bRemoteRecording = false;
    bool bAlarmWnd = false; // the cell is marked as an alarm window
    bool bFishOpen = false;
    int nFishMountMode = 0; // 1 in-ceiling, 2 wall, 3 ground
    int nFishShowMode = 0;
    int nScreenMode = 0;  // the cell's split-trace screen mode: 0 none, 1, 2, 4 or 5
    int nSplitLayout = 0; // the split-trace layout of the cell
    // Presets of the PTZ channel: the guard preset (number < 0: none) and the presets by number.
    int nGuardPrePoint = -1;
    QString strGuardPrePointName;
    QMap<int, QString> mapPrePoint;

    // Services and rights.
    bool bHasGroupManager = false;
    bool bHasLoginManager = false;
    bool bSubStream2Device = false; // the channel and its device were found and the device kind is not 9 or 10
    // The channel's sub-stream right (0 both, the platform says nothing more; 1 none; 2 sub stream 1 only;
    // 3 both) and whether it streams sound; a channel the directory does not know counts as 0 and silent.
    int nSubStreamRight = 0;
    bool bChannelAudio = false;
    bool bLinkCaseService = false; // the user has the sub-service "tz"
    bool bViolateService = false;  // the user has the sub-service "sca"
    bool bPlaybackRight = false;   // the menu right "vsl_002002" (held without a login manager)
    bool bPlaybackJump = false;    // the client offers the jump to the playback module
    // The modules the client has beside this one (Velmo::PluginJump_Param::HasModule): an entry that hands
    // its work to a module is offered only where that module is there to take it.
    bool bPlaybackModule = false;  // "playback": takes "Switch to Playback"
    bool bCaseModule = false;      // "caseLink": takes the snapshot linked to a case
    bool bViolationModule = false; // "violation": takes "Submit Violate Event"
    bool bAlarmWndModule = false;  // "alarmWindow": marks cells as alarm windows and fills them

    // The menu's own switches.
    bool bAlarmWndEntry = true;
    bool bEmbedded = false;
    bool bSuperviseEntry = false;
    bool bIllegalEntry = false;
    bool bPlaybackSwitchEntry = true;

    bool IsPlaying() const { return nVideoState == 3; }
    bool IsPlayingBack() const { return bPlaybackIdSet && bHasPlayback && nPlaybackState != 0; }
};

// One line of the menu: an entry, a separator or a submenu holder with its entries. Texts are the English
// source texts, translated when the menu renders them; icons are file names of the live window's skin.
struct LiveMenuEntry_t
{
    enum Kind_e
    {
        Kind_Action,
        Kind_Separator,
        Kind_SubMenu,
        // The fisheye display popup: a kept menu of the host's, not built from entries.
        Kind_FishDisplayPopup,
        // The split-trace mode popup (CSplitTraceMenuDlg): a kept menu, set to the cell's screen mode.
        Kind_SplitTracePopup
    };
    Kind_e eKind = Kind_Action;
    int nId = -1; // the identifier carried in the action's data; -1: none
    QString strText;
    QString strObjectName;
    QString strIcon;
    bool bCheckable = false; // only the checked entry of a group is checkable
    bool bChecked = false;
    bool bEnabled = true;
    bool bLiteral = false; // a name of the operator's (a preset), shown untranslated
    std::vector<LiveMenuEntry_t> vecChild;
};

// The rules of the live cell's right-click menu: which entries it offers for a set of facts, in menu order,
// with their identifiers, texts, object names, icons and checked forms. Plain functions; any thread.
class CLiveMenuModel
{
public:
    // Identifiers carried by the entries (and understood by the dispatch, CLiveMenuDispatch).
    enum Id_e
    {
        Id_Close = 1,
        Id_CloseAll = 2,
        Id_LocalRecord = 3,
        Id_Capture = 4,
        Id_ContinueCapture = 5,
        Id_MainStream = 6,
        Id_AssistStream = 7,
        Id_PlayModeRealtime = 8,
        Id_PlayModeFluency = 9,
        Id_Audio = 17,
        Id_Talk = 18,
        Id_TalkOther = 19,
        Id_FullScreen = 20,
        Id_IvsRule = 21,
        Id_IvsObj = 22,
        Id_VideoAdjust = 23,
        Id_PlayModePoise = 25,
        Id_PlayModeUserDefine = 32,
        Id_ThirdStream = 35,
        Id_RemoteRecord = 39,
        Id_FishWall = 40,
        Id_FishCeiling = 41,
        Id_FishGround = 48,
        Id_DisplayType = 53,
        Id_AddFavorite = 56,
        Id_AddAllFavorite = 57,
        Id_SwitchPlayback = 68,
        Id_StopTour = 71,
        Id_AlarmWnd = 72,
        Id_ScreenNormal = 73,
        Id_Screen1And3 = 80,
        Id_Screen1And5 = 81,
        Id_SubmitViolate = 85,
        Id_LocateToTree = 86,
        Id_SuperviseCapture = 87,
        Id_IllegalEntry = 88,
        Id_CaptureLinkCase = 256,
        Id_CaptureEx = 257,
        Id_PrePointBase = 768
    };

    // The menu for these facts, top level first, separators where the menu has them (consecutive ones are
    // left to the menu widget to collapse).
    static std::vector<LiveMenuEntry_t> Build(const LiveMenuFacts_t& facts);

    // The parts of Build, in menu order; each appends its entries.
    static void AddCloseEntries(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddPrePoints(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddSoundAndRecord(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddCaptures(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddStreamAndPlay(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddFisheyeAndScreen(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);
    static void AddTreeScreenPlayback(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut);

    // The client types whose workdesk replaces the alarm window and the playback right.
    static bool IsLightClient(int nClientType) { return nClientType == 3 || nClientType == 4; }
    // The channel's sub-stream right allows sub stream 1 (nSub 1) or sub stream 2 (nSub 2).
    static bool SubStreamAllowed(int nSubStreamRight, int nSub);
    // The screen mode of a split-trace screen-mode entry; -1 for any other identifier.
    static int ScreenModeOf(int nId);
};

} // namespace Lvw
