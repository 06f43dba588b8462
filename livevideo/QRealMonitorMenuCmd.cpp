/*
 * Forwards the right-click menu's commands to the live window for the grid's selected cell.
 * SelectedWnd is the common gate: it yields -1 when the window or its grid is missing, and each
 * command then returns -1 before touching the window. The play-mode commands share PlayMode, which
 * also needs a running preview. SwitchToPlayback chooses, by client type, between the window's
 * signal and a plugin event numbered by a process-wide session counter.
 */
#include "livevideo/QRealMonitorMenuCmd.h"

#include <atomic>

#include <QDialogButtonBox>

#include "kvl/DPrintLog.h"
#include "kvl/Json.h"
#include "livevideo/QRealMonitorWnd.h"
#include "orvex/CGlobalDataCenter.h"
#include "rurav/KvMessageBox.h"
#include "rurav/KvSingleton.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CUIPluginMessage.h"

namespace Lvw {

namespace {

// The two buttons offered by CloseAllVideo's confirmation box; only an answer equal to kAnswerOk
// counts as consent.
const int kAnswerOk = 1024;
const int kAnswerCancel = 8192;
// 43200 s is 12 h, the duration handed to the window's RemoteRecord.
const int kRemoteRecordSeconds = 43200;
const int kEventPlaybackJump = 162;
const int kClientTypeJump = 3;

// Every playback jump of the process carries its own session number.
std::atomic<int> g_nPlaybackJumpSession{0};

// Read from the global data center on every call, so a changed client type takes effect at the
// next command.
int ClientType()
{
    return Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
}

} // namespace

QRealMonitorMenuCmd::QRealMonitorMenuCmd(QObject* pParent)
    : QObject(pParent)
{
}

QRealMonitorMenuCmd::~QRealMonitorMenuCmd() = default;

int QRealMonitorMenuCmd::SetWnd(QRealMonitorWnd* pWnd)
{
    if (pWnd == nullptr)
        return -1;
    m_pWnd = pWnd;
    return 0;
}

int QRealMonitorMenuCmd::SelectedWnd() const
{
    // The grid pointer is checked as well, since the window may exist before its grid does.
    if (m_pWnd == nullptr || m_pWnd->GetSmartVideoWnd() == nullptr)
        return -1;
    return m_pWnd->GetSmartVideoWnd()->GetWndVideoSelected();
}

// ---- the forwarding of each command to the window: one line per command ----

int QRealMonitorMenuCmd::CloseVideo()
{
    const int nWnd = SelectedWnd();
    if (nWnd < 0)
        return -1;
    m_pWnd->OnVideoWndCloseClicked(nWnd);
    return 0;
}

int QRealMonitorMenuCmd::CloseAllVideo()
{
    if (SelectedWnd() < 0)
        return -1;
    const int nAnswer = RuRAV::KvMessageBox::ShowInformation(
        m_pWnd, tr("Notice"), tr("Are you sure close all window ?"),
        QDialogButtonBox::StandardButtons(kAnswerOk | kAnswerCancel));
    // Any answer other than OK, including one from closing the box some other way, leaves every
    // cell open.
    if (nAnswer != kAnswerOk)
        return -1;
    // Reason 0 is a plain close: each cell's stream record is reset, an alarm confirmation
    // included.
    return m_pWnd->CloseAllVideo(0);
}

int QRealMonitorMenuCmd::LocalRecord()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->LocalRecord(nWnd);
}

int QRealMonitorMenuCmd::RemoteRecord()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->RemoteRecord(nWnd, kRemoteRecordSeconds, QString());
}

int QRealMonitorMenuCmd::CapturePicture()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->CapturePicture(nWnd, false, false, false, false, false);
}

int QRealMonitorMenuCmd::CapturePictureLinkCase()
{
    const int nWnd = SelectedWnd();
    // The five flags are positional options of the window's capture: the first is the link case,
    // the second the extended capture and the fifth the supervise capture.
    return nWnd < 0 ? -1 : m_pWnd->CapturePicture(nWnd, true, false, false, false, false);
}

int QRealMonitorMenuCmd::CapturePictureEx()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->CapturePicture(nWnd, false, true, false, false, false);
}

int QRealMonitorMenuCmd::SuperviseCapture()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->CapturePicture(nWnd, false, false, false, false, true);
}

int QRealMonitorMenuCmd::ContinueCapture()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->ContinueCapture(nWnd);
}

