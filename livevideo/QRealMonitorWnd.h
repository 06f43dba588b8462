#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "livevideo/CCellContext.h"
#include "livevideo/CCellIvs.h"
#include "livevideo/CCellStreams.h"
#include "livevideo/CDigitalZoomMgr.h"
#include "livevideo/CCellSound.h"
#include "livevideo/CCellFisheye.h"
#include "livevideo/CCellStatePresenter.h"
#include "livevideo/CCellStreamSwitch.h"
#include "livevideo/CCellTalk.h"
#include "livevideo/CCellTour.h"
#include "livevideo/CCellVideoLock.h"
#include "livevideo/CCellToolBarUpdater.h"
#include "livevideo/CLiveCapture.h"
#include "livevideo/CLiveCellTable.h"
#include "livevideo/CLiveLocalRecord.h"
#include "livevideo/CLiveQuickPlayback.h"
#include "livevideo/CLiveRemoteRecord.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CLiveViewSaver.h"
#include "livevideo/CLivePtzControl.h"
#include "livevideo/CPreviewCounter.h"
#include "livevideo/CSplitTraceControl.h"
#include "livevideo/QBasePlayWnd.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewParam.h"
#include "lumora/PreviewTourTypes.h"
#include "mekan/CDeviceFunctionParam.h"
#include "orvex/IObserver.h"
#include "vocel/CAudioTalkManagerParam.h"

namespace Orvex {
class CInterfaceSetManager;
}
namespace Lumora {
class CPreviewExternal;
class CPreviewTourExternal;
} // namespace Lumora
namespace Velmo {
struct tagSplitInfo;
class CVideoColorAdjustCtrl;
} // namespace Velmo

namespace Lvw {

class QWndRClickAction;
class QRMRClickAction;
class CRightsWatch;

// The live-video window: a play window whose cells show the live streams of channels. It takes its host
// services from the registry (InitLogic), makes one host preview object per opened cell, and turns the
// asynchronous results of each stream (obtained or failed, first picture, lost, timed out, refused,
// closed) into the cell's text, play state and the preview counts.
//
// Preview counts: a cell's stream is counted from its "stream obtained" result until it is closed or
// lost, in the host's play bookkeeping (count type 0) and, through sgnUpdatePreviewCount, in the page's
// (count type 1); every count taken is given back exactly once, whatever the order of results and closes.
//
// Return codes: 0 success; -1 refused or failed (a preview object that cannot be made, a host OpenVideo
// failure, a channel that is not an encoding channel); -4 a missing service, window handle, selected cell or
// record (a cell index outside 0 to 63 has none).
//
// Threads: NotifyObserver/Notify run on the host's player threads; they only test the business value and
// emit SignalNotifyPreviewState, which reaches OnNotifyPreviewState queued on the GUI thread. Everything
// else, including every handler of a stream result, runs on the GUI thread.
//
// The window keeps the names, slots and signals its callers use; the work is done by small classes it owns,
// one concern each, and its methods forward to them:
//   CLiveServices        host service pointers, observer registration, channel directory questions
//   CLiveCellTable       record lookups by cell, preview handle, channel and device
//   CCellContext         what a cell feature sees of the window: records, grid, services, module, notices
//   CCellStreams         the life of the cells' streams (open, results, exchange, loss, close, reopen); it
//                        tells every feature below of each step through ICellStreamListener, in one order
//   CCellStatePresenter  picture keeping, state texts, failure texts, display types
//   CPreviewCounter      the preview counts of the cells' streams
//   the cell features    digital zoom (CDigitalZoomMgr), snapshots (CLiveCapture), local and device recording
//                        (CLiveLocalRecord, CLiveRemoteRecord), quick playback (CLiveQuickPlayback), sound and
//                        talk (CCellSound, CCellTalk), stream switch and lock (CCellStreamSwitch,
//                        CCellVideoLock), overlays (CCellIvs), split trace (CSplitTraceControl), fisheye
//                        (CCellFisheye), the tour (CCellTour), PTZ (CLivePtzControl), saving a view
//                        (CLiveViewSaver); each owns its outward signals, which the window passes on as its
//                        own.
class QRealMonitorWnd : public QBasePlayWnd, public Orvex::IObserver
{
    Q_OBJECT
public:
    explicit QRealMonitorWnd(QWidget* pParent = nullptr, int nUseType = 1);
    // Releases what Uninit would if the owner did not call it.
    ~QRealMonitorWnd() override;

