/*
 * Shows up to kMaxWnd video cells in one widget. m_vecCell maps each grid index to a cell object
 * that owns its surface, float window, optional toolbar and settings. Layout changes go through
 * ApplyLayout or SetWndAlone into LayoutCells, which rebuilds m_listCellRect and then positions
 * every cell's children with PlaceCellChildren. Mouse, wheel, key and drop events are hit-tested
 * against m_listCellRect and re-emitted as signals in surface-local coordinates. A left press arms
 * a drag whose kind (pan, range, PTZ or exchange) is fixed once the pointer has moved far enough.
 * Toolbars come lazily from an optional factory, and a timer animates surfaces that are waiting
 * for a stream.
 */
#include "velmo/CSmartVideoWnd.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRubberBand>
#include <QTimer>
#include <QWheelEvent>

#include "CSmartVideoCell.h"
#include "CSmartWndDivision.h"
#include "CSmartWndGesture.h"
#include "velmo/CVideoSurface.h"
#include "velmo/CVideoWndToolBar.h"
#include "velmo/FisheyeTypes.h"
#include "velmo/IVideoWndToolBarFactory.h"

namespace Velmo {

namespace {

// Colours for the background, the cell frames, selection and exchange-drop feedback; paintEvent
// picks one of these per cell.
const QColor kGroundColor(18, 19, 22);
const QColor kFrameColor(52, 55, 61);
const QColor kLineColor(96, 102, 112);
const QColor kSelectedColor(61, 142, 224);
const QColor kSelectedNoFocusColor(46, 104, 160);
const QColor kDropTargetColor(240, 180, 60);
// The busy mark turns one step per tick.
const int kBusyTickMs = 100;

// Accepts every value from ScaleFisheye through Scale16To9 inclusive; anything outside that span
// makes the scale setters return -1.
bool IsValidScale(int eScale)
{
    return eScale >= CSmartVideoWnd::ScaleFisheye && eScale <= CSmartVideoWnd::Scale16To9;
}

} // namespace

// Creates all kMaxWnd cells up front, so every index below kMaxWnd has a cell whatever the
// division; the layout only decides which surfaces are shown.
CSmartVideoWnd::CSmartVideoWnd(QWidget* pParent)
    : QWidget(pParent)
{
    setObjectName("CSmartVideoWnd");
    // Move events without a button held drive the hover logic in mouseMoveEvent, which shows and
    // hides the per-cell toolbars.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // paintEvent fills the whole rect first, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_vecCell.reserve(kMaxWnd);
    for (int i = 0; i < kMaxWnd; ++i) {
        auto* pSurface = new CVideoSurface(this);
        pSurface->setObjectName(QString("VideoSurface%1").arg(i));
        auto* pFloat = new CVideoSurface(this);
        pFloat->setObjectName(QString("FloatSurface%1").arg(i));
        pSurface->hide();
        pFloat->hide();
        // Lets eventFilter see WinIdChange when a surface later gets a native window.
        pSurface->installEventFilter(this);
        m_vecCell.append(new CSmartVideoCell(pSurface, pFloat));
    }
    m_pRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_pRubberBand->hide();
    m_pBusyTimer = new QTimer(this);
    m_pBusyTimer->setInterval(kBusyTickMs);
    connect(m_pBusyTimer, &QTimer::timeout, this, &CSmartVideoWnd::OnBusyTick);
    // Starts as a single cell covering the whole widget; LayoutCells then places its children.
    m_splitInfo = CSmartWndDivision::ForDivision(1);
    LayoutCells();
}

CSmartVideoWnd::~CSmartVideoWnd()
{
    // The factory is not called here: it is usually the parent window, already half destroyed. The bars,
    // surfaces and float windows are children and go with the widget.
    qDeleteAll(m_vecCell);
    m_vecCell.clear();
}

// ---------------------------------------------------------------------------------------------------
// factory and listener

void CSmartVideoWnd::SetToolBarFactory(IVideoWndToolBarFactory* pFactory)
{
    // Passing the current factory again keeps the existing bars; any other value, null included,
    // first hands every bar back to the old factory.
    if (pFactory == m_pFactory)
        return;
    // Must run before m_pFactory changes, so each bar is released to the factory that created it.
    ReleaseToolBars();
    m_pFactory = pFactory;
}

// Stored for bars that EnsureToolBar creates later and pushed to the bars that already exist.
void CSmartVideoWnd::SetVideoWndButtonClickedListener(IVideoWndButtonClickedListener* pListener)
{
    m_pListener = pListener;
    for (CSmartVideoCell* pCell : m_vecCell) {
        if (pCell->m_pToolBar)
            pCell->m_pToolBar->SetButtonClickedListener(pListener);
    }
}

// Clearing m_bToolBarAsked lets EnsureToolBar ask the next factory again for each cell; the fixed
// flag is dropped along with the bar.
void CSmartVideoWnd::ReleaseToolBars()
{
    for (CSmartVideoCell* pCell : m_vecCell) {
        if (pCell->m_pToolBar) {
            // The factory is told before the delete, while the bar still exists.
            if (m_pFactory)
                m_pFactory->ReleaseVideoWndToolBar(pCell->m_pToolBar);
            delete pCell->m_pToolBar;
            pCell->m_pToolBar = nullptr;
        }
        pCell->m_bToolBarAsked = false;
        pCell->m_bToolBarFixed = false;
    }
}

// Asks the factory at most once per cell until ReleaseToolBars. A declined request (null) stays
// recorded in m_bToolBarAsked, so later calls return null without asking again. With no factory
// set, nothing is asked and null comes back.
CVideoWndToolBar* CSmartVideoWnd::EnsureToolBar(int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return nullptr;
    if (pCell->m_pToolBar || pCell->m_bToolBarAsked || !m_pFactory)
        return pCell->m_pToolBar;
    // Set before the call, so a factory that returns null is not asked again on every hover.
    pCell->m_bToolBarAsked = true;
    CVideoWndToolBar* pBar = m_pFactory->CreateVideoWndToolBar();
    if (!pBar)
        return nullptr;
    // Hidden before reparenting; UpdateToolBar or SetToolBarVisible decides later whether it
    // shows.
    pBar->hide();
    pBar->setParent(this);
    // The bar carries its grid index; ExchangeTwoWnd updates it when the cell moves.
    pBar->SetWndIndex(nWnd);
    pBar->SetButtonClickedListener(m_pListener);
    pCell->m_pToolBar = pBar;
    // If the surface is already native, the new bar must become native and sit above it at once.
    MatchNativeSurface(pCell);
    // Gives the new bar its geometry now rather than at the next layout.
    PlaceCellChildren(nWnd);
    return pBar;
}

void CSmartVideoWnd::MatchNativeSurface(CSmartVideoCell* pCell)
{
    // A player may give a surface a native window of its own (winId()). Such a window covers the alien
    // widgets painted into the grid, so the cell's toolbar and float window become native too and stay
    // stacked above it.
    if (!pCell->m_pSurface->internalWinId())
        return;
    // winId() turns the widget native; raise() then restacks it above the surface's native window.
    pCell->m_pFloat->winId();
    pCell->m_pFloat->raise();
    if (pCell->m_pToolBar) {
        pCell->m_pToolBar->winId();
        pCell->m_pToolBar->raise();
    }
}

// The constructor installs this filter only on surfaces, so GetWndIndexByHwnd finds the cell by
// comparing the watched object with each cell's surface. An unknown object gives -1, and Cell(-1)
// is null.
bool CSmartVideoWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WinIdChange) {
        const int nWnd = GetWndIndexByHwnd(qobject_cast<QWidget*>(pWatched));
        if (CSmartVideoCell* pCell = Cell(nWnd))
            MatchNativeSurface(pCell);
    }
    // The event is never consumed; the surface still handles it.
    return QWidget::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------------------------------------------
