/*
 * Maps menu identifiers to operations on the selected cell. The map is a static table, built on
 * first use, from each identifier to a callable taking Call_t; preset identifiers at or above
 * Id_PrePointBase are handled before the table is consulted. Dispatch gets the window and selected
 * cell from the command object, packs them with the identifier and click point into Call_t and
 * runs the entry; IsKnown answers the same lookup without running anything. ApplyScreenMode and
 * ApplyFishMount are also public, and their failures reach the operator through Tell as a logged
 * text notification.
 */
#include "livevideo/CLiveMenuDispatch.h"

#include <functional>
#include <map>

#include <QCoreApplication>

#include "kvl/DPrintLog.h"
#include "livevideo/CCellFisheye.h"
#include "livevideo/CLiveMenuModel.h"
#include "livevideo/QRealMonitorMenuCmd.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewExternal.h"
#include "orvex/CGlobalDataCenter.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CFisheyeRealizer.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CUIPluginMessage.h"

namespace Lvw {

namespace {

using Id = CLiveMenuModel;

// The message type of the plugin event that submits a violation.
const int kEventSubmitViolate = 155;
// The client type in which switching a cell to playback is refused.
const int kClientTypeNoPlayback = 4;

// What a command is given: the command object with its window, the selected cell, the identifier and the
// point of the right click.
struct Call_t
{
    // References, valid only for the one command call they are built for.
    QRealMonitorMenuCmd& cmd;
    QRealMonitorWnd& wnd;
    int nWnd;
    int nId;
    int nX;
    int nY;
};

using Command = std::function<int(Call_t&)>;

// Translates in the same context the QT_TRANSLATE_NOOP callers mark their texts with. The text is
// logged at level 6 with the cell, then shown as a text notification.
void Tell(const char* szText, int nWnd)
{
    const QString strText = QCoreApplication::translate("Lvw::QRealMonitorMenu", szText);
    kvl::DPrintLog::instance()->Log("QRealMonitorMenu", __LINE__, "Lvw::CLiveMenuDispatch", "", 6, "cell %d: %s", nWnd,
                                    strText.toUtf8().constData());
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

// Mount values follow the header: 1 ceiling, 2 wall, 3 ground.
int SetFishMount(Call_t& call, int nMount)
{
    return CLiveMenuDispatch::ApplyFishMount(call.wnd, call.nWnd, nMount);
}

// The three screen identifiers share this entry; ScreenModeOf tells them apart by nId, and a
// negative mode is refused in ApplyScreenMode.
int SetScreenMode(Call_t& call)
{
    return CLiveMenuDispatch::ApplyScreenMode(call.wnd, call.nWnd, CLiveMenuModel::ScreenModeOf(call.nId));
}

// The cell's display type goes to 2, or from 2 back (0 for a kind-1 channel, else 3); then a click on the
// cell at the menu's point is simulated while the cell plays.
int SwitchDisplayType(Call_t& call)
{
    // Works on a copy of the record and writes it back with CopyWndInfoOut. For example, 0 becomes
    // 2, and 2 becomes 3 when bChnFlag is false.
    WndChannel_Info_t info;
    if (call.wnd.GetWndInfo(&info, call.nWnd) != 0)
        return -1;
    if (info.nDisplayType != 2)
        info.nDisplayType = 2;
    else
        info.nDisplayType = info.bChnFlag ? 0 : 3;
    call.wnd.CopyWndInfoOut(call.nWnd, &info);
    Velmo::CSmartVideoWnd* pGrid = call.wnd.GetSmartVideoWnd();
    // The simulated click is sent only while the preview plays, and at the point where the menu
    // was opened.
    if (pGrid != nullptr && info.pPreview != nullptr && info.pPreview->GetVideoState() == Lumora::VideoState_Playing)
        emit pGrid->sgnClick(call.nWnd, call.nX, call.nY);
    return 0;
}

// Posts the cell's channel id (empty when the cell has no record) to the plugins. It then takes a
// picture, whose result is the command's result.
int SubmitViolate(Call_t& call)
{
    const WndChannel_Info_t* pInfo = call.wnd.GetLiveWndInfo(call.nWnd);
    Velmo::PluginMsg_Param param;
    param.nMsgType = kEventSubmitViolate;
    param.value = pInfo ? pInfo->strChannelId : QString();
    RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance().PostEvent(param);
    return call.cmd.CapturePicture();
}

// Asks the window to flip the cell's alarm-window flag from its current value; the window's
// handler of the signal makes the change.
int ToggleAlarmWnd(Call_t& call)
{
    const WndChannel_Info_t* pInfo = call.wnd.GetLiveWndInfo(call.nWnd);
    if (pInfo == nullptr)
        return -1;
    emit call.wnd.sgnSetAlarmWnd(call.nWnd, !pInfo->bAlarmWnd);
    return 0;
}

int SwitchToPlayback(Call_t& call)
{
    if (Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType() == kClientTypeNoPlayback)
        return -1;
    return call.cmd.SwitchToPlayback();
}

// Built once, on first use, and shared by Dispatch and IsKnown. Entries that only emit or call use
// the comma operator to return 0. An identifier added to the model does nothing until it is listed
// here.
const std::map<int, Command>& Table()
{
    static const std::map<int, Command> table = {
        {Id::Id_Close, [](Call_t& c) { return c.cmd.CloseVideo(); }},
        {Id::Id_CloseAll, [](Call_t& c) { return c.cmd.CloseAllVideo(); }},
        {Id::Id_LocalRecord, [](Call_t& c) { return c.cmd.LocalRecord(); }},
        {Id::Id_Capture, [](Call_t& c) { return c.cmd.CapturePicture(); }},
        {Id::Id_ContinueCapture, [](Call_t& c) { return c.cmd.ContinueCapture(); }},
        {Id::Id_MainStream, [](Call_t& c) { return c.cmd.SwitchMainStream(); }},
        {Id::Id_AssistStream, [](Call_t& c) { return c.cmd.SwitchAssistStream(); }},
        {Id::Id_PlayModeRealtime, [](Call_t& c) { return c.cmd.PlayModeRealtime(); }},
        {Id::Id_PlayModeFluency, [](Call_t& c) { return c.cmd.PlayModeFluency(); }},
        {Id::Id_Audio, [](Call_t& c) { return c.cmd.ToggleAudio(); }},
        {Id::Id_Talk, [](Call_t& c) { return c.cmd.ToggleTalk(true); }},
        {Id::Id_TalkOther, [](Call_t& c) { return c.cmd.ToggleTalk(false); }},
        {Id::Id_FullScreen, [](Call_t& c) { return c.cmd.FullScreen(); }},
        {Id::Id_IvsRule, [](Call_t& c) { return c.cmd.SwitchIvsRule(); }},
        {Id::Id_IvsObj, [](Call_t& c) { return c.cmd.SwitchIvsObj(); }},
        {Id::Id_VideoAdjust, [](Call_t& c) { return c.cmd.VideoAdjust(); }},
        {Id::Id_PlayModePoise, [](Call_t& c) { return c.cmd.PlayModePoise(); }},
        {Id::Id_PlayModeUserDefine, [](Call_t& c) { return c.cmd.PlayModeUserDefine(); }},
        {Id::Id_ThirdStream, [](Call_t& c) { return c.cmd.SwitchThirdStream(); }},
        {Id::Id_RemoteRecord, [](Call_t& c) { return c.cmd.RemoteRecord(); }},
        {Id::Id_FishWall, [](Call_t& c) { return SetFishMount(c, 2); }},
        {Id::Id_FishCeiling, [](Call_t& c) { return SetFishMount(c, 1); }},
        {Id::Id_FishGround, [](Call_t& c) { return SetFishMount(c, 3); }},
        {Id::Id_DisplayType, SwitchDisplayType},
        {Id::Id_AddFavorite, [](Call_t& c) { return emit c.wnd.sgnAddToFavorite(false), 0; }},
        {Id::Id_AddAllFavorite, [](Call_t& c) { return emit c.wnd.sgnAddToFavorite(true), 0; }},
        {Id::Id_SwitchPlayback, SwitchToPlayback},
        {Id::Id_StopTour, [](Call_t& c) { return c.wnd.StopTour(), 0; }},
        {Id::Id_AlarmWnd, ToggleAlarmWnd},
        {Id::Id_ScreenNormal, SetScreenMode},
        {Id::Id_Screen1And3, SetScreenMode},
        {Id::Id_Screen1And5, SetScreenMode},
        {Id::Id_SubmitViolate, SubmitViolate},
        {Id::Id_LocateToTree, [](Call_t& c) { return c.wnd.EmitRCLocatingToTree(c.nWnd), 0; }},
        {Id::Id_SuperviseCapture, [](Call_t& c) { return c.cmd.SuperviseCapture(); }},
        {Id::Id_IllegalEntry, [](Call_t& c) { return emit c.wnd.SignalIllegalSnap(c.nWnd), 0; }},
        {Id::Id_CaptureLinkCase, [](Call_t& c) { return c.cmd.CapturePictureLinkCase(); }},
        {Id::Id_CaptureEx, [](Call_t& c) { return c.cmd.CapturePictureEx(); }},
    };
    return table;
}

} // namespace

// A negative mode means the identifier maps to none; it gets the same notice as a mode the window
// refuses.
int CLiveMenuDispatch::ApplyScreenMode(QRealMonitorWnd& wnd, int nWnd, int nMode)
{
    if (nMode < 0 || wnd.SetSplitTraceMode(nMode, nWnd) != 0) {
        Tell(QT_TRANSLATE_NOOP("Lvw::QRealMonitorMenu", "The split trace mode cannot be shown in this window"), nWnd);
        return -1;
    }
    return 0;
}

// Needs a record with a preview, a fisheye realizer and fisheye opened on the cell. A show mode of
// 0 means none chosen yet, so kDefaultShowMode is used.
int CLiveMenuDispatch::ApplyFishMount(QRealMonitorWnd& wnd, int nWnd, int nMount)
{
    WndChannel_Info_t* pInfo = wnd.GetLiveWndInfo(nWnd);
    Velmo::CFisheyeRealizer* pRealizer = wnd.GetFisheye().GetRealizer();
    if (pInfo == nullptr || pInfo->pPreview == nullptr || pRealizer == nullptr || !pInfo->bFishOpen) {
        Tell(QT_TRANSLATE_NOOP("Lvw::QRealMonitorMenu", "This picture cannot be corrected"), nWnd);
        return -1;
    }
    const int nHandle = pInfo->nObjectHandle;
    const int nShow = pInfo->nFishShowMode != 0 ? pInfo->nFishShowMode : CCellFisheye::kDefaultShowMode;
    // When the correction does not run on this handle, fisheye mode is opened on the cell and
    // started before the mount is set.
    if (!pRealizer->GetFisheyeState(nHandle)) {
        // The correction's start tells the operator itself when it fails.
        wnd.SetFishModeOpen(true, nWnd);
        if (!wnd.StartFishEye(true, nWnd))
            return -1;
    }
    if (!wnd.SetFisheyeMode(nHandle, nMount, nShow)) {
        Tell(QT_TRANSLATE_NOOP("Lvw::QRealMonitorMenu", "The fisheye mount could not be set"), nWnd);
        return -1;
    }
    wnd.OnWndResize(nWnd);
    return 0;
}

// Every identifier at or above the preset base counts as known, matching how Dispatch handles
// them.
bool CLiveMenuDispatch::IsKnown(int nId)
{
    return nId >= Id::Id_PrePointBase || Table().count(nId) != 0;
}

int CLiveMenuDispatch::Dispatch(QRealMonitorMenuCmd* pCmd, int nId, int nX, int nY)
{
    QRealMonitorWnd* pWnd = pCmd ? pCmd->GetWnd() : nullptr;
    const int nWnd = pCmd ? pCmd->SelectedWnd() : -1;
    // Without a window or a selected cell, nothing runs and nothing is shown.
    if (pWnd == nullptr || nWnd < 0)
        return -1;
    // Presets: 768 + number; 768 itself asks for a new preset.
    if (nId >= Id::Id_PrePointBase) {
        // The preset number is the offset from the base, for example 771 gives 3 and 768 gives 0.
        pWnd->EmitPosORAddPrepoint(nWnd, nId - Id::Id_PrePointBase);
        return 0;
    }
    const auto it = Table().find(nId);
    if (it == Table().end())
        return -1;
    Call_t call{*pCmd, *pWnd, nWnd, nId, nX, nY};
    return it->second(call);
}

} // namespace Lvw