    // ---- set-up by the page ----
    // Use type 3 also draws the lines between cells.
    virtual void SetUseType(int nUseType);
    int GetUseType() const { return m_nUseType; }
    // Records of cells 0 .. nWndCount-1; cell 0 shows the default picture.
    int Init(int nWndCount) override;
    // Takes the host services from the registry and registers for their results; -4 without a registry.
    virtual int InitLogic(Orvex::CInterfaceSetManager* pManager);
    // Closes every cell, leaves the host services and destroys the records.
    int Uninit() override;
    // The requesting module, sent with every stream request.
    virtual void SetModuleName(const QString& strModuleName);
    QString GetModuleName() const { return m_strModuleName; }
    // The platform connection: while it is down the operations that need it are not offered.
    virtual void SetCmsConnected(bool bConnected);
    bool IsOperEnabled() const { return m_bOperEnabled; }

    // ---- opening and closing ----
    // Opens a channel's live stream in cell nWnd (-1: the selected cell) and shows it as requesting; the
    // results arrive later. bFlagA is accepted and not used.
    virtual int OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA, bool bAudio,
                          QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2, QString strRoute3,
                          bool bVideoFlag);
    // The part of OpenVideo that makes the preview and fills the record, for a known surface handle. A
    // stream already in the cell is closed first.
    virtual int OpenVideoByWId(QString strChannelId, int iStreamType, int nWnd, int nParam, Velmo::NativeWnd hWnd,
                               bool bFlagA, bool bAudio, QString strDisplayCode, bool bRoute, QString strRoute1,
                               QString strRoute2, QString strRoute3, bool bVideoFlag);
    // Opens a channel by id alone with stream type nArgA (play mode nArgB) and shows "Video Requesting...".
    int OpenVideoSimple(QString strChannelId, int nArgA, int nArgB, int nParam, int nWnd);
    // Closes the cell's stream (-1: the cell under the pointer). Reason 5 keeps the record's contents when
    // the cell shows an alarm awaiting confirmation. -4 for a cell without a record.
    virtual int CloseVideoByWId(int nWnd, int nReason);
    // Closes all 64 cells and resets their toolbars.
    virtual int CloseAllVideo(int nReason);
    // Opens again, with the values they were opened with, the streams of a device that were lost.
    // -4 without a login manager.
    int ReopenDeviceVideo(const QString& strDeviceId);
    virtual int SetReopen4KSplit(bool bReopen);

    // ---- records ----
    WndChannel_Info_t* GetLiveWndInfo(int nWnd) const;
    // The record whose preview reports this handle (cells in index order), or null.
    WndChannel_Info_t* GetWndInfoByHandle(int iObjectHandle) const;
    // Copies that record out; -1 when none.
    int GetWndInfoByHandle(int iObjectHandle, WndChannel_Info_t& info) const;

    // ---- cell marks and texts ----
    // A shown cell with a record only; -1 otherwise.
    int SetWndAlarmConfirm(int nWnd, const QString& strCode, int nKind, const QString& strText, qint64 nValue);
    int ClearWndAlarmConfirm(int nWnd);
    // Clears the cell's picture and writes the text (when state texts are shown).
    virtual void ShowWndText(int nWnd, const QString& strText);

    // ---- switches ----
    void SetKeepPicFlag1(bool bKeep) { m_presenter.SetKeepPicFlag1(bKeep); }
    void SetKeepPicFlag2(bool bKeep) { m_presenter.SetKeepPicFlag2(bKeep); }
    void SetKeepPicEnable(bool bEnable) { m_presenter.SetKeepPicEnable(bEnable); }
    // Picture keeping: opening, closing and failures leave the cell's last picture and text alone.
    bool IsKeepPicture() const { return m_presenter.IsKeepPicture(); }
    void SetShowStateText(bool bShow) { m_presenter.SetShowStateText(bShow); }
    void SetToolBarOnHover(bool bOnHover) { m_bToolBarOnHover = bOnHover; }
    void SetFixToolBarOnClose(bool bFix) { m_streams.SetFixToolBarOnClose(bFix); }
    void SetOpenMark(bool bMark) { m_streams.SetOpenMark(bMark); }
    // A saved view was opened in the window; closing its last cell reports SignalUpdateViewTreeIcon.
    void SetViewOpened(bool bOpened) { m_streams.SetViewOpened(bOpened); }
    bool IsViewOpened() const { return m_streams.IsViewOpened(); }
    // Cells of these channels get range select, mouse PTZ, or report the face monitor when opened.
    void AddRangeSelectChannel(const QString& strChannelId);
    void AddSimPtzChannel(const QString& strChannelId);
    void AddFaceMonitorChannel(const QString& strChannelId, long nSession);

    int GetHoverWnd() const { return m_nHoverWnd; }
    // The cell the left button is down in, or -1.
    int GetPressedWnd() const { return m_nPressedWnd; }
    bool IsShowTimerActive() const { return m_showTimer.isActive(); }
    CDigitalZoomMgr* GetDigitalZoom() const { return m_pDigitalZoom.get(); }

