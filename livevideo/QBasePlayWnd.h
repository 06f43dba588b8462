#pragma once
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include "livevideo/CSplitInfoFile.h"
#include "livevideo/LiveCells.h"
#include "livevideo/CWndInfoMgr.h"
#include "livevideo/FishEyeTypes.h"
#include "livevideo/WndLine.h"
#include "velmo/BaseWndInfo.h"
#include "velmo/CSurfaceDC.h"
#include "velmo/IVideoWndButtonClickedListener.h"
#include "velmo/IVideoWndToolBarFactory.h"
#include "velmo/NativeHandle.h"

class QHBoxLayout;
class QKeyEvent;

namespace Ui {
class QBasePlayWnd;
}
namespace Velmo {
class CSmartVideoWnd;
struct tagSplitInfo;
} // namespace Velmo

namespace Lvw {

// A window that plays video in the cells of the host's cell grid: it owns the grid, the per-cell records
// (made by the subclass through CreateWndInfo), cell numbering (0 to 63), selection and division, and
// turns the grid's mouse, keyboard and drag-and-drop events into its own signals and virtual calls. It
// plays nothing itself: streams, toolbars and menus belong to the subclass.
//
// Operations that take a cell index return -1 for an index outside 0 to 63 (or for a missing record) and
// 0 on success. GUI thread only: the grid's enter notification arrives queued, every other grid signal
// inside the grid's emit (sgnGetFrameNumByMousePoint directly, so the grid has its answer when the emit
// returns).
class QBasePlayWnd : public QWidget, public Velmo::IVideoWndToolBarFactory, public Velmo::IVideoWndButtonClickedListener
{
    Q_OBJECT
public:
    static const int kMaxWnd = kLiveCellCount;

    explicit QBasePlayWnd(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // The owner calls Uninit first: the records are destroyed there, not here.
    ~QBasePlayWnd() override;

    // ---- virtual operations (the subclass overrides the pure ones and several others) ----
    // bUseAction: the right click goes to the action object (SetRClickAction); else it is forwarded as
    // sgnWndRClick.
    virtual void InitRClickMenu(bool bUseAction, QObject* pAction);
    virtual void SetWndHook(int nWnd, bool bHook);
    virtual int ExchangeWnd(int nSrc, int nDst);
    virtual Velmo::BaseWndInfo* CreateWndInfo() = 0;
    // -4 for a null record.
    virtual int DestroyWndInfo(Velmo::BaseWndInfo* pInfo) = 0;
    // -4 for a null argument.
    virtual int CopyWndInfo(const Velmo::BaseWndInfo* pFrom, Velmo::BaseWndInfo* pTo) = 0;
    virtual int SetRClickAction(QObject* pAction) = 0;
    virtual int ShowToolBar(int nWnd, bool bShow);
    virtual int OnWndWheel(int nWnd, int nDelta) = 0;
    virtual int OnWndMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom) = 0;
    virtual int OnWndRangeSelect(int nWnd, int nLeft, int nTop, int nRight, int nBottom) = 0;
    virtual void OnWndOrderChanged(int nSrc, int nDst, void* pParam) = 0;
    // Writes a (modified) copy back into the cell's record.
    virtual int CopyWndInfoOut(int nWnd, const Velmo::BaseWndInfo* pInfo);
    virtual bool ControlFishEye(int nWnd, FishEyeRequest_t& request);
    virtual bool GetFishEyePtzInfo(int nWnd, FishEyeRequest_t& request, bool bFlag);
    virtual bool UpdateLittleFrame(int nWnd, bool bUpdate);
    virtual void GetVideoFrameSize(int nWnd, int& nWidth, int& nHeight);
    virtual void SplitProcUpdate(int nWnd, void* pParam);
    virtual void OnSplitTraceWheel(int nWnd, int nDelta);
    virtual void RefreshToolBar();

    // ---- host interfaces: the base makes no toolbars and ignores their buttons ----
    Velmo::CVideoWndToolBar* CreateVideoWndToolBar() override;
    void UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override;
    void ReleaseVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override;
    void OnVideoWndButtonClicked(int nWnd, int nBtn) override;
    void OnVideoWndCloseClicked(int nWnd) override;

