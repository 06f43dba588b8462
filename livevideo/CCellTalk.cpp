/*
 * Runs two-way talk for the live window's cells on top of the host's talk and group services, and
 * turns the service's results into cell flags, toolbar refreshes, notices and signals.
 * ToggleCellTalk flips a cell's bTalking flag, and SoundTalk starts or stops the talk according to
 * that flag. StartTalk refuses while another talk or broadcast runs, then may ask for the format
 * before it calls the service. Results come back through OnNotifyTalkState. The OnHandle* methods
 * then find every cell of the named camera through ForEachCellOf and correct their flags.
 * StopCellTalk and the stream listener hooks end a cell's talk when it closes or loses its stream.
 */
#include "livevideo/CCellTalk.h"

#include "kvl/DPrintLog.h"
#include "livevideo/CCellSound.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/PreviewTypes.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/QTalkMediaTranDlg.h"
#include "vocel/CAudioTalkManagerExternal.h"
#include "vocel/CAudioTalkManagerParam.h"

namespace Lvw {

namespace {

// The value exec() returns when the format dialog is accepted; any other result counts as
// cancelled.
const int kDialogAccepted = 1;

bool IsPlaying(const WndChannel_Info_t& info)
{
    return info.pPreview != nullptr && info.pPreview->GetVideoState() == Lumora::VideoState_Playing;
}

// The dialog opens with the caller's values; they are overwritten only when the operator accepts,
// so a cancel leaves them as they were.
bool PromptWithDialog(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits, Lvw::Talk_Sample_Rate_e& eRate)
{
    Velmo::QTalkMediaTranDlg dlg;
    dlg.SetMediaInfo(eRate, eBits, eType, false);
    if (dlg.exec() != kDialogAccepted)
        return false;
    dlg.GetMediaInfo(eRate, eBits, eType);
    return true;
}

} // namespace

// The modal dialog is the default prompt until SetMediaPrompt replaces it.
CCellTalk::CCellTalk(const CCellContext& context, CCellSound& sound, QObject* pParent)
    : QObject(pParent)
    , m_context(context)
    , m_sound(sound)
    , m_fnPrompt(PromptWithDialog)
{
}

void CCellTalk::Notify(const QString& strText) const
{
    m_context.Notice(strText);
}

// Only the default entry goes through tr(); codec names are shown as they are.
QString CCellTalk::AudioFormatName(int nAudioType)
{
    switch (nAudioType) {
    case Audio_Type_Default: return tr("Default Value");
    case Audio_Type_PCM: return QStringLiteral("PCM");
    case Audio_Type_G711A: return QStringLiteral("G711a");
    case Audio_Type_AMR: return QStringLiteral("AMR");
    case Audio_Type_G711U: return QStringLiteral("G711u");
    case Audio_Type_G726: return QStringLiteral("G726");
    case Audio_Type_AAC: return QStringLiteral("AAC");
    case Audio_Type_G722: return QStringLiteral("G722");
    case Audio_Type_G711MU: return QStringLiteral("G711mu");
    default: return QString();
    }
}

QString CCellTalk::FormatRefusedText(int nResult, long nRate, long nBits, long nAudioType)
{
    // For example, rate 8000, bits 16 and type G711U give the error line, the heading, "Sampling
    // Frequency : 8000", "Sampling Bits : 16" and "Audio Format : G711u".
    const QStringList listLine = {
        Velmo::CErrorCode::GetErrorCodeInfo(tr("Failed to open talk"), nResult),
        tr("Commendatory Parameter"),
        tr("Sampling Frequency : %1").arg(nRate),
        tr("Sampling Bits : %1").arg(nBits),
        tr("Audio Format : %1").arg(AudioFormatName(static_cast<int>(nAudioType))),
    };
    return listLine.join(QLatin1Char('\n'));
}

// The cell is selected and its sound applied before the record is checked, so a -4 or -1 return
// still leaves the cell selected.
int CCellTalk::ToggleCellTalk(int nWnd, bool bDeviceTalk)
{
    nWnd = m_context.ResolvePointed(nWnd);
    if (nWnd < 0)
        return -1;
    m_context.Grid()->SetWndVideoSelected(nWnd);
    m_sound.ApplyCellSound(nWnd);
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -4;
    if (pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -1;
    // Talk and the stream's sound share the speaker: the sound goes first.
    if (pInfo->bAudio && pInfo->pPreview->IsOpenSound())
        CCellSound::StopSound(*pInfo);
    // Turning off keeps nTalkType, so SoundTalk stops the same kind of talk that was started.
    if (!pInfo->bTalking) {
        pInfo->bTalking = true;
        pInfo->nTalkType = bDeviceTalk ? Vocel::Talk_Type_Device : Vocel::Talk_Type_Channel;
    } else {
        pInfo->bTalking = false;
    }
    SoundTalk(*pInfo);
    return 0;
}

// A cell with no preview, or whose device cannot be found, never matches, even when its channel id
// equals strCamId.
bool CCellTalk::IsCellOf(const WndChannel_Info_t& info, const QString& strCamId) const
{
    // A talk is named by its device (device talk) or by its channel (channel talk, kind 4).
    Quorin::DeviceInfo device;
    return info.pPreview != nullptr && FindDeviceOfCell(info, device)
           && (QString::fromStdString(device.strCode) == strCamId || info.strChannelId == strCamId);
}

// Tries the channel-to-device lookup first, then goes through the channel record's device code;
// the ID-based calls report success as 0.
bool CCellTalk::FindDeviceOfCell(const WndChannel_Info_t& info, Quorin::DeviceInfo& device) const
{
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pGroups == nullptr)
        return false;
    const std::string strChannel = info.strChannelId.toStdString();
    if (pGroups->GetDevInfoByChnID(strChannel, device))
        return true;
    Quorin::ChannelInfo channel;
    return pGroups->GetChannelInfoByChannelID(strChannel, channel) == 0
           && pGroups->GetDeviceInfoByDeviceID(channel.strDevCode, device) == 0;
}

// Needs the talk, group and login services; without any one of them, nothing happens and the flag
// stays as set.
void CCellTalk::SoundTalk(WndChannel_Info_t& info)
{
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pTalk == nullptr || pGroups == nullptr || m_context.Services().Login() == nullptr)
        return;
    const std::string strChannel = info.strChannelId.toUtf8().toStdString();
    const QString strName = tr("Device");

