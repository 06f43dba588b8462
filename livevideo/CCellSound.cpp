#include "livevideo/CCellSound.h"

#include <QTimer>

#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/PreviewTypes.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "vocel/CAudioTalkManagerExternal.h"

namespace Lvw {

namespace {

Velmo::CGlobalPlayInfo& PlayInfo()
{
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
}

bool IsPlaying(const WndChannel_Info_t& info)
{
    return info.pPreview != nullptr && info.pPreview->GetVideoState() == Lumora::VideoState_Playing;
}

} // namespace

CCellSound::CCellSound(const CCellContext& context, QObject* pParent)
    : QObject(pParent)
    , m_context(context)
{
}

int CCellSound::TalkRunStatus() const
{
    Vocel::CAudioTalkManagerExternal* pTalk = m_context.Services().AudioTalk();
    return pTalk ? pTalk->RunStatus() : Vocel::Talk_Run_Idle;
}

void CCellSound::Notify(const QString& strText) const
{
    m_context.Notice(strText);
}

int CCellSound::ToggleCellSound(int nWnd)
{
    if (m_context.Services().AudioTalk() == nullptr)
        return -4;
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    nWnd = m_context.ResolvePointed(nWnd);
    if (nWnd < 0)
        return -1;
    pGrid->SetWndVideoSelected(nWnd);
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;
    if (pInfo->pPreview != nullptr && pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -1;
    if (!pInfo->bAudioRight) {
        Notify(tr("No Audio Right"));
        return -1;
    }
    switch (TalkRunStatus()) {
    case Vocel::Talk_Run_Idle: SetCellSound(nWnd, !pInfo->bAudio); return 0;
    case Vocel::Talk_Run_Broadcasting: Notify(tr("Can't open audio during broadcasting")); break;
    case Vocel::Talk_Run_Talking: Notify(tr("Can't open audio during talking")); break;
    default: Notify(tr("Failed to open audio!")); break;
    }
    return -1;
}

void CCellSound::StopSound(WndChannel_Info_t& info)
{
    info.bAudio = false;
    // Both players: a cell showing its playback still has its live stream underneath.
    StopPreviewSound(info);
    if (info.pPlayback != nullptr) {
        info.pPlayback->StopSound();
        PlayInfo().StopSoundWithInstance(info.pPlayback);
        PlayInfo().DetachComponent(info.pPlayback);
    }
}

void CCellSound::StopPreviewSound(const WndChannel_Info_t& info)
{
    if (info.pPreview == nullptr)
        return;
    info.pPreview->StopSound();
    PlayInfo().StopSoundWithInstance(info.pPreview);
    PlayInfo().DetachComponent(info.pPreview);
}

void CCellSound::OnPlaybackStarted(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPlayback == nullptr || !pInfo->bAudio)
        return;
    // What the cell shows is the recording: the live sound must not go on beside it. The flag stays, and the
    // playback's sound (the recordings carry none) takes the output, so that no other player keeps it.
    StopPreviewSound(*pInfo);
    if (pInfo->pPlayback->OpenSound() == 0)
        PlayInfo().SaveOpenSoundPlaybackInstance(pInfo->pPlayback);
}

void CCellSound::OnPlaybackEnding(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPlayback == nullptr)
        return;
    // The playback goes: it must not stay named as the sound's owner.
    pInfo->pPlayback->StopSound();
    PlayInfo().DetachComponent(pInfo->pPlayback);
    if (!pInfo->bAudio || pInfo->pPreview == nullptr)
        return;
    // The live sound returns once the cell shows its live stream again; a cell closing now (its playback
    // ends first) has no stream by then and opens nothing.
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    const int nHandle = pInfo->nObjectHandle;
    QTimer::singleShot(0, this, [this, nWnd, pPreview, nHandle] {
        const WndChannel_Info_t* pNow = m_context.Cell(nWnd);
        if (pNow != nullptr && pNow->pPreview == pPreview && pNow->nObjectHandle == nHandle && pNow->bAudio
            && !pNow->IsPlayingBack())
            ApplyCellSound(nWnd);
    });
}

int CCellSound::SetCellSound(int nWnd, bool bOpen)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || (pInfo->pPreview == nullptr && pInfo->pPlayback == nullptr))
        return -4;
    if (!bOpen) {
        StopSound(*pInfo);
        return 0;
    }
    // While the cell shows an instant playback, the playback's sound (never the live one underneath), else
    // the live stream's.
    const bool bPlayback = pInfo->pPlayback != nullptr;
    const int nOpen = bPlayback ? pInfo->pPlayback->OpenSound() : pInfo->pPreview->OpenSound();
    if (nOpen != 0)
        return 0;
    // One sound at a time: the cell that had it falls silent, and its toolbar says so.
    for (int nOther = 0; nOther < kLiveCellCount; ++nOther) {
        WndChannel_Info_t* pOther = m_context.Cell(nOther);
        if (pOther != nullptr && pOther != pInfo && pOther->bAudio)
            StopSound(*pOther);
    }
    if (bPlayback)
        PlayInfo().SaveOpenSoundPlaybackInstance(pInfo->pPlayback);
    else
        PlayInfo().SaveOpenSoundPreviewInstance(pInfo->pPreview);
    pInfo->bAudio = true;
    return 0;
}

int CCellSound::ApplyCellSound(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;
    if (TalkRunStatus() != Vocel::Talk_Run_Idle) {
        pInfo->bAudio = false;
        return 0;
    }
    if (IsPlaying(*pInfo))
        SetCellSound(nWnd, pInfo->bAudio);
    else if (pInfo->pPlayback != nullptr && pInfo->pPlayback->GetPlaybackState() != 0)
        SetCellSound(nWnd, pInfo->bAudio);
    else
        PlayInfo().StopSoundWithInstance();
    return 0;
}

void CCellSound::OnAudioOpenResult(int nResult, int nObjectHandle)
{
    if (nResult == 0)
        return;
    emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Failed to open audio"), nResult, true, false));
    // The sound did not come: the cell says so instead of showing its sound on.
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo != nullptr && pInfo->bAudio) {
        StopSound(*pInfo);
        m_context.Grid()->UpdateToolBar(pInfo->nWndIndex);
    }
}

void CCellSound::OnFirstData(WndChannel_Info_t& info)
{
    ApplyCellSound(info.nWndIndex);
}

void CCellSound::OnStreamLost(WndChannel_Info_t& info)
{
    // The output goes with the stream; the flag stays, so that the stream reopens with its sound.
    if (info.bAudio && info.pPreview != nullptr) {
        info.pPreview->StopSound();
        PlayInfo().DetachComponent(info.pPreview);
    }
}

void CCellSound::OnCellClosing(WndChannel_Info_t& info)
{
    if (info.bAudio && info.pPreview != nullptr)
        PlayInfo().DetachComponent(info.pPreview);
}

} // namespace Lvw