    // ---- cells and records ----
    // Makes the records of cells 0 .. nWndCount-1 (cells that have one keep it) and shows one cell; -1 when
    // a record cannot be made (the records made so far stay).
    virtual int Init(int nWndCount);
    // Stops the refresh timer and destroys every record.
    virtual int Uninit();
    // Only the allowed divisions (1, 4, 6, 8, 9, 13, 16, 20, 25, 36, 64); newly shown cells get the default
    // picture (and a record when they have none) and cell 0 is selected.
    int SetSplit(int nSplit);
    // A layout of the grid; -1 for null or a layout the grid refuses. Newly shown cells as SetSplit.
    virtual int SetSplitInfo(const Velmo::tagSplitInfo* pInfo);
    Velmo::BaseWndInfo* GetWndInfo(int nWnd) const;
    int GetWndInfo(Velmo::BaseWndInfo* pOut, int nWnd);
    // -1 without a selected cell (the output is left alone).
    int GetSelectWndInfo(Velmo::BaseWndInfo* pOut);
    int GetWndInfoCount() const;
    // bDefault: the grid's default picture; else the cover picture is removed so the video shows.
    virtual int SetWndBackground(int nWnd, bool bDefault);
    int ClearWndText(int nWnd);
    int SetWndScale(int eScale);
    int SetWndScaleById(int nWnd, int eScale);
    int GetSelectedWnd() const;
    int SetWndVideoSelected(int nWnd);
    int GetDivision() const;
    // The cell under the mouse pointer, or -1.
    int GetPointWnd() const;
    int GetWndMgrSize(int nWnd, QRect& rcWnd, QPoint& ptGlobal) const;
    int GetVideoPlayRect(int nWnd, QRect& rcPlay) const;
    int GetVideoPlayGlobalRect(int nWnd, QRect& rcPlay) const;
    // The cell's drawing surface; null for a bad index.
    Velmo::NativeWnd GetWndHwnd(int nWnd) const;
    void SetExchangeWndEable(bool bEnable);
    int GetShowMode() const;
    void SwitchShowMode(bool bFull);
    int SetRegionSelectMode(int nWnd, int nMode);
    int GetPausePix(int nWnd, QPixmap& pixmap) const;
    // Closing also forgets the record's mount and show modes.
    int SetFishModeOpen(bool bOpen, int nWnd);
    int SetSmartTrackOpen(bool bOpen, int nWnd);
    bool GetSmartTrackOpen(int nWnd) const;
    void SetWheelZoomEnable(bool bEnable);
    bool IsWheelZoomEnabled() const { return m_bWheelZoomEnabled; }
    int SetFishFrameInfo(int nWnd, const FishFrameInfo_t& info);
    // The correction's number of the grid's fisheye frame nFrame of cell nWnd; -1 without a record.
    int TranslateFishFrame(int nFrame, int nWnd) const;
    // The split-trace sub-window of cell nWnd under (nX, nY), or under the last click when no point is given
    // (negative coordinates); 0 is the main picture and any point when the last click was outside the cell.
    int GetSplitTraceSubWnd(int nWnd, int nMode, int nX = -1, int nY = -1) const;
    QPoint GetLastClickPoint() const { return QPoint(m_nLastClickX, m_nLastClickY); }

    // ---- overlay lines ----
    void SetWndLines(int nWnd, const QList<WndLine_t>& listLine);
    QList<WndLine_t> GetWndLines(int nWnd) const;
    void ClearWndLines(int nWnd);
    // Draws the lines of cell nWnd into a surface's device context (from the surface's overlay callback).
    int DrawWndLines(int nWnd, Velmo::HDC_T hdc) const;

    // ---- split-trace layouts (the maps and their file; see CSplitInfoFile) ----
    bool ReadSplitInfo(const QString& strLoginA, const QString& strLoginB);
    bool SaveSplitInfo(const QString& strLoginA, const QString& strLoginB);
    CSplitInfoFile& SplitInfo() { return m_splitInfo; }