// division and layout

bool CSmartVideoWnd::IsAllowedDivision(int nDivision)
{
    return CSmartWndDivision::IsAllowed(nDivision);
}

// A division that CSmartWndDivision rejects returns -1 and leaves the current layout untouched.
int CSmartVideoWnd::SetWndDivision(int nDivision, bool bUpdate)
{
    if (!CSmartWndDivision::IsAllowed(nDivision))
        return -1;
    return ApplyLayout(CSmartWndDivision::ForDivision(nDivision), bUpdate);
}

int CSmartVideoWnd::SetWndSplitInfo(const tagSplitInfo* pInfo, bool bUpdate)
{
    // A null or invalid split info returns -1 without changing the layout.
    if (!pInfo || !CSmartWndDivision::IsValid(*pInfo))
        return -1;
    return ApplyLayout(*pInfo, bUpdate);
}

tagSplitInfo CSmartVideoWnd::GetWndSplitInfo() const
{
    return m_splitInfo;
}

int CSmartVideoWnd::GetSmartWndVideoNum() const
{
    // The count of cells laid out by the current split, not kMaxWnd; cells at higher indices stay
    // hidden.
    return m_splitInfo.GetCellCount();
}

int CSmartVideoWnd::GetDivision() const
{
    return m_splitInfo.GetCellCount();
}

// -1 returns to the normal grid; any other index must be one of the current cell rects. Example:
// with 4 cells, SetWndAlone(2) gives cell 2 the whole widget and leaves cells 0, 1 and 3 with
// empty rects.
int CSmartVideoWnd::SetWndAlone(int nWnd)
{
    if (nWnd != -1 && (nWnd < 0 || nWnd >= m_listCellRect.size()))
        return -1;
    m_nAloneWnd = nWnd;
    LayoutCells();
    // Hover is cleared when the hovered cell lost its place. This hides its toolbar unless it is
    // fixed and emits sgnLeaveEvent.
    if (!IsShownWnd(m_nHover))
        SetHoverWnd(-1);
    // The cell shown alone also becomes the selected one.
    if (nWnd >= 0)
        SetWndVideoSelected(nWnd);
    return 0;
}

// Any new layout also ends the alone mode.
int CSmartVideoWnd::ApplyLayout(const tagSplitInfo& info, bool bUpdate)
{
    m_splitInfo = info;
    m_nAloneWnd = -1;
    LayoutCells();
    const int nCount = m_splitInfo.GetCellCount();
    // Hover and selection that point past the new cell count are reset: hover to none, selection
    // to cell 0 through SetWndVideoSelected. Example: going from 9 cells to 4 with cell 6 selected
    // moves the selection to 0.
    if (m_nHover >= nCount)
        SetHoverWnd(-1);
    if (m_nSelected >= nCount)
        SetWndVideoSelected(0);
    if (bUpdate)
        update();
    return 0;
}

// Recomputes every cell's rect from m_splitInfo and the current widget size, then places the
// children of all kMaxWnd cells.
void CSmartVideoWnd::LayoutCells()
{
    m_listCellRect = CSmartWndDivision::PixelRects(m_splitInfo, size());
    // An alone index that the current division no longer covers is dropped.
    if (m_nAloneWnd >= m_listCellRect.size())
        m_nAloneWnd = -1;
    // The cell shown alone takes the whole grid; the others keep no place (and so take no pointer).
    if (m_nAloneWnd >= 0) {
        for (int i = 0; i < m_listCellRect.size(); ++i)
            m_listCellRect[i] = i == m_nAloneWnd ? rect() : QRect();
    }
    // The loop runs over kMaxWnd rather than the rect count, so cells beyond the division get
    // their surfaces, floats and bars hidden.
    for (int i = 0; i < kMaxWnd; ++i)
        PlaceCellChildren(i);
    update();
}

void CSmartVideoWnd::PlaceCellChildren(int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return;
    // A hidden cell keeps its last geometry, and its float flag stays stored for when it shows
    // again.
    if (!IsShownWnd(nWnd)) {
        pCell->m_pSurface->hide();
        pCell->m_pFloat->hide();
        if (pCell->m_pToolBar)
            pCell->m_pToolBar->hide();
        return;
    }
    // A frame of two pixels around each picture carries the selection; the full show mode drops it.
    const int nBorder = m_nShowMode == 0 ? 2 : 0;
    // Example: a cell rect at (0,0) of size 320x240 with the frame gives a surface at (2,2) of
    // size 316x236.
    const QRect rcSurface = m_listCellRect.at(nWnd).adjusted(nBorder, nBorder, -nBorder, -nBorder);
    const QSize sizeOld = pCell->m_pSurface->size();
    pCell->m_pSurface->setGeometry(rcSurface);
    pCell->m_pSurface->show();
    // The float window covers the bottom-right quarter of the surface, starting one pixel past the
    // centre. Example: a surface spanning (2,2)-(317,237) has its centre at (159,119), so the
    // float spans (160,120)-(317,237).
    const QRect rcFloat(rcSurface.center() + QPoint(1, 1), rcSurface.bottomRight());
    pCell->m_pFloat->setGeometry(rcFloat);
    // Visibility follows the cell's stored flag, so a float shown before a relayout stays shown;
    // raise keeps it above the surface.
    pCell->m_pFloat->setVisible(pCell->m_bFloatVisible);
    pCell->m_pFloat->raise();
    if (pCell->m_pToolBar) {
        // The bar spans the surface's top edge, at most kBarHeight tall and never taller than the
        // surface.
        pCell->m_pToolBar->setGeometry(rcSurface.left(), rcSurface.top(), rcSurface.width(),
                                       qMin(int(CVideoWndToolBar::kBarHeight), rcSurface.height()));
        pCell->m_pToolBar->raise();
    }
    // Resize is signalled only when the surface size actually changed and is non-empty. Relayouts
    // that keep a surface's size send nothing for it.
    if (sizeOld != rcSurface.size() && !rcSurface.isEmpty())
        emit sgnSmartWndVideoResize(nWnd);
}

