/*
 * Hosts a grid of video cells (a CSmartVideoWnd child), keeps one record per cell in a
 * CWndInfoMgr, and keeps per-cell overlay lines that each cell's surface draws through a callback
 * installed at construction. Grid signals come in through ConnectGrid and are either relayed as
 * this window's own signals or turned into calls to virtual hooks, whose base versions here mostly
 * do nothing or report success. Fisheye mouse gestures become FishEyeRequest_t operations sent
 * through ControlFishEye and GetFishEyePtzInfo. Init creates records, layout changes add records
 * for newly shown cells, and Uninit destroys them; the destructor detaches every callback before
 * freeing the manager.
 */
#include "livevideo/QBasePlayWnd.h"

#include <cmath>
#include <cstdlib>

#include <QHBoxLayout>
#include <QKeyEvent>

#include "livevideo/CFishFrameMap.h"
#include "livevideo/CSplitTraceHitTest.h"
#include "ui_QBasePlayWnd.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoSurface.h"
#include "velmo/VelmoSkin.h"
#include "velmo/tagSplitInfo.h"

namespace Lvw {

namespace {

// Fisheye correction operations, as the player numbers them.
enum FishOperation
{
    FishOp_ZoomIn = 1,
    FishOp_ZoomOut = 2,
    FishOp_TiltDown = 3,
    FishOp_TiltUp = 4,
    FishOp_PanLeft = 5,
    FishOp_PanRight = 6,
    FishOp_Move = 32,
    FishOp_GetPosition = 33,
    FishOp_HitTest = 34,
};
const int kFishMoveKindContinuous = 18; // operation 32: keep moving by the given offset
const int kFishPositionKindWall = 2;    // operation 33: position of a wall-mounted view
// A wheel step larger than this in either direction is clamped to it before it goes to the player.
const int kFishMaxWheelStep = 8;
// A full-view drag whose ratio is below this on both axes is ignored, so a click without movement
// sends no pan or tilt.
const double kFishRatioEpsilon = 0.0001;
// A full-width drag turns a ceiling view by 46080 units and tilts a wall view by 23040.
const double kFishPanUnits = 46080.0;
const double kFishTiltUnits = 23040.0;

// Mount modes 1 and 3 are handled alike by the pan and continuous-move gestures; mount mode 2
// takes its own path in the callers.
bool IsCeilingOrFloor(int nMountMode)
{
    return nMountMode == 1 || nMountMode == 3;
}

} // namespace

QBasePlayWnd::QBasePlayWnd(QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
    , m_pUi(new Ui::QBasePlayWnd)
{
    // The generated form is set up first so the layout built below is the one installed on this
    // widget.
    m_pUi->setupUi(this);
    setMouseTracking(true);

    // The manager is owned here and deleted in the destructor; the records it holds are created
    // and destroyed through CreateWndInfo and DestroyWndInfo.
    m_pWndInfoMgr = new CWndInfoMgr<Velmo::BaseWndInfo>();
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);

    // The grid is a child widget; this window serves as its toolbar factory and its button-click
    // listener, and both are unset again in the destructor.
    m_pSmartVideoWnd = new Velmo::CSmartVideoWnd(this);
    m_pSmartVideoWnd->SetToolBarFactory(this);
    m_pSmartVideoWnd->SetVideoWndButtonClickedListener(this);
    m_pSmartVideoWnd->SetWndVideoSelected(0);
    m_pLayout->addWidget(m_pSmartVideoWnd);

    ConnectGrid();
    // Runs after the grid exists, because it asks the grid for each cell's native handle.
    InstallOverlayDrawing(true);

    // Every second the timeout refreshes the toolbar of the cell under the pointer.
    m_refreshTimer.start(1000);
    connect(&m_refreshTimer, SIGNAL(timeout()), this, SLOT(OnRefreshTimeOut()));

    setObjectName("QBasePlayWnd");
    QString strStyle;
    // The style sheet is applied only when the skin file could be loaded; otherwise the widget
    // keeps its default look.
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath("QPlayerWnd", objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

QBasePlayWnd::~QBasePlayWnd()
{
    m_refreshTimer.stop();
    // The grid outlives this part of the object (it is a child): it must not call back into it.
    m_pSmartVideoWnd->disconnect(this);
    // The overlay callbacks capture this pointer; clearing them keeps a later paint of a cell
    // surface from calling DrawWndLines on a destroyed window.
    InstallOverlayDrawing(false);
    m_pSmartVideoWnd->SetToolBarFactory(nullptr);
    m_pSmartVideoWnd->SetVideoWndButtonClickedListener(nullptr);
    // Uninit is expected to have destroyed the records already; this only frees the manager's map.
    delete m_pWndInfoMgr;
    m_pWndInfoMgr = nullptr;
    delete m_pUi;
}

void QBasePlayWnd::ConnectGrid()
{
    Velmo::CSmartVideoWnd* pGrid = m_pSmartVideoWnd;
    // Entering a cell shows its toolbar, which may resize the grid's children: do it after the grid's emit.
    connect(pGrid, SIGNAL(sgnEnterEvent(int)), this, SLOT(OnSmartWndIn(int)), Qt::QueuedConnection);
    connect(pGrid, SIGNAL(sgnLeaveEvent(int)), this, SLOT(OnSmartWndOut(int)));
    // The click handler stores the click position that GetSplitTraceSubWnd later checks.
    connect(pGrid, SIGNAL(sgnClick(int, int, int)), this, SLOT(OnClick(int, int, int)));
    connect(pGrid, SIGNAL(sgnRangeSelect(int, int, int, int, int)), this,
            SLOT(OnSWRangeSelect(int, int, int, int, int)));
    // Signal-to-signal connections like this one relay the grid's signal unchanged as this
    // window's own.
    connect(pGrid, SIGNAL(sgnAcceptDropEvent(void*, void*)), this, SIGNAL(sgnAcceptTreeDropEvent(void*, void*)));
    connect(pGrid, SIGNAL(sgnOnMouseWheel(int, int)), this, SLOT(OnSWMouseWheel(int, int)));
    connect(pGrid, SIGNAL(sgnOnMouseMove(int, int, int, int, int)), this, SLOT(OnMoveMouse(int, int, int, int, int)));
    connect(pGrid, SIGNAL(sgnChangeWndOrder(int, int, void*)), this, SLOT(OnSWChangedWnd(int, int, void*)));
    connect(pGrid, SIGNAL(sgnScreenFoucsChanged(int, int)), this, SLOT(OnScreenFoucsChanged(int, int)));
    connect(pGrid, SIGNAL(sgnShowPlaybackToolbar()), this, SIGNAL(sgnShowPlaybackToolbar()));
    connect(pGrid, SIGNAL(sgnShowDeviceTree()), this, SIGNAL(sgnShowDeviceTree()));
    connect(pGrid, SIGNAL(sgnFishWheelScroll(int, bool, int, int)), this, SLOT(OnFishWheelScroll(int, bool, int, int)));
    connect(pGrid, SIGNAL(sgnFishMousePressMoveInOrignal(int, int, QPointF)), this,
            SLOT(OnFishMouseOnFullView(int, int, QPointF)));
    connect(pGrid, SIGNAL(sgnFishMousePressMoveInDevideChildWnd(int, int, QPoint, QPoint, QPointF)), this,
            SLOT(OnFishMouseOnDevideChildWnd(int, int, QPoint, QPoint, QPointF)));
    connect(pGrid, SIGNAL(sgnFishMousePressMoveInLittleFrameWnd(int, int, QPoint)), this,
            SLOT(OnFishMouseOnLittleFrameWnd(int, int, QPoint)));
    connect(pGrid, SIGNAL(sgnFishMouseRelease(int, bool, int)), this, SLOT(OnFishMouseRelease(int, bool, int)));
    // The grid reads the selected frames right after its emit.
    connect(pGrid, SIGNAL(sgnGetFrameNumByMousePoint(int, QPoint)), this, SLOT(OnGetFrameNumByMousePoint(int, QPoint)),
            Qt::DirectConnection);
    // Resizes reach the virtual OnWndResize, whose base version does nothing.
    connect(pGrid, SIGNAL(sgnSmartWndVideoResize(int)), this, SLOT(OnWndResize(int)));
    connect(pGrid, SIGNAL(sgnFishMousePress(int, bool, int, QPoint, QRect)), this,
            SLOT(OnFishLinkMoveMousePressed(int, bool, int, QPoint, QRect)));
    connect(pGrid, SIGNAL(sgnSelectRegionHide(int)), this, SLOT(OnSelectRegionHide(int)));
}

void QBasePlayWnd::InstallOverlayDrawing(bool bInstall)
{
    // Visits every possible cell, not only those on show, so surfaces of hidden cells also get or
    // lose the callback.
    for (int nWnd = 0; nWnd < kMaxWnd; ++nWnd) {
        const Velmo::NativeWnd hWnd = m_pSmartVideoWnd->GetWindowHwnd(nWnd);
        Velmo::CVideoSurface* pSurface = Velmo::CVideoSurface::FromHandle(hWnd);
        if (pSurface == nullptr)
            continue;
        if (!bInstall) {
            // An empty OverlayFn detaches the drawing callback from the surface.
            pSurface->SetOverlayCallback(Velmo::CVideoSurface::OverlayFn());
            continue;
        }
        // The surface keeps its handle when cells are exchanged; its cell index is looked up at each paint.
        pSurface->SetOverlayCallback(
            [this, hWnd](Velmo::CSurfaceDC* pDC) { DrawWndLines(m_pSmartVideoWnd->GetWndIndexByHwnd(hWnd), pDC); });
    }
}

// ---- virtual operations ----

void QBasePlayWnd::InitRClickMenu(bool bUseAction, QObject* pAction)
{
    // Either an action handles right clicks, or the grid's right click is relayed as sgnWndRClick;
    // UniqueConnection keeps repeated calls from relaying one click several times.
    if (bUseAction)
        SetRClickAction(pAction);
    else
        connect(m_pSmartVideoWnd, SIGNAL(sgnRClick(int, int, int)), this, SIGNAL(sgnWndRClick(int, int, int)),
                Qt::UniqueConnection);
}

void QBasePlayWnd::SetWndHook(int /*nWnd*/, bool /*bHook*/) {}

int QBasePlayWnd::ExchangeWnd(int nSrc, int nDst)
{
    // Returns the grid's own result code unchanged.
    return m_pSmartVideoWnd->ExchangeTwoWnd(nSrc, nDst);
}

int QBasePlayWnd::ShowToolBar(int nWnd, bool bShow)
{
    // Showing refreshes the toolbar of the cell under the pointer, not necessarily nWnd; hiding
    // acts on nWnd itself. Both paths return 0.
    if (bShow)
        m_pSmartVideoWnd->UpdateToolBar(m_pSmartVideoWnd->GetWndVideoPoint());
    else
        m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
    return 0;
}

int QBasePlayWnd::CopyWndInfoOut(int /*nWnd*/, const Velmo::BaseWndInfo* /*pInfo*/)
{
    return 0;
}

// The base fisheye calls report success without touching the request, so nResult stays 0 and a
// position read leaves nX and nY as they were.
bool QBasePlayWnd::ControlFishEye(int /*nWnd*/, FishEyeRequest_t& /*request*/)
{
    return true;
}

bool QBasePlayWnd::GetFishEyePtzInfo(int /*nWnd*/, FishEyeRequest_t& /*request*/, bool /*bFlag*/)
{
    return true;
}

bool QBasePlayWnd::UpdateLittleFrame(int /*nWnd*/, bool /*bUpdate*/)
{
    return true;
}

void QBasePlayWnd::OnWndResize(int /*nWndNum*/) {}

void QBasePlayWnd::GetVideoFrameSize(int /*nWnd*/, int& /*nWidth*/, int& /*nHeight*/) {}

void QBasePlayWnd::SplitProcUpdate(int /*nWnd*/, void* /*pParam*/) {}

void QBasePlayWnd::OnSplitTraceWheel(int /*nWnd*/, int /*nDelta*/) {}

void QBasePlayWnd::RefreshToolBar()
{
    m_pSmartVideoWnd->UpdateToolBar(m_pSmartVideoWnd->GetWndVideoPoint());
}

Velmo::CVideoWndToolBar* QBasePlayWnd::CreateVideoWndToolBar()
{
    // The base window creates no toolbar for its cells.
    return nullptr;
}

void QBasePlayWnd::UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* /*pBar*/) {}

void QBasePlayWnd::ReleaseVideoWndToolBar(Velmo::CVideoWndToolBar* /*pBar*/) {}

void QBasePlayWnd::OnVideoWndButtonClicked(int /*nWnd*/, int /*nBtn*/) {}

void QBasePlayWnd::OnVideoWndCloseClicked(int /*nWnd*/) {}

// ---- cells and records ----

int QBasePlayWnd::Init(int nWndCount)
{
    // A count outside 0..kMaxWnd is refused before any record is made.
    if (nWndCount < 0 || nWndCount > kMaxWnd)
        return -1;
    for (int i = 0; i < nWndCount; ++i) {
        // Records already present are kept, so calling Init again only fills gaps.
        if (m_pWndInfoMgr->Get(i) != nullptr)
            continue;
        Velmo::BaseWndInfo* pInfo = CreateWndInfo();
        // A failed creation returns -1 and leaves the records made so far in the manager.
        if (pInfo == nullptr)
            return -1;
        pInfo->nWndIndex = i;
        m_pWndInfoMgr->Add(i, pInfo);
    }
    // The grid division is reset to 1 whatever count was asked for.
    m_pSmartVideoWnd->SetWndDivision(1, true);
    return 0;
}

int QBasePlayWnd::Uninit()
{
    if (m_refreshTimer.isActive())
        m_refreshTimer.stop();
    // Every record is destroyed through the virtual DestroyWndInfo before the manager forgets the
    // pointers, which is the order CWndInfoMgr requires.
    for (int nWnd : m_pWndInfoMgr->Keys())
        DestroyWndInfo(m_pWndInfoMgr->Get(nWnd));
    m_pWndInfoMgr->Clear();
    return 0;
}

void QBasePlayWnd::AfterLayoutChange(int nOldCount)
{
    // Selection returns to cell 0 after any layout change.
    m_pSmartVideoWnd->SetWndVideoSelected(0);
    const int nNewCount = m_pSmartVideoWnd->GetSmartWndVideoNum();
    // Every cell on show can take a stream: cells shown beyond those Init prepared get their record now.
    for (int i = 0; i < nNewCount && i < kMaxWnd; ++i) {
        if (m_pWndInfoMgr->Get(i) != nullptr)
            continue;
        Velmo::BaseWndInfo* pInfo = CreateWndInfo();
        // A failed creation stops filling; cells after it stay without a record and GetWndInfo
        // returns null for them.
        if (pInfo == nullptr)
            break;
        pInfo->nWndIndex = i;
        m_pWndInfoMgr->Add(i, pInfo);
    }
    // Only cells that were not on show before get the default background: going from 4 to 9 cells
    // sets cells 4 to 8; shrinking sets none.
    for (int i = qMax(nOldCount, 0); i < nNewCount; ++i)
        SetCellBackground(i, true);
}

bool QBasePlayWnd::SwapWndInfo(int nFirst, int nSecond)
{
    // The records are exchanged only when both cells have one; otherwise nothing changes and false
    // is returned.
    if (!IsValidWnd(nFirst) || !IsValidWnd(nSecond) || !m_pWndInfoMgr->Swap(nFirst, nSecond))
        return false;
    // Each record's nWndIndex is rewritten so it again names the cell that now holds it.
    m_pWndInfoMgr->Get(nFirst)->nWndIndex = nFirst;
    m_pWndInfoMgr->Get(nSecond)->nWndIndex = nSecond;
    // The overlay lines follow their records: if cell 2 had lines and cell 5 had none, afterwards
    // cell 5 has them and cell 2 has no entry, since empty lists are not inserted back.
    const QList<WndLine_t> listFirst = m_mapWndLines.take(nFirst);
    const QList<WndLine_t> listSecond = m_mapWndLines.take(nSecond);
    if (!listSecond.isEmpty())
        m_mapWndLines.insert(nFirst, listSecond);
    if (!listFirst.isEmpty())
        m_mapWndLines.insert(nSecond, listFirst);
    return true;
}

int QBasePlayWnd::SetSplit(int nSplit)
{
    if (!Velmo::CSmartVideoWnd::IsAllowedDivision(nSplit))
        return -1;
    // The count before the change is taken first, so AfterLayoutChange can tell which cells are
    // newly shown.
    const int nOldCount = m_pSmartVideoWnd->GetSmartWndVideoNum();
    // A nonzero result from the grid leaves records and backgrounds untouched and returns -1.
    if (m_pSmartVideoWnd->SetWndDivision(nSplit, true) != 0)
        return -1;
    AfterLayoutChange(nOldCount);
    return 0;
}

int QBasePlayWnd::SetSplitInfo(const Velmo::tagSplitInfo* pInfo)
{
    if (pInfo == nullptr)
        return -1;
    const int nOldCount = m_pSmartVideoWnd->GetSmartWndVideoNum();
    if (m_pSmartVideoWnd->SetWndSplitInfo(pInfo, true) != 0)
        return -1;
    AfterLayoutChange(nOldCount);
    return 0;
}

Velmo::BaseWndInfo* QBasePlayWnd::GetWndInfo(int nWnd) const
{
    // Returns the manager's own record, not a copy; it stays valid until Uninit destroys it.
    return IsValidWnd(nWnd) ? m_pWndInfoMgr->Get(nWnd) : nullptr;
}

int QBasePlayWnd::GetWndInfo(Velmo::BaseWndInfo* pOut, int nWnd)
{
    if (!IsValidWnd(nWnd))
        return -1;
    // Copies through the virtual CopyWndInfo and returns its result.
    return CopyWndInfo(m_pWndInfoMgr->Get(nWnd), pOut);
}

int QBasePlayWnd::GetSelectWndInfo(Velmo::BaseWndInfo* pOut)
{
    // The selected cell can be out of range (for example none selected), which gives -1 without
    // copying.
    const int nWnd = m_pSmartVideoWnd->GetWndVideoSelected();
    if (!IsValidWnd(nWnd))
        return -1;
    return CopyWndInfo(m_pWndInfoMgr->Get(nWnd), pOut);
}

int QBasePlayWnd::GetWndInfoCount() const
{
    // Counts records, which can differ from the number of cells on show.
    return m_pWndInfoMgr->Count();
}

int QBasePlayWnd::SetWndBackground(int nWnd, bool bDefault)
{
    return SetCellBackground(nWnd, bDefault);
}

int QBasePlayWnd::SetCellBackground(int nWnd, bool bDefault)
{
    if (!IsValidWnd(nWnd))
        return -1;
    if (bDefault)
        m_pSmartVideoWnd->SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), Velmo::CSmartVideoWnd::PixmapCentre);
    else
        m_pSmartVideoWnd->ClearWndPixmap(nWnd, true);
    return 0;
}