    Quorin::ChannelInfo channel;
    // The channel is looked up by code first and by ID only when that fails; when both fail, the
    // talk is neither started nor stopped.
    if (!pGroups->GetChannelInfoByCode(strChannel, channel)
        && pGroups->GetChannelInfoByChannelID(strChannel, channel) != 0) {
        LVW_LOG("Lvw::CCellTalk::SoundTalk", LiveLogError, "Failed to query channel info.");
        return;
    }
    Quorin::DeviceInfo device;
    const bool bDevice = pGroups->GetDevInfoByCode(channel.strDevCode, device)
                         || pGroups->GetDeviceInfoByDeviceID(channel.strDevCode, device) == 0;
    // Only a starting talk is upgraded to kind 4, so a stop uses whatever kind the talk ran as.
    if (bDevice && info.bTalking && device.nKind == kDeviceKindIntercom)
        info.nTalkType = Vocel::Talk_Type_DeviceKind10;

    // Only device talk targets the device code; channel talk and kind 4 target the channel code.
    const std::string strTarget = info.nTalkType == Vocel::Talk_Type_Device ? channel.strDevCode : channel.strCode;
    if (info.bTalking) {
        StartTalk(info, strTarget, strName);
        return;
    }
    pTalk->StopTalk(strTarget, static_cast<Vocel::Talk_Type_e>(info.nTalkType));
    // Kind 4 plays through the preview's sound, which OnHandleStartTalkResult opened, so stopping
    // the talk also closes that sound.
    if (info.nTalkType == Vocel::Talk_Type_DeviceKind10 && info.pPreview != nullptr)
        info.pPreview->StopSound();
}

// Returns true without a prompt when the service adjusts parameters itself; false on cancel or
// when the cell stopped playing during the prompt.
bool CCellTalk::AskMediaFormat(const WndChannel_Info_t& info)
{
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    Lvw::Audio_Type_e eType = Audio_Type_G711U;
    Lvw::Talk_Bits_e eBits = Talk_Bits_16;
    Lvw::Talk_Sample_Rate_e eRate = Talk_Sample_Rate_8000;
    pTalk->GetDefaultMediaTran(eType, eBits, eRate);
    if (pTalk->IsAutoAdjustParam())
        return true;
    // The index is copied before the modal prompt, so the check afterwards looks the cell up again
    // instead of trusting info.
    const int nWnd = info.nWndIndex;
    if (!m_fnPrompt || !m_fnPrompt(eType, eBits, eRate))
        return false;
    // The cell may have closed while the prompt was up.
    const WndChannel_Info_t* pNow = m_context.Cell(nWnd);
    if (pNow == nullptr || !IsPlaying(*pNow))
        return false;
    // The accepted format becomes the service's default, so later talks start with it.
    pTalk->SetDefaultMediaTran(Vocel::Talk_Protocol_Default, eType, eBits, eRate);
    return true;
}