void CSmartVideoWnd::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutCells();
}

// Mode 1 drops the two-pixel frames; LayoutCells recomputes every surface rect with the new
// border, and paintEvent draws no frames.
void CSmartVideoWnd::switchWndShowMode(bool bFull)
{
    m_nShowMode = bFull ? 1 : 0;
    LayoutCells();
}

// Affects only the frame colour of unselected cells in paintEvent.
void CSmartVideoWnd::setWndVideoLineShow(bool bShow)
{
    m_bVideoLineShow = bShow;
    update();
}

// ---------------------------------------------------------------------------------------------------
// selection and pointer

CSmartVideoCell* CSmartVideoWnd::Cell(int nWnd) const
{
    // Null for indices that IsValidWnd rejects or that lie past the cell vector. Because of this,
    // each per-cell setter below turns a bad index into -1, and each getter into a default.
    return IsValidWnd(nWnd) && nWnd < m_vecCell.size() ? m_vecCell.at(nWnd) : nullptr;
}

// Only a shown cell can be selected. Reselecting the current cell returns 0 without a signal;
// otherwise the frame is repainted and the old and new indices are emitted.
int CSmartVideoWnd::SetWndVideoSelected(int nWnd)
{
    if (!IsShownWnd(nWnd))
        return -1;
    if (nWnd == m_nSelected)
        return 0;
    const int nOld = m_nSelected;
    m_nSelected = nWnd;
    update();
    emit sgnScreenFoucsChanged(nOld, nWnd);
    return 0;
}

int CSmartVideoWnd::GetWndVideoSelected() const
{
    return m_nSelected;
}

int CSmartVideoWnd::GetWndVideoPoint() const
{
    return m_nHover;
}

// Hit test in widget coordinates; the first rect that contains the point wins. Hidden cells have
// empty rects, which contain nothing, so in alone mode only the alone cell can be found. Gaps give
// -1.
int CSmartVideoWnd::GetWndAt(const QPoint& ptWidget) const
{
    for (int i = 0; i < m_listCellRect.size(); ++i) {
        if (m_listCellRect.at(i).contains(ptWidget))
            return i;
    }
    return -1;
}

// Leaving a cell hides its toolbar unless it is fixed and emits sgnLeaveEvent. After that, the new
// cell's toolbar is refreshed and sgnEnterEvent is sent. -1, or any index Cell rejects, only
// leaves.
void CSmartVideoWnd::SetHoverWnd(int nWnd)
{
    if (nWnd == m_nHover)
        return;
    const int nOld = m_nHover;
    m_nHover = nWnd;
    if (CSmartVideoCell* pOld = Cell(nOld)) {
        if (pOld->m_pToolBar && !pOld->m_bToolBarFixed)
            pOld->m_pToolBar->hide();
        emit sgnLeaveEvent(nOld);
    }
    if (Cell(nWnd)) {
        UpdateToolBar(nWnd);
        emit sgnEnterEvent(nWnd);
    }
}

// Subtracts the surface's top-left from the point. Example: widget point (12,7) in a cell whose
// surface starts at (2,2) becomes (10,5). An index without a cell returns the point unchanged.
QPoint CSmartVideoWnd::ToSurface(int nWnd, const QPoint& ptWidget) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? ptWidget - pCell->m_pSurface->geometry().topLeft() : ptWidget;
}

// ---------------------------------------------------------------------------------------------------
// exchange

int CSmartVideoWnd::ExchangeTwoWnd(int nSrc, int nDst)
{
    // Either index invalid gives -1; the same index twice succeeds without doing anything.
    if (!IsValidWnd(nSrc) || !IsValidWnd(nDst))
        return -1;
    if (nSrc == nDst)
        return 0;
    // Swapping the cell pointers moves the surfaces, float, toolbar and every per-cell setting
    // with the picture; the rects stay with the indices.
    std::swap(m_vecCell[nSrc], m_vecCell[nDst]);
    for (int nWnd : {nSrc, nDst}) {
        if (m_vecCell[nWnd]->m_pToolBar)
            m_vecCell[nWnd]->m_pToolBar->SetWndIndex(nWnd);
        PlaceCellChildren(nWnd);
    }
    update();
    return 0;
}

// Read only when a drag starts, where StartDrag passes it to DragKind; a drag already running is
// unaffected.
void CSmartVideoWnd::SetExchangeWndEable(bool bEnable)
{
    m_bExchangeEnable = bEnable;
}

// ---------------------------------------------------------------------------------------------------
// handles and geometry

NativeWnd CSmartVideoWnd::GetWindowHwnd(int nWnd) const
{
    // The handle is the surface widget pointer itself, which is what GetWndIndexByHwnd compares
    // against.
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_pSurface : nullptr;
}

// Compares pointers, so it finds a surface at whatever index exchanges have moved it to; null or
// an unknown widget gives -1.
int CSmartVideoWnd::GetWndIndexByHwnd(NativeWnd hWnd) const
{
    if (!hWnd)
        return -1;
    for (int i = 0; i < m_vecCell.size(); ++i) {
        if (m_vecCell.at(i)->m_pSurface == hWnd)
            return i;
    }
    return -1;
}

int CSmartVideoWnd::GetWndMgrSize(int nWnd, QRect& rcWnd, QPoint& ptGlobal) const
{
    if (!IsValidWnd(nWnd))
        return -1;
    // A hidden cell yields an empty rect, and ptGlobal is then the global position of the widget's
    // origin.
    rcWnd = IsShownWnd(nWnd) ? m_listCellRect.at(nWnd) : QRect();
    ptGlobal = mapToGlobal(rcWnd.topLeft());
    return 0;
}

int CSmartVideoWnd::GetVideoPlayRect(int nWnd, QRect& rcPlay) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // The surface geometry, i.e. the cell rect minus the frame; for a hidden cell, the geometry it
    // had when last shown.
    rcPlay = pCell->m_pSurface->geometry();
    return 0;
}