int QBasePlayWnd::ClearWndText(int nWnd)
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->SetWndVideoText(nWnd, QString()) : -1;
}

int QBasePlayWnd::SetWndScale(int eScale)
{
    return m_pSmartVideoWnd->SetWndScale(eScale, true);
}

int QBasePlayWnd::SetWndScaleById(int nWnd, int eScale)
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->SetWndScaleById(nWnd, eScale, true) : -1;
}

int QBasePlayWnd::GetSelectedWnd() const
{
    return m_pSmartVideoWnd->GetWndVideoSelected();
}

int QBasePlayWnd::SetWndVideoSelected(int nWnd)
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->SetWndVideoSelected(nWnd) : -1;
}

int QBasePlayWnd::GetDivision() const
{
    return m_pSmartVideoWnd->GetDivision();
}

int QBasePlayWnd::GetPointWnd() const
{
    return m_pSmartVideoWnd->GetWndVideoPoint();
}

int QBasePlayWnd::GetWndMgrSize(int nWnd, QRect& rcWnd, QPoint& ptGlobal) const
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetWndMgrSize(nWnd, rcWnd, ptGlobal) : -1;
}

int QBasePlayWnd::GetVideoPlayRect(int nWnd, QRect& rcPlay) const
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetVideoPlayRect(nWnd, rcPlay) : -1;
}

