/*
 * Drives split trace for the live window's cells. SetSplitTraceMode asks the cell's preview for a
 * mode, then records it in the grid and the cell record. ApplySplitTraceLayout then picks the
 * channel's stored or default regions, passes them to the preview and draws the frames. Layouts
 * live in the play window's CSplitInfoFile maps; DrawFrames rescales them to the current picture
 * and each successful draw saves the file. Drags and wheel steps edit one region through
 * RegionAtPoint and LayoutOf, then AfterEdit sends the table to the preview and redraws. m_drag
 * carries the dragged region between move events, and m_mapPendingMode carries a reopened cell's
 * mode until its first frame.
 */
#include "livevideo/CSplitTraceControl.h"

#include <QCursor>

#include "idrel/CLoginManagerExternal.h"
#include "idrel/LoginInfo.h"
#include "livevideo/CDigitalZoomMgr.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CSplitInfoFile.h"
#include "livevideo/CSplitTraceLayout.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "livevideo/QBasePlayWnd.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

namespace {

// One wheel step changes a region's sides by a tenth.
constexpr int kWheelSmaller = 90;
// Percent factors for CSplitTraceLayout::Scaled.
constexpr int kWheelLarger = 110;

// A null record or preview counts as not playing.
bool IsPlaying(const WndChannel_Info_t* pInfo)
{
    return pInfo != nullptr && pInfo->pPreview != nullptr
           && pInfo->pPreview->GetVideoState() == Lumora::VideoState_Playing;
}

// A login text fit for the file's "|"-separated key.
QString KeyText(const std::string& strText)
{
    // A '|' in a login text would add fields to the entry ID, so it becomes '_', e.g. user "a|b"
    // gives "a_b".
    return QString::fromStdString(strText).replace(QLatin1Char('|'), QLatin1Char('_'));
}

} // namespace

CSplitTraceControl::CSplitTraceControl(const CCellContext& context, QBasePlayWnd& surfaces, const CDigitalZoomMgr& zoom)
    : m_context(context)
    , m_surfaces(surfaces)
    , m_zoom(zoom)
{
}

void CSplitTraceControl::FrameSize(int nWnd, int& nWidth, int& nHeight) const
{
    nWidth = 0;
    nHeight = 0;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // Any failure, including GetPictureSize returning false after writing partial values, resets
    // both to 0, so callers need only test for values above 0.
    if (pInfo == nullptr || pInfo->pPreview == nullptr || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing
        || !pInfo->pPreview->GetPictureSize(nWidth, nHeight)) {
        nWidth = 0;
        nHeight = 0;
    }
}

void CSplitTraceControl::OnStreamReplacing(WndChannel_Info_t& info)
{
    if (info.nSplitTraceMode != 0)
        ExitSplitTrace(info.nWndIndex);
}

// The mode is remembered per cell index, because SetSplitTraceMode fails until the preview plays.
void CSplitTraceControl::OnStreamReopened(WndChannel_Info_t& info, const WndChannel_Info_t& stored)
{
    if (stored.nSplitTraceMode != 0)
        m_mapPendingMode.insert(info.nWndIndex, stored.nSplitTraceMode);
}

void CSplitTraceControl::OnFirstFrame(WndChannel_Info_t& info)
{
    // take removes the entry and gives 0 when there is none, so a mode is restored at most once.
    const int nMode = m_mapPendingMode.take(info.nWndIndex);
    if (nMode != 0)
        SetSplitTraceMode(nMode, info.nWndIndex);
}

void CSplitTraceControl::OnCellClosing(WndChannel_Info_t& info)
{
    // A pending mode is dropped so that a later first frame in this cell does not restore it.
    m_mapPendingMode.remove(info.nWndIndex);
    if (info.pPreview != nullptr || info.nSplitTraceMode != 0)
        RemoveSplitTrace(info.nWndIndex);
}