int CSmartVideoWnd::GetVideoPlayGlobalRect(int nWnd, QRect& rcPlay) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    const QRect rcLocal = pCell->m_pSurface->geometry();
    // Only the top-left is mapped; the size carries over unchanged.
    rcPlay = QRect(mapToGlobal(rcLocal.topLeft()), rcLocal.size());
    return 0;
}

QSize CSmartVideoWnd::GetWndVideoSize(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_pSurface->size() : QSize();
}

QSize CSmartVideoWnd::GetSmartWndSize(int nWnd) const
{
    return IsShownWnd(nWnd) ? m_listCellRect.at(nWnd).size() : QSize();
}

QRegion CSmartVideoWnd::GetWndFrameRegion(int nWnd) const
{
    return IsShownWnd(nWnd) ? QRegion(m_listCellRect.at(nWnd)) : QRegion();
}

// ---------------------------------------------------------------------------------------------------
// text, pictures, scale, play state

int CSmartVideoWnd::SetWndVideoText(int nWnd, const QString& strText)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_pSurface->SetText(strText);
    return 0;
}

QString CSmartVideoWnd::GetWndVideoText(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_pSurface->GetText() : QString();
}

int CSmartVideoWnd::SetWndPixmap(int nWnd, const QPixmap& pixmap, const QRectF& rcSource, int nMode)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    // nMode must lie between PixmapStretch and PixmapCentre inclusive.
    if (!pCell || nMode < PixmapStretch || nMode > PixmapCentre)
        return -1;
    pCell->m_pSurface->SetCoverPixmap(pixmap, rcSource, nMode);
    return 0;
}

int CSmartVideoWnd::ClearWndPixmap(int nWnd, bool bUpdate)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_pSurface->ClearCover();
    // repaint() paints immediately rather than queuing; hidden surfaces are skipped.
    if (bUpdate && pCell->m_pSurface->isVisible())
        pCell->m_pSurface->repaint();
    return 0;
}

bool CSmartVideoWnd::IsWndDefaultPixmap(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_pSurface->IsDefaultCover();
}

bool CSmartVideoWnd::HasWndPixmap(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_pSurface->HasCover();
}

int CSmartVideoWnd::GetPausePix(int nWnd, QPixmap& pixmap) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // grab() renders the surface widget into the returned pixmap.
    pixmap = pCell->m_pSurface->grab();
    return 0;
}

// Applies the mode to all kMaxWnd cells, hidden ones included, so cells keep it when a later
// division shows them. An invalid mode returns -1 before any cell changes.
int CSmartVideoWnd::SetWndScale(int eScale, bool bUpdate)
{
    if (!IsValidScale(eScale))
        return -1;
    for (int i = 0; i < kMaxWnd; ++i)
        SetWndScaleById(i, eScale, bUpdate);
    return 0;
}

int CSmartVideoWnd::SetWndScaleById(int nWnd, int eScale, bool bUpdate)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell || !IsValidScale(eScale))
        return -1;
    // Kept in the cell, so GetWndScale reports it and the mode moves with the cell on exchange.
    pCell->m_nScale = eScale;
    pCell->m_pSurface->SetScaleMode(eScale);
    if (bUpdate)
        pCell->m_pSurface->update();
    return 0;
}

int CSmartVideoWnd::GetWndScale(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_nScale : -1;
}

int CSmartVideoWnd::SetScaleWidthAndHeight(int nWnd, int nWidth, int nHeight)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    // Zero sizes are accepted; only negative ones return -1. The value is only stored.
    if (!pCell || nWidth < 0 || nHeight < 0)
        return -1;
    pCell->m_sizeScale = QSize(nWidth, nHeight);
    return 0;
}

QSize CSmartVideoWnd::GetScaleWidthAndHeight(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_sizeScale : QSize();
}

// Any state value is stored. Only PlayRequesting marks the surface busy, and the busy timer is
// re-checked after every change.
int CSmartVideoWnd::SetPlayState(int nWnd, int nState)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_nPlayState = nState;
    pCell->m_pSurface->SetBusy(nState == PlayRequesting);
    // Must follow SetBusy, so the scan sees this cell's new busy flag.
    FollowBusyCells();
    // A closed cell must not go on showing the last picture of its stream.
    if (nState == PlayClosed) {
        pCell->m_pSurface->ClearFrame();
        pCell->m_pFloat->ClearFrame();
    }
    return 0;
}

bool CSmartVideoWnd::IsBusyTimerActive() const
{
    return m_pBusyTimer->isActive();
}

// Starts the timer when any surface is busy and stops it when none is. A timer that is already
// running is not restarted, which keeps the animation pace steady.
void CSmartVideoWnd::FollowBusyCells()
{
    bool bAnyBusy = false;
    for (const CSmartVideoCell* pCell : m_vecCell)
        bAnyBusy = bAnyBusy || pCell->m_pSurface->IsBusy();
    if (bAnyBusy && !m_pBusyTimer->isActive())
        m_pBusyTimer->start();
    else if (!bAnyBusy)
        m_pBusyTimer->stop();
}

void CSmartVideoWnd::OnBusyTick()
{
    for (int i = 0; i < m_vecCell.size(); ++i) {
        CVideoSurface* pSurface = m_vecCell.at(i)->m_pSurface;
        // Busy cells that are hidden do not advance, but they still keep the timer running through
        // FollowBusyCells.
        if (pSurface->IsBusy() && IsShownWnd(i))
            pSurface->AdvanceBusy();
    }
}

int CSmartVideoWnd::GetPlayState(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_nPlayState : -1;
}

// The flag is stored in the cell and passed on to the surface, so it follows the cell through
// exchanges.
int CSmartVideoWnd::SetWndUpdateEnabled(int nWnd, bool bEnable)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bUpdateEnabled = bEnable;
    pCell->m_pSurface->SetFrameUpdatesEnabled(bEnable);
    return 0;
}

bool CSmartVideoWnd::IsWndUpdateEnabled(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bUpdateEnabled;
}

// ---------------------------------------------------------------------------------------------------
// toolbars