int QBasePlayWnd::GetVideoPlayGlobalRect(int nWnd, QRect& rcPlay) const
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetVideoPlayGlobalRect(nWnd, rcPlay) : -1;
}

Velmo::NativeWnd QBasePlayWnd::GetWndHwnd(int nWnd) const
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetWindowHwnd(nWnd) : nullptr;
}

void QBasePlayWnd::SetExchangeWndEable(bool bEnable)
{
    m_pSmartVideoWnd->SetExchangeWndEable(bEnable);
}

int QBasePlayWnd::GetShowMode() const
{
    // Returns 0 when the grid pointer is null.
    return m_pSmartVideoWnd ? m_pSmartVideoWnd->GetSmartShowMode() : 0;
}

void QBasePlayWnd::SwitchShowMode(bool bFull)
{
    m_pSmartVideoWnd->switchWndShowMode(bFull);
}

int QBasePlayWnd::SetRegionSelectMode(int nWnd, int nMode)
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->SetRegionSelectMode(nWnd, nMode) : -1;
}

int QBasePlayWnd::GetPausePix(int nWnd, QPixmap& pixmap) const
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetPausePix(nWnd, pixmap) : -1;
}

int QBasePlayWnd::SetFishModeOpen(bool bOpen, int nWnd)
{
    if (!IsValidWnd(nWnd))
        return -1;
    m_pSmartVideoWnd->SetWndFishModeOpen(bOpen, nWnd);
    // Closing resets mount and show mode to 0, so the gestures that test the mount mode, and the
    // frame hit test that needs show mode 4 or 12, then do nothing for the cell.
    if (!bOpen) {
        if (Velmo::BaseWndInfo* pInfo = m_pWndInfoMgr->Get(nWnd)) {
            pInfo->nFishMountMode = 0;
            pInfo->nFishShowMode = 0;
        }
    }
    return 0;
}