// Clears info.bTalking on each path that does not reach the service, so the button does not stay
// checked.
void CCellTalk::StartTalk(WndChannel_Info_t& info, const std::string& strTarget, const QString& strName)
{
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    switch (pTalk->RunStatus()) {
    case Vocel::Talk_Run_Talking:
        info.bTalking = false;
        // The notice names the device only when the running talk already has this target.
        if (pTalk->GetTalkCamID() == strTarget)
            Notify(tr("%1 is talking!").arg(strName));
        else
            Notify(tr("Other device is talking!"));
        return;
    case Vocel::Talk_Run_Broadcasting:
        info.bTalking = false;
        Notify(tr("Client is broadcasting !"));
        return;
    default: break;
    }
    const int nWnd = info.nWndIndex;
    if (!AskMediaFormat(info)) {
        // The cell is fetched again by index, because it may have closed while the format was
        // being asked.
        if (WndChannel_Info_t* pNow = m_context.Cell(nWnd))
            pNow->bTalking = false;
        return;
    }
    // A non-negative return only means the request went out; the outcome arrives later in
    // OnNotifyTalkState, tagged with m_pCallbackTag.
    const int nRet = pTalk->StartTalk(strTarget, static_cast<Vocel::Talk_Type_e>(info.nTalkType), m_pCallbackTag,
                                      m_strText.toStdString());
    if (nRet < 0) {
        Notify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Failed to open talk"), nRet, true, false));
        info.bTalking = false;
    }
}

// The flag check makes repeated lost, stopped or closing events send a single stop.
void CCellTalk::StopCellTalk(WndChannel_Info_t& info)
{
    if (!info.bTalking)
        return;
    info.bTalking = false;
    SoundTalk(info);
}

// For each event, the sgnHandle* signal is emitted before the cells are updated, and the result
// signal after.
void CCellTalk::OnNotifyTalkState(const std::shared_ptr<Vocel::CAudioTalkManagerParam>& pParam)
{
    if (!pParam)
        return;
    const QString strCamId = QString::fromStdString(pParam->GetCamID());
    const int nResult = pParam->GetEventResult();
    const bool bService = m_context.Services().AudioTalk() != nullptr;
    switch (pParam->GetEventType()) {
    case Vocel::CAudioTalkManagerParam::Event_StartTalkResult: OnStartResult(*pParam); break;
    case Vocel::CAudioTalkManagerParam::Event_StopTalkResult:
        if (bService) {
            emit sgnHandleStopTalkResult(nResult, strCamId);
            OnHandleStopTalkResult(nResult, strCamId);
            emit sgnStopTalkResult(nResult, strCamId);
        }
        break;
    case Vocel::CAudioTalkManagerParam::Event_ReStartTalkResult:
        emit sgnReStartTalkResult(nResult, pParam->GetOldSessionId(), pParam->GetSessionId());
        break;
    case Vocel::CAudioTalkManagerParam::Event_TalkStreamTimeOut:
        // Timeouts are handled even without a talk service; stop results and exceptions are not.
        emit sgnHandleTalkStreamTimeOut(static_cast<int>(pParam->GetSessionId()), strCamId);
        OnHandleTalkStreamTimeOut(static_cast<int>(pParam->GetSessionId()), strCamId);
        break;
    case Vocel::CAudioTalkManagerParam::Event_TalkStreamException:
        if (bService) {
            // A stream exception is treated as a failed start, so the cells' talking flags are
            // cleared.
            emit sgnHandleStartTalkResult(nResult, strCamId);
            OnHandleStartTalkResult(nResult, strCamId);
            emit sgnTalkStreamException(nResult, pParam->GetSessionId(), strCamId);
        }
        break;
    default: break;
    }
}

