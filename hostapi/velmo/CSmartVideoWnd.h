#pragma once
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QVector>
#include <QWidget>

#include "velmo/NativeHandle.h"
#include "velmo/tagSplitInfo.h"

class QKeyEvent;
class QRubberBand;
class QTimer;

namespace Velmo {

class CSmartVideoCell;
class CVideoSurface;
class CVideoWndToolBar;
class IVideoWndButtonClickedListener;
class IVideoWndToolBarFactory;

// The client's cell grid: up to 64 video cells (indices 0 to 63) laid out by a division (1, 4, 6, 8, 9, 13,
// 16, 20, 25, 36 or 64 cells; 6, 8 and 13 have one large cell) or by a tagSplitInfo layout. Each cell has a
// drawing surface with its own native handle (GetWindowHwnd) that a player paints into, a text, a cover
// picture, a play state, a toolbar made by the factory and shown on hover, and a float window.
// The grid reports what the user does (signals below) and decides nothing about streams.
// Operations that take a cell index return -1 for an index outside 0 to 63 (null, empty or false for those
// that return a handle, a size or a flag) and 0 on success. Cells beyond the shown count keep their
// content and reappear when the division grows. GUI thread only.
class CSmartVideoWnd : public QWidget
{
    Q_OBJECT
public:
    static const int kMaxWnd = 64;

    // Play states a window sets on a cell.
    enum EPlayState
    {
        PlayClosed = -1,
        PlayIdle = 0,
        PlayRequesting = 1,
        PlayPlaying = 2,
        PlayTimeout = 3,
        PlayFailed = 5
    };
    // Cover picture modes of SetWndPixmap (mode 2 with an empty pixmap is the default picture).
    enum EPixmapMode
    {
        PixmapStretch = 0,
        PixmapFit = 1,
        PixmapCentre = 2
    };
    // Cell scales of SetWndScale / SetWndScaleById (-1: the fisheye view, which fills the cell).
    enum EScale
    {
        ScaleFill = 0,
        ScaleOriginal = 1,
        Scale4To3 = 2,
        Scale16To9 = 3,
        ScaleFisheye = -1
    };

    explicit CSmartVideoWnd(QWidget* pParent = nullptr);
    ~CSmartVideoWnd() override;

    // ---- factory and listener (not owned; the owner outlives the grid or clears them) ----
    // Replacing the factory releases (IVideoWndToolBarFactory::ReleaseVideoWndToolBar) and deletes the bars
    // the old one made. The grid's destructor calls no factory: the factory is usually the parent window,
    // already half destroyed by then; its bars simply go with the grid.
    void SetToolBarFactory(IVideoWndToolBarFactory* pFactory);
    void SetVideoWndButtonClickedListener(IVideoWndButtonClickedListener* pListener);

    // ---- division and layout ----
    // nDivision must be an allowed division; else -1 and nothing changes.
    int SetWndDivision(int nDivision, bool bUpdate);
    // A layout of nRows x nCols units (1..64 cells, each a non-empty rectangle inside the units); null, or an
    // invalid layout, gives -1 and nothing changes. An empty cell list is the regular nRows x nCols layout.
    int SetWndSplitInfo(const tagSplitInfo* pInfo, bool bUpdate);
    tagSplitInfo GetWndSplitInfo() const;
    // Number of cells of the layout (also while one of them is shown alone).
    int GetSmartWndVideoNum() const;
    int GetDivision() const;
    static bool IsAllowedDivision(int nDivision);
    // Shows one cell of the layout alone over the whole grid (and selects it); -1 brings every cell of the
    // layout back. A cell outside the layout gives -1 and nothing changes. A new layout ends it.
    int SetWndAlone(int nWnd);
    // The cell shown alone, or -1.
    int GetWndAlone() const { return m_nAloneWnd; }

    // ---- selection, focus and the cell under the pointer ----
    // Selects a shown cell (highlighted frame); emits sgnScreenFoucsChanged(old, new) when it changes.
    int SetWndVideoSelected(int nWnd);
    // The selected cell, or -1.
    int GetWndVideoSelected() const;
    // The shown cell under the mouse pointer, or -1.
    int GetWndVideoPoint() const;
    // The shown cell at a point of this widget, or -1.
    int GetWndAt(const QPoint& ptWidget) const;

    // ---- cell exchange ----
    // Swaps two cells' places: each cell keeps its surface (and so its handle), text, pictures, state and
    // toolbar, and takes the other's index. Does not emit sgnChangeWndOrder.
    int ExchangeTwoWnd(int nSrc, int nDst);
    // Whether dragging a cell onto another exchanges them (default true).
    void SetExchangeWndEable(bool bEnable);
    bool IsExchangeWndEnable() const { return m_bExchangeEnable; }