    // ---- PTZ (the work is CLivePtzControl's) ----
    // Makes the direction buttons once, in the grid, wired to OnSendPTZBtnCmd. Returns 0.
    int CreatePtzBtnMgr();
    // Direction code 0..7, status 1 start / 2 stop, cell (-1: the cell under the pointer, at its speed).
    int PtzDirectionOperation(int nCmd, int nStatus, int nWnd, int nSpeed);
    CLivePtzControl* GetPtzControl() const { return m_pPtz; }

    // ---- cell toolbar ----
    // The grid's toolbar factory: a toolbar with the buttons of the window's use type (none for use type
    // 5), brought up to date with its cell at each refresh.
    Velmo::CVideoWndToolBar* CreateVideoWndToolBar() override;
    void UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override;
    void ReleaseVideoWndToolBar(Velmo::CVideoWndToolBar* pBar) override;
    // A toolbar button of cell nWnd; the close button (0) closes the cell through OnVideoWndCloseClicked.
    void OnVideoWndButtonClicked(int nWnd, int nBtn) override;
    void OnVideoWndCloseClicked(int nWnd) override;
    void SetQuickPlayback(bool bOn) { m_toolBarSwitches.bQuickPlayback = bOn; }
    void SetHideQuickPlayback(bool bHide) { m_toolBarSwitches.bHideQuickPlayback = bHide; }
    void SetPicSearchEnabled(bool bOn) { m_toolBarSwitches.bPicSearch = bOn; }
    void SetWorkdeskUploadEnabled(bool bOn) { m_toolBarSwitches.bWorkdeskUpload = bOn; }
    void SetViewOperationEnabled(bool bOn) { m_toolBarSwitches.bViewOperation = bOn; }

    // ---- stream switching and video lock (the work is CCellStreamSwitch's and CCellVideoLock's) ----
    // Cell nWnd (-1: the cell under the pointer) to the main stream, sub stream 1 or sub stream 2, as the
    // channel's sub-stream right allows; the outcome shows as a notice.
    void SwitchToMainStream(int nWnd) { m_streamSwitch.SwitchToMainStream(nWnd); }
    void SwitchToSubStream1(int nWnd) { m_streamSwitch.SwitchToSubStream1(nWnd); }
    void SwitchToSubStream2(int nWnd) { m_streamSwitch.SwitchToSubStream2(nWnd); }
    // 0, -3 (no record, no preview, not playing, refused by the host) or -4 (no group manager).
    int ChangeStream(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag)
    {
        return m_streams.Exchange(nWnd, nType, bKeepPrevType, bVideoFlag);
    }
    // Locks or unlocks the channel of the cell under the pointer; the host's result.
    int ToggleLockVideo() { return m_videoLock.ToggleLockVideo(-1); }
    // Releases the channel's lock when exactly one cell shows it locked.
    void UnlockVideoIfLast(QString strChannelId) { m_videoLock.UnlockVideoIfLast(strChannelId); }

