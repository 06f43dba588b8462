/*
 * Sets a live cell's toolbar buttons and title from its channel record. Update clears the text,
 * then picks one of three layouts: playing back, alarm confirm, or idle/playing. After any of them
 * it applies the quick-play switch and hides Confirm. The Sources_t callbacks supply talk,
 * playback and right states and are each checked before being called, and m_pGrid may be null.
 * Titles come from CCellToolBarRules and are shortened to the bar's text rectangle with the bar's
 * font.
 */
#include "livevideo/CCellToolBarUpdater.h"

#include <QFontMetrics>

#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CRealMonitorWndToolBar.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

namespace {
using Rules = CCellToolBarRules;
} // namespace

bool CCellToolBarUpdater::IsPlaying(const WndChannel_Info_t& info)
{
    return info.pPreview != nullptr && info.pPreview->GetVideoState() == Lumora::VideoState_Playing;
}

// Whether the picture size could be read is passed on as bKnown, so an unreadable size gives an
// empty title.
QString CCellToolBarUpdater::StreamTitle(const WndChannel_Info_t& info)
{
    if (info.pPreview == nullptr)
        return QString();
    int nWidth = 0;
    int nHeight = 0;
    const bool bSize = info.pPreview->GetPictureSize(nWidth, nHeight);
    return Rules::StreamText(info.pPreview->GetDemuxDecType(), bSize, nWidth, nHeight,
                             info.pPreview->GetRealFrameBitRate());
}

void CCellToolBarUpdater::Update(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t* pInfo,
                                 const Switches_t& switches, const Sources_t& sources) const
{
    if (pBar == nullptr)
        return;
    // Cleared first, so a cell without a record shows an empty bar.
    pBar->SetToolBarText(QString(), QString());
    if (pInfo == nullptr)
        return;
    if (pInfo->IsPlayingBack())
        UpdatePlayingBack(pBar, *pInfo, sources);
    else if (pInfo->bAlarmConfirm)
        UpdateAlarmConfirm(pBar, *pInfo, switches, sources);
    else
        UpdateIdleOrPlaying(pBar, *pInfo, switches, sources);
    if (switches.bHideQuickPlayback)
        pBar->SetButtonVisible(Rules::Btn_QuickPlay, false);
    // Confirm ends up hidden after every layout.
    pBar->SetButtonVisible(Rules::Btn_Confirm, false);
}

void CCellToolBarUpdater::UpdateIdleOrPlaying(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info,
                                              const Switches_t& switches, const Sources_t& sources) const
{
    pBar->SetAlarmState(false);
    const int nWnd = pBar->GetWndIndex();
    // Without a preview and without grid text, the bar is disabled but not shown.
    if (!IsPlaying(info)) {
        // Requesting, failed or lost: closing is all there is to do.
        if (info.pPreview != nullptr || (m_pGrid != nullptr && !m_pGrid->GetWndVideoText(nWnd).isEmpty())) {
            MakeVisible(nWnd);
            ShowOnlyClose(pBar);
        } else {
            pBar->SetAllButtonsEnabled(false);
            pBar->SetToolBarText(QString(), QString());
            pBar->SetButtonChecked(Rules::Btn_Fix, false);
        }
        return;
    }
    MakeVisible(nWnd);
    pBar->SetAllButtonsVisible(true);
    pBar->SetAllButtonsEnabled(true);
    pBar->SetButtonVisible(Rules::Btn_Record, info.bRecordBtn);
    pBar->SetButtonEnable(Rules::Btn_Confirm, false);
    pBar->SetButtonVisible(Rules::Btn_Confirm, false);
    UpdateQuickPlay(pBar, info, switches, false);
    UpdateTalk(pBar, info, switches);
    pBar->SetButtonChecked(Rules::Btn_Record, info.pPreview->IsRecord());
    // With no run-status source the service counts as idle; audio shows as on only when the cell
    // is not talking and no talk runs.
    const int nTalkRun = sources.fnTalkRunStatus ? sources.fnTalkRunStatus() : 0;
    pBar->SetButtonChecked(Rules::Btn_Audio, info.bAudio && !info.bTalking && nTalkRun == 0);
    pBar->SetButtonEnable(Rules::Btn_Capture, true);
    // Workdesk clients take picture search, upload and operations from the switches; other clients
    // show picture search only when the right callback says yes.
    if (Rules::IsWorkdeskClient(sources.nClientType)) {
        pBar->SetButtonVisible(Rules::Btn_PicSearch, switches.bPicSearch);
        pBar->SetButtonVisible(Rules::Btn_UploadWorkdesk, switches.bWorkdeskUpload);
        pBar->SetButtonVisible(Rules::Btn_ViewOperation, switches.bViewOperation);
    } else {
        pBar->SetButtonVisible(Rules::Btn_PicSearch, sources.fnPicSearchRight && sources.fnPicSearchRight());
    }
    SetTitle(pBar, info, true);
    // A stream relayed through a route offers no operation on the cell.
    if (!info.strRoute1.isEmpty())
        ShowOnlyClose(pBar);
}

