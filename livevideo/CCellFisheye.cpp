/*
 * Drives fisheye correction for each cell of the live window, keeping the cell's record, the grid
 * and the drawing object in step. A stream's fisheye description (OnFisheyeInfo) marks the cell as
 * correctable and sets its capability. AutoStartFishEye then takes the channel's saved mount and
 * show modes or the defaults, opens the grid's fisheye mode and starts the correction. After a
 * timer it applies the layout through SetFisheyeMode and GetFishEyeFrameParm. Stream events from
 * the listener interface end correction through SwitchOff, which saves the modes before clearing
 * them.
 */
#include "livevideo/CCellFisheye.h"

#include <QTimer>

#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "velmo/CFisheyeRealizer.h"
#include "velmo/CSmartVideoWnd.h"

#define FISHEYE_LOG LVW_LOG

namespace Lvw {

namespace {

const int kLogInfo = LiveLogInfo;

// True only when the radius and both centre coordinates are set; a description that lacks any of
// them is treated as not correctable.
bool AllNonZero(quint16 nA, quint16 nB, quint16 nC)
{
    return nA != 0 && nB != 0 && nC != 0;
}

} // namespace

CCellFisheye::CCellFisheye(const CCellContext& context, const CFisheyeParamFile& file)
    : m_context(context)
    , m_file(file)
{
}

void CCellFisheye::SetFishModeOpen(bool bOpen, WndChannel_Info_t& info)
{
    // Cells outside the live range, or a missing grid, leave the record untouched too, modes
    // included.
    if (!IsLiveCellIndex(info.nWndIndex) || m_context.Grid() == nullptr)
        return;
    m_context.Grid()->SetWndFishModeOpen(bOpen, info.nWndIndex);
    // Closing drops the modes, so a later OnFisheyeOff sees 0 and does not overwrite the channel's
    // saved parameters with them.
    if (!bOpen) {
        info.nFishMountMode = 0;
        info.nFishShowMode = 0;
    }
}

void CCellFisheye::SetFishFrameInfo(const WndChannel_Info_t& info, const FishFrameInfo_t& frame)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    const QList<QPoint> listPoint = frame.vecPoint.toList();
    pGrid->SetVaxFrameSize(info.nWndIndex, QSize(frame.nWidth, frame.nHeight));
    pGrid->SetBasicFrameInfo(info.nWndIndex, Velmo::CSmartVideoWnd::ConvertWndNumToRule(info.nFishShowMode), listPoint);
}

void CCellFisheye::FollowCellSize(int nWnd)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo != nullptr && pInfo->bFishOpen && pInfo->nFishShowMode != 0)
        GetFishEyeFrameParm(nWnd);
}

void CCellFisheye::SwitchOff(WndChannel_Info_t& info)
{
    const int nWnd = info.nWndIndex;
    // Order matters: OnFisheyeOff saves the mount and show modes while they are still set, and
    // only then do SetFishModeOpen(false) and the lines below clear them.
    OnFisheyeOff(info);
    SetFishModeOpen(false, info);
    info.bFishOpen = false;
    // Cleared here as well, since SetFishModeOpen returns early and leaves the record as it is for
    // an index outside the live range.
    info.nFishMountMode = 0;
    info.nFishShowMode = 0;
    m_context.Grid()->SetWndScaleById(nWnd, Velmo::CSmartVideoWnd::ScaleOriginal, true);
    m_context.Grid()->SetFloatWndVisible(nWnd, false);
}

void CCellFisheye::OnFirstFrame(WndChannel_Info_t& info)
{
    int nWidth = 0;
    int nHeight = 0;
    // The grid gets the picture's real size for scaling only for a correctable cell whose preview
    // reports a size.
    if (info.bFishOpen && info.pPreview != nullptr && info.pPreview->GetPictureSize(nWidth, nHeight))
        m_context.Grid()->SetScaleWidthAndHeight(info.nWndIndex, nWidth, nHeight);
}

void CCellFisheye::OnStreamReplacing(WndChannel_Info_t& info)
{
    // Replacing, losing or stopping the stream all end correction with its modes saved, since a
    // layout belongs to the stream it was set for.
    if (info.bFishOpen)
        SwitchOff(info);
}

void CCellFisheye::OnStreamLost(WndChannel_Info_t& info)
{
    if (info.bFishOpen)
        SwitchOff(info);
}

void CCellFisheye::OnStreamStopped(WndChannel_Info_t& info)
{
    if (info.bFishOpen)
        SwitchOff(info);
}

void CCellFisheye::OnCellClosing(WndChannel_Info_t& info)
{
    // Correction ends first so that OnFisheyeOff can still clear the pictures under the old handle
    // before OnPreviewClosing makes the drawing object forget it.
    if (info.bFishOpen)
        SwitchOff(info);
    if (info.pPreview != nullptr)
        OnPreviewClosing(info);
}