int QBasePlayWnd::SetSmartTrackOpen(bool bOpen, int nWnd)
{
    return IsValidWnd(nWnd) ? m_pSmartVideoWnd->SetSmartTrackOpen(bOpen, nWnd) : -1;
}

bool QBasePlayWnd::GetSmartTrackOpen(int nWnd) const
{
    return IsValidWnd(nWnd) && m_pSmartVideoWnd->GetSmartTrackOpen(nWnd);
}

void QBasePlayWnd::SetWheelZoomEnable(bool bEnable)
{
    m_bWheelZoomEnabled = bEnable;
}

int QBasePlayWnd::SetFishFrameInfo(int nWnd, const FishFrameInfo_t& info)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    // The grid takes the outline points as a QList and the picture size separately; the rule it
    // uses is derived from the cell's current show mode.
    const QList<QPoint> listPoint = info.vecPoint.toList();
    m_pSmartVideoWnd->SetVaxFrameSize(nWnd, QSize(info.nWidth, info.nHeight));
    const int nRule = Velmo::CSmartVideoWnd::ConvertWndNumToRule(pInfo->nFishShowMode);
    return m_pSmartVideoWnd->SetBasicFrameInfo(nWnd, nRule, listPoint);
}

int QBasePlayWnd::TranslateFishFrame(int nFrame, int nWnd) const
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    // Returns -1 for a cell without a record; otherwise the frame number is mapped according to
    // the cell's show mode.
    return CFishFrameMap::TranslateFrame(pInfo->nFishShowMode, nFrame);
}