// The bar is reset only when it becomes visible, clearing the checked states; later calls keep its
// buttons.
void CCellToolBarUpdater::UpdateAlarmConfirm(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info,
                                             const Switches_t& switches, const Sources_t& sources) const
{
    (void)sources;
    pBar->SetAlarmState(true);
    const int nWnd = pBar->GetWndIndex();
    if (info.pPreview != nullptr && m_pGrid != nullptr && !m_pGrid->IsToolBarVisible(nWnd)) {
        m_pGrid->SetToolBarVisible(nWnd, true);
        pBar->SetAllButtonsEnabled(true);
        pBar->SetAllButtonsVisible(true);
        pBar->SetButtonVisible(Rules::Btn_Record, info.bRecordBtn);
        for (int nId : {Rules::Btn_QuickPlay, Rules::Btn_Talk, Rules::Btn_Record, Rules::Btn_Audio, Rules::Btn_Confirm})
            pBar->SetButtonChecked(nId, false);
    }
    pBar->SetButtonVisible(Rules::Btn_PicSearch, false);
    if (IsPlaying(info)) {
        UpdateQuickPlay(pBar, info, switches, true);
        UpdateTalk(pBar, info, switches);
        pBar->SetButtonChecked(Rules::Btn_Record, info.pPreview->IsRecord());
        // Here, the audio check does not consult the talk run status.
        pBar->SetButtonChecked(Rules::Btn_Audio, info.bAudio && !info.bTalking);
        pBar->SetButtonEnable(Rules::Btn_Capture, true);
    }
    SetTitle(pBar, info, false);
}