bool CSplitTraceControl::LoginTexts(QString& strLoginA, QString& strLoginB) const
{
    Idrel::CLoginManagerExternal* pLogin = m_context.Services().Login();
    Idrel::LoginInfo info;
    if (pLogin == nullptr || pLogin->GetLoginInfo(info) != 0)
        return false;
    // The user name is used only when the user id is empty.
    strLoginA = KeyText(info.strUserId.empty() ? info.strUserName : info.strUserId);
    strLoginB = KeyText(info.strServerIp + ":" + std::to_string(info.nServerPort));
    return !strLoginA.isEmpty() && !info.strServerIp.empty();
}

bool CSplitTraceControl::LoadLayouts()
{
    QString strLoginA, strLoginB;
    if (!LoginTexts(strLoginA, strLoginB))
        return false;
    const bool bRead = m_surfaces.ReadSplitInfo(strLoginA, strLoginB);
    // The count is logged only after a successful read, when Mine() holds this login's entries
    // alone.
    LVW_LOG("Lvw::CSplitTraceControl::ReadSplitInfo", LiveLogInfo,
            bRead ? "split-trace layouts read: %d of this login"
                  : "no split-trace layouts read (%d); defaults are used",
            bRead ? m_surfaces.SplitInfo().Mine().size() : 0);
    return bRead;
}

bool CSplitTraceControl::SaveLayouts()
{
    QString strLoginA, strLoginB;
    if (!LoginTexts(strLoginA, strLoginB))
        return false;
    if (m_surfaces.SaveSplitInfo(strLoginA, strLoginB))
        return true;
    LVW_LOG("Lvw::CSplitTraceControl::SaveSplitInfo", LiveLogError, "split-trace layouts not written to %s",
            m_surfaces.SplitInfo().Path().toUtf8().constData());
    return false;
}

int CSplitTraceControl::SetSplitTraceMode(int nMode, int nWnd)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    if (pGrid == nullptr)
        return -1;
    // A negative index means the selected cell.
    if (nWnd < 0)
        nWnd = m_surfaces.GetSelectedWnd();
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -1;
    // The grid hands a drag to digital zoom only while the cell is magnified; every playing cell has a zoom
    // entry, so the entry alone would take the frames' drags (and, after split trace, the cell's exchange).
    pGrid->SetZoomFlag(nWnd, m_zoom.GetLevel(pInfo->hWnd) > 0);
    // A nonzero SplitProc result means the preview refused; the grid and record keep their old
    // mode.
    if (!IsPlaying(pInfo) || pInfo->pPreview->SplitProc(nMode) != 0)
        return -1;
    // The grid and record take the mode only after the preview accepted it.
    pGrid->SetWndSplitMode(nWnd, nMode);
    pInfo->nSplitTraceMode = nMode;
    ApplySplitTraceLayout(nWnd, nMode);
    return 0;
}

void CSplitTraceControl::ExitSplitTrace(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // Nothing to undo without a preview, or when the cell is already in mode 0.
    if (pInfo == nullptr || pInfo->pPreview == nullptr || pInfo->nSplitTraceMode == 0)
        return;
    pInfo->pPreview->SplitProc(0);
    if (Velmo::CSmartVideoWnd* pGrid = m_context.Grid())
        pGrid->SetWndSplitMode(nWnd, 0);
    pInfo->nSplitTraceMode = 0;
    // The frames belong to the arrangement: they go with it.
    m_surfaces.ClearWndLines(nWnd);
}

void CSplitTraceControl::RemoveSplitTrace(int nWnd)
{
    if (Velmo::CSmartVideoWnd* pGrid = m_context.Grid()) {
        // A 0 x 0 scale and mode 0 clear the grid's arrangement; without a grid the frames are
        // still cleared.
        pGrid->SetScaleWidthAndHeight(nWnd, 0, 0);
        pGrid->SetWndSplitMode(nWnd, 0);
    }
    m_surfaces.ClearWndLines(nWnd);
    // Cancels a drag on this cell, so a later move cannot edit a closed cell's region.
    if (m_drag.nWnd == nWnd)
        m_drag = SDrag();
    // The channel's layout stays: it is the operator's, and the next write of any channel's layout writes
    // the whole map.
}