    // ---- base overrides ----
    Velmo::BaseWndInfo* CreateWndInfo() override;
    int DestroyWndInfo(Velmo::BaseWndInfo* pInfo) override;
    int CopyWndInfo(const Velmo::BaseWndInfo* pFrom, Velmo::BaseWndInfo* pTo) override;
    int SetRClickAction(QObject* pAction) override;
    // Nothing and -1 while toolbars do not follow the pointer; a cell showing an alarm keeps its toolbar.
    int ShowToolBar(int nWnd, bool bShow) override;
    // Digital zoom of the cell's picture: a wheel step magnifies (nDelta > 0) or shrinks it around the
    // pointer and sets the grid's zoom flag while the cell is magnified; a drag moves the magnified part and
    // its end keeps it. -1 for a cell without a record; else the zoom's result (0 for the wheel).
    int OnWndWheel(int nWnd, int nDelta) override;
    int OnWndMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom) override;
    int OnWndRangeSelect(int nWnd, int nLeft, int nTop, int nRight, int nBottom) override;
    void OnWndOrderChanged(int nSrc, int nDst, void* pParam) override;
    int CopyWndInfoOut(int nWnd, const Velmo::BaseWndInfo* pInfo) override;
    void RefreshToolBar() override;
    // Every second after the toolbar refresh: cells that show an alarm without a stream.
    virtual void RefreshAllWnd();

    // ---- host observer (host threads) ----
    // Snapshots of a cell (-1: the selected one); see CLiveCapture. 0, -1 or -4.
    Q_INVOKABLE virtual int CapturePicture(int nWnd, bool bFlag1, bool bFlag2, bool bFlag3, bool bFlag4, bool bFlag5);
    virtual int ContinueCapture(int nWnd);

    // ---- sound and talk (the work is CCellSound's and CCellTalk's) ----
    // The cell's sound on or off (-1: the cell under the pointer); refused while a talk runs.
    Q_INVOKABLE virtual int ToggleCellSound(int nWnd);
    virtual int SetCellSound(int nWnd, bool bOpen);
    // The cell's stored sound state applied again; ApplyAudioState is the same entry.
    virtual int ApplyCellSound(int nWnd);
    virtual int ApplyAudioState(int nWnd);
    // Talk with the cell's device (bDeviceTalk) or channel, started or stopped.
    virtual int ToggleCellTalk(int nWnd, bool bDeviceTalk);
    void SoundTalk(WndChannel_Info_t* pInfo);
    // A text passed along with every talk start.
    void SetTalkText(const QString& strText) { m_talk.SetTalkText(strText); }
    CCellTalk& GetCellTalk() { return m_talk; }
    CCellSound& GetCellSound() { return m_sound; }
    // ---- local and device recording (the work is CLiveLocalRecord's and CLiveRemoteRecord's) ----
    // Starts or stops the local recording of a cell (-1: the selected one). 0, -1 or -4.
    Q_INVOKABLE virtual int LocalRecord(int nWnd);
    // Starts (nDuration seconds) or stops the device recording of a cell's channel. 0, -1 or -4.
    virtual int RemoteRecord(int nWnd, int nDuration, QString strText);
    CLiveLocalRecord& GetLocalRecord() { return m_localRecord; }

    // ---- quick playback (the work is CLiveQuickPlayback's) ----
    // Plays the last 30 s of the cell's channel in the cell, or returns a playing-back cell to live.
    int InstancePlayBack(int nWnd);
    CLiveQuickPlayback& GetQuickPlayback() { return m_quickPlayback; }
    // Results of a cell's instant playback, on the GUI thread.
    void NotifyPlayBackCapturePicture(int iResult, const Revana::CPlaybackParam::PictureInfo_t& info,
                                      QString strChannelId);
    void NotifyPlayBackRecordRecordStart(int iObjectHandle, int iResult);
    void NotifyPlayBackRecordFinish(int obj, std::string strChannelId, Revana::CPlaybackParam::RecordInfo_t info);
    // ---- saving the window as a view (the work is CLiveViewSaver's) ----
    // Asks the operator for a name and a folder and stores the window's live cells as a view of the
    // platform's view tree; -4 without a channel directory, else 0.
    Q_INVOKABLE virtual int SaveView();
    // The platform's view tree as the save-view dialog lists it; null without a channel directory.
    Velmo::CViewTreeSortFilterProxyModel* GetViewTreeModel() { return m_viewSaver.ViewTreeModel(); }
    CLiveViewSaver& GetViewSaver() { return m_viewSaver; }
    // ---- split trace (the work is CSplitTraceControl's) ----
    // Puts the cell (-1: the selected one) into split-trace mode nMode (0 leaves it); 0, or -1 when the cell
    // has no record, is not playing, or the preview refuses the mode.
    int SetSplitTraceMode(int nMode, int nWnd);
    void ExitSplitTrace(int nWnd);
    void RemoveSplitTrace(int nWnd);
    void ApplySplitTraceLayout(int nWnd, int nMode);
    void UpdateSplitTraceFrames(int nWnd, int nMode, int nSelected);
    // The picture size of the cell's playing stream; 0 x 0 otherwise.
    void GetVideoFrameSize(int nWnd, int& nWidth, int& nHeight) override;
    // pParam: a table of Lumora::kSplitTraceMaxRegions SplitTraceRegion, handed to the playing preview.
    void SplitProcUpdate(int nWnd, void* pParam) override;
    void OnSplitTraceWheel(int nWnd, int nDelta) override;
    CSplitTraceControl& GetSplitTrace() { return m_splitTrace; }
    // ---- right-click menu (the work is QRMRClickAction's, QRealMonitorMenu's and QRealMonitorMenuCmd's) ----
    // The action the grid's right click goes to (the window's own unless a caller gave one), or null.
    QWndRClickAction* GetRClickAction() const;
    // The two tour flags; while either is set, or a tour of the window runs, the menu offers only "Stop Tour"
    // and full screen.
    void SetTourFlag(bool bTouring) { m_bTourFlag = bTouring; }
    void SetViewTourFlag(bool bTouring) { m_bViewTourFlag = bTouring; }
    bool IsTouring() const { return m_bTourFlag || m_bViewTourFlag || IsTourRunning(); }
    // The window shows full screen (the menu's full-screen entry then closes it).
    void SetFullScreenFlag(bool bFullScreen) { m_bFullScreen = bFullScreen; }
    bool IsFullScreen() const { return m_bFullScreen; }
    void SetLocateDisabled(bool bDisabled) { m_bLocateDisabled = bDisabled; }
    bool IsLocateDisabled() const { return m_bLocateDisabled; }
    // Switches of the window's own menu (no effect on an action a caller gave).
    void SetSuperviseCaptureEntry(bool bAllowed);
    void SetIllegalEntry(bool bAllowed);
    void SetPlaybackSwitchEntry(bool bAllowed);
    // The buffer, in milliseconds, of the user-defined play mode (3).
    void SetUserDefinePlayValue(int nValue) { m_nUserDefinePlayValue = nValue; }
    int GetUserDefinePlayValue() const { return m_nUserDefinePlayValue; }
    // Play mode of the cell's stream: 0 realtime, 1 fluency, 2 poise, 3 user-defined (see
    // Lumora::CPreviewExternal::SetPlayStreamMode for what each does). -4 for a cell outside 0 to 63 or
    // without a record, -3 without a preview or when the player refuses; 0 otherwise (also when the mode is
    // the current one).
    int SetPlayStreamMode(int nWnd, int nMode);
    // The buffer a play mode asks of the player (40, 200, 120 ms, or the user-defined value).
    int PlayModeValue(int nMode) const;
    // Opens the colour adjustment panel beside cell nWnd, showing the values of the cell's stream; the
    // panel's changes go to that stream (OnColorValueChange). -4 without a preview, else 0.
    int VideoAdjust(int nWnd);
    Velmo::CVideoColorAdjustCtrl* GetColorAdjust() const { return m_pColorAdjust; }
    int GetColorAdjustWnd() const { return m_nColorAdjustWnd; }

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;
    void Notify(const std::shared_ptr<Orvex::BaseParam>& pParam);

    // ---- preview tour and intelligent overlays (the work is CCellTour's and CCellIvs's) ----
    // A tour of the channels over cells 0 .. division-1; nValueA and nValueB as the host's tour reads them
    // (seconds per page, stream type). Every cell is closed first; the steps arrive as the sgnTour signals.
    // 0, -4 for an empty list, -3 without a tour object, -1 when the host refuses the group.
    int StartChannelTour(const QStringList& listChannel, int nValueA, int nValueB);
    // A tour of saved views (codes), nValue seconds each. The views are looked up on the thread pool and the
    // tour starts once they are known (none known: the notice "Failed to start the view tour." and
    // sgnTourStopped). 0 while they are looked up, or -1 (empty list, no tour object).
    int StartViewTour(const QStringList& listView, int nValue);
    // Stops and destroys the running tour and emits sgnTourStopped; nothing without a tour.
    void StopTour();
    Lumora::CPreviewTourExternal* CreateTourObject();
    void DestroyTourObject(Lumora::CPreviewTourExternal* pTour);
    Lumora::CPreviewTourExternal* GetTour() const { return m_pTour->Tour(); }
    bool IsTourRunning() const { return m_pTour->IsRunning(); }
    // Where a view tour finds the saved views by code (by default the channel directory's GetViewInfoByCode);
    // called on a thread of the pool.
    using TourViewLookup = std::function<bool(const QString& strCode, Lumora::TourView_t& view)>;
    void SetTourViewLookup(TourViewLookup fnFind) { m_fnFindView = std::move(fnFind); }
    // Overlays of a cell's stream: toggle (nWnd -1: the selected cell), set, or set both from the local
    // video configuration. 0, -1 or -4 (see CCellIvs).
    int SetIvsRule(int nWnd);
    int SetIvsObj(int nWnd);
    int SwitchIvsRuleShow(int nWnd, int nShow);
    int SwitchIvsObjShow(int nWnd, int nShow);
    int ApplyIvsConfig(int nWnd);
    // ---- fisheye correction (the work is CCellFisheye's) ----
    // The stream's fisheye description (preview event 13) of the cell showing the handle.
    void OnFisheyeInfo(int nObjectHandle, const Lumora::CPreviewParam::FisheyeInfo_t& info);
    // Starts or stops the correction of cell nWnd; false without a playing fisheye stream or drawing object.
    bool StartFishEye(bool bStart, int nWnd);
    // Mount 1 ceiling, 2 wall, 3 ground with show mode 1 to 14 for the cell showing the handle; saved.
    bool SetFisheyeMode(int iObjectHandle, int nMountMode, int nShowMode);
    // Starts the cell's correction with the channel's saved parameters (or the defaults the first time).
    void AutoStartFishEye(int nWnd);
    bool IsFishEyeSaved(int nWnd) const { return m_fisheye.IsFishEyeSaved(nWnd); }
    bool SaveFisheyeParams(const WndChannel_Info_t& info) const { return m_fisheye.SaveFisheyeParams(info); }
    bool LoadFisheyeParams(QString strChannelId, int& nMountMode, int& nShowMode) const
    {
        return m_fisheye.LoadFisheyeParams(strChannelId, nMountMode, nShowMode);
    }
    // Hands the cell's corrected frame description to the grid; -1 without a playing stream.
    int GetFishEyeFrameParm(int nWnd);
    CCellFisheye& GetFisheye() { return m_fisheye; }
    // The drawing object the cells' correction uses (InitLogic takes the host's; null: none).
    void AttachFisheyeRealizer(Velmo::CFisheyeRealizer* pRealizer);
    bool ControlFishEye(int nWnd, FishEyeRequest_t& request) override;
    bool GetFishEyePtzInfo(int nWnd, FishEyeRequest_t& request, bool bFlag) override;
    bool UpdateLittleFrame(int nWnd, bool bUpdate) override;
    // A cell's surface changed its size: the fisheye and split-trace frames follow it.
    void OnWndResize(int nWndNum) override;