// Everything is disabled first; Close, QuickPlay and Fix are enabled again, and QuickPlay is shown
// checked.
void CCellToolBarUpdater::UpdatePlayingBack(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info,
                                            const Sources_t& sources) const
{
    const int nWnd = pBar->GetWndIndex();
    MakeVisible(nWnd);
    pBar->SetAllButtonsEnabled(false);
    for (int nId : {Rules::Btn_PicSearch, Rules::Btn_UploadWorkdesk, Rules::Btn_ViewOperation})
        pBar->SetButtonVisible(nId, false);
    std::vector<int> vecKept{Rules::Btn_Close, Rules::Btn_QuickPlay, Rules::Btn_Fix};
    pBar->SetButtonVisible(Rules::Btn_Close, true);
    pBar->SetButtonEnable(Rules::Btn_Close, true);
    pBar->SetButtonEnable(Rules::Btn_QuickPlay, true);
    pBar->SetButtonChecked(Rules::Btn_QuickPlay, true);
    pBar->SetButtonVisible(Rules::Btn_QuickPlay, true);
    pBar->SetButtonVisible(Rules::Btn_Fix, true);
    pBar->SetButtonEnable(Rules::Btn_Fix, true);
    // Capture, record and audio are enabled and added to the list passed to SetButtonsShown only
    // while this window's playback runs.
    if (sources.fnPlaybackRunning && sources.fnPlaybackRunning(nWnd)) {
        pBar->SetButtonEnable(Rules::Btn_Capture, true);
        pBar->SetButtonChecked(Rules::Btn_Capture, true);
        pBar->SetButtonVisible(Rules::Btn_Capture, true);
        pBar->SetButtonEnable(Rules::Btn_Record, true);
        pBar->SetButtonChecked(Rules::Btn_Record, sources.fnPlaybackRecording && sources.fnPlaybackRecording(nWnd));
        pBar->SetButtonVisible(Rules::Btn_Record, info.bRecordBtn);
        pBar->SetButtonEnable(Rules::Btn_Audio, true);
        pBar->SetButtonChecked(Rules::Btn_Audio, info.bAudio);
        pBar->SetButtonVisible(Rules::Btn_Audio, true);
        vecKept.insert(vecKept.end(), {Rules::Btn_Capture, Rules::Btn_Record, Rules::Btn_Audio});
    }
    pBar->SetButtonsShown(false, vecKept);
    pBar->SetAlarmState(false);
}

void CCellToolBarUpdater::ShowOnlyClose(CRealMonitorWndToolBar* pBar) const
{
    pBar->SetButtonsShown(false, {Rules::Btn_Close});
    pBar->SetButtonVisible(Rules::Btn_Close, true);
    pBar->SetButtonEnable(Rules::Btn_Close, true);
}

// bAlwaysVisible is set by the alarm-confirm layout; otherwise, a cell opened by channel id hides
// the button.
void CCellToolBarUpdater::UpdateQuickPlay(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info,
                                          const Switches_t& switches, bool bAlwaysVisible) const
{
    if (!switches.bQuickPlayback) {
        pBar->SetButtonEnable(Rules::Btn_QuickPlay, false);
        pBar->SetButtonChecked(Rules::Btn_QuickPlay, false);
        pBar->SetButtonVisible(Rules::Btn_QuickPlay, false);
        return;
    }
    pBar->SetButtonEnable(Rules::Btn_QuickPlay, true);
    pBar->SetButtonChecked(Rules::Btn_QuickPlay, false);
    pBar->SetButtonVisible(Rules::Btn_QuickPlay, bAlwaysVisible || !info.bByChannelId);
}

// Talk needs a channel id, a cell not opened by channel id and operations enabled; the button is
// never checked while disabled.
void CCellToolBarUpdater::UpdateTalk(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info,
                                     const Switches_t& switches) const
{
    const bool bCanTalk = !info.strChannelId.isEmpty() && !info.bByChannelId && switches.bOperEnabled;
    pBar->SetButtonEnable(Rules::Btn_Talk, bCanTalk);
    pBar->SetButtonChecked(Rules::Btn_Talk, bCanTalk && info.bTalking);
}

// The width is the font's bounding rectangle of each prefix; the full title goes to the tooltip
// only when asked.
void CCellToolBarUpdater::SetTitle(CRealMonitorWndToolBar* pBar, const WndChannel_Info_t& info, bool bWithToolTip) const
{
    const QString strTitle = StreamTitle(info);
    const QFontMetrics metrics = pBar->GetToolBarTextFontMetrics();
    const QString strShort = Rules::ShortenTitle(
        strTitle, pBar->GetToolBarTextRect().width(),
        [&metrics](const QString& str) { return metrics.boundingRect(str).width(); });
    pBar->SetToolBarText(strShort, bWithToolTip ? strTitle : QString());
}

// Does nothing without a grid.
void CCellToolBarUpdater::MakeVisible(int nWnd) const
{
    if (m_pGrid != nullptr && !m_pGrid->IsToolBarVisible(nWnd))
        m_pGrid->SetToolBarVisible(nWnd, true);
}

} // namespace Lvw