// Ignores results meant for another requester (callback state not m_pCallbackTag) and any result
// while the client is broadcasting.
void CCellTalk::OnStartResult(const Vocel::CAudioTalkManagerParam& param)
{
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    if (pTalk == nullptr || pTalk->RunStatus() == Vocel::Talk_Run_Broadcasting
        || param.GetCallbackState() != m_pCallbackTag)
        return;
    const int nResult = param.GetEventResult();
    const QString strCamId = QString::fromStdString(param.GetCamID());
    emit sgnHandleStartTalkResult(nResult, strCamId);
    OnHandleStartTalkResult(nResult, strCamId);
    emit sgnStartTalkResult(nResult, strCamId, static_cast<int>(param.GetSessionId()), param.GetAudioType(),
                            param.GetBitsPerSample(), param.GetSamplesPerSecond());
    // A refused format gets this detailed notice instead of the generic one, which
    // OnHandleStartTalkResult skips for kFormatRefused.
    if (nResult == kFormatRefused)
        Notify(FormatRefusedText(nResult, param.GetSamplesPerSecond(), param.GetBitsPerSample(), param.GetAudioType()));
}

// On success, it only opens the sound of kind 4; on failure, it clears bTalking on every matching
// cell and gives one notice.
void CCellTalk::OnHandleStartTalkResult(int nResult, const QString& strCamId)
{
    bool bMatched = false;
    ForEachCellOf(strCamId, [&](int, WndChannel_Info_t& info) {
        // A device of kind 10 answers through the stream's own sound.
        if (!bMatched && nResult == 0 && info.nTalkType == Vocel::Talk_Type_DeviceKind10
            && info.pPreview->OpenSound() == 0)
            RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance().SaveOpenSoundPreviewInstance(info.pPreview);
        // Set after the first matching cell, so the preview sound is opened at most once even when
        // several cells show the device.
        bMatched = true;
        if (nResult != 0)
            info.bTalking = false;
    });
    if (bMatched && nResult != 0 && nResult != kFormatRefused)
        Notify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Failed to open talk"), nResult));
}

// Needs the group service, because IsCellOf looks devices up through it; without it, no cell is
// visited.
void CCellTalk::ForEachCellOf(const QString& strCamId, const std::function<void(int, WndChannel_Info_t&)>& fnCell)
{
    if (m_context.Services().Groups() == nullptr)
        return;
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        if (pInfo == nullptr || !IsCellOf(*pInfo, strCamId))
            continue;
        fnCell(nWnd, *pInfo);
        // The toolbar is refreshed after the callback so the talk button shows the flag just set.
        m_context.Grid()->UpdateToolBar(nWnd);
    }
}

void CCellTalk::OnHandleStopTalkResult(int nResult, const QString& strCamId)
{
    ForEachCellOf(strCamId, [&](int, WndChannel_Info_t& info) {
        // A stop that failed leaves the talk running.
        info.bTalking = nResult != 0;
        // Unlike a failed start, a failed stop gives one notice for each matching cell.
        if (nResult != 0)
            Notify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Fail to stop talk"), nResult, true, false));
    });
}

// Any cell that was talking makes NotifyTalkEnded give its single notice after the loop.
void CCellTalk::OnHandleTalkStreamTimeOut(int nSessionId, const QString& strCamId)
{
    bool bMatched = false;
    ForEachCellOf(strCamId, [&](int, WndChannel_Info_t& info) {
        bMatched = bMatched || info.bTalking;
        info.bTalking = false;
        // Emitted once for each matching cell, not once per event.
        emit sgnTalkStreamTimeOut(nSessionId, strCamId);
    });
    NotifyTalkEnded(bMatched);
}

void CCellTalk::NotifyTalkEnded(bool bWasTalking) const
{
    // The operator did not stop it: the platform ended the session (nothing was said for a while) or the
    // device hung up. Without a word the talk button would just go dark.
    if (bWasTalking)
        Notify(tr("The talk was ended by the platform or the device."));
}

// Compares the running talk's camera id with the device id of the cell's channel; no talk service
// gives an empty id, which never matches.
void CCellTalk::OnFirstFrame(WndChannel_Info_t& info)
{
    // A talk with the cell's device that runs already (started before the stream came back) shows.
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    const std::string strTalkId = pTalk ? pTalk->GetTalkCamID() : std::string();
    if (!strTalkId.empty()
        && QString::fromStdString(strTalkId) == m_context.Services().DeviceIdOfChannel(info.strChannelId))
        info.bTalking = true;
}

} // namespace Lvw