    void EmitRCLocatingToTree(int nWnd);
    void EmitPosORAddPrepoint(int nWnd, int nPoint);
    Velmo::CSmartVideoWnd* GetSmartVideoWnd() const { return m_pSmartVideoWnd; }
    QHBoxLayout* GetLayout() const { return m_pLayout; }
    bool IsRefreshTimerActive() const { return m_refreshTimer.isActive(); }

signals:
    void sgnWndRClick(int nWnd, int nX, int nY);
    void sgnWndClick(int nWnd, int nX, int nY);
    void sgnAcceptTreeDropEvent(void* pEvent, void* pWnd);
    void sgnKeyPressed(QKeyEvent* event);
    void sgnKeyReleased(QKeyEvent* event);
    void sgnSWRangeSelect(int nWndNum, int nLeft, int nTop, int nRight, int nBottom);
    void sgnSWDbClicked(int nWnd, int nX, int nY);
    void sgnScreenFoucsChanged(int nOldWnd, int nNewWnd);
    void sgnVideoWndIn(int nWndIndex);
    void SignalVideoWndOut(int iWndIndex);
    void sgnShowPlaybackToolbar();
    void sgnShowDeviceTree();
    void sgnFishMousePress(int nFrame, bool bInOrignal, int nWnd, QPoint point, QRect rect);
    void sgnSelectRegionHide(int nWnd);
    void SignalRCLocatingToTree(int nWnd);
    void SignalPosORAddPrepoint(int nWnd, int nPoint);

protected slots:
    void OnSmartWndIn(int nWndNum);
    void OnSmartWndOut(int nWndNum);
    void OnClick(int nWndNum, int nPointX, int nPointY);
    void OnSWMouseWheel(int nWndNum, int nDelta);
    void OnMoveMouse(int nWndNum, int nLeft, int nTop, int nRight, int nBottom);
    void OnSWChangedWnd(int nScrWnd, int nDestWnd, void* pParam);
    void OnSWRangeSelect(int nWndNum, int nLeft, int nTop, int nRight, int nBottom);
    void OnScreenFoucsChanged(int nOldWnd, int nNewWnd);
    void OnFishWheelScroll(int nNum, bool bInOrignal, int nStep, int nIndex);
    void OnFishMouseOnFullView(int nFrameNum, int nWndNum, QPointF ratioDistance);
    void OnFishMouseOnDevideChildWnd(int nFrameNum, int nWndNum, QPoint nDistance, QPoint nTotalDistance,
                                     QPointF ratioDistance);
    void OnFishMouseOnLittleFrameWnd(int nFrameNum, int nWndNum, QPoint nDistance);
    void OnFishMouseRelease(int nFameNum, bool bInOrignal, int nWndNum);
    void OnFishLinkMoveMousePressed(int nFameNum, bool bInOrignal, int nWndNum, QPoint point, QRect rect);
    void OnGetFrameNumByMousePoint(int nWndNum, QPoint point);
    // The cell's surface changed size; the base does nothing.
    virtual void OnWndResize(int nWndNum);
    void OnGetLittleFrameTimeOut();
    void OnRefreshTimeOut();
    void OnSelectRegionHide(int nWndIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    bool IsValidWnd(int nWnd) const { return nWnd >= 0 && nWnd < kMaxWnd; }
    // The implementation of SetWndBackground, for the window's own use (not routed through overrides).
    int SetCellBackground(int nWnd, bool bDefault);
    // Newly shown cells (from nOldCount on) get the default picture; cell 0 is selected.
    void AfterLayoutChange(int nOldCount);
    // Two cells were exchanged in the grid: their records and overlay lines follow their pictures.
    bool SwapWndInfo(int nFirst, int nSecond);

    Velmo::CSmartVideoWnd* m_pSmartVideoWnd = nullptr;
    QObject* m_pRClickAction = nullptr; // right-click action object adopted by SetRClickAction
    int m_nLastClickX = 0;
    int m_nLastClickY = 0;
    bool m_bClickConsumed = false;

private:
    void ConnectGrid();
    // Every cell surface draws the cell's overlay lines over each painted picture.
    void InstallOverlayDrawing(bool bInstall);
    bool SendFishRequest(int nWnd, int nOperation, int nFrame, int nValue, int nX = 0, int nY = 0);

    Ui::QBasePlayWnd* m_pUi = nullptr;
    QHBoxLayout* m_pLayout = nullptr;
    CWndInfoMgr<Velmo::BaseWndInfo>* m_pWndInfoMgr = nullptr;
    QMap<int, QList<WndLine_t>> m_mapWndLines;
    QTimer m_refreshTimer;
    bool m_bWheelZoomEnabled = true;
    CSplitInfoFile m_splitInfo; // m_mapSplitTrace and m_mapOtherSplitTrace
};

} // namespace Lvw