void CSplitTraceControl::PassRegions(int nWnd, const SplitTraceLayout& layout)
{
    // The table always has kSplitTraceMaxRegions entries, and its full length goes to the preview.
    // Slots past the mode's count or the layout's size stay default-constructed.
    SplitTraceRegion aTable[Lumora::kSplitTraceMaxRegions];
    const int nCount = std::min<int>(CSplitTraceLayout::RegionCount(layout.nMode), layout.vecRegion.size());
    for (int i = 0; i < nCount; ++i)
        aTable[i] = layout.vecRegion[static_cast<size_t>(i)];
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // The preview gets the regions only while it plays.
    if (pInfo != nullptr && pInfo->pPreview != nullptr
        && pInfo->pPreview->GetVideoState() == Lumora::VideoState_Playing)
        pInfo->pPreview->SplitProcUpdate(aTable, Lumora::kSplitTraceMaxRegions);
}

void CSplitTraceControl::ApplySplitTraceLayout(int nWnd, int nMode)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return;
    int nWidth = 0, nHeight = 0;
    FrameSize(nWnd, nWidth, nHeight);
    CSplitInfoFile::LayoutMap& mapMine = m_surfaces.SplitInfo().Mine();
    const QString& strChannel = pInfo->strChannelId;
    // A count of 0 skips both layout branches below.
    const int nCount = CSplitTraceLayout::RegionCount(nMode);

    SplitTraceLayout layout;
    layout.nMode = nMode;
    const auto it = mapMine.find(strChannel);
    const bool bStored = it != mapMine.end();
    // A stored layout of the same mode is reused, fitted to the picture and written back to the
    // map.
    if (bStored && it->nMode == nMode && nCount > 0) {
        layout = *it;
        // resize only grows: the file supplies kRegionsInFile regions, which may be more than
        // nCount.
        layout.vecRegion.resize(std::max<size_t>(layout.vecRegion.size(), static_cast<size_t>(nCount)));
        // A layout made for another picture size is brought to this one before the preview gets it, and a
        // region the file put outside the picture is brought back in.
        if (nWidth > 0 && nHeight > 0) {
            // Without a picture size yet, the stored regions are kept unscaled.
            CSplitTraceLayout::Rescale(layout, nCount, nWidth, nHeight);
            for (int i = 0; i < nCount; ++i)
                layout.vecRegion[i] = CSplitTraceLayout::KeepInside(layout.vecRegion[i], nWidth, nHeight);
        }
        *it = layout;
    } else if (nCount > 0) {
        // With no stored layout, or one of another mode, the defaults replace it (insert
        // overwrites).
        layout.vecRegion = CSplitTraceLayout::DefaultRegions(nMode, nWidth, nHeight);
        mapMine.insert(strChannel, layout);
    } else if (bStored && nMode == 0) {
        mapMine.erase(it);
        SaveLayouts();
    }
    // For mode 0 the layout is empty, so the preview gets an all-default table and the frames are
    // cleared.
    PassRegions(nWnd, layout);
    UpdateSplitTraceFrames(nWnd, nMode, -1);
}

void CSplitTraceControl::UpdateSplitTraceFrames(int nWnd, int nMode, int nSelected)
{
    // Saves only when frames were drawn, so a cell without a picture or layout writes nothing.
    if (DrawFrames(nWnd, nMode, nSelected))
        SaveLayouts();
}

void CSplitTraceControl::OnCellResized(int nWnd)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo != nullptr && pInfo->nSplitTraceMode != 0)
        DrawFrames(nWnd, pInfo->nSplitTraceMode, -1);
}