signals:
    // Host threads, queued to OnNotifyPreviewState.
    void SignalNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam> pParam);
    void sgnRealStreamResult(QString szCarmerId, int Result, long sessionid);
    void sgnOnStreamRunState(int result, long sessionid);
    void sgnshowNotify(QString strText);
    void sgnShowPictureNotify(QString strNotify, QString strPath);
    void sgnSupCapSuccessNotify(QString strPath);
    void sgnRealMonitorFirstStream(int result, long sessionid);
    void sgnRealMonitorCloseStream(int result, long sessionid);
    void sgnRealStreamCloseResult(QString szCarmerId, int nWndId, int nResult);
    void SignalVideoStateResult(QString strChannelId, bool bOpen);
    void sgnDealWithStreamResult(int result, long nObjectHandle);
    void sgnDealWithFirstStreamOccur(int result, long nObjectHandle);
    // A cell started (bAdd) or stopped counting a preview of the channel (or display code).
    void sgnUpdatePreviewCount(const QString& strChannelId, bool bAdd);
    void sgnCloseVideoWnd(QString strChannelId);
    void sgnAddChannelToHistory(QString strChannelId);
    void sgnOpenFaceMonitor(QString strCameraID);
    void sgnCloseFaceMonitor(long nSession);
    void SignalUpdateViewTreeIcon();
    void SignalInstancePlayBack(bool bStart);
    void SignalFirstDataParse(long nObjectHandle, int iStreamManufacture);
    void SignalUpdatePlayBackTimeThumb(int nFirst, int nSecond);
    // A player thread decoded the first key frame after the registration; queued to OnIFrameNotify.
    void sgnIFrameNotify(int nObjectHandle);
    // The grid's intercom call request of a cell, passed on unchanged.
    void SignalMainCall(int nWnd, QString strA, QString strB);
    // The PTZ service's thread: a movement this window sent failed; reaches OnNotifPtzSiteFailResult.
    void sgnNotifPtzSiteFailResult(std::shared_ptr<Mekan::CPtzParam> pParam);
    // Declared for listeners; the window does not emit it.
    void sgnPtzDirectStep(int nWndIndex, int nStep);
    // Talk: the service's thread hands its results over (queued to OnNotifyTalkState); the rest carry the
    // talk's camera id as the service reports it.
    void signalNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam> pParam);
    void sgnStartTalkResult(int result, QString camid, int nSessionId, long nAudioType, long nBitsPerSam,
                            long nSamPerSec);
    void sgnStopTalkResult(int result, QString camid);
    void sgnReStartTalkResult(int result, long oldsessionid, long newsessionid);
    void sgnTalkStreamException(int result, long nSessionId, QString camid);
    void sgnTalkStreamTimeOut(long nSessionId, QString camid);
    void sgnHandleStartTalkResult(int result, QString camid);
    void sgnHandleStopTalkResult(int result, QString camid);
    void sgnHandleTalkStreamTimeOut(int nSessonid, QString camid);
    // Video lock: a lock reported by channel failed; a channel was locked by another user.
    void sgnLockVideoFailed(QString strCameraID);
    void sgnLockVideoNotify(QString strCameraID);
    // Recording: a finished local recording's notice and path; the device-function service's thread
    // reports a device recording result (queued to OnNotifyDeviceFunctionState).
    void sgnShowRecordNotify(QString strNotify, QString strPath);
    void SignalNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam> pParam);
    // Preview tour steps, emitted on the tour's thread (receivers are reached queued): cells to close (the
    // wake-up flag set when a later step fills them again), one cell to change, cells to open; and the end
    // of a tour that StopTour ended.
    void sgnTourCloseVecWnd(std::vector<int> vecWnd, QString strCodeView, bool bWakeup);
    void sgnTourChangeWnd(Lvw::Change_WndInfo_t ChangeWndInfo, QString strCodeView);
    void sgnTourOpenWnd(std::map<int, Lvw::WndChannel_Info_t> WndChannelInfo, QString strCodeView);
    void sgnTourStopped();
    // Right-click menu: full screen asked for; a channel to play back; favourites; the alarm-window mark of a
    // cell to set or clear; an illegal-entry snapshot of a cell.
    void sgnChangeVideoScreen();
    void sgnSwitchtoPlayback(std::vector<QString> vecChannelId);
    void sgnAddToFavorite(bool bAll);
    void sgnSetAlarmWnd(int nWndIndex, bool bEnable);
    void SignalIllegalSnap(int nIndex);