int QBasePlayWnd::GetSplitTraceSubWnd(int nWnd, int nMode, int nX, int nY) const
{
    QRect rcPlay;
    // Returns 0 both when the play rectangle is unavailable and when the last click lay outside
    // it.
    if (GetVideoPlayRect(nWnd, rcPlay) != 0)
        return 0;
    const int nWidth = rcPlay.width();
    const int nHeight = rcPlay.height();
    // The last click is checked against the play rectangle even when a point is given.
    if (m_nLastClickX < 0 || m_nLastClickX > nWidth || m_nLastClickY < 0 || m_nLastClickY > nHeight)
        return 0;
    // The quarters are always judged on the click that selected the cell.
    const bool bGiven = nX >= 0 && nY >= 0 && nMode != 1;
    // The given point is used only when both coordinates are non-negative and the mode is not 1;
    // for example mode 1 with point (10, 20) still judges the stored click.
    const int nPointX = bGiven ? nX : m_nLastClickX;
    const int nPointY = bGiven ? nY : m_nLastClickY;
    return CSplitTraceHitTest::SubWnd(nMode, nPointX, nPointY, nWidth, nHeight);
}

// ---- overlay lines ----

void QBasePlayWnd::SetWndLines(int nWnd, const QList<WndLine_t>& listLine)
{
    if (!IsValidWnd(nWnd))
        return;
    // Replaces any lines the cell had; the repaint that follows draws them through the overlay
    // callback.
    m_mapWndLines.insert(nWnd, listLine);
    if (Velmo::NativeWnd hWnd = m_pSmartVideoWnd->GetWindowHwnd(nWnd))
        hWnd->update();
}