bool CSplitTraceControl::DrawFrames(int nWnd, int nMode, int nSelected)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (nMode == 0) {
        // Leaving split trace: no frame may stay over the plain picture.
        if (pInfo != nullptr)
            m_surfaces.ClearWndLines(nWnd);
        return false;
    }
    if (pInfo == nullptr)
        return false;
    int nWidth = 0, nHeight = 0;
    FrameSize(nWnd, nWidth, nHeight);
    // Without a picture size the regions cannot be mapped, and the current lines are left as they
    // are.
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    // The frames are drawn, and the pointer hit-tested, in the surface's own (logical) pixels, at any
    // device pixel ratio.
    QRect rcPlay;
    m_surfaces.GetVideoPlayRect(nWnd, rcPlay);
    const int nCount = CSplitTraceLayout::RegionCount(nMode);
    CSplitInfoFile::LayoutMap& mapMine = m_surfaces.SplitInfo().Mine();
    const auto it = mapMine.find(pInfo->strChannelId);
    // A missing layout, or one with fewer regions than the mode needs, draws nothing.
    if (it == mapMine.end() || static_cast<int>(it->vecRegion.size()) < nCount)
        return false;
    // Rescale changes the stored layout itself, so the file and later edits see regions in this
    // picture's size.
    CSplitTraceLayout::Rescale(*it, nCount, nWidth, nHeight);
    m_surfaces.SetWndLines(nWnd, CSplitTraceLayout::Frames(nMode, it->vecRegion, nWidth, nHeight, rcPlay.width(),
                                                           rcPlay.height(), nSelected));
    return true;
}

SplitTraceLayout* CSplitTraceControl::LayoutOf(int nWnd, int nMode)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return nullptr;
    CSplitInfoFile::LayoutMap& mapMine = m_surfaces.SplitInfo().Mine();
    const auto it = mapMine.find(pInfo->strChannelId);
    // A layout of another mode, or one too short for it, gives null, so edits never touch it.
    if (it == mapMine.end() || it->nMode != nMode
        || static_cast<int>(it->vecRegion.size()) < CSplitTraceLayout::RegionCount(nMode))
        return nullptr;
    return &*it;
}

void CSplitTraceControl::AfterEdit(int nWnd, int nMode, int nRegion)
{
    // Without a matching layout the preview keeps its table, and the frame update that follows
    // draws and saves nothing.
    if (SplitTraceLayout* pLayout = LayoutOf(nWnd, nMode))
        PassRegions(nWnd, *pLayout);
    UpdateSplitTraceFrames(nWnd, nMode, nRegion);
}

int CSplitTraceControl::RegionAtPoint(int nWnd, int nMode, int nX, int nY, bool& bPan)
{
    // GetSplitTraceSubWnd numbers detail windows from 1; e.g. sub-window 2 gives region 1 with
    // bPan set. A result of 0, or one above the mode's count, means the point is on no detail
    // window.
    const int nSub = m_surfaces.GetSplitTraceSubWnd(nWnd, nMode, nX, nY);
    if (nSub >= 1 && nSub <= CSplitTraceLayout::RegionCount(nMode)) {
        bPan = true;
        return nSub - 1;
    }
    bPan = false;
    const SplitTraceLayout* pLayout = LayoutOf(nWnd, nMode);
    int nWidth = 0, nHeight = 0;
    FrameSize(nWnd, nWidth, nHeight);
    QRect rcPlay;
    m_surfaces.GetVideoPlayRect(nWnd, rcPlay);
    // bPan is already false here, so a failed lookup gives -1 with no pan.
    if (pLayout == nullptr || nWidth <= 0 || nHeight <= 0)
        return -1;
    return CSplitTraceLayout::RegionAt(nMode, pLayout->vecRegion, QPoint(nX, nY), nWidth, nHeight, rcPlay.width(),
                                       rcPlay.height());
}