int CSmartVideoWnd::UpdateToolBar(int nWnd)
{
    // Creates the bar if needed; -1 when there is no factory or it declined.
    CVideoWndToolBar* pBar = EnsureToolBar(nWnd);
    if (!pBar)
        return -1;
    // The factory may set the bar's visibility itself; the hover rule applies only when it did not.
    const int nSavedUpdating = m_nUpdatingToolBar;
    const bool bSavedSet = m_bVisibilitySetInUpdate;
    m_nUpdatingToolBar = nWnd;
    m_bVisibilitySetInUpdate = false;
    // If the factory deletes the bar, the guard becomes null and the method returns -1 without
    // touching it.
    QPointer<CVideoWndToolBar> pGuard(pBar);
    if (m_pFactory)
        m_pFactory->UpdateVideoWndToolBar(pBar);
    const bool bSetByFactory = m_bVisibilitySetInUpdate;
    m_nUpdatingToolBar = nSavedUpdating;
    m_bVisibilitySetInUpdate = bSavedSet;
    if (!pGuard)
        return -1;
    CSmartVideoCell* pCell = Cell(nWnd);
    // The hover rule: a hovered, shown cell's bar is visible only if it has content or is fixed.
    // Example: a hovered cell whose bar is empty and not fixed gets the bar hidden.
    if (!bSetByFactory && nWnd == m_nHover && IsShownWnd(nWnd))
        pBar->setVisible(pBar->HasContent() || pCell->m_bToolBarFixed);
    return 0;
}

// Showing creates the bar if needed; hiding never creates one and returns 0 even when there is no
// bar.
int CSmartVideoWnd::SetToolBarVisible(int nWnd, bool bVisible)
{
    if (!IsValidWnd(nWnd))
        return -1;
    CVideoWndToolBar* pBar = bVisible ? EnsureToolBar(nWnd) : Cell(nWnd)->m_pToolBar;
    // Tells a running UpdateToolBar for this cell that visibility was set explicitly, so the hover
    // rule is skipped.
    if (nWnd == m_nUpdatingToolBar)
        m_bVisibilitySetInUpdate = true;
    if (!pBar)
        return bVisible ? -1 : 0;
    // The bar of a hidden cell stays hidden even when asked to show.
    pBar->setVisible(bVisible && IsShownWnd(nWnd));
    if (bVisible)
        pBar->raise();
    return 0;
}

bool CSmartVideoWnd::IsToolBarVisible(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    // isVisibleTo the grid ignores whether the grid itself is on screen.
    return pCell && pCell->m_pToolBar && pCell->m_pToolBar->isVisibleTo(const_cast<CSmartVideoWnd*>(this));
}

int CSmartVideoWnd::SetToolBarFixed(int nWnd, bool bFixed)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // A fixed bar stays up when the pointer leaves the cell, and UpdateToolBar shows it even
    // without content.
    pCell->m_bToolBarFixed = bFixed;
    return 0;
}

bool CSmartVideoWnd::IsToolBarFixed(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bToolBarFixed;
}

// Hides the bar; its geometry stays as PlaceCellChildren set it.
int CSmartVideoWnd::SetToolBarHeightTo0(int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    if (pCell->m_pToolBar)
        pCell->m_pToolBar->hide();
    return 0;
}

// Clears the fixed flag, hides the bar and empties both texts; the bar itself is kept.
int CSmartVideoWnd::ResetToolBar(int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bToolBarFixed = false;
    if (pCell->m_pToolBar) {
        pCell->m_pToolBar->hide();
        pCell->m_pToolBar->SetToolBarText(QString(), QString());
    }
    return 0;
}

CVideoWndToolBar* CSmartVideoWnd::GetToolBar(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_pToolBar : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// float window

NativeWnd CSmartVideoWnd::GetFloatWndHwnd(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_pFloat : nullptr;
}

int CSmartVideoWnd::SetFloatWndVisible(int nWnd, bool bVisible)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // The flag survives layouts; PlaceCellChildren applies it and keeps the float hidden while the
    // cell is not shown.
    pCell->m_bFloatVisible = bVisible;
    PlaceCellChildren(nWnd);
    return 0;
}

bool CSmartVideoWnd::IsFloatWndVisible(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bFloatVisible;
}

// ---------------------------------------------------------------------------------------------------
// per-cell flags

int CSmartVideoWnd::SetZoomFlag(int nWnd, bool bZoom)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bZoom = bZoom;
    return 0;
}

bool CSmartVideoWnd::GetZoomFlag(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bZoom;
}

int CSmartVideoWnd::EnableRangeSelect(int nWnd, bool bEnable)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bRangeSelect = bEnable;
    return 0;
}

bool CSmartVideoWnd::IsRangeSelectEnabled(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    // A non-zero region select mode also counts as range select being enabled.
    return pCell && (pCell->m_bRangeSelect || pCell->m_nRegionSelectMode != 0);
}

int CSmartVideoWnd::SetRegionSelectMode(int nWnd, int nMode)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_nRegionSelectMode = nMode;
    return 0;
}

int CSmartVideoWnd::EnableSimulatePTZ(int nWnd, bool bEnable)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bSimulatePtz = bEnable;
    return 0;
}

bool CSmartVideoWnd::IsSimulatePTZEnabled(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bSimulatePtz;
}

int CSmartVideoWnd::SetWndFishModeOpen(bool bOpen, int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bFishOpen = bOpen;
    // Closing clears the selected frames, the frame points and the rule, so a reopened fisheye
    // starts empty.
    if (!bOpen) {
        pCell->m_listSelectedFishFrame.clear();
        pCell->m_listFishPoint.clear();
        pCell->m_nFishRule = 0;
    }
    return 0;
}

bool CSmartVideoWnd::GetWndFishModeOpen(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bFishOpen;
}

int CSmartVideoWnd::SetSmartTrackOpen(bool bOpen, int nWnd)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_bSmartTrack = bOpen;
    return 0;
}

bool CSmartVideoWnd::GetSmartTrackOpen(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell && pCell->m_bSmartTrack;
}

int CSmartVideoWnd::SetWndSplitMode(int nWnd, int nMode)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // A non-zero split mode sends pan drags to SignalSplitTraceMouseMove unless the cell is
    // zoomed.
    pCell->m_nSplitMode = nMode;
    return 0;
}

int CSmartVideoWnd::GetWndSplitMode(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_nSplitMode : -1;
}

int CSmartVideoWnd::setWndMouseTracking(int nWnd, bool bTrack)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    // While no drag is running, this enables sngFishMouseMove for the hovered cell.
    pCell->m_bMouseTracking = bTrack;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// fisheye frame description

int CSmartVideoWnd::SetVaxFrameSize(int nWnd, const QSize& sizeFrame)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_sizeVaxFrame = sizeFrame;
    return 0;
}

int CSmartVideoWnd::ConvertWndNumToRule(int nShowMode)
{
    return Common::FisheyeViewCount(nShowMode);
}

int CSmartVideoWnd::SetBasicFrameInfo(int nWnd, int nRule, const QList<QPoint>& listPoint)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    // A negative rule returns -1. The points stored here are what FishFrameAt hit-tests on presses
    // and wheel events.
    if (!pCell || nRule < 0)
        return -1;
    pCell->m_nFishRule = nRule;
    pCell->m_listFishPoint = listPoint;
    return 0;
}