QList<WndLine_t> QBasePlayWnd::GetWndLines(int nWnd) const
{
    // A cell without lines gives an empty list.
    return m_mapWndLines.value(nWnd);
}

// ---- split-trace layouts ----
bool QBasePlayWnd::ReadSplitInfo(const QString& strLoginA, const QString& strLoginB)
{
    return m_splitInfo.Read(strLoginA, strLoginB);
}

bool QBasePlayWnd::SaveSplitInfo(const QString& strLoginA, const QString& strLoginB)
{
    return m_splitInfo.Save(strLoginA, strLoginB);
}

void QBasePlayWnd::ClearWndLines(int nWnd)
{
    // Repaints only when the cell actually had lines to remove.
    if (m_mapWndLines.remove(nWnd) == 0)
        return;
    if (Velmo::NativeWnd hWnd = m_pSmartVideoWnd->GetWindowHwnd(nWnd))
        hWnd->update();
}

int QBasePlayWnd::DrawWndLines(int nWnd, Velmo::HDC_T hdc) const
{
    // The cell index comes from a handle lookup at paint time, so an invalid index yields -1 and
    // nothing is drawn.
    if (hdc == nullptr || !IsValidWnd(nWnd))
        return -1;
    const auto it = m_mapWndLines.constFind(nWnd);
    if (it == m_mapWndLines.constEnd())
        return 0;
    for (const WndLine_t& line : it.value()) {
        // A line needs at least two points; one with three points draws two segments.
        if (line.vecPoint.size() < 2)
            continue;
        Velmo::HPEN_T hPen = Velmo::CSurfaceDC::CreatePen(Velmo::CSurfaceDC::kPenSolid, line.nWidth, line.color.red(),
                                                          line.color.green(), line.color.blue());
        // A failed pen creation stops drawing and returns -1; lines already drawn stay.
        if (hPen == nullptr)
            return -1;
        Velmo::HPEN_T hOldPen = hdc->SelectPen(hPen);
        hdc->MoveTo(line.vecPoint.first().x(), line.vecPoint.first().y());
        for (int i = 1; i < line.vecPoint.size(); ++i)
            hdc->LineTo(line.vecPoint[i].x(), line.vecPoint[i].y());
        // The previous pen is put back before the new one is deleted, so the surface is never left
        // holding a deleted pen.
        hdc->SelectPen(hOldPen);
        Velmo::CSurfaceDC::DeletePen(hPen);
    }
    return 0;
}

void QBasePlayWnd::EmitRCLocatingToTree(int nWnd)
{
    emit SignalRCLocatingToTree(nWnd);
}

void QBasePlayWnd::EmitPosORAddPrepoint(int nWnd, int nPoint)
{
    emit SignalPosORAddPrepoint(nWnd, nPoint);
}

// ---- grid events ----

void QBasePlayWnd::OnSmartWndIn(int nWndNum)
{
    ShowToolBar(nWndNum, true);
    emit sgnVideoWndIn(nWndNum);
}

void QBasePlayWnd::OnSmartWndOut(int nWndNum)
{
    ShowToolBar(nWndNum, false);
    emit SignalVideoWndOut(nWndNum);
}

void QBasePlayWnd::OnClick(int nWndNum, int nPointX, int nPointY)
{
    m_nLastClickX = nPointX;
    m_nLastClickY = nPointY;
    // The consumed flag is reset for each new click before the signal goes out.
    m_bClickConsumed = false;
    emit sgnWndClick(nWndNum, nPointX, nPointY);
}

void QBasePlayWnd::OnSWMouseWheel(int nWndNum, int nDelta)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    if (pInfo == nullptr)
        return;
    // A split-trace cell uses the wheel for its own regions even when zooming is switched off.
    if (pInfo->nSplitTraceMode != 0)
        OnSplitTraceWheel(nWndNum, nDelta);
    else if (m_bWheelZoomEnabled)
        OnWndWheel(nWndNum, nDelta);
}

void QBasePlayWnd::OnMoveMouse(int nWndNum, int nLeft, int nTop, int nRight, int nBottom)
{
    OnWndMouseMove(nWndNum, nLeft, nTop, nRight, nBottom);
}