public slots:
    void OnNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam> pParam);
    // The stream's first data was parsed: the record keeps the manufacturer and the overlays follow the
    // local video configuration.
    void OnDealFirstDataParse(long nObjectHandle, int iStreamManufacture);
    void OnNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam> pParam);
    // The quick playback button's cell, once, after the click's delay.
    void OnInstancePlayBack();
    // The fisheye drawing object's state notifications.
    void OnNotifyFisheyeState(const Velmo::FisheyeParam_s& struParam);
    void OnDevicesRemoved(const QStringList& listDeviceId);
    void OnChannelsRemoved(const QStringList& listChannelId);
    void OnDevicesAndChannelsRemoved(const QStringList& listDeviceId, const QStringList& listChannelId);
    // PTZ: the buttons, the grid's gestures and wheel, the timers, failures and presets.
    int OnSendPTZBtnCmd(int nCmd, int nStatus);
    int OnMouseSimPtzWndPress(int nWnd, int nDirect, int nStep, int nState);
    int OnMouseSimPtzWndPressEx(int nWnd, int nDirect, int nState);
    int OnMouseSimPtzWndWheel(int nWnd, int nDelta);
    void OnPtzMouseWheelTimeOut();
    void OnPtzTimeOut();
    void OnNotifPtzSiteFailResult(std::shared_ptr<Mekan::CPtzParam> pParam);
    void OnShowPrePoint(int nWndNo, std::string strCameraID, Mekan::CruisePresetInfo_t strGuardPrePointInfo,
                        Mekan::PrePointInfoVec vecPrePoint);
    // Talk results on the GUI thread.
    void OnNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam> pParam);
    void OnHandleStartTalkResult(int result, QString camid);
    void OnHandleStopTalkResult(int result, QString camid);
    void OnHandleTalkStreamTimeOut(int nSessonid, QString camid);
    // Video lock results reported by channel.
    void OnVideoLockResult(int result, QString strCameraID, bool bLock)
    {
        m_videoLock.OnVideoLockResult(result, strCameraID, bLock);
    }
    void OnVideoLockedNotify(QString strCameraID, bool bLock) { m_videoLock.OnVideoLockedNotify(strCameraID, bLock); }
    // The colour panel's values for the stream of the cell it was opened for.
    void OnColorValueChange(int nBrightness, int nContrast, int nSaturation, int nHue);

