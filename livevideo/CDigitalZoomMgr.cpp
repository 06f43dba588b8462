/*
 * Keeps one digital-zoom state per native cell window, in a map guarded by a single mutex; each
 * state belongs to either a preview or a playback. Zoom steps through nested level rectangles
 * derived from the picture size. It shifts the visible region in proportion to where the pointer
 * sits in the cell and passes the region to the stream with SetDisplayRegion. Move pans the region
 * during a drag and records it in rcMoving; ApplyMove commits it to rcCurrent when the drag ends.
 * The stream-listener hooks drop the state whenever a cell's stream is replaced, lost, stopped or
 * closed. On the first frame the hooks re-add the preview at level 0.
 */
#include "livevideo/CDigitalZoomMgr.h"

#include "livevideo/WndChannelInfo.h"

#include <cmath>

#include <QCursor>
#include <QWidget>

#include "lumora/CPreviewExternal.h"
#include "revana/CPlaybackExternal.h"

namespace Lvw {

namespace {

QRect FromCoords(int nLeft, int nTop, int nRight, int nBottom)
{
    QRect rc;
    rc.setCoords(nLeft, nTop, nRight, nBottom);
    return rc;
}

// Keeps a span of the given extent inside [0, nLimit]: pushed back from the far edge, or to the near one.
void ClampSpan(int& nLow, int& nHigh, int nExtent, int nLimit)
{
    // For example, with extent 959 and limit 1920, the span 1000..1959 becomes 961..1920. A span
    // starting at -5 becomes 0..959.
    if (nLow > 0 && nHigh >= nLimit) {
        nHigh = nLimit;
        nLow = nLimit - nExtent;
    }
    if (nLow <= 0) {
        nLow = 0;
        nHigh = nExtent;
    }
}

// The offset of the new rectangle's edge: (extent difference) * (pointer offset in the cell) / (cell extent
// - 1), in single precision as the zoom has always computed it, so a step lands on the same pixel.
float EdgeShift(int nExtentDiff, int nPointerOffset, int nCellExtent)
{
    // For example, with a difference of 192 and a 400-pixel cell, a pointer at offset 399 shifts
    // the edge by the full 192 and one at offset 0 by nothing. Zoom guarantees nCellExtent is at
    // least 2.
    return static_cast<float>(nExtentDiff) * static_cast<float>(nPointerOffset) / static_cast<float>(nCellExtent - 1);
}

} // namespace

CDigitalZoomMgr::CDigitalZoomMgr()
    : m_fnCursor([] { return QCursor::pos(); })
{
}

int CDigitalZoomMgr::Add(Velmo::NativeWnd hWnd, const ZoomInfo_t& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null window or an already registered window is refused; OnFirstFrame removes the entry
    // first so that re-adding succeeds.
    if (hWnd == nullptr || m_mapZoom.count(hWnd) != 0)
        return -1;
    m_mapZoom.emplace(hWnd, info);
    return 0;
}

int CDigitalZoomMgr::AddPreview(Velmo::NativeWnd hWnd, Lumora::CPreviewExternal* pPreview)
{
    ZoomInfo_t info;
    info.pPreview = pPreview;
    return Add(hWnd, info);
}

int CDigitalZoomMgr::AddPlayback(Velmo::NativeWnd hWnd, Revana::CPlaybackExternal* pPlayback)
{
    ZoomInfo_t info;
    info.pPlayback = pPlayback;
    return Add(hWnd, info);
}

CDigitalZoomMgr::ZoomInfo_t* CDigitalZoomMgr::Find(Velmo::NativeWnd hWnd)
{
    auto it = m_mapZoom.find(hWnd);
    return it == m_mapZoom.end() ? nullptr : &it->second;
}

const CDigitalZoomMgr::ZoomInfo_t* CDigitalZoomMgr::Find(Velmo::NativeWnd hWnd) const
{
    auto it = m_mapZoom.find(hWnd);
    return it == m_mapZoom.end() ? nullptr : &it->second;
}

int CDigitalZoomMgr::Remove(Velmo::NativeWnd hWnd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_mapZoom.find(hWnd);
    if (it == m_mapZoom.end())
        return -1;
    // Only a preview gets its display region reset before the entry is erased; a playback keeps
    // its last region.
    if (it->second.pPreview != nullptr)
        it->second.pPreview->SetDisplayRegion(Lumora::DisplayRegion(), hWnd, false);
    m_mapZoom.erase(it);
    return 0;
}

bool CDigitalZoomMgr::PictureSize(const ZoomInfo_t& info, int& nWidth, int& nHeight)
{
    // The preview's size is preferred; the playback is asked only when there is no preview or it
    // reports no size.
    if (info.pPreview != nullptr && info.pPreview->GetPictureSize(nWidth, nHeight))
        return true;
    return info.pPlayback != nullptr && info.pPlayback->GetPictureSize(nWidth, nHeight);
}

void CDigitalZoomMgr::Apply(const ZoomInfo_t& info, const QRect& rcRegion, Velmo::NativeWnd hWnd)
{
    Lumora::DisplayRegion region;
    region.left = rcRegion.left();
    region.top = rcRegion.top();
    region.right = rcRegion.right();
    region.bottom = rcRegion.bottom();
    if (info.pPreview != nullptr)
        info.pPreview->SetDisplayRegion(region, hWnd, true);
    else if (info.pPlayback != nullptr)
        info.pPlayback->SetDisplayRegion(region, hWnd, true);
}

CDigitalZoomMgr::LevelTable CDigitalZoomMgr::BuildLevels(int nWidth, int nHeight)
{
    LevelTable mapLevel;
    for (int i = 0; i < kMaxLevels; ++i) {
        // Level i spans (kMaxLevels - i)/kMaxLevels of the picture using integer division and
        // inclusive coordinates. The loop stops at the first level whose width equals the previous
        // one, which happens for very small pictures.
        mapLevel[i] = FromCoords(0, 0, nWidth * (kMaxLevels - i) / kMaxLevels, nHeight * (kMaxLevels - i) / kMaxLevels);
        if (i >= 1 && mapLevel[i].width() == mapLevel[i - 1].width())
            break;
    }
    return mapLevel;
}

QRect CDigitalZoomMgr::ZoomInRect(const QRect& rcCurrent, const QRect& rcLevel, const QRect& rcCell,
                                  const QPoint& ptPointer)
{
    // Inclusive extents: a rectangle whose edges are 0 and 1920 gives 1920.
    const int nw = rcLevel.width() - 1;
    const int nh = rcLevel.height() - 1;
    const int cw = rcCurrent.width() - 1;
    const int ch = rcCurrent.height() - 1;
    // For example, shrinking from 0..1920 to a 0..1728 level in a 400-pixel cell, with the pointer
    // at x 200, gives q = 192*200/399 ≈ 96.24. The left edge then becomes trunc(96.74) = 96, and
    // the region is 96..1824.
    const float q = EdgeShift(cw - nw, ptPointer.x() - rcCell.left(), rcCell.width());
    const float r = EdgeShift(ch - nh, ptPointer.y() - rcCell.top(), rcCell.height());
    // Adding 0.5 before truncating rounds a non-negative shift to the nearest pixel.
    const int nLeft = static_cast<int>(std::trunc(rcCurrent.left() + (static_cast<double>(q) + 0.5)));
    const int nTop = static_cast<int>(std::trunc(rcCurrent.top() + (static_cast<double>(r) + 0.5)));
    return FromCoords(nLeft, nTop, nLeft + nw, nTop + nh);
}

QRect CDigitalZoomMgr::ZoomOutRect(const QRect& rcCurrent, const QRect& rcLevel, const QRect& rcCell,
                                   const QPoint& ptPointer, int nPicWidth, int nPicHeight)
{
    const int nw = rcLevel.width() - 1;
    const int nh = rcLevel.height() - 1;
    const int cw = rcCurrent.width() - 1;
    const int ch = rcCurrent.height() - 1;
    const float q = EdgeShift(nw - cw, ptPointer.x() - rcCell.left(), rcCell.width());
    const float r = EdgeShift(nh - ch, ptPointer.y() - rcCell.top(), rcCell.height());
    // Zooming out grows the rectangle around the pointer, which can push it past the picture's
    // edges. ClampSpan pulls it back inside.
    int nLeft = static_cast<int>(std::trunc(rcCurrent.left() - (static_cast<double>(q) - 0.5)));
    int nTop = static_cast<int>(std::trunc(rcCurrent.top() - (static_cast<double>(r) - 0.5)));
    int nRight = nLeft + nw;
    int nBottom = nTop + nh;
    ClampSpan(nLeft, nRight, nw, nPicWidth);
    ClampSpan(nTop, nBottom, nh, nPicHeight);
    return FromCoords(nLeft, nTop, nRight, nBottom);
}

QRect CDigitalZoomMgr::MoveRect(const QRect& rcCurrent, const QSize& sizeCell, int x1, int y1, int x2, int y2,
                                int nPicWidth, int nPicHeight)
{
    const int cw = rcCurrent.width() - 1;
    const int ch = rcCurrent.height() - 1;
    // Dragging to the left shows more of the picture's right side.
    int nLeft = x2 <= x1 ? rcCurrent.left() + ((x1 - x2) * rcCurrent.width()) / sizeCell.width()
                         : rcCurrent.left() - ((x2 - x1) * rcCurrent.width()) / sizeCell.width();
    int nTop = y2 <= y1 ? rcCurrent.top() + ((y1 - y2) * rcCurrent.height()) / sizeCell.height()
                        : rcCurrent.top() - ((y2 - y1) * rcCurrent.height()) / sizeCell.height();
    int nRight = nLeft + cw;
    int nBottom = nTop + ch;
    ClampSpan(nLeft, nRight, cw, nPicWidth);
    ClampSpan(nTop, nBottom, ch, nPicHeight);
    return FromCoords(nLeft, nTop, nRight, nBottom);
}

int CDigitalZoomMgr::Zoom(Velmo::NativeWnd hWnd, int nIn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ZoomInfo_t* pInfo = Find(hWnd);
    if (pInfo == nullptr)
        return -1;
    ZoomInfo_t& info = *pInfo;
    int nWidth = 0;
    int nHeight = 0;
    if (!PictureSize(info, nWidth, nHeight) || nWidth <= 0 || nHeight <= 0)
        return -1;
    if (info.nLevel == 0) {
        // Taken afresh at every step from the whole picture, so a size that changed is picked up.
        info.rcCurrent = FromCoords(0, 0, nWidth, nHeight);
        info.nPicWidth = nWidth;
        info.nPicHeight = nHeight;
        info.mapLevelRect = BuildLevels(nWidth, nHeight);
    }

    // hWnd's geometry is in its parent's coordinates, so the pointer is mapped into the parent's
    // coordinates before the test.
    QWidget* pParent = hWnd->parentWidget();
    if (pParent == nullptr)
        return -1;
    const QRect rcCell = hWnd->geometry();
    const QPoint ptPointer = pParent->mapFromGlobal(m_fnCursor());
    // A cell one pixel wide or high has no room to place the pointer in (and would divide by zero).
    if (!rcCell.contains(ptPointer) || rcCell.width() < 2 || rcCell.height() < 2)
        return -1;

    const int nLevelCount = static_cast<int>(info.mapLevelRect.size());
    // At the deepest or the whole-picture level the step is refused, and the current level is
    // returned unchanged.
    if ((nIn == 1 && info.nLevel >= nLevelCount - 1) || (nIn != 1 && info.nLevel == 0))
        return info.nLevel;

    info.nLevel += nIn == 1 ? 1 : -1;
    const QRect& rcLevel = info.mapLevelRect[info.nLevel];
    if (nIn == 1) {
        info.rcCurrent = ZoomInRect(info.rcCurrent, rcLevel, rcCell, ptPointer);
    } else {
        if (info.nLevel == 0)
            info.rcMoving = FromCoords(0, 0, -1, -1);
        info.rcCurrent = ZoomOutRect(info.rcCurrent, rcLevel, rcCell, ptPointer, info.nPicWidth, info.nPicHeight);
    }
    info.rcLast = info.rcCurrent;
    // A drag that ends without having moved keeps this view rather than one left over from an earlier level.
    if (info.nLevel > 0)
        info.rcMoving = info.rcCurrent;
    Apply(info, info.rcCurrent, hWnd);
    return info.nLevel;
}

int CDigitalZoomMgr::Move(Velmo::NativeWnd hWnd, int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ZoomInfo_t* pInfo = Find(hWnd);
    if (pInfo == nullptr)
        return -1;
    ZoomInfo_t& info = *pInfo;
    int nWidth = 0;
    int nHeight = 0;
    if (!PictureSize(info, nWidth, nHeight))
        return -1;
    const QRect rcCell = hWnd->geometry();
    if (rcCell.width() <= 0 || rcCell.height() <= 0)
        return -1;
    // A region of a single pixel in each direction has nothing to pan.
    if (info.rcCurrent.width() - 1 == 0 && info.rcCurrent.height() - 1 == 0)
        return 0;

    const QRect rcMoved = MoveRect(info.rcCurrent, rcCell.size(), x1, y1, x2, y2, nWidth, nHeight);
    // A moved region that still falls outside the picture after clamping is not applied; the call
    // still returns 0.
    if (rcMoved.left() >= 0 && rcMoved.top() >= 0 && rcMoved.right() <= nWidth && rcMoved.bottom() <= nHeight) {
        info.rcMoving = rcMoved;
        info.rcLast = rcMoved;
        Apply(info, rcMoved, hWnd);
    }
    return 0;
}

int CDigitalZoomMgr::ApplyMove(Velmo::NativeWnd hWnd, int x1, int y1, int x2, int y2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ZoomInfo_t* pInfo = Find(hWnd);
    if (pInfo == nullptr || (x1 == 1 && y1 == 1 && x2 == 1 && y2 == 1))
        return -1;
    ZoomInfo_t& info = *pInfo;
    // At level 0 there is no drag to commit. rcMoving holds the last region applied by Move or
    // Zoom, and the coordinates serve only the check above.
    if (info.nLevel < 1)
        return -1;
    info.rcCurrent = info.rcMoving;
    return 0;
}

bool CDigitalZoomMgr::Contains(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapZoom.count(hWnd) != 0;
}

Lumora::CPreviewExternal* CDigitalZoomMgr::GetPreview(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ZoomInfo_t* pInfo = Find(hWnd);
    return pInfo == nullptr ? nullptr : pInfo->pPreview;
}

int CDigitalZoomMgr::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_mapZoom.size());
}