void QBasePlayWnd::OnSWChangedWnd(int nScrWnd, int nDestWnd, void* pParam)
{
    OnWndOrderChanged(nScrWnd, nDestWnd, pParam);
}

void QBasePlayWnd::OnSWRangeSelect(int nWndNum, int nLeft, int nTop, int nRight, int nBottom)
{
    // Listeners of the signal hear of the selection before the virtual hook runs.
    emit sgnSWRangeSelect(nWndNum, nLeft, nTop, nRight, nBottom);
    OnWndRangeSelect(nWndNum, nLeft, nTop, nRight, nBottom);
}

void QBasePlayWnd::OnScreenFoucsChanged(int nOldWnd, int nNewWnd)
{
    emit sgnScreenFoucsChanged(nOldWnd, nNewWnd);
}

void QBasePlayWnd::OnSelectRegionHide(int nWndIndex)
{
    emit sgnSelectRegionHide(nWndIndex);
}

void QBasePlayWnd::OnRefreshTimeOut()
{
    RefreshToolBar();
}

void QBasePlayWnd::OnGetLittleFrameTimeOut()
{
    // Asks the player to update little frames only for cells whose fisheye is open.
    for (int nWnd = 0; nWnd < kMaxWnd; ++nWnd) {
        const Velmo::BaseWndInfo* pInfo = m_pWndInfoMgr->Get(nWnd);
        if (pInfo == nullptr || !pInfo->bFishOpen)
            continue;
        const int nShowMode = pInfo->nFishShowMode;
        // These layouts have no little frames.
        if (nShowMode == 2 || nShowMode == 3 || nShowMode == 5)
            continue;
        UpdateLittleFrame(nWnd, true);
    }
}

// ---- fisheye gestures ----

bool QBasePlayWnd::SendFishRequest(int nWnd, int nOperation, int nFrame, int nValue, int nX, int nY)
{
    // The request starts with nResult 0, and the caller gets ControlFishEye's answer.
    FishEyeRequest_t request;
    request.nOperation = nOperation;
    request.nFrame = nFrame;
    request.nValue = nValue;
    request.nX = nX;
    request.nY = nY;
    return ControlFishEye(nWnd, request);
}

void QBasePlayWnd::OnFishWheelScroll(int nNum, bool /*bInOrignal*/, int nStep, int nIndex)
{
    const int nFrame = TranslateFishFrame(nNum, nIndex);
    // A cell without a record gives frame -1, so the scroll is dropped.
    if (nFrame < 0 || nIndex < 0)
        return;
    // The step's sign chooses zoom in or out; its size is capped: step -12 zooms out by 8, step 3
    // zooms in by 3, and step 0 zooms in by 0.
    const int nOperation = nStep >= 0 ? FishOp_ZoomIn : FishOp_ZoomOut;
    SendFishRequest(nIndex, nOperation, nFrame, qMin(std::abs(nStep), kFishMaxWheelStep));
}

void QBasePlayWnd::OnFishMouseOnFullView(int nFrameNum, int nWndNum, QPointF ratioDistance)
{
    if (std::fabs(ratioDistance.x()) < kFishRatioEpsilon && std::fabs(ratioDistance.y()) < kFishRatioEpsilon)
        return;
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    // Only frame 0, the full view, pans or tilts from here.
    if (pInfo == nullptr || nFrameNum != 0)
        return;
    const int nFrame = TranslateFishFrame(nFrameNum, nWndNum);
    const int nMount = pInfo->nFishMountMode;
    const int nShow = pInfo->nFishShowMode;
    // For mount modes 1 and 3 in show modes 4, 5 and 12, the horizontal ratio becomes a pan: 0.25
    // gives trunc(46080 × 0.25) = 11520 to the right, and -0.1 gives 4608 to the left.
    if (IsCeilingOrFloor(nMount) && (nShow == 4 || nShow == 5 || nShow == 12)) {
        const int nValue = static_cast<int>(std::trunc(kFishPanUnits * ratioDistance.x()));
        SendFishRequest(nWndNum, nValue >= 0 ? FishOp_PanRight : FishOp_PanLeft, nFrame, std::abs(nValue));
    } else if (nMount == 2 && (nShow == 3 || nShow == 8 || nShow == 11 || nShow == 14)) {
        const int nValue = static_cast<int>(std::trunc(kFishTiltUnits * ratioDistance.y()));
        SendFishRequest(nWndNum, nValue >= 0 ? FishOp_TiltUp : FishOp_TiltDown, nFrame, std::abs(nValue));
    }
}