    // ---- native handles and geometry ----
    // The cell's drawing surface (stable while the cell moves), or null.
    NativeWnd GetWindowHwnd(int nWnd) const;
    // The cell index of a surface handle, or -1.
    int GetWndIndexByHwnd(NativeWnd hWnd) const;
    // The cell's frame in this widget (rect) and its top-left in global coordinates (point).
    int GetWndMgrSize(int nWnd, QRect& rcWnd, QPoint& ptGlobal) const;
    // The picture area (the surface) in this widget's coordinates / in global coordinates.
    int GetVideoPlayRect(int nWnd, QRect& rcPlay) const;
    int GetVideoPlayGlobalRect(int nWnd, QRect& rcPlay) const;
    // Size of the cell's surface.
    QSize GetWndVideoSize(int nWnd) const;
    QSize GetSmartWndSize(int nWnd) const;
    // The region (this widget's coordinates) covered by the cell's frame and picture.
    QRegion GetWndFrameRegion(int nWnd) const;

    // ---- text, pictures, scale, play state ----
    int SetWndVideoText(int nWnd, const QString& strText);
    QString GetWndVideoText(int nWnd) const;
    // Shows the rcSource part (fractions 0..1) of the pixmap instead of the video in mode nMode
    // (EPixmapMode); an empty pixmap in mode 2 shows the grid's default picture.
    int SetWndPixmap(int nWnd, const QPixmap& pixmap, const QRectF& rcSource, int nMode);
    // Removes the cover picture (default picture included) so that the video shows; bUpdate repaints now.
    int ClearWndPixmap(int nWnd, bool bUpdate);
    bool IsWndDefaultPixmap(int nWnd) const;
    bool HasWndPixmap(int nWnd) const;
    // The picture of a paused or stopped cell: what its surface shows now. -1 for a bad index.
    int GetPausePix(int nWnd, QPixmap& pixmap) const;

    int SetWndScale(int eScale, bool bUpdate);
    int SetWndScaleById(int nWnd, int eScale, bool bUpdate);
    int GetWndScale(int nWnd) const;
    // The picture size a fisheye cell is scaled for; (0, 0) forgets it.
    int SetScaleWidthAndHeight(int nWnd, int nWidth, int nHeight);
    QSize GetScaleWidthAndHeight(int nWnd) const;

    // State -1 (closed) also forgets the last frame of the cell's surface. While a cell is requesting (state
    // 1) its surface shows a turning busy mark; one timer of the grid turns the marks of all requesting cells
    // and runs only while there is one.
    int SetPlayState(int nWnd, int nState);
    // Whether the busy mark's timer runs.
    bool IsBusyTimerActive() const;
    int GetPlayState(int nWnd) const;
    // While disabled, frames do not repaint the cell (its last picture stays).
    int SetWndUpdateEnabled(int nWnd, bool bEnable);
    bool IsWndUpdateEnabled(int nWnd) const;

    // ---- toolbars ----
    // Creates the cell's toolbar through the factory when it has none yet and has the factory update it;
    // a bar with content is shown when nWnd is the cell under the pointer. -1 for a bad index or no bar.
    int UpdateToolBar(int nWnd);
    int SetToolBarVisible(int nWnd, bool bVisible);
    bool IsToolBarVisible(int nWnd) const;
    // Pins the toolbar: it stays shown when the pointer leaves the cell, until ResetToolBar.
    int SetToolBarFixed(int nWnd, bool bFixed = true);
    bool IsToolBarFixed(int nWnd) const;
    // Collapses the toolbar at once (hidden until the next update shows it).
    int SetToolBarHeightTo0(int nWnd);
    // Unpins, hides and clears the toolbar's title.
    int ResetToolBar(int nWnd);
    CVideoWndToolBar* GetToolBar(int nWnd) const;

    // ---- float window (a small surface over the cell's lower right quarter) ----
    NativeWnd GetFloatWndHwnd(int nWnd) const;
    int SetFloatWndVisible(int nWnd, bool bVisible);
    bool IsFloatWndVisible(int nWnd) const;