// The point argument is not used; only the frame list is stored.
int CSmartVideoWnd::SetSelectedFishFrame(int nWnd, const QList<int>& listFrame, const QPoint&)
{
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return -1;
    pCell->m_listSelectedFishFrame = listFrame;
    return 0;
}

QList<int> CSmartVideoWnd::GetSelectedFishFrame(int nWnd) const
{
    CSmartVideoCell* pCell = Cell(nWnd);
    return pCell ? pCell->m_listSelectedFishFrame : QList<int>();
}

// ---------------------------------------------------------------------------------------------------
// painting

void CSmartVideoWnd::paintEvent(QPaintEvent*)
{
    // The fill must cover everything, because WA_OpaquePaintEvent disables background erasing.
    QPainter painter(this);
    painter.fillRect(rect(), kGroundColor);
    // Full mode draws no frames, since its surfaces cover the whole cell rect.
    if (m_nShowMode != 0)
        return;
    for (int i = 0; i < m_listCellRect.size(); ++i) {
        if (!IsShownWnd(i))
            continue;
        // Priority order: exchange drop target, then selection (dimmer without focus), then the
        // line or plain frame colour.
        QColor color = m_bVideoLineShow ? kLineColor : kFrameColor;
        if (i == m_nSelected)
            color = hasFocus() ? kSelectedColor : kSelectedNoFocusColor;
        if (m_eDrag == CSmartWndGesture::DragExchange && i == m_nExchangeTarget && i != m_nDragWnd)
            color = kDropTargetColor;
        // Example: a rect spanning (0,0)-(319,239) gets strips on rows 0-1 and 238-239 and on
        // columns 0-1 and 318-319, exactly the border PlaceCellChildren leaves around the surface.
        const QRect& rc = m_listCellRect.at(i);
        // The two-pixel frame between the cell's edge and its surface.
        painter.fillRect(QRect(rc.left(), rc.top(), rc.width(), 2), color);
        painter.fillRect(QRect(rc.left(), rc.bottom() - 1, rc.width(), 2), color);
        painter.fillRect(QRect(rc.left(), rc.top(), 2, rc.height()), color);
        painter.fillRect(QRect(rc.right() - 1, rc.top(), 2, rc.height()), color);
    }
}

// ---------------------------------------------------------------------------------------------------
// mouse

void CSmartVideoWnd::mousePressEvent(QMouseEvent* pEvent)
{
    const int nWnd = GetWndAt(pEvent->pos());
    // Presses outside every cell are ignored and pass on to the parent.
    if (nWnd < 0) {
        pEvent->ignore();
        return;
    }
    // Focus and selection change before the signals, so listeners see the pressed cell already
    // selected.
    setFocus(Qt::MouseFocusReason);
    SetWndVideoSelected(nWnd);
    const QPoint pt = ToSurface(nWnd, pEvent->pos());
    if (pEvent->button() == Qt::LeftButton) {
        // A left press only arms the drag; StartDrag chooses the gesture once the pointer has
        // moved startDragDistance.
        m_eDrag = CSmartWndGesture::DragPending;
        m_nDragWnd = nWnd;
        m_ptPress = pEvent->pos();
        m_ptLast = pEvent->pos();
        emit sngLBtnDownClick(nWnd, pt.x(), pt.y());
        emit sgnClick(nWnd, pt.x(), pt.y());
        CSmartVideoCell* pCell = Cell(nWnd);
        if (pCell->m_bFishOpen) {
            // The frame found here is kept for the whole drag; ContinueDrag and FinishDrag reuse
            // it rather than hit-testing again.
            m_nFishFrame = CSmartWndGesture::FishFrameAt(pCell->m_listFishPoint, pt);
            emit sgnGetFrameNumByMousePoint(nWnd, pt);
            emit sgnFishMousePress(m_nFishFrame, m_nFishFrame == 0, nWnd, pt,
                                   QRect(QPoint(0, 0), pCell->m_pSurface->size()));
        }
        if (pCell->m_bSmartTrack)
            emit sgnSmartTrackMousePress(nWnd, pt);
        // A simulated PTZ press is reported at once and always paired with a release in
        // FinishDrag; direction 0 means no press and no signal.
        m_nPtzPressDirect = pCell->m_bSimulatePtz ? CSmartWndGesture::PtzPressDirection(pt, pCell->m_pSurface->size())
                                                  : 0;
        if (m_nPtzPressDirect != 0)
            emit sgnMouseSimPtzPressEx(nWnd, m_nPtzPressDirect, CSmartWndGesture::PtzPressed);
    } else if (pEvent->button() == Qt::RightButton) {
        emit sgnRClick(nWnd, pt.x(), pt.y());
    }
    pEvent->accept();
}

void CSmartVideoWnd::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint ptWidget = pEvent->pos();
    // Hover follows the pointer only while no drag is armed, so a drag keeps its own cell's
    // toolbar even while crossing others.
    if (m_eDrag == CSmartWndGesture::DragNone)
        SetHoverWnd(GetWndAt(ptWidget));
    if ((pEvent->buttons() & Qt::LeftButton) && m_eDrag != CSmartWndGesture::DragNone) {
        // The threshold is measured from the press point as a Manhattan length.
        if (m_eDrag == CSmartWndGesture::DragPending
            && (ptWidget - m_ptPress).manhattanLength() >= QApplication::startDragDistance())
            StartDrag();
        // Runs in the same event that started the drag, so the first move past the threshold
        // already counts.
        if (m_eDrag != CSmartWndGesture::DragPending)
            ContinueDrag(ptWidget);
    } else if (CSmartVideoCell* pCell = Cell(m_nHover)) {
        // Without a left-button drag, the hovered cell may report plain moves in surface
        // coordinates.
        if (pCell->m_bMouseTracking) {
            const QPoint pt = ToSurface(m_nHover, ptWidget);
            emit sngFishMouseMove(m_nHover, pt.x(), pt.y());
        }
    }
    pEvent->accept();
}

void CSmartVideoWnd::StartDrag()
{
    // The gesture kind comes from the cell's flags and the exchange setting; a missing cell ends
    // the drag.
    CSmartVideoCell* pCell = Cell(m_nDragWnd);
    m_eDrag = pCell ? CSmartWndGesture::DragKind(*pCell, m_bExchangeEnable) : CSmartWndGesture::DragNone;
    if (m_eDrag == CSmartWndGesture::DragExchange) {
        // Exchange starts with the source as its own target, which paintEvent does not highlight.
        m_nExchangeTarget = m_nDragWnd;
        setCursor(Qt::ClosedHandCursor);
    }
    // Cleared so the first PTZ step of this drag always emits.
    m_nPtzDirect = 0;
    m_nPtzStep = 0;
}