void CSplitTraceControl::OnMouseMove(int nWnd, int nPressX, int nPressY, int nX, int nY, bool bRelease)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    const int nMode = pInfo != nullptr ? pInfo->nSplitTraceMode : 0;
    int nWidth = 0, nHeight = 0;
    FrameSize(nWnd, nWidth, nHeight);
    // Any reason not to edit also cancels a drag in progress.
    if (nWnd < 0 || nWnd >= kLiveCellCount || nMode == 0 || nWidth <= 0 || nHeight <= 0) {
        m_drag = SDrag();
        return;
    }
    // The first move in a cell starts the drag. The region is found at the press point, and its
    // start rectangle is kept so that each move is measured from the press.
    if (m_drag.nWnd != nWnd) {
        m_drag = SDrag();
        m_drag.nWnd = nWnd;
        m_drag.nRegion = RegionAtPoint(nWnd, nMode, nPressX, nPressY, m_drag.bPan);
        if (const SplitTraceLayout* pLayout = LayoutOf(nWnd, nMode); pLayout != nullptr && m_drag.nRegion >= 0)
            m_drag.start = pLayout->vecRegion[static_cast<size_t>(m_drag.nRegion)];
        else
            m_drag.nRegion = -1;
    }
    // The drag is copied before a release clears it, so the final move is still applied.
    const SDrag drag = m_drag;
    if (bRelease)
        m_drag = SDrag();
    SplitTraceLayout* pLayout = LayoutOf(nWnd, nMode);
    if (drag.nRegion < 0 || pLayout == nullptr)
        return;

    QRect rcPlay;
    m_surfaces.GetVideoPlayRect(nWnd, rcPlay);
    // Pointer travel in cell pixels to picture pixels: over the panorama's area, or over the detail window's
    // area showing the region (which moves against the pointer, as if the picture were dragged).
    const QRect rcArea = drag.bPan
                             ? CSplitTraceLayout::SubWindowArea(nMode, drag.nRegion, rcPlay.width(), rcPlay.height())
                             : CSplitTraceLayout::PanoramaArea(nMode, rcPlay.width(), rcPlay.height());
    if (rcArea.width() <= 0 || rcArea.height() <= 0)
        return;
    // In a detail window the span is the region's own size, negated, so the region moves against
    // the pointer; in the panorama it is the whole picture. E.g. a 400-pixel-wide region shown in
    // a 200-pixel area: a drag of 50 to the right gives nDx = 50 * -400 / 200 = -100.
    const double dSpanX = drag.bPan ? -(drag.start.nRight - drag.start.nLeft) : nWidth;
    const double dSpanY = drag.bPan ? -(drag.start.nBottom - drag.start.nTop) : nHeight;
    // Truncates toward zero; each move starts again from drag.start, so rounding does not
    // accumulate.
    const int nDx = static_cast<int>((nX - nPressX) * dSpanX / rcArea.width());
    const int nDy = static_cast<int>((nY - nPressY) * dSpanY / rcArea.height());
    pLayout->vecRegion[static_cast<size_t>(drag.nRegion)] = CSplitTraceLayout::Moved(drag.start, nDx, nDy, nWidth,
                                                                                     nHeight);
    AfterEdit(nWnd, nMode, drag.nRegion);
}

void CSplitTraceControl::OnWheel(int nWnd, int nDelta)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    const int nMode = pInfo != nullptr ? pInfo->nSplitTraceMode : 0;
    int nWidth = 0, nHeight = 0;
    FrameSize(nWnd, nWidth, nHeight);
    if (nWnd < 0 || nWnd >= kLiveCellCount || nMode == 0 || nDelta == 0 || nWidth <= 0 || nHeight <= 0)
        return;
    // The pointer when it is over the cell, else the last click in it.
    QRect rcGlobal;
    QPoint ptCell = m_surfaces.GetLastClickPoint();
    // A result of 0 means the rectangle was found; the cursor is used only inside it, made
    // relative to its top left.
    if (m_surfaces.GetVideoPlayGlobalRect(nWnd, rcGlobal) == 0 && rcGlobal.contains(QCursor::pos()))
        ptCell = QCursor::pos() - rcGlobal.topLeft();
    bool bPan = false;
    const int nRegion = RegionAtPoint(nWnd, nMode, ptCell.x(), ptCell.y(), bPan);
    SplitTraceLayout* pLayout = LayoutOf(nWnd, nMode);
    if (nRegion < 0 || pLayout == nullptr)
        return;
    SplitTraceRegion& region = pLayout->vecRegion[static_cast<size_t>(nRegion)];
    // A positive delta (wheel forward) scales by 90 percent, a negative one by 110.
    region = CSplitTraceLayout::Scaled(region, nDelta > 0 ? kWheelSmaller : kWheelLarger, nWidth, nHeight);
    AfterEdit(nWnd, nMode, nRegion);
}

} // namespace Lvw