WndChannel_Info_t* CCellFisheye::PlayingRecord(int nWnd) const
{
    // Null unless the cell has a preview that is currently playing; steps that need a running
    // stream or a picture size go through this.
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr
        || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return nullptr;
    return pInfo;
}

void CCellFisheye::OnFisheyeInfo(int nObjectHandle, const Lumora::CPreviewParam::FisheyeInfo_t& info)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const bool bUsable = AllNonZero(info.nRadius, info.nCenterX, info.nCenterY);
    // The drawing object gets every description, usable or not, but only for a channel flagged as
    // fisheye; the preview's optical parameters change only with a usable one.
    if (m_pRealizer != nullptr && pInfo->pPreview != nullptr
        && (pInfo->nChnFlags & WndChannel_Info_t::kChnFlagFisheye) != 0) {
        m_pRealizer->OnFisheyeInfo(nObjectHandle, info.nCenterX, info.nCenterY, info.nRadius, info.nFovCenti,
                                   info.nMount);
        if (bUsable)
            pInfo->pPreview->UpdateFisheyeOptParam(info.nCenterX, info.nCenterY, info.nRadius, info.nFovCenti,
                                                   info.nMount);
    }
    // bFishOpen means correction is possible, not that it runs; StartFishEye refuses a cell where
    // it is false.
    pInfo->bFishOpen = bUsable;
    if (bUsable)
        m_context.Grid()->SetWndScaleById(pInfo->nWndIndex, Velmo::CSmartVideoWnd::ScaleFisheye, true);
    // Kept for GetFishEyeFrameParm, which reads nFishA as the radius and nFishB and nFishC as the
    // centre.
    pInfo->nFishA = info.nRadius;
    pInfo->nFishB = info.nCenterX;
    pInfo->nFishC = info.nCenterY;
    pInfo->nFishD = info.nFovCenti;
    pInfo->nFishE = info.nMount;
    // The streams of this platform leave the correction to the client: capability 0, so a cell starts
    // with the channel's saved parameters. A non-zero capability (a camera that asks to be corrected from
    // the first opening) starts with the defaults once.
    pInfo->nFishCapability = bUsable ? 0 : -1;
}

bool CCellFisheye::StartFishEye(bool bStart, int nWnd)
{
    WndChannel_Info_t* pInfo = PlayingRecord(nWnd);
    // Both starting and stopping need a playing cell, a drawing object and a usable description.
    if (pInfo == nullptr || m_pRealizer == nullptr || !pInfo->bFishOpen)
        return false;
    int nState = 0;
    const bool bOk = m_pRealizer->ControlFisheye(pInfo->nObjectHandle, bStart, &nState);
    // A failed start rolls the cell back: modes cleared, the first-start flag reset so that the
    // next AutoStart of a non-zero capability takes the defaults again, and the grid's fisheye
    // mode closed.
    if (bStart && !bOk) {
        pInfo->nFishMountMode = 0;
        pInfo->nFishShowMode = 0;
        pInfo->bFishStartedBefore = false;
        SetFishModeOpen(false, *pInfo);
        // A failure reported as Start_NoPlayInfo raises no notice; every other failed start does.
        if (nState != Velmo::CFisheyeRealizer::Start_NoPlayInfo)
            m_context.Notice(tr("start fisheye failed"));
    } else if (!bStart) {
        SaveFisheyeParams(*pInfo);
    }
    return bOk;
}

bool CCellFisheye::SetFisheyeMode(int nObjectHandle, int nMountMode, int nShowMode)
{
    if (m_pRealizer == nullptr)
        return false;
    const bool bOk = m_pRealizer->SetFisheyeMode(nObjectHandle, nMountMode, nShowMode);
    if (!bOk)
        return false;
    // Only the first live cell whose record shows this handle takes the modes, saves them and
    // refits its frames; the mode is set in the drawing object even if no cell matches.
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        if (pInfo == nullptr || pInfo->pPreview == nullptr || pInfo->nObjectHandle != nObjectHandle)
            continue;
        pInfo->nFishMountMode = nMountMode;
        pInfo->nFishShowMode = nShowMode;
        SaveFisheyeParams(*pInfo);
        GetFishEyeFrameParm(nWnd);
        break;
    }
    return bOk;
}