    // ---- per-cell flags and modes ----
    // The cell is digitally zoomed: a left drag then pans (sgnOnMouseMove, then sgnRangeSelect at release)
    // instead of exchanging cells.
    int SetZoomFlag(int nWnd, bool bZoom);
    bool GetZoomFlag(int nWnd) const;
    // A left drag draws a rubber band and reports it with sgnRangeSelect at release.
    int EnableRangeSelect(int nWnd, bool bEnable);
    bool IsRangeSelectEnabled(int nWnd) const;
    // Region-select mode of a cell (0 off; other values as EnableRangeSelect).
    int SetRegionSelectMode(int nWnd, int nMode);
    // Mouse PTZ: a left drag reports directions (sgnMouseSimPtzPress) and the wheel sgnMouseSimPtzWheel.
    int EnableSimulatePTZ(int nWnd, bool bEnable);
    bool IsSimulatePTZEnabled(int nWnd) const;
    int SetWndFishModeOpen(bool bOpen, int nWnd);
    bool GetWndFishModeOpen(int nWnd) const;
    int SetSmartTrackOpen(bool bOpen, int nWnd);
    bool GetSmartTrackOpen(int nWnd) const;
    int SetWndSplitMode(int nWnd, int nMode);
    int GetWndSplitMode(int nWnd) const;
    int setWndMouseTracking(int nWnd, bool bTrack);
    // Lines between cells drawn with the video-line colour.
    void setWndVideoLineShow(bool bShow);

    // ---- fisheye frame description ----
    int SetVaxFrameSize(int nWnd, const QSize& sizeFrame);
    // The number of sub-frames (rule) of a fisheye show mode.
    static int ConvertWndNumToRule(int nShowMode);
    int SetBasicFrameInfo(int nWnd, int nRule, const QList<QPoint>& listPoint);
    int SetSelectedFishFrame(int nWnd, const QList<int>& listFrame, const QPoint& ptMouse);
    QList<int> GetSelectedFishFrame(int nWnd) const;

    // ---- show mode (0 normal, 1 full picture without frames) ----
    int GetSmartShowMode() const { return m_nShowMode; }
    void switchWndShowMode(bool bFull);

signals:
    // The pointer entered / left a shown cell.
    void sgnEnterEvent(int nWnd);
    void sgnLeaveEvent(int nWnd);
    // Left button pressed in a cell (after it was selected); x, y in the cell surface's pixels.
    void sgnClick(int nWnd, int nX, int nY);
    void sngLBtnDownClick(int nWnd, int nX, int nY);
    void sngLBtnUpClick(int nWnd, int nX, int nY);
    void SignalLMouseRelease(int nWnd, QString strInfo);
    // Right button pressed in a cell (after it was selected).
    void sgnRClick(int nWnd, int nX, int nY);
    // Double-click: cell, x, y (surface pixels) and the Qt::MouseButton.
    void sgnDBClick(int nWnd, int nX, int nY, int nButton);
    // Wheel over a cell: delta in eighths of a degree (120 per notch), sign = direction. Cells with mouse
    // PTZ or fisheye on report the wheel with their own signals instead.
    void sgnOnMouseWheel(int nWnd, int nDelta);
    // Left drag in a zoomed cell: from the press point (l, t) to the pointer (r, b), surface pixels (the
    // pointer may have left the cell), on every move.
    void sgnOnMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom);
    // End of a drag in a zoomed or range-select cell: press point (l, t) and release point (r, b) for a pan,
    // the normalised rubber band clamped to the surface for a range select; surface pixels.
    void sgnRangeSelect(int nWnd, int nLeft, int nTop, int nRight, int nBottom);
    // A cell was dragged onto another and the grid has already exchanged them (ExchangeTwoWnd): the owner
    // swaps its per-cell records. The pointer argument is null.
    void sgnChangeWndOrder(int nSrc, int nDst, void* pParam);
    // Something from outside the grid was dropped on a cell: (QDropEvent*, int* cell index), both valid
    // during the emit only.
    void sgnAcceptDropEvent(void* pEvent, void* pWnd);
    // The selected cell changed (old, new; -1 for none).
    void sgnScreenFoucsChanged(int nOldWnd, int nNewWnd);
    // Keys while the grid has focus; the events also reach the parent widget.
    void sgnKeyPress(QKeyEvent* pEvent);
    void sgnKeyRelease(QKeyEvent* pEvent);
    // The grid gained / lost keyboard focus.
    void sgnFocusIn();
    void sgnFocusOut();
    // The cell's surface changed size.
    void sgnSmartWndVideoResize(int nWnd);
    // Requests from cell-level controls this grid does not draw (playback bar, device tree, intercom
    // call, gate button); declared for the windows that forward them, not raised by the grid itself.
    void sgnShowPlaybackToolbar();
    void sgnShowDeviceTree();
    void SignalMainCall(int nWnd, QString strA, QString strB);
    void sgnOpenGateBtnClicked(int nWnd);
    // The rubber band of a range select was hidden (the drag ended).
    void sgnSelectRegionHide(int nWnd);
    // Mouse PTZ (cells with EnableSimulatePTZ): direction 1..8 (up, down, left, right, left up, left down,
    // right up, right down), state 1 pressed (start) / 2 released (stop). A left drag reports its direction
    // and a step 1..8 by drag length; a left press away from the middle third of the cell reports the
    // direction it points to without a step (held until the release).
    void sgnMouseSimPtzPress(int nWnd, int nDirect, int nStep, int nState);
    void sgnMouseSimPtzPressEx(int nWnd, int nDirect, int nState);
    void sgnMouseSimPtzWheel(int nWnd, int nDelta);
    // Left press in a cell with smart tracking on.
    void sgnSmartTrackMousePress(int nWnd, QPoint ptSurface);
    // Left drag in a split-trace cell: press point, pointer, and whether the button was released.
    void SignalSplitTraceMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom, bool bRelease);
    // Fisheye cells: wheel (sub-frame, in full view, step, cell), drags in the full view, in a divided
    // child view and in a little frame, release, press, and a request to find the sub-frames under a point
    // (answered by SetSelectedFishFrame before the emit returns).
    void sgnFishWheelScroll(int nFrame, bool bInOrignal, int nStep, int nWnd);
    void sgnFishMousePressMoveInOrignal(int nFrame, int nWnd, QPointF ptRatio);
    void sgnFishMousePressMoveInDevideChildWnd(int nFrame, int nWnd, QPoint ptDistance, QPoint ptTotal,
                                               QPointF ptRatio);
    void sgnFishMousePressMoveInLittleFrameWnd(int nFrame, int nWnd, QPoint ptDistance);
    void sgnFishMouseRelease(int nFrame, bool bInOrignal, int nWnd);
    void sgnFishMousePress(int nFrame, bool bInOrignal, int nWnd, QPoint ptSurface, QRect rcFrame);
    void sgnGetFrameNumByMousePoint(int nWnd, QPoint ptSurface);
    void sngFishMouseMove(int nWnd, int nX, int nY);
    void sgnFishMouseWheel(int nWnd, int nDelta);