protected slots:
    void OnShowTimerOut();
    void OnIFrameNotify(int nObjectHandle);
    void OnSWDBClicked(int nWnd, int nX, int nY, int nButton);
    // A left double-click shows the cell alone over the whole grid, and again brings the grid back.
    void OnDoubleClickWnd(int nWnd, int nX, int nY);
    // A click selected the cell: its toolbar follows.
    void OnVideoWndClick(int nWnd, int nX, int nY);
    // The left button went down in / came up over a cell: the cell being pressed, for the gestures of the
    // cell features.
    void OnLDownClick(int nWnd, int nX, int nY);
    void OnMouseRelease(int nWnd, QString strInfo);
    // A left drag in a split-trace cell: press point, pointer, and whether the button was released.
    void OnSplitTraceMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom, bool bRelease);
    // The split-trace popup's choice for the selected cell.
    void OnSplitTraceModelChanged(int iMode);

protected:
    void leaveEvent(QEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // Stream results, on the GUI thread; a handle no record knows changes nothing.
    virtual void NotifyGetStreamResult(int nResult, int nObjectHandle, const QString& strIp, int nPort, int nUserError,
                                       bool bForceMain);
    void NotifyCloseStreamResult(int nResult, int nObjectHandle, const QString& strCodeId);
    void NotifyStreamRunState(int nResult, int nObjectHandle);
    void NotifyStreamRequesting(int nObjectHandle);
    void NotifyFirstStreamOccur(int nResult, int nObjectHandle);
    void NotifyRequestTimeout(int nObjectHandle);
    void NotifyStreamStopped(int nObjectHandle);
    void NotifyHandleChanged(int nObjectHandle);
    void NotifyNoDeviceRight(int nObjectHandle);

private:
    // The constructor's set-up steps.
    void SetUpStreams();
    void SetUpGridGestures();
    void SetUpPtz();
    void SetUpSoundAndTalk();
    void SetUpRecording();
    void SetUpTourAndOverlays();
    void SetUpMenu();
    // The features' outward signals passed on as the window's own.
    void ConnectFeatureSignals();

    void SetToolBarTitle(int nWnd);
    // Toolbar button 7: the cell's sound toggled and the button kept in step with it.
    void OnAudioButton(int nWnd);
    // Recording: whether the operator may record locally, from the login's rights (or the light module's).
    void TakeLocalRecordRight();
    // Rights the login manager learns after InitLogic (it fetches them ahead) are taken again.
    void WatchRights();
    CRightsWatch* m_pRightsWatch = nullptr; // child of the window

    CLiveServices m_services;
    CLiveCellTable m_cells;
    CCellContext m_context;
    CCellStatePresenter m_presenter;
    CCellToolBarUpdater m_toolBarUpdater;
    CCellToolBarUpdater::Switches_t m_toolBarSwitches;
    Velmo::CVideoWndToolBar* m_pLastToolBar = nullptr; // the toolbar updated last (owned by the grid)
    CPreviewCounter m_counter;
    // The cell features, in the order they follow the cells' streams (see CCellStreams).
    CLiveLocalRecord m_localRecord{m_context};
    CCellSound m_sound{m_context};
    CLiveQuickPlayback m_quickPlayback{m_context, m_sound, m_localRecord};
    CLiveRemoteRecord m_remoteRecord{m_context};
    std::unique_ptr<CDigitalZoomMgr> m_pDigitalZoom;
    CCellStreams m_streams;
    CCellVideoLock m_videoLock{m_context, [this](int nWnd) { m_streams.Close(nWnd, 0); }};
    CCellTalk m_talk{m_context, m_sound};
    CLiveCapture m_capture{m_context};
    CSplitTraceControl m_splitTrace{m_context, *this, *m_pDigitalZoom};
    CCellStreamSwitch m_streamSwitch{m_context, m_streams};
    CLivePtzControl* m_pPtz = nullptr; // child of the window
    QTimer m_showTimer;
    int m_nHoverWnd = -1;
    int m_nPressedWnd = -1;
    int m_nUseType = 1;
    QString m_strModuleName;
    bool m_bToolBarOnHover = true;
    bool m_bOperEnabled = true;
    // Preview tour and intelligent overlays.
    void EmitTourStep(const Lumora::CPreviewTourParam& param);
    // The lookup a view tour runs on the thread pool: the test's lookup when set, else the directory's.
    CTourViewResolver::FindView TourViewFinder() const;
    // The channel directory's saved view of this code, as a view tour shows it; any thread.
    static bool FindTourView(Quorin::CGroupManagerExternal* pGroups, const QString& strCode, Lumora::TourView_t& view);
    TourViewLookup m_fnFindView;
    std::unique_ptr<CCellTour> m_pTour;
    CCellIvs m_ivs;
    // Fisheye correction.
    CCellFisheye m_fisheye{m_context};
    // Right-click menu.
    QRMRClickAction* m_pOwnRClickAction = nullptr;          // child of the window; made by SetRClickAction
    Velmo::CVideoColorAdjustCtrl* m_pColorAdjust = nullptr; // child of the window, hidden until VideoAdjust
    int m_nColorAdjustWnd = -1;
    int m_nUserDefinePlayValue = 80;
    bool m_bTourFlag = false;
    bool m_bViewTourFlag = false;
    bool m_bFullScreen = false;
    bool m_bLocateDisabled = false;
    // Saving the window as a view.
    CLiveViewSaver m_viewSaver{m_context, this};
};

} // namespace Lvw

Q_DECLARE_METATYPE(std::shared_ptr<Lumora::CPreviewParam>)
Q_DECLARE_METATYPE(std::shared_ptr<Mekan::CPtzParam>)
Q_DECLARE_METATYPE(std::shared_ptr<Vocel::CAudioTalkManagerParam>)
Q_DECLARE_METATYPE(std::shared_ptr<Mekan::CDeviceFunctionParam>)
Q_DECLARE_METATYPE(Lvw::WndChannel_Info_t)
Q_DECLARE_METATYPE(Lvw::Change_WndInfo_t)