int CDigitalZoomMgr::GetLevel(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ZoomInfo_t* pInfo = Find(hWnd);
    return pInfo == nullptr ? -1 : pInfo->nLevel;
}

QRect CDigitalZoomMgr::GetCurrentRect(Velmo::NativeWnd hWnd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const ZoomInfo_t* pInfo = Find(hWnd);
    return pInfo == nullptr ? QRect() : pInfo->rcCurrent;
}

void CDigitalZoomMgr::SetCursorSource(CursorSource fnCursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fnCursor = std::move(fnCursor);
}

void CDigitalZoomMgr::OnFirstFrame(WndChannel_Info_t& info)
{
    // Removing first resets a cell that already had a state, so each new stream starts unzoomed at
    // level 0.
    Remove(info.hWnd);
    AddPreview(info.hWnd, info.pPreview);
}

void CDigitalZoomMgr::OnStreamReplacing(WndChannel_Info_t& info)
{
    Remove(info.hWnd);
}

void CDigitalZoomMgr::OnStreamLost(WndChannel_Info_t& info)
{
    Remove(info.hWnd);
}

void CDigitalZoomMgr::OnStreamStopped(WndChannel_Info_t& info)
{
    Remove(info.hWnd);
}

void CDigitalZoomMgr::OnCellClosing(WndChannel_Info_t& info)
{
    Remove(info.hWnd);
}

} // namespace Lvw