int QRealMonitorMenuCmd::SwitchMainStream()
{
    const int nWnd = SelectedWnd();
    // The stream switches report nothing, so the comma operator makes them return 0 once a cell is
    // selected.
    return nWnd < 0 ? -1 : (m_pWnd->SwitchToMainStream(nWnd), 0);
}

int QRealMonitorMenuCmd::SwitchAssistStream()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : (m_pWnd->SwitchToSubStream1(nWnd), 0);
}

int QRealMonitorMenuCmd::SwitchThirdStream()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : (m_pWnd->SwitchToSubStream2(nWnd), 0);
}

int QRealMonitorMenuCmd::PlayModeRealtime()
{
    // QT_TR_NOOP only marks the text for translation; PlayMode translates it with tr when the
    // change fails.
    return PlayMode(0, QT_TR_NOOP("Exchange Realtime Failed"));
}

int QRealMonitorMenuCmd::PlayModeFluency()
{
    return PlayMode(1, QT_TR_NOOP("Exchange RealModule_File Failed"));
}

int QRealMonitorMenuCmd::PlayModePoise()
{
    return PlayMode(2, QT_TR_NOOP("Exchange Poise Failed"));
}

int QRealMonitorMenuCmd::PlayModeUserDefine()
{
    return PlayMode(3, QT_TR_NOOP("Exchange Userdefine Failed"));
}

int QRealMonitorMenuCmd::ToggleAudio()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->ToggleCellSound(nWnd);
}

int QRealMonitorMenuCmd::ToggleTalk(bool bDeviceTalk)
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->ToggleCellTalk(nWnd, bDeviceTalk);
}

int QRealMonitorMenuCmd::SaveView()
{
    return m_pWnd == nullptr ? -1 : m_pWnd->SaveView();
}

int QRealMonitorMenuCmd::FullScreen()
{
    if (m_pWnd == nullptr)
        return -1;
    emit m_pWnd->sgnChangeVideoScreen();
    return 0;
}

int QRealMonitorMenuCmd::SwitchIvsRule()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->SetIvsRule(nWnd);
}

int QRealMonitorMenuCmd::SwitchIvsObj()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->SetIvsObj(nWnd);
}

int QRealMonitorMenuCmd::VideoAdjust()
{
    const int nWnd = SelectedWnd();
    return nWnd < 0 ? -1 : m_pWnd->VideoAdjust(nWnd);
}

// ---- commands with work of their own ----

int QRealMonitorMenuCmd::PlayMode(int nMode, const char* szFailure)
{
    const int nWnd = SelectedWnd();
    if (nWnd < 0)
        return -1;
    const WndChannel_Info_t* pInfo = m_pWnd->GetLiveWndInfo(nWnd);
    // A cell without a running preview returns -1 here, before the window would answer it with -3.
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -1;
    const int nRet = m_pWnd->SetPlayStreamMode(nWnd, nMode);
    if (nRet != 0)
        emit m_pWnd->sgnshowNotify(tr(szFailure));
    return nRet;
}

int QRealMonitorMenuCmd::SwitchToPlayback()
{
    const int nWnd = SelectedWnd();
    const WndChannel_Info_t* pInfo = nWnd < 0 ? nullptr : m_pWnd->GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    const QString strChannelId = pInfo->strChannelId;
    // Only client type 3 posts the plugin event; every other type emits the window's signal with a
    // one-element channel list.
    if (ClientType() != kClientTypeJump) {
        emit m_pWnd->sgnSwitchtoPlayback(std::vector<QString>{strChannelId});
        return 0;
    }
    Velmo::PluginMsg_Param param;
    param.nMsgType = kEventPlaybackJump;
    // Pre-increment: the first jump of the process carries session 1, the next 2; the atomic keeps
    // concurrent increments distinct.
    param.value = PlaybackJumpJson(++g_nPlaybackJumpSession, strChannelId);
    param.value2 = QVariant();
    RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance().PostEvent(param);
    return 0;
}

QString QRealMonitorMenuCmd::PlaybackJumpJson(int nSessionId, const QString& strChannelId)
{
    kvl::Json::Value root(kvl::Json::objectValue);
    root["from"] = "Pelvane";
    root["to"] = "Rekorda";
    root["sessionID"] = nSessionId;
    root["channelCode"] = strChannelId.toStdString();
    kvl::Json::StreamWriterBuilder builder;
    // Three spaces of indentation, so the text is multi-line, e.g. session 1 and channel "A" give
    // "sessionID" : 1 and "channelCode" : "A" on lines of their own.
    builder["indentation"] = "   ";
    return QString::fromStdString(kvl::Json::writeString(builder, root));
}

} // namespace Lvw