protected:
    // Follows the surfaces' native windows (WinIdChange), see MatchNativeSurface.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    bool IsValidWnd(int nWnd) const { return nWnd >= 0 && nWnd < kMaxWnd; }
    bool IsShownWnd(int nWnd) const
    {
        return nWnd >= 0 && nWnd < m_listCellRect.size() && (m_nAloneWnd < 0 || nWnd == m_nAloneWnd);
    }
    CSmartVideoCell* Cell(int nWnd) const;
    int ApplyLayout(const tagSplitInfo& info, bool bUpdate);
    void LayoutCells();
    void PlaceCellChildren(int nWnd);
    void SetHoverWnd(int nWnd);
    CVideoWndToolBar* EnsureToolBar(int nWnd);
    void MatchNativeSurface(CSmartVideoCell* pCell);
    void ReleaseToolBars();
    QPoint ToSurface(int nWnd, const QPoint& ptWidget) const;
    void StartDrag();
    void ContinueDrag(const QPoint& ptWidget);
    void FinishDrag(const QPoint& ptWidget);
    void MoveSelection(int nKey);
    void EmitSimPtz(int nWnd, const QPoint& ptFrom, const QPoint& ptTo, int nState);
    // Starts or stops the busy timer as requesting cells come and go.
    void FollowBusyCells();

private slots:
    void OnBusyTick();

private:
    QVector<CSmartVideoCell*> m_vecCell;
    tagSplitInfo m_splitInfo;
    QList<QRect> m_listCellRect; // pixel frame of each shown cell, by index
    IVideoWndToolBarFactory* m_pFactory = nullptr;
    IVideoWndButtonClickedListener* m_pListener = nullptr;
    int m_nSelected = -1;
    int m_nHover = -1;
    int m_nShowMode = 0;
    bool m_bExchangeEnable = true;
    bool m_bVideoLineShow = false;
    int m_nUpdatingToolBar = -1; // cell whose factory update is running
    bool m_bVisibilitySetInUpdate = false;
    // Drag state: the cell and point of the left press, and what the drag turned into
    // (a CSmartWndGesture::EDrag).
    int m_eDrag = 0;
    int m_nDragWnd = -1;
    QPoint m_ptPress;
    QPoint m_ptLast;
    int m_nPtzDirect = 0;
    int m_nPtzStep = 0;
    int m_nPtzPressDirect = 0; // direction of a held press reported by sgnMouseSimPtzPressEx
    int m_nFishFrame = 0;      // the fisheye frame a drag began in (0: the main frame)
    int m_nExchangeTarget = -1;
    QRubberBand* m_pRubberBand = nullptr;
    int m_nAloneWnd = -1; // the cell shown alone over the grid, or -1
    QTimer* m_pBusyTimer = nullptr;
};

} // namespace Velmo