void CSmartVideoWnd::ContinueDrag(const QPoint& ptWidget)
{
    CSmartVideoCell* pCell = Cell(m_nDragWnd);
    if (!pCell)
        return;
    // The from-point is always the press point, so pan, split and PTZ signals carry the total
    // offset since the press. ptStep below uses m_ptLast to get the change since the previous
    // move.
    const QPoint ptFrom = ToSurface(m_nDragWnd, m_ptPress);
    const QPoint ptTo = ToSurface(m_nDragWnd, ptWidget);
    switch (m_eDrag) {
    case CSmartWndGesture::DragPan:
        if (pCell->m_bFishOpen && !pCell->m_bZoom) {
            const QSize size = pCell->m_pSurface->size();
            const QPoint ptStep = ptWidget - m_ptLast;
            // The move as a fraction of the surface size. Example: a 16-pixel move to the right on
            // a 320-pixel-wide surface gives 0.05; a zero-sized surface gives 0 instead of
            // dividing by zero.
            const QPointF ptRatio(size.width() > 0 ? double(ptStep.x()) / size.width() : 0.0,
                                  size.height() > 0 ? double(ptStep.y()) / size.height() : 0.0);
            // A drag in a view of a divided fisheye cell steers that view.
            if (m_nFishFrame > 0)
                emit sgnFishMousePressMoveInDevideChildWnd(m_nFishFrame, m_nDragWnd, ptStep, ptTo - ptFrom, ptRatio);
            else
                emit sgnFishMousePressMoveInOrignal(0, m_nDragWnd, ptRatio);
        } else if (pCell->m_nSplitMode != 0 && !pCell->m_bZoom) {
            emit SignalSplitTraceMouseMove(m_nDragWnd, ptFrom.x(), ptFrom.y(), ptTo.x(), ptTo.y(), false);
        } else {
            emit sgnOnMouseMove(m_nDragWnd, ptFrom.x(), ptFrom.y(), ptTo.x(), ptTo.y());
        }
        break;
    case CSmartWndGesture::DragRange: {
        const QRect rcSurface = pCell->m_pSurface->geometry();
        // The band is in widget coordinates and clipped to the surface, so it never spills into
        // neighbouring cells.
        m_pRubberBand->setGeometry(QRect(m_ptPress, ptWidget).normalized().intersected(rcSurface));
        m_pRubberBand->show();
        m_pRubberBand->raise();
        break;
    }
    case CSmartWndGesture::DragPtz: {
        const QPoint ptDelta = ptTo - ptFrom;
        const int nStep = CSmartWndGesture::PtzStep(ptDelta, pCell->m_pSurface->size());
        const int nDirect = CSmartWndGesture::PtzDirection(ptDelta);
        // Emits only when the direction or the step changes, so holding steady sends one signal
        // per change rather than one per move event.
        if (nDirect != 0 && (nDirect != m_nPtzDirect || nStep != m_nPtzStep)) {
            m_nPtzDirect = nDirect;
            m_nPtzStep = nStep;
            emit sgnMouseSimPtzPress(m_nDragWnd, nDirect, nStep, CSmartWndGesture::PtzPressed);
        }
        break;
    }
    case CSmartWndGesture::DragExchange: {
        const int nTarget = GetWndAt(ptWidget);
        // Repaints only when the target changes, to move the drop highlight.
        if (nTarget != m_nExchangeTarget) {
            m_nExchangeTarget = nTarget;
            update();
        }
        break;
    }
    default: break;
    }
    // Updated after every drag move, giving the next pan step its base.
    m_ptLast = ptWidget;
}

void CSmartVideoWnd::FinishDrag(const QPoint& ptWidget)
{
    const int nWnd = m_nDragWnd;
    const int eDrag = m_eDrag;
    // Drag state is cleared before any signal, so listeners and the hover check after release see
    // no drag in progress.
    m_eDrag = CSmartWndGesture::DragNone;
    m_nDragWnd = -1;
    // Pairs the press sent from mousePressEvent, whatever kind the drag turned into.
    if (m_nPtzPressDirect != 0) {
        emit sgnMouseSimPtzPressEx(nWnd, m_nPtzPressDirect, CSmartWndGesture::PtzReleased);
        m_nPtzPressDirect = 0;
    }
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell)
        return;
    const QPoint ptFrom = ToSurface(nWnd, m_ptPress);
    const QPoint ptTo = ToSurface(nWnd, ptWidget);
    switch (eDrag) {
    case CSmartWndGesture::DragPan:
        if (pCell->m_bFishOpen && !pCell->m_bZoom)
            emit sgnFishMouseRelease(m_nFishFrame, m_nFishFrame == 0, nWnd);
        else if (pCell->m_nSplitMode != 0 && !pCell->m_bZoom)
            emit SignalSplitTraceMouseMove(nWnd, ptFrom.x(), ptFrom.y(), ptTo.x(), ptTo.y(), true);
        else
            emit sgnRangeSelect(nWnd, ptFrom.x(), ptFrom.y(), ptTo.x(), ptTo.y());
        break;
    case CSmartWndGesture::DragRange: {
        // The band is rebuilt in surface coordinates from the press and release points, rather
        // than read back from the rubber band, which is in widget coordinates.
        const QRect rcSurface(QPoint(0, 0), pCell->m_pSurface->size());
        const QRect rcBand = QRect(ptFrom, ptTo).normalized().intersected(rcSurface);
        m_pRubberBand->hide();
        // An empty band, such as a click with no area, emits no range, but sgnSelectRegionHide is
        // sent either way.
        if (!rcBand.isEmpty())
            emit sgnRangeSelect(nWnd, rcBand.left(), rcBand.top(), rcBand.right(), rcBand.bottom());
        emit sgnSelectRegionHide(nWnd);
        break;
    }
    case CSmartWndGesture::DragPtz:
        if (m_nPtzDirect != 0)
            emit sgnMouseSimPtzPress(nWnd, m_nPtzDirect, m_nPtzStep, CSmartWndGesture::PtzReleased);
        break;
    case CSmartWndGesture::DragExchange: {
        unsetCursor();
        const int nTarget = GetWndAt(ptWidget);
        m_nExchangeTarget = -1;
        update();
        // Dropping onto a gap or onto the source cell exchanges nothing.
        if (nTarget >= 0 && nTarget != nWnd && ExchangeTwoWnd(nWnd, nTarget) == 0) {
            // The dragged picture is now at the target: the selection goes with it.
            SetWndVideoSelected(nTarget);
            // Emitted after the swap and the selection change, so listeners already see the new
            // order.
            emit sgnChangeWndOrder(nWnd, nTarget, nullptr);
        }
        break;
    }
    default: break;
    }
}