void QBasePlayWnd::OnFishMouseOnDevideChildWnd(int nFrameNum, int nWndNum, QPoint nDistance, QPoint nTotalDistance,
                                               QPointF ratioDistance)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    if (pInfo == nullptr)
        return;
    const int nFrame = TranslateFishFrame(nFrameNum, nWndNum);
    // For mount mode 2 the move is absolute: the current position is read, the drag step added,
    // and the new position sent.
    if (pInfo->nFishMountMode == 2) {
        if (nDistance.isNull())
            return;
        FishEyeRequest_t request;
        request.nOperation = FishOp_GetPosition;
        request.nFrame = nFrame;
        request.nValue = kFishPositionKindWall;
        // If the position cannot be read, no move is sent.
        if (!GetFishEyePtzInfo(nWndNum, request, true))
            return;
        // The same request goes out again, so its frame and nValue are those of the read.
        request.nOperation = FishOp_Move;
        request.nX += nDistance.x();
        request.nY += nDistance.y();
        ControlFishEye(nWndNum, request);
    } else if (IsCeilingOrFloor(pInfo->nFishMountMode)) {
        // Show mode 5 pans by the horizontal ratio just like the full view; other show modes start
        // a continuous move by the drag's total offset.
        if (pInfo->nFishShowMode == 5) {
            const int nValue = static_cast<int>(std::trunc(kFishPanUnits * ratioDistance.x()));
            SendFishRequest(nWndNum, nValue >= 0 ? FishOp_PanRight : FishOp_PanLeft, nFrame, std::abs(nValue));
        } else {
            // The continuous move keeps going until OnFishMouseRelease sends a zero offset.
            SendFishRequest(nWndNum, FishOp_Move, nFrame, kFishMoveKindContinuous, nTotalDistance.x(),
                            nTotalDistance.y());
        }
    }
}

void QBasePlayWnd::OnFishMouseOnLittleFrameWnd(int nFrameNum, int nWndNum, QPoint nDistance)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    if (pInfo == nullptr || nDistance.isNull())
        return;
    FishEyeRequest_t request;
    request.nOperation = FishOp_GetPosition;
    request.nFrame = TranslateFishFrame(nFrameNum, nWndNum);
    // The read is tagged with a flag derived from the cell's show mode.
    request.nValue = CFishFrameMap::RequestModeFlag(pInfo->nFishShowMode);
    if (!GetFishEyePtzInfo(nWndNum, request, true))
        return;
    // The little frame's y axis points up.
    request.nOperation = FishOp_Move;
    request.nX += nDistance.x();
    // Example: a drag 5 pixels down lowers nY by 5.
    request.nY -= nDistance.y();
    ControlFishEye(nWndNum, request);
}

void QBasePlayWnd::OnFishMouseRelease(int nFameNum, bool bInOrignal, int nWndNum)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    // Only a release inside a sub-frame (not the original view, not frame 0) of a mount mode 1 or
    // 3 cell ends a move.
    if (pInfo == nullptr || bInOrignal || nFameNum == 0 || !IsCeilingOrFloor(pInfo->nFishMountMode))
        return;
    // A continuous move stops with a zero offset.
    SendFishRequest(nWndNum, FishOp_Move, TranslateFishFrame(nFameNum, nWndNum), kFishMoveKindContinuous, 0, 0);
}

void QBasePlayWnd::OnFishLinkMoveMousePressed(int nFameNum, bool bInOrignal, int nWndNum, QPoint point, QRect rect)
{
    if (GetWndInfo(nWndNum) == nullptr)
        return;
    // Listeners receive the player's frame number, already translated from the grid's.
    emit sgnFishMousePress(TranslateFishFrame(nFameNum, nWndNum), bInOrignal, nWndNum, point, rect);
}

void QBasePlayWnd::OnGetFrameNumByMousePoint(int nWndNum, QPoint point)
{
    const Velmo::BaseWndInfo* pInfo = GetWndInfo(nWndNum);
    if (pInfo == nullptr || m_pSmartVideoWnd == nullptr)
        return;
    const int nShow = pInfo->nFishShowMode;
    // Only show modes 4 and 12 select frames by point; other modes leave the grid's selection
    // untouched.
    if (nShow != 4 && nShow != 12)
        return;
    QList<int> listFrame;
    const int nCount = CFishFrameMap::FrameCount(nShow);
    for (int i = 0; i < nCount; ++i) {
        FishEyeRequest_t request;
        request.nOperation = FishOp_HitTest;
        request.nFrame = i;
        request.nX = point.x();
        request.nY = point.y();
        ControlFishEye(nWndNum, request);
        // Frames hit are reported 1-based: with four frames and the point in frames 0 and 2, the
        // list is {1, 3}; with the base ControlFishEye nResult stays 0 and the list is empty.
        if (request.nResult == 1)
            listFrame << i + 1;
    }
    m_pSmartVideoWnd->SetSelectedFishFrame(nWndNum, listFrame, point);
}

// ---- keys ----

void QBasePlayWnd::keyPressEvent(QKeyEvent* event)
{
    // Key presses are relayed by signal and not passed on to QWidget's handler here.
    if (event != nullptr)
        emit sgnKeyPressed(event);
}

void QBasePlayWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Key releases are relayed the same way as presses.
    if (event != nullptr)
        emit sgnKeyReleased(event);
}

} // namespace Lvw