void CCellFisheye::AutoStartFishEye(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // Capability -1 (no usable description) never starts automatically.
    if (pInfo == nullptr || pInfo->nFishCapability < 0)
        return;
    int nMount = 0;
    int nShow = 0;
    // Capability 0, or any capability after a first start, needs the channel's saved modes and
    // stops without them. A non-zero capability's first start takes the defaults, mount 1 and show
    // mode 2, and marks the start.
    if (pInfo->nFishCapability == 0 || pInfo->bFishStartedBefore) {
        if (!LoadFisheyeParams(pInfo->strChannelId, nMount, nShow))
            return;
    } else {
        pInfo->bFishStartedBefore = true;
        nMount = kDefaultMount;
        nShow = kDefaultShowMode;
    }
    pInfo->nFishMountMode = nMount;
    pInfo->nFishShowMode = nShow;
    SetFishModeOpen(true, *pInfo);
    if (!StartFishEye(true, nWnd))
        return;
    // The correction takes its layout only once it runs: a timer, so that the GUI never waits for it.
    const int nHandle = pInfo->nObjectHandle;
    // A delay of 0 or less applies the layout at once, inside this call.
    if (m_nModeDelayMs <= 0) {
        ApplyStartedMode(nWnd, nHandle, nMount, nShow);
        return;
    }
    // The grid is the timer's context object, so Qt drops the callback if the grid is destroyed
    // before it fires.
    QTimer::singleShot(m_nModeDelayMs, m_context.Grid(),
                       [this, nWnd, nHandle, nMount, nShow] { ApplyStartedMode(nWnd, nHandle, nMount, nShow); });
}

void CCellFisheye::ApplyStartedMode(int nWnd, int nObjectHandle, int nMount, int nShow)
{
    // The cell may have closed, changed its stream or stopped the correction meanwhile: the layout belongs
    // to the stream it was chosen for.
    const WndChannel_Info_t* pInfo = PlayingRecord(nWnd);
    if (pInfo == nullptr || pInfo->nObjectHandle != nObjectHandle || m_pRealizer == nullptr
        || !m_pRealizer->GetFisheyeState(nObjectHandle)) {
        FISHEYE_LOG("Lvw::CCellFisheye::AutoStartFishEye", kLogInfo,
                    "cell %d: stream %d is gone or no longer corrected, its layout is not set", nWnd, nObjectHandle);
        return;
    }
    if (!SetFisheyeMode(nObjectHandle, nMount, nShow))
        return;
    // SetFisheyeMode already asked for the frames; this asks once more when the record has a show
    // mode set.
    FollowCellSize(nWnd);
}

void CCellFisheye::OnNotifyFisheyeState(const Velmo::FisheyeParam_s& param)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(param.nObjectHandle);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    switch (param.nKind) {
    // A cell reported available starts correction automatically only when correction is not
    // running yet and the channel has saved parameters; otherwise only availability is recorded.
    case Velmo::FisheyeParam_s::Kind_Available:
        pInfo->bFishOpen = param.bFlag;
        if (param.bFlag && m_pRealizer != nullptr && !m_pRealizer->GetFisheyeState(param.nObjectHandle)
            && IsFishEyeSaved(nWnd)) {
            pGrid->SetWndScaleById(nWnd, Velmo::CSmartVideoWnd::ScaleFisheye, true);
            AutoStartFishEye(nWnd);
        }
        break;
    case Velmo::FisheyeParam_s::Kind_MouseTracking: pGrid->setWndMouseTracking(nWnd, param.bFlag); break;
    case Velmo::FisheyeParam_s::Kind_FloatWindow: pGrid->SetFloatWndVisible(nWnd, param.bFlag); break;
    // A frame change or a moved view asks for the frames again, and FollowCellSize repeats the
    // request when a show mode is set.
    case Velmo::FisheyeParam_s::Kind_FramesChanged:
    case Velmo::FisheyeParam_s::Kind_ViewMoved:
        GetFishEyeFrameParm(nWnd);
        FollowCellSize(nWnd);
        break;
    default: break;
    }
}

// True when the cell has a usable description and the file holds parameters for its channel; the
// loaded values are thrown away.
bool CCellFisheye::IsFishEyeSaved(int nWnd) const
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->nFishCapability < 0)
        return false;
    int nMount = 0;
    int nShow = 0;
    return LoadFisheyeParams(pInfo->strChannelId, nMount, nShow);
}

bool CCellFisheye::SaveFisheyeParams(const WndChannel_Info_t& info) const
{
    return m_file.Save(info.strChannelId, info.nFishMountMode, info.nFishShowMode);
}

bool CCellFisheye::LoadFisheyeParams(const QString& strChannelId, int& nMountMode, int& nShowMode) const
{
    return m_file.Load(strChannelId, nMountMode, nShowMode);
}