void CSmartVideoWnd::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Only a left release that ends an armed drag is handled; any other release is ignored and
    // passes to the parent.
    if (pEvent->button() != Qt::LeftButton || m_eDrag == CSmartWndGesture::DragNone) {
        pEvent->ignore();
        return;
    }
    // Saved because FinishDrag resets m_nDragWnd.
    const int nWnd = m_nDragWnd;
    FinishDrag(pEvent->pos());
    if (Cell(nWnd)) {
        const QPoint pt = ToSurface(nWnd, pEvent->pos());
        emit sngLBtnUpClick(nWnd, pt.x(), pt.y());
        emit SignalLMouseRelease(nWnd, QString());
    }
    // Hover is re-evaluated now that the drag no longer blocks it.
    SetHoverWnd(GetWndAt(pEvent->pos()));
    pEvent->accept();
}

void CSmartVideoWnd::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nWnd = GetWndAt(pEvent->pos());
    if (nWnd < 0) {
        pEvent->ignore();
        return;
    }
    SetWndVideoSelected(nWnd);
    // Qt sends the double-click in place of the second press, so the drag state is armed here to
    // pair with the release that follows.
    if (pEvent->button() == Qt::LeftButton) {
        // The release that follows ends this press like any other.
        m_eDrag = CSmartWndGesture::DragPending;
        m_nDragWnd = nWnd;
        m_ptPress = pEvent->pos();
        m_ptLast = pEvent->pos();
    }
    const QPoint pt = ToSurface(nWnd, pEvent->pos());
    emit sgnDBClick(nWnd, pt.x(), pt.y(), int(pEvent->button()));
    pEvent->accept();
}

void CSmartVideoWnd::wheelEvent(QWheelEvent* pEvent)
{
    const int nWnd = GetWndAt(pEvent->position().toPoint());
    const QPoint ptAngle = pEvent->angleDelta();
    // The vertical delta is preferred; a wheel that only scrolls horizontally uses x instead.
    const int nDelta = ptAngle.y() != 0 ? ptAngle.y() : ptAngle.x();
    CSmartVideoCell* pCell = Cell(nWnd);
    if (!pCell || nDelta == 0) {
        pEvent->ignore();
        return;
    }
    // Priority: simulated PTZ, then fisheye, then the plain wheel signal.
    if (pCell->m_bSimulatePtz) {
        emit sgnMouseSimPtzWheel(nWnd, nDelta);
    } else if (pCell->m_bFishOpen) {
        const int nFrame = CSmartWndGesture::FishFrameAt(pCell->m_listFishPoint,
                                                         ToSurface(nWnd, pEvent->position().toPoint()));
        // The raw angle is converted to steps for the scroll signal; the raw delta is also sent on
        // its own.
        emit sgnFishWheelScroll(nFrame, nFrame == 0, CSmartWndGesture::WheelSteps(nDelta), nWnd);
        emit sgnFishMouseWheel(nWnd, nDelta);
    } else {
        emit sgnOnMouseWheel(nWnd, nDelta);
    }
    pEvent->accept();
}

void CSmartVideoWnd::leaveEvent(QEvent* pEvent)
{
    QWidget::leaveEvent(pEvent);
    // During a drag, the hovered cell and its toolbar are kept even outside the widget.
    if (m_eDrag == CSmartWndGesture::DragNone)
        SetHoverWnd(-1);
}

// ---------------------------------------------------------------------------------------------------
// keyboard and focus

void CSmartVideoWnd::keyPressEvent(QKeyEvent* pEvent)
{
    emit sgnKeyPress(pEvent);
    // The signal goes out before the selection moves.
    MoveSelection(pEvent->key());
    // The window that holds the grid sees every key too.
    pEvent->ignore();
}

void CSmartVideoWnd::keyReleaseEvent(QKeyEvent* pEvent)
{
    emit sgnKeyRelease(pEvent);
    pEvent->ignore();
}

// Left and Right step by index. Up and Down hit-test one pixel beyond the selected rect's top or
// bottom edge at its horizontal centre, so uneven layouts move to whichever cell lies there.
void CSmartVideoWnd::MoveSelection(int nKey)
{
    const int nCount = m_listCellRect.size();
    if (nCount == 0)
        return;
    // With no selection, any arrow key selects cell 0 and nothing further happens.
    if (m_nSelected < 0) {
        if (nKey == Qt::Key_Left || nKey == Qt::Key_Right || nKey == Qt::Key_Up || nKey == Qt::Key_Down)
            SetWndVideoSelected(0);
        return;
    }
    const QRect rc = m_listCellRect.at(m_nSelected);
    int nTarget = -1;
    switch (nKey) {
    case Qt::Key_Left: nTarget = m_nSelected - 1; break;
    case Qt::Key_Right: nTarget = m_nSelected + 1; break;
    // Example: in a 2x2 grid, Up from cell 2 probes just above its top edge and lands in cell 0.
    case Qt::Key_Up: nTarget = GetWndAt(QPoint(rc.center().x(), rc.top() - 1)); break;
    case Qt::Key_Down: nTarget = GetWndAt(QPoint(rc.center().x(), rc.bottom() + 1)); break;
    default: return;
    }
    // A target that IsShownWnd rejects, including -1 from a probe outside every cell, leaves the
    // selection unchanged.
    if (IsShownWnd(nTarget))
        SetWndVideoSelected(nTarget);
}

// Repaints because the selected frame's colour depends on focus.
void CSmartVideoWnd::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
    update();
    emit sgnFocusIn();
}

void CSmartVideoWnd::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    update();
    emit sgnFocusOut();
}

// ---------------------------------------------------------------------------------------------------
// drops from outside (device tree)

void CSmartVideoWnd::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Drags are accepted only over a cell, so gaps refuse the drop.
    if (GetWndAt(pEvent->pos()) >= 0)
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CSmartVideoWnd::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (GetWndAt(pEvent->pos()) >= 0)
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CSmartVideoWnd::dropEvent(QDropEvent* pEvent)
{
    int nWnd = GetWndAt(pEvent->pos());
    if (nWnd < 0) {
        pEvent->ignore();
        return;
    }
    // The cell is selected before the signal, so listeners find the drop cell already selected.
    SetWndVideoSelected(nWnd);
    pEvent->acceptProposedAction();
    emit sgnAcceptDropEvent(pEvent, &nWnd);
}

} // namespace Velmo
