/*
 * Turns a plain LiveMenuFacts_t into the ordered list of LiveMenuEntry_t that the live cell's
 * right-click menu shows, without touching any widget. Build calls the Add sections in menu order.
 * Each section appends to one shared vector, and Build puts a separator between sections even when
 * a section adds nothing. The helpers in the unnamed namespace shape single entries: actions,
 * separators, submenu holders and the checked choices of a group. SubStreamAllowed and
 * ScreenModeOf translate the channel's sub-stream right and the screen-mode identifiers, for the
 * rules and for mapping a chosen entry back.
 */
#include "livevideo/CLiveMenuModel.h"

#include <QtGlobal>

// Texts are found by the translation tools in the menu's context and translated when the menu renders them.
#define MENU_TEXT(szText) QT_TRANSLATE_NOOP("Lvw::QRealMonitorMenu", szText)

namespace Lvw {

namespace {

using Entry = LiveMenuEntry_t;

// Texts, object names and icons are taken as Latin-1, which holds the ASCII source texts passed
// through MENU_TEXT. Preset names are set afterwards as QStrings with bLiteral, so they keep any
// character.
Entry Action(int nId, const char* szText, const char* szObjectName = "", const char* szIcon = "")
{
    Entry entry;
    entry.nId = nId;
    entry.strText = QString::fromLatin1(szText);
    entry.strObjectName = QString::fromLatin1(szObjectName);
    entry.strIcon = QString::fromLatin1(szIcon);
    return entry;
}

// A separator carries no id (-1) and no text; only its kind matters.
Entry Separator()
{
    Entry entry;
    entry.eKind = Entry::Kind_Separator;
    return entry;
}

// A holder is an action entry with its kind switched, so it handles text, object name and icon the
// same way. The caller appends its children.
Entry SubMenu(const char* szText, const char* szObjectName = "", const char* szIcon = "", int nId = -1)
{
    Entry entry = Action(nId, szText, szObjectName, szIcon);
    entry.eKind = Entry::Kind_SubMenu;
    return entry;
}

// One entry of a group of which at most one is checked; only that one is made checkable.
Entry Choice(int nId, const char* szText, const char* szObjectName, bool bChecked)
{
    // Example: in the stream-type group with nStreamType 2, only Sub Stream 1 is checkable and
    // checked. Main Stream stays a plain action that still carries its id.
    Entry entry = Action(nId, szText, szObjectName);
    entry.bCheckable = bChecked;
    entry.bChecked = bChecked;
    return entry;
}

// Entries that need a live stream shown normally: not touring, not opened by channel, playing.
bool IsOwnLiveStream(const LiveMenuFacts_t& facts)
{
    return !facts.bTouring && !facts.bByChannelId && facts.IsPlaying();
}

} // namespace

// A touring window gets Stop Tour in place of Close and Close All. Every later section tests
// bTouring, which leaves Full Screen as the only other entry.
std::vector<LiveMenuEntry_t> CLiveMenuModel::Build(const LiveMenuFacts_t& facts)
{
    std::vector<Entry> vecOut;
    AddCloseEntries(facts, vecOut);
    vecOut.push_back(Separator());
    AddPrePoints(facts, vecOut);
    vecOut.push_back(Separator());
    AddSoundAndRecord(facts, vecOut);
    AddCaptures(facts, vecOut);
    vecOut.push_back(Separator());
    // The alarm-window entry needs all five conditions: a client type other than 3 and 4, no tour,
    // no playback channel id, the menu's switch and the alarm-window module. Its text flips on
    // whether the cell is already marked.
    if (!IsLightClient(facts.nClientType) && !facts.bTouring && !facts.bPlaybackIdSet && facts.bAlarmWndEntry
        && facts.bAlarmWndModule)
        vecOut.push_back(Action(Id_AlarmWnd,
                                facts.bAlarmWnd ? MENU_TEXT("Cancel Alarm Window") : MENU_TEXT("Set Alarm Window"),
                                "MENU_ALAEM_WND", "AlarmNormal.svg"));
    vecOut.push_back(Separator());
    AddStreamAndPlay(facts, vecOut);
    vecOut.push_back(Separator());
    AddFisheyeAndScreen(facts, vecOut);
    vecOut.push_back(Separator());
    AddTreeScreenPlayback(facts, vecOut);
    return vecOut;
}

void CLiveMenuModel::AddCloseEntries(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Tour and close exclude each other: a touring window offers only Stop Tour here.
    if (facts.bTouring) {
        vecOut.push_back(Action(Id_StopTour, MENU_TEXT("Stop Tour"), "MENU_STOP_TOUR", "StopNormal.svg"));
        return;
    }
    // Close is offered for a cell with anything in it: a playback channel id, a pending or lost
    // stream request, or any non-zero video state, not only playing (3).
    if (facts.bPlaybackIdSet || facts.nStreamState != 0 || facts.nVideoState != 0)
        vecOut.push_back(Action(Id_Close, MENU_TEXT("Close"), "MENU_CLOSE_VIDEO", "CloseNormal.svg"));
    // Close All depends on the whole window, so it also appears on an empty cell while another
    // cell is busy.
    if (facts.bAnyCellBusy)
        vecOut.push_back(Action(Id_CloseAll, MENU_TEXT("Close All"), "MENU_CLOSE_ALL_VIDEO"));
}

void CLiveMenuModel::AddPrePoints(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Presets need a connected platform, a unicast live stream of the cell's own and the channel
    // flag.
    if (!facts.bOperEnabled || facts.bMulticast || !IsOwnLiveStream(facts) || !facts.bChnFlag)
        return;
    Entry holder = SubMenu(MENU_TEXT("PrePoint"), "MENU_PREPOINT", "", Id_LocateToTree);
    holder.vecChild.push_back(Action(Id_PrePointBase, MENU_TEXT("new PrePoint")));
    // A guard is listed first only with a number of 0 or more and a name. A guard without a name
    // is left to the ordinary list.
    const bool bGuard = facts.nGuardPrePoint >= 0 && !facts.strGuardPrePointName.isEmpty();
    if (bGuard) {
        // Each preset carries Id_PrePointBase plus its number, while new PrePoint carries the base
        // itself. Example: guard 5 named Gate with presets {1: A, 5: Gate, 9: B} gives new
        // PrePoint (768), Gate (773), A (769), B (777).
        Entry guard = Action(Id_PrePointBase + facts.nGuardPrePoint, "");
        guard.strText = facts.strGuardPrePointName;
        guard.bLiteral = true;
        holder.vecChild.push_back(guard);
    }
    // QMap iterates in ascending number order.
    for (auto it = facts.mapPrePoint.cbegin(); it != facts.mapPrePoint.cend(); ++it) {
        // Skipping the guard's number keeps it from appearing twice.
        if (bGuard && it.key() == facts.nGuardPrePoint)
            continue;
        Entry preset = Action(Id_PrePointBase + it.key(), "");
        preset.strText = it.value();
        preset.bLiteral = true;
        holder.vecChild.push_back(preset);
    }
    vecOut.push_back(holder);
}

void CLiveMenuModel::AddSoundAndRecord(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    const bool bPlayingBack = facts.IsPlayingBack();
    // Sound is offered where the channel has some; a sound that is on can always be turned off.
    const bool bSound = facts.bAudio || facts.bChannelAudio;
    // Audio is offered while playing back in either direction, or for a live stream not opened by
    // channel id.
    if (!facts.bTouring && bSound && (bPlayingBack || (!facts.bByChannelId && facts.IsPlaying())))
        vecOut.push_back(facts.bAudio ? Action(Id_Audio, MENU_TEXT("Stop Audio"), "MENU_AUDIO", "AudioOnPress.svg")
                                      : Action(Id_Audio, MENU_TEXT("Start Audio"), "MENU_AUDIO", "AudioOffNormal.svg"));
    // Talk needs the group manager, a channel id, a connected platform and a live stream of the
    // cell's own.
    if (facts.bHasGroupManager && !facts.strChannelId.isEmpty() && facts.bOperEnabled && IsOwnLiveStream(facts)) {
        // A running talk of another kind (bTalkKindCloses false) is not closed from here; its
        // entry then reads Open Talk.
        const bool bClose = facts.bTalking && facts.bTalkKindCloses;
        // A talk needs a channel with sound; one that runs can always be closed.
        if (bClose)
            vecOut.push_back(Action(Id_Talk, MENU_TEXT("Close Talk"), "MENU_TALK", "Talking.svg"));
        else if (facts.bChannelAudio || facts.bTalking)
            vecOut.push_back(Action(Id_Talk, MENU_TEXT("Open Talk"), "MENU_TALK", "TalkNormal.svg"));
    }
    // Local recording covers live streams and forward playback, never reverse playback, and needs
    // the permission flag.
    if (!facts.bTouring && !facts.bReversePlayback && (bPlayingBack || facts.IsPlaying()) && facts.bLocalRecordAllowed)
        vecOut.push_back(facts.bRecording
                             ? Action(Id_LocalRecord, MENU_TEXT("Stop Record"), "MENU_RECORD", "Recording.svg")
                             : Action(Id_LocalRecord, MENU_TEXT("Start Record"), "MENU_RECORD", "RecordNormal.svg"));
    // Channels reached through another platform (MENU_TEXT("id@platform")) cannot record on their device.
    if (facts.bOperEnabled && !facts.strChannelId.contains(QLatin1Char('@')) && !facts.bTouring && facts.IsPlaying())
        vecOut.push_back(
            facts.bRemoteRecording
                ? Action(Id_RemoteRecord, MENU_TEXT("Stop Remote Record"), "MENU_RECORD", "remotevideorecording.svg")
                : Action(Id_RemoteRecord, MENU_TEXT("Start Remote Record"), "MENU_RECORD", "remotevideo-n.svg"));
}

void CLiveMenuModel::AddCaptures(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Captures need playback, or a live stream not opened by channel id, and no tour.
    if (facts.bTouring || !(facts.IsPlayingBack() || (!facts.bByChannelId && facts.IsPlaying())))
        return;
    vecOut.push_back(Action(Id_Capture, MENU_TEXT("CapturePic"), "MENU_CAPTURE_PIC", "SnapNormal.svg"));
    // The case-linked snapshot needs the login manager, the user's sub-service and the module that
    // takes the picture.
    if (facts.bHasLoginManager && facts.bLinkCaseService && facts.bCaseModule)
        vecOut.push_back(Action(Id_CaptureLinkCase, MENU_TEXT("CapturePicLinkCase"), "MENU_CAPTURE_PIC_LINK_CASE",
                                "SnapLinkCase.svg"));
    vecOut.push_back(
        Action(Id_ContinueCapture, MENU_TEXT("Continue Capture Picture"), "MENU_CON_CAPTURE_PIC", "captures-n.svg"));
    if (facts.bSuperviseEntry)
        vecOut.push_back(Action(Id_SuperviseCapture, MENU_TEXT("Supervise Capture Picture"), "MENU_SUP_CAPTURE_PIC",
                                "supervise-n.svg"));
    if (facts.bIllegalEntry)
        vecOut.push_back(Action(Id_IllegalEntry, MENU_TEXT("Illegal Entry"), "MENU_ILLEGAL_ENTRY", "captures-n.svg"));
    // Submit Violate Event is set apart by its own separator. It needs the login manager, the
    // sub-service and the module.
    if (facts.bHasLoginManager && facts.bViolateService && facts.bViolationModule) {
        vecOut.push_back(Separator());
        vecOut.push_back(Action(Id_SubmitViolate, MENU_TEXT("Submit Violate Event"), "MENU_SUBMIT_VIOLATE"));
    }
}

void CLiveMenuModel::AddStreamAndPlay(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Example: right 2 on a main-stream cell gives Main Stream and Sub Stream 1. Right 1 on the
    // same cell leaves Main Stream alone, and the holder is dropped below.
    if (facts.bOperEnabled && !facts.bMulticast && IsOwnLiveStream(facts)) {
        Entry holder = SubMenu(MENU_TEXT("Stream Type"), "MENU_STREAM_TYPE");
        holder.vecChild.push_back(
            Choice(Id_MainStream, MENU_TEXT("Main Stream"), "MENU_MAIN_STREAM", facts.nStreamType == 1));
        // A sub stream is offered where the channel's right allows it (or the cell already shows it).
        if (facts.nStreamType == 2 || SubStreamAllowed(facts.nSubStreamRight, 1))
            holder.vecChild.push_back(
                Choice(Id_AssistStream, MENU_TEXT("Sub Stream 1"), "MENU_ASSIST_STREAM", facts.nStreamType == 2));
        // Sub stream 2 also needs the group manager and a device that the directory found with a
        // kind that allows it.
        if (facts.bHasGroupManager && facts.bSubStream2Device
            && (facts.nStreamType == 3 || SubStreamAllowed(facts.nSubStreamRight, 2)))
            holder.vecChild.push_back(
                Choice(Id_ThirdStream, MENU_TEXT("Sub Stream 2"), "MENU_THIRD_STREAM", facts.nStreamType == 3));
        // The main stream alone is no choice.
        if (holder.vecChild.size() > 1)
            vecOut.push_back(holder);
    }
    if (IsOwnLiveStream(facts)) {
        // All four play modes are always listed; a nPlayMode outside 0 to 3 leaves none of them
        // checked or checkable.
        Entry holder = SubMenu(MENU_TEXT("Play Mode"), "MENU_QUALITY");
        holder.vecChild.push_back(
            Choice(Id_PlayModeRealtime, MENU_TEXT("Quality"), "MENU_QUALITY_STREAMEREALTIME", facts.nPlayMode == 0));
        holder.vecChild.push_back(
            Choice(Id_PlayModeFluency, MENU_TEXT("Smooth"), "MENU_QUALITY_STREAMEFILE", facts.nPlayMode == 1));
        holder.vecChild.push_back(
            Choice(Id_PlayModePoise, MENU_TEXT("Poise"), "MENU_QUALITY_STREAMEPOISE", facts.nPlayMode == 2));
        holder.vecChild.push_back(
            Choice(Id_PlayModeUserDefine, MENU_TEXT("UserDefine"), "MENU_QUALITY_STREAMEUSER", facts.nPlayMode == 3));
        vecOut.push_back(holder);
    }
    // Video adjust is offered for forward playback (playback state 1) or a live stream not opened
    // by channel id.
    const bool bPlaybackForward = facts.bPlaybackIdSet && facts.bHasPlayback && facts.nPlaybackState == 1;
    if (!facts.bTouring && (bPlaybackForward || (!facts.bByChannelId && facts.IsPlaying()))) {
        Entry holder = SubMenu(MENU_TEXT("VideoChanged"), "MENU_VIDEO", "VideoAdjustNormal.svg");
        holder.vecChild.push_back(Action(Id_VideoAdjust, MENU_TEXT("Video Adjust"), "MENU_ADJUST"));
        vecOut.push_back(holder);
    }
}

void CLiveMenuModel::AddFisheyeAndScreen(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Bit 0 of the channel flags marks a fisheye channel; the other bits are ignored here.
    const bool bFisheyeChannel = (facts.nChnFlags & 0x1) != 0;
    const int nMount = facts.nFishMountMode;
    if (IsOwnLiveStream(facts) && facts.bFishOpen && bFisheyeChannel) {
        // The holder's icon is highlighted once any mount mode is set. Each mount's icon switches
        // to its _c form when it is the current one, so nMount 2 highlights Wall Mount.
        Entry holder = SubMenu(MENU_TEXT("Fisheye_FitMode"), "", nMount != 0 ? "fisheye/fisheye_menu_c.svg" : "");
        holder.vecChild.push_back(
            Action(Id_FishWall, MENU_TEXT("Wall Mount"), "",
                   nMount == 2 ? "fisheye/fisheye_fit_wall_c.svg" : "fisheye/fisheye_fit_wall_n.svg"));
        holder.vecChild.push_back(
            Action(Id_FishCeiling, MENU_TEXT("In-ceiling Mount"), "",
                   nMount == 1 ? "fisheye/fisheye_fit_top_c.svg" : "fisheye/fisheye_fit_top_n.svg"));
        holder.vecChild.push_back(
            Action(Id_FishGround, MENU_TEXT("Ground Mount"), "",
                   nMount == 3 ? "fisheye/fisheye_fit_terra_c.svg" : "fisheye/fisheye_fit_terra_n.svg"));
        vecOut.push_back(holder);
    }
    // The display popup needs a chosen mount mode; with nMount 0 only the fit submenu is offered.
    if (IsOwnLiveStream(facts) && bFisheyeChannel && nMount != 0) {
        Entry popup = SubMenu(MENU_TEXT("Fisheye_DisplayMode"));
        popup.eKind = Entry::Kind_FishDisplayPopup;
        vecOut.push_back(popup);
    }
    // Screen modes are not offered while fisheye is open, on a fisheye channel, or in split layout
    // 1, and only when nParam is 1.
    if (IsOwnLiveStream(facts) && !facts.bFishOpen && facts.nSplitLayout != 1 && !bFisheyeChannel
        && facts.nParam == 1) {
        Entry holder = SubMenu(MENU_TEXT("Screen Mode"), "SCREEN_MODE");
        // Modes 4 and 5 have no entry here, so a cell in either shows none of the three checked.
        holder.vecChild.push_back(
            Choice(Id_ScreenNormal, MENU_TEXT("Normal Mode"), "NORMAL_MODE", facts.nScreenMode == 0));
        holder.vecChild.push_back(Choice(Id_Screen1And3, MENU_TEXT("1+3 Mode"), "1+3_MODE", facts.nScreenMode == 1));
        holder.vecChild.push_back(Choice(Id_Screen1And5, MENU_TEXT("1+5 Mode"), "1+5_MODE", facts.nScreenMode == 2));
        vecOut.push_back(holder);
        // The mode popup holds the extended layouts (1P+3 beside the panorama, 1P+6) and the way back.
        Entry popup = SubMenu(MENU_TEXT("Spilt trace"), "SPLIT_TRACE");
        popup.eKind = Entry::Kind_SplitTracePopup;
        vecOut.push_back(popup);
    }
}

void CLiveMenuModel::AddTreeScreenPlayback(const LiveMenuFacts_t& facts, std::vector<LiveMenuEntry_t>& vecOut)
{
    // Locating needs a connected platform, no disabling flag, a live stream of the cell's own and
    // a menu that is not embedded.
    if (facts.bOperEnabled && !facts.bLocateDisabled && IsOwnLiveStream(facts) && !facts.bEmbedded)
        vecOut.push_back(Action(Id_LocateToTree, MENU_TEXT("Locating to Tree"), "MENU_LOCATING_TO_TREE"));
    vecOut.push_back(Separator());
    // Full Screen is offered in every state; its text follows bFullScreen.
    vecOut.push_back(Action(Id_FullScreen,
                            facts.bFullScreen ? MENU_TEXT("Close Full Screen") : MENU_TEXT("Full Screen"),
                            "MENU_FULL_SCREEN", "FullScreenNormal.svg"));
    vecOut.push_back(Separator());

    // bCommon holds for a live stream playing in a connected, non-touring, non-embedded menu with
    // no playback channel id.
    const bool bCommon = !facts.bTouring && !facts.bPlaybackIdSet && facts.bOperEnabled && facts.IsPlaying()
                         && !facts.bEmbedded;
    bool bOffer = false;
    // Client type 3 relies on the client's jump alone and type 4 never gets the entry. Every other
    // type needs the menu switch, the right and the playback module.
    if (facts.nClientType == 3)
        bOffer = bCommon && facts.bPlaybackJump;
    else if (facts.nClientType != 4)
        bOffer = bCommon && facts.bPlaybackSwitchEntry && facts.bPlaybackRight && facts.bPlaybackModule;
    if (bOffer)
        vecOut.push_back(
            Action(Id_SwitchPlayback, MENU_TEXT("Switch to Playback"), "MENU_SWITCH_PLAYBACK", "PlayBackNormal.svg"));
}

// Right 0 and 3 allow both sub streams, 2 allows only sub stream 1, and 1 allows neither. Any nSub
// other than 1 or 2 is refused.
bool CLiveMenuModel::SubStreamAllowed(int nSubStreamRight, int nSub)
{
    if (nSub == 1)
        return nSubStreamRight == 0 || nSubStreamRight == 2 || nSubStreamRight == 3;
    return nSub == 2 && (nSubStreamRight == 0 || nSubStreamRight == 3);
}

// This is the inverse of the screen-mode choices built in AddFisheyeAndScreen, so a chosen entry
// maps back to mode 0, 1 or 2.
int CLiveMenuModel::ScreenModeOf(int nId)
{
    switch (nId) {
    case Id_ScreenNormal: return 0;
    case Id_Screen1And3: return 1;
    case Id_Screen1And5: return 2;
    default: return -1;
    }
}

} // namespace Lvw