// Returns 0 once the grid has a new frame description, and -1 when the cell does not play or the
// preview does not answer 1.
int CCellFisheye::GetFishEyeFrameParm(int nWnd)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    WndChannel_Info_t* pInfo = PlayingRecord(nWnd);
    if (pGrid == nullptr || pInfo == nullptr)
        return -1;
    Lumora::FisheyeFrameRequest_t request;
    request.sizeWnd = pGrid->GetSmartWndSize(nWnd);
    int nWidth = 0;
    int nHeight = 0;
    pInfo->pPreview->GetPictureSize(nWidth, nHeight);
    request.sizePicture = QSize(nWidth, nHeight);
    request.nCenterX = pInfo->nFishB;
    request.nCenterY = pInfo->nFishC;
    request.nRadius = pInfo->nFishA;
    request.nMountMode = pInfo->nFishMountMode;
    request.nShowMode = pInfo->nFishShowMode;
    // The drawing object learns the video area's size before the preview computes the frames for
    // the current mount and show mode.
    if (m_pRealizer != nullptr)
        m_pRealizer->SetWndSize(pInfo->nObjectHandle, pGrid->GetWndVideoSize(nWnd));
    if (pInfo->pPreview->GetFisheyeInfo(request) != 1)
        return -1;
    FishFrameInfo_t frame;
    frame.nWidth = request.nFrameWidth;
    frame.nHeight = request.nFrameHeight;
    frame.vecPoint = request.vecPoint;
    SetFishFrameInfo(*pInfo, frame);
    FISHEYE_LOG("Lvw::CCellFisheye::GetFishEyeFrameParm", kLogInfo, "MountMode: %d, ShowMode: %d",
                pInfo->nFishMountMode, pInfo->nFishShowMode);
    return 0;
}

void CCellFisheye::OnPreviewOpened(const WndChannel_Info_t& info)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    if (m_pRealizer == nullptr || pGrid == nullptr || info.pPreview == nullptr)
        return;
    const int nWnd = info.nWndIndex;
    m_pRealizer->AddFisheyePlayInfo(info.nObjectHandle, info.hWnd, pGrid->GetFloatWndHwnd(nWnd),
                                    pGrid->GetWndVideoSize(nWnd), 0, info.pPreview);
}

void CCellFisheye::OnFisheyeOff(const WndChannel_Info_t& info)
{
    // A cell whose correction never got a layout keeps the channel's saved one.
    if (info.nFishMountMode != 0 && info.nFishShowMode != 0)
        SaveFisheyeParams(info);
    // Pictures are cleared under the record's current handle, before a close or an exchange makes
    // the drawing object forget it.
    if (m_pRealizer != nullptr && info.pPreview != nullptr)
        m_pRealizer->ClearDrawPictureInfo(info.nObjectHandle);
}

void CCellFisheye::OnPreviewClosing(const WndChannel_Info_t& info)
{
    if (m_pRealizer != nullptr && info.pPreview != nullptr)
        m_pRealizer->RemoveFisheyePlayInfo(info.nObjectHandle);
}

void CCellFisheye::OnStreamExchanged(const WndChannel_Info_t& info, int nOldHandle)
{
    if (m_pRealizer == nullptr || info.pPreview == nullptr)
        return;
    // When the exchange kept the same handle, nothing is removed; the entry is only registered
    // again.
    if (nOldHandle != info.nObjectHandle)
        m_pRealizer->RemoveFisheyePlayInfo(nOldHandle);
    // The new stream's description arrives later (queued to this thread), and its correction starts from
    // the channel's saved mode as at any opening, which needs the drawing object to know the new handle.
    OnPreviewOpened(info);
}

bool CCellFisheye::ControlFishEye(int nWnd, FishEyeRequest_t& request)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (m_pRealizer == nullptr || pInfo == nullptr || pInfo->pPreview == nullptr)
        return false;
    // Operation, frame, value and point are passed on; the drawing object's result is copied back
    // into the request even when the call fails.
    Velmo::FisheyeControl_s control;
    control.nOperation = request.nOperation;
    control.nFrame = request.nFrame;
    control.nValue = request.nValue;
    control.nX = request.nX;
    control.nY = request.nY;
    const bool bOk = m_pRealizer->ControlFishEye(pInfo->nObjectHandle, control);
    request.nResult = control.nResult;
    return bOk;
}

bool CCellFisheye::GetFishEyePtzInfo(int nWnd, FishEyeRequest_t& request)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (m_pRealizer == nullptr || pInfo == nullptr || pInfo->pPreview == nullptr)
        return false;
    // Frame and value select the query; the point is copied back only on success, otherwise the
    // request keeps its coordinates.
    Velmo::FisheyeControl_s control;
    control.nFrame = request.nFrame;
    control.nValue = request.nValue;
    if (!m_pRealizer->GetFishEyePtzInfo(pInfo->nObjectHandle, control))
        return false;
    request.nX = control.nX;
    request.nY = control.nY;
    return true;
}

} // namespace Lvw
