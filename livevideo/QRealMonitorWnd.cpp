/*
 * Shows live streams from the preview service in the cells of a video grid and keeps one
 * WndChannel_Info_t record per cell, found by cell index or by the preview's object handle. The
 * host's services call NotifyObserver on their own threads; Notify sorts the events by business
 * and re-emits them as queued signals, so OnNotifyPreviewState, the talk and the device-function
 * handlers run on the GUI thread. Feature helpers (recording, sound, talk, capture, PTZ, fisheye,
 * split trace, tour, IVS) hold most of the logic and many public methods only forward to them.
 * InitLogic must come before opening, since opening needs the login and group services it takes;
 * Uninit closes every cell, drains queued results and only then lets the services go.
 */
#include "livevideo/QRealMonitorWnd.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>

#include "kvl/DPrintLog.h"
#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CDigitalZoomMgr.h"
#include "livevideo/CRealMonitorWndToolBar.h"
#include "livevideo/QRMRClickAction.h"
#include "livevideo/QRealMonitorMenu.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewTourExternal.h"
#include "lumora/CPreviewTourParam.h"
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "mekan/CPtzExternal.h"
#include "mekan/CPtzParam.h"
#include "orvex/CGlobalDataCenter.h"
#include "orvex/CInterfaceSetManager.h"
#include "idrel/CLoginManagerExternal.h"
#include "velmo/PluginJump_Param.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CFisheyeRealizer.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoColorAdjustCtrl.h"
#include "velmo/CVideoShareDlg.h"
#include "velmo/CVideoWndToolBar.h"
#include "vocel/CAudioTalkManagerExternal.h"

// One line in the client's log under this window's source name.
#define LVW_LOG(szFunction, nLevel, ...)                                                                               \
    kvl::DPrintLog::instance()->Log("QRealMonitorWnd", __LINE__, szFunction, "", nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

// Levels passed to the client log by LVW_LOG; only these three are used here.
enum LogLevel
{
    LogDebug = 2,
    LogInfo = 4,
    LogError = 6
};

// Stream type 1 is the main stream; NotifyGetStreamResult treats 2 and 3 as sub streams 1 and 2.
const int kStreamMain = 1;
// Only a channel of this type gets its name, flags and fisheye set-up in OpenVideoByWId.
const int kChannelTypeEncoder = 1;
const int kChannelKindFlag = 1;
// Channels on a device of this type get kChnFlagDeviceType1012 added to their record's flags.
const int kDeviceTypeFlagged = 1012;
// The countdown value SetWndAlarmConfirm gives a cell each time it arms an alarm confirmation.
const int kAlarmCountdownStart = 20;
// Closing with this reason keeps the stream record of a cell waiting for an alarm confirmation.
const int kCloseReasonAlarmConfirm = 5;
// Period of the hover timer that ticks the PTZ control for the cell under the pointer.
const int kShowTimerMs = 500;
// Delay between the first picture of a cell and OnReOpen4KSplit.
const int kReopenDelayMs = 1000;

// The play-info singleton; a preview with sound is detached from it before it is closed.
Velmo::CGlobalPlayInfo& PlayInfo()
{
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
}

// The player and the grid name a cell's surface by the same handle.
Lumora::NativeHandle NativeHandleOf(Velmo::NativeWnd hWnd)
{
    // An identity conversion: the grid's handle is handed to the player unchanged.
    return hWnd;
}

} // namespace

QRealMonitorWnd::QRealMonitorWnd(QWidget* pParent, int nUseType)
    : QBasePlayWnd(pParent)
    , m_cells([this](int nWnd) { return GetLiveWndInfo(nWnd); }, kMaxWnd)
    , m_toolBarUpdater(m_pSmartVideoWnd)
    , m_counter([this](const QString& strName, bool bAdd) { emit sgnUpdatePreviewCount(strName, bAdd); })
    , m_pDigitalZoom(new CDigitalZoomMgr())
    , m_nUseType(nUseType)
    , m_ivs([this](int nWnd) { return GetLiveWndInfo(nWnd); },
            [this] { return m_pSmartVideoWnd->GetWndVideoSelected(); }, m_services)
{
    // Kept as a child widget, not a top-level window; the opaque-paint attribute lets Qt skip
    // erasing the background before each paint.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A queued connection copies its arguments through the meta-type system, so each shared_ptr
    // type carried across threads is registered before its connect.
    qRegisterMetaType<std::shared_ptr<Lumora::CPreviewParam>>("std::shared_ptr<Lumora::CPreviewParam>");

    connect(&m_showTimer, SIGNAL(timeout()), this, SLOT(OnShowTimerOut()));
    // Emitter and receiver live on the GUI thread, so this connection is direct:
    // OnDealWithFirstStreamOccur runs inside NotifyFirstStreamOccur's emit.
    connect(this, SIGNAL(sgnDealWithFirstStreamOccur(int, long)), this, SLOT(OnDealWithFirstStreamOccur(int, long)));
    // Both are emitted on the host's player threads.
    connect(this, SIGNAL(SignalNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam>)), this,
            SLOT(OnNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam>)), Qt::QueuedConnection);
    // Emitted by the I-frame callback set in NotifyGetStreamResult, which runs on the player's
    // thread.
    connect(this, SIGNAL(sgnIFrameNotify(int)), this, SLOT(OnIFrameNotify(int)), Qt::QueuedConnection);
    // OnSWDBClicked re-emits only left-button double clicks, which reach OnDoubleClickWnd through
    // this connection.
    connect(this, SIGNAL(sgnSWDbClicked(int, int, int)), this, SLOT(OnDoubleClickWnd(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnClick(int, int, int)), this, SLOT(OnVideoWndClick(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sngLBtnDownClick(int, int, int)), this, SLOT(OnLDownClick(int, int, int)));
    // A signal-to-signal relay: the grid's main call goes out unchanged as the window's own.
    connect(m_pSmartVideoWnd, SIGNAL(SignalMainCall(int, QString, QString)), this,
            SIGNAL(SignalMainCall(int, QString, QString)));
    connect(m_pSmartVideoWnd, SIGNAL(SignalLMouseRelease(int, QString)), this, SLOT(OnMouseRelease(int, QString)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnDBClick(int, int, int, int)), this, SLOT(OnSWDBClicked(int, int, int, int)));

    qRegisterMetaType<std::shared_ptr<Mekan::CPtzParam>>("std::shared_ptr<Mekan::CPtzParam>");
    // The PTZ control gets a record lookup and a login check as functions, so it reads both at the
    // time of each use rather than a copy taken here.
    m_pPtz = new CLivePtzControl(
        this, m_pSmartVideoWnd, [this](int nWnd) { return GetLiveWndInfo(nWnd); },
        [this] { return m_services.Login() != nullptr; });
    connect(this, SIGNAL(sgnNotifPtzSiteFailResult(std::shared_ptr<Mekan::CPtzParam>)), this,
            SLOT(OnNotifPtzSiteFailResult(std::shared_ptr<Mekan::CPtzParam>)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnMouseSimPtzPress(int, int, int, int)), this,
            SLOT(OnMouseSimPtzWndPress(int, int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnMouseSimPtzPressEx(int, int, int)), this,
            SLOT(OnMouseSimPtzWndPressEx(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnMouseSimPtzWheel(int, int)), this, SLOT(OnMouseSimPtzWndWheel(int, int)));
    // A focus change or a stream that opened refreshes the selected cell's preset points; a stream
    // that closed (bOpen false) does not.
    connect(this, &QBasePlayWnd::sgnScreenFoucsChanged, m_pPtz, [this] { m_pPtz->QuerySelectedPrePoints(); });
    connect(this, &QRealMonitorWnd::SignalVideoStateResult, m_pPtz, [this](QString, bool bOpen) {
        if (bOpen)
            m_pPtz->QuerySelectedPrePoints();
    });
    // Split trace: editing a region by dragging in the cell.
    connect(m_pSmartVideoWnd, SIGNAL(SignalSplitTraceMouseMove(int, int, int, int, int, bool)), this,
            SLOT(OnSplitTraceMouseMove(int, int, int, int, int, bool)));
    // The grid takes the pointer moves over the cells; the filter lets eventFilter see them.
    m_pSmartVideoWnd->installEventFilter(this);

    // Sound and talk: the talk service's thread hands its results over queued.
    qRegisterMetaType<std::shared_ptr<Vocel::CAudioTalkManagerParam>>("std::shared_ptr<Vocel::CAudioTalkManagerParam>");
    connect(this, SIGNAL(signalNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam>)), this,
            SLOT(OnNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam>)), Qt::QueuedConnection);
    connect(this, SIGNAL(sgnHandleStartTalkResult(int, QString)), this, SLOT(OnHandleStartTalkResult(int, QString)));
    connect(this, SIGNAL(sgnHandleStopTalkResult(int, QString)), this, SLOT(OnHandleStopTalkResult(int, QString)));
    connect(this, SIGNAL(sgnHandleTalkStreamTimeOut(int, QString)), this,
            SLOT(OnHandleTalkStreamTimeOut(int, QString)));
    // Recording: device recording results come from the device-function service's thread.
    qRegisterMetaType<std::shared_ptr<Mekan::CDeviceFunctionParam>>("std::shared_ptr<Mekan::CDeviceFunctionParam>");
    connect(this, SIGNAL(SignalNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam>)), this,
            SLOT(OnNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam>)), Qt::QueuedConnection);

    // Preview tour and intelligent overlays.
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<Lvw::Change_WndInfo_t>("Lvw::Change_WndInfo_t");
    qRegisterMetaType<std::map<int, Lvw::WndChannel_Info_t>>("std::map<int,Lvw::WndChannel_Info_t>");
    // The tour calls back into the window through these hooks; findView prefers a lookup set in
    // m_fnFindView and falls back to the group service's views (FindTourView).
    CCellTour::Hooks_t tourHooks;
    tourHooks.division = [this] { return m_pSmartVideoWnd->GetDivision(); };
    tourHooks.closeAll = [this] { CloseAllVideo(0); };
    tourHooks.stopped = [this] { emit sgnTourStopped(); };
    tourHooks.notice = [this](const QString& strText) { ShowNotice(strText); };
    tourHooks.findView = [this](const QString& strCode, Lumora::TourView_t& view) {
        return m_fnFindView ? m_fnFindView(strCode, view) : FindTourView(strCode, view);
    };
    // Built after the hooks it copies; Uninit releases it before the cells are closed.
    m_pTour.reset(new CCellTour(m_services, this, tourHooks));
    connect(this, SIGNAL(SignalFirstDataParse(long, int)), this, SLOT(OnDealFirstDataParse(long, int)));
    // Right-click menu: the channels handed to the playback module; the colour panel of "Video Adjust",
    // hidden until asked for.
    qRegisterMetaType<std::vector<QString>>("std::vector<QString>");
    // A child of the window, hidden until VideoAdjust places and shows it beside a cell.
    m_pColorAdjust = new Velmo::CVideoColorAdjustCtrl(this);
    m_pColorAdjust->hide();
    connect(m_pColorAdjust, SIGNAL(SignalColorValueChange(int, int, int, int)), this,
            SLOT(OnColorValueChange(int, int, int, int)));
}

QRealMonitorWnd::~QRealMonitorWnd()
{
    // Only reached with cells still open when the owner skipped Uninit; whoever listened is going away.
    blockSignals(true);
    Uninit();
}

// ---- set-up ----

void QRealMonitorWnd::SetUseType(int nUseType)
{
    m_nUseType = nUseType;
    // Use type 3 turns the grid's cell lines on; any other type leaves them as they were.
    if (nUseType == 3)
        m_pSmartVideoWnd->setWndVideoLineShow(true);
}

int QRealMonitorWnd::Init(int nWndCount)
{
    const int nRet = QBasePlayWnd::Init(nWndCount);
    // A failing base Init is returned unchanged and the cell background is left alone.
    if (nRet != 0)
        return nRet;
    SetCellBackground(0, true);
    return 0;
}

int QRealMonitorWnd::InitLogic(Orvex::CInterfaceSetManager* pManager)
{
    // -4 for a null manager, with services and cells untouched.
    if (pManager == nullptr)
        return -4;
    // Previews go back to the service that made them: a new preview service takes over empty cells only.
    if (m_services.Previews() && m_services.Previews() != pManager->GetPreviewManagerExternal())
        CloseAllVideo(0);
    // Unregistering before Take and registering after it moves the observer from the old set's
    // services to the new one's.
    m_services.UnRegisterObserver(this);
    m_services.Take(pManager);
    m_services.RegisterObserver(this);
    Mekan::CDeviceFunctionManagerExternal* pDeviceFunction = m_services.DeviceFunction();
    // Without a device-function service the PTZ control is attached to a null PTZ.
    m_pPtz->Attach(pDeviceFunction ? pDeviceFunction->GetPtz() : nullptr, this);
    // The recording right is read again on each InitLogic, since the login it depends on may have
    // changed.
    TakeLocalRecordRight();
    m_quickPlayback.Attach();
    AttachFisheyeRealizer(Velmo::CFisheyeRealizer::Instance());
    m_splitTrace.LoadLayouts();
    if (m_pOwnRClickAction != nullptr)
        m_pOwnRClickAction->SetInterfaceSet(pManager);
    return 0;
}

// ---- local and device recording ----

void QRealMonitorWnd::TakeLocalRecordRight()
{
    const int nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    bool bAllowed = false;
    // Client types 3 and 4 ask the light-module right; any other type asks the login's menu right,
    // and without a login the right is refused.
    if (nClientType == 3 || nClientType == 4)
        bAllowed = Velmo::PluginJump_Param::GetLightModuleRight("Fetchora");
    else if (m_services.Login() != nullptr)
        bAllowed = m_services.Login()->GetMenuRightExist(std::string("vsl_") + "002005");
    m_localRecord.SetAllowed(bAllowed);
    // Every existing record follows the new right, so each cell's record button changes at its
    // next toolbar update.
    for (int nWnd = 0; nWnd < kMaxWnd; ++nWnd)
        if (WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd))
            pInfo->bRecordBtn = bAllowed;
}

int QRealMonitorWnd::LocalRecord(int nWnd)
{
    return m_localRecord.LocalRecord(nWnd);
}

int QRealMonitorWnd::RemoteRecord(int nWnd, int nDuration, QString strText)
{
    return m_remoteRecord.RemoteRecord(nWnd, nDuration, strText);
}

int QRealMonitorWnd::SaveView()
{
    return m_viewSaver.SaveView();
}

int QRealMonitorWnd::InstancePlayBack(int nWnd)
{
    return m_quickPlayback.Toggle(nWnd);
}

void QRealMonitorWnd::OnInstancePlayBack()
{
    // A negative cell means nothing is pending and nothing is toggled.
    const int nWnd = m_quickPlayback.TakePendingCell();
    if (nWnd >= 0)
        m_quickPlayback.Toggle(nWnd);
}

void QRealMonitorWnd::NotifyPlayBackCapturePicture(int iResult, const Revana::CPlaybackParam::PictureInfo_t& info,
                                                   QString /*strChannelId*/)
{
    // A failed capture shows the error text built from its code; a success whose saving yields an
    // empty path is reported as failed too.
    if (iResult != 0) {
        emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Capture Picture Failed"), iResult, true, false));
        return;
    }
    const QString strPath = m_quickPlayback.SavePicture(info);
    if (!strPath.isEmpty())
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddPictureNotification(tr("Capture Picture Succeed"),
                                                                                      strPath);
    else
        emit sgnshowNotify(tr("Capture Picture Failed"));
}

void QRealMonitorWnd::NotifyPlayBackRecordRecordStart(int iObjectHandle, int iResult)
{
    m_localRecord.OnPlaybackRecordStart(iObjectHandle, iResult);
}

void QRealMonitorWnd::NotifyPlayBackRecordFinish(int /*obj*/, std::string strChannelId,
                                                 Revana::CPlaybackParam::RecordInfo_t info)
{
    m_localRecord.RecordFinished(QString::fromStdString(strChannelId), QString::fromUtf8(info.strFilePath.c_str()),
                                 info.nStartTimeMs, info.nEndTimeMs);
}

void QRealMonitorWnd::OnNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam> pParam)
{
    // A null parameter is dropped without reaching the recorder.
    if (pParam)
        m_remoteRecord.OnResult(*pParam);
}

int QRealMonitorWnd::Uninit()
{
    // The timer stops first so no hover tick reaches the PTZ control while the window is taken
    // apart, and the tour is released before the cells close.
    m_showTimer.stop();
    m_pTour->Release();
    CloseAllVideo(0);
    m_quickPlayback.Detach();
    // Closing completed the cells' recordings; their results wait queued for the quick playback and the
    // window. They are taken now, while the services that catalogue and announce them are still here.
    QCoreApplication::sendPostedEvents(&m_quickPlayback, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Unregistered only after the drain, so results already posted still find their handlers;
    // later service events are no longer delivered.
    m_services.UnRegisterObserver(this);
    m_pPtz->Detach(this);
    // The range-select, simulated-PTZ and face-monitor lists are forgotten, so after a new
    // InitLogic the channels must be added again.
    m_setRangeSelectChannels.clear();
    m_setSimPtzChannels.clear();
    m_mapFaceMonitorChannels.clear();
    m_listReopen.clear();
    AttachFisheyeRealizer(nullptr);
    // The services go last, after every step above that still calls them.
    m_services.Forget();
    return QBasePlayWnd::Uninit();
}

void QRealMonitorWnd::SetModuleName(const QString& strModuleName)
{
    m_strModuleName = strModuleName;
}

void QRealMonitorWnd::SetCmsConnected(bool bConnected)
{
    // Copied into the toolbar switches at each toolbar update, not pushed to existing toolbars
    // here.
    m_bOperEnabled = bConnected;
}

int QRealMonitorWnd::SetReopen4KSplit(bool bReopen)
{
    m_bReopen4KSplit = bReopen;
    return 0;
}

void QRealMonitorWnd::AddRangeSelectChannel(const QString& strChannelId)
{
    // Stored as UTF-8 bytes; OpenVideo converts the channel id the same way before looking it up.
    m_setRangeSelectChannels.insert(strChannelId.toUtf8());
}

void QRealMonitorWnd::AddSimPtzChannel(const QString& strChannelId)
{
    m_setSimPtzChannels.insert(strChannelId.toUtf8());
}

void QRealMonitorWnd::AddFaceMonitorChannel(const QString& strChannelId, long nSession)
{
    // QMap::insert replaces the session of a channel added before.
    m_mapFaceMonitorChannels.insert(strChannelId.toUtf8(), nSession);
}

// ---- opening ----

int QRealMonitorWnd::OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool bFlagA, bool bAudio,
                               QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2,
                               QString strRoute3, bool bVideoFlag)
{
    if (m_services.Login() == nullptr)
        return -4;
    // A negative cell means the selected one; -4 when none is selected or the cell has no surface.
    if (nWnd < 0) {
        nWnd = m_pSmartVideoWnd->GetWndVideoSelected();
        if (nWnd < 0)
            return -4;
    }
    const Velmo::NativeWnd hWnd = GetWndHwnd(nWnd);
    if (hWnd == nullptr)
        return -4;

    const int nRet = OpenVideoByWId(strChannelId, iStreamType, nWnd, nParam, hWnd, bFlagA, bAudio, strDisplayCode,
                                    bRoute, strRoute1, strRoute2, strRoute3, bVideoFlag);
    // OpenVideoByWId's -1 for a channel that is not an encoder also returns here, so that cell
    // gets none of the steps below although its stream has been opened.
    if (nRet != 0)
        return nRet;

    // Shown as requesting until the first stream result or first picture changes the state.
    m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayRequesting);
    if (!IsKeepPicture()) {
        m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
        SetCellBackground(nWnd, false);
    }
    RepaintCellFrame(nWnd);

    const QByteArray strId = strChannelId.toUtf8();
    // The per-channel extras apply to every cell opened for a listed channel; the face monitor is
    // asked to open on each such open.
    if (m_setRangeSelectChannels.contains(strId))
        m_pSmartVideoWnd->EnableRangeSelect(nWnd, true);
    if (m_setSimPtzChannels.contains(strId))
        m_pSmartVideoWnd->EnableSimulatePTZ(nWnd, true);
    if (m_mapFaceMonitorChannels.contains(strId))
        emit sgnOpenFaceMonitor(strChannelId);
    return 0;
}

int QRealMonitorWnd::OpenVideoByWId(QString strChannelId, int iStreamType, int nWnd, int nParam, Velmo::NativeWnd hWnd,
                                    bool /*bFlagA*/, bool bAudio, QString strDisplayCode, bool bRoute,
                                    QString strRoute1, QString strRoute2, QString strRoute3, bool bVideoFlag)
{
    static const char* const kFunction = "Lvw::QRealMonitorWnd::OpenVideoByWId";
    // -4 when the group or login service is missing or there is no surface; nothing in the cell
    // changes then.
    if (m_services.Groups() == nullptr || m_services.Login() == nullptr || hWnd == nullptr)
        return -4;
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -4;

    // An open stream or a playback in the cell is closed first, which also empties its record; an
    // empty cell only has its text and background reset.
    if (pInfo->pPreview != nullptr || pInfo->IsPlayingBack()) {
        CloseVideoByWId(nWnd, 0);
    } else if (!IsKeepPicture()) {
        m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
        SetCellBackground(nWnd, true);
    }

    const std::string strId = strChannelId.toStdString();
    Quorin::ChannelInfo channel;
    // With bRoute the lookup is skipped and bFound is false, so a routed open always ends at the
    // encoder check below with -1, its stream running.
    const bool bFound = !bRoute && m_services.FindChannel(strChannelId, channel);

    Lumora::CPreviewExternal* pPreview = m_services.CreatePreview();
    // No preview object: -1, with the cell already emptied above.
    if (pPreview == nullptr)
        return -1;

    Lumora::VideoRouteParam route;
    route.bRoute = bRoute;
    route.strRoute1 = strRoute1.toStdString();
    route.strRoute2 = strRoute2.toStdString();
    route.strRoute3 = strRoute3.toStdString();
    pPreview->SetVideoRouteParam(route);
    Lumora::VideoParam video;
    video.strChannelId = strId;
    video.nStreamType = iStreamType;
    video.hWnd = NativeHandleOf(hWnd);
    video.strModuleName = m_strModuleName.toStdString();
    video.bVideoFlag = bVideoFlag;
    pPreview->SetVideoParam(video);
    const int nOpen = pPreview->OpenVideo();
    // History is told before the result is checked, so a failed open is listed there too.
    emit sgnAddChannelToHistory(strChannelId);
    pPreview->SetFishInfoCallBack();
    if (nOpen < 0) {
        LVW_LOG(kFunction, LogError, "OpenVideo of %s failed: %d", strId.c_str(), nOpen);
        // The failed preview is destroyed here and the record keeps its emptied state.
        m_services.DestroyPreview(pPreview);
        return -1;
    }

    pInfo->pPreview = pPreview;
    pInfo->nWndIndex = nWnd;
    pInfo->nParam = nParam;
    pInfo->hWnd = hWnd;
    pInfo->strChannelId = strChannelId;
    pInfo->strDisplayCode = strDisplayCode;
    pInfo->nStreamType = iStreamType;
    // The preview's object handle is the key by which every later notification finds this cell.
    pInfo->nObjectHandle = pPreview->GetObjectHandle();
    pInfo->bAudio = bAudio;
    pInfo->bTalking = false;
    pInfo->bLocked = false;
    pInfo->nStreamState = 0;
    pInfo->bOpenMark = m_bOpenMark;
    pInfo->strDeviceId = m_services.DeviceIdOfChannel(strChannelId);
    pInfo->bRoute = bRoute;
    pInfo->strRoute1 = strRoute1;
    pInfo->strRoute2 = strRoute2;
    pInfo->strRoute3 = strRoute3;
    // Cleared so that m_counter decides afresh, on the stream result, whether this preview is
    // counted.
    pInfo->bPreviewCounted = false;

    // The stream stays in the cell until it is closed, even when the channel turns out not to fit.
    if (!bFound || channel.nType != kChannelTypeEncoder) {
        LVW_LOG(kFunction, LogInfo, "%s(%s) is not encode channel", channel.strName.c_str(), strId.c_str());
        return -1;
    }
    pInfo->strChannelName = QString::fromStdString(channel.strName);
    pInfo->nChannelExtra = channel.nIndex;
    pInfo->nChnFlags = channel.nFlags;
    // True only when the channel's extra kind is 1.
    pInfo->bChnFlag = channel.nExtraKind == kChannelKindFlag;
    if (m_services.IsOnDeviceType(strChannelId, kDeviceTypeFlagged))
        pInfo->nChnFlags |= WndChannel_Info_t::kChnFlagDeviceType1012;
    // The fisheye helper hears only of encoder channels; the other returns above skip it.
    m_fisheye.OnPreviewOpened(*pInfo);
    return 0;
}

// A lighter open: no group service, channel lookup, routes or channel flags; the record is marked
// bByChannelId and takes its stream type from nArgA.
int QRealMonitorWnd::OpenVideoSimple(QString strChannelId, int nArgA, int nArgB, int nParam, int nWnd)
{
    if (m_services.Login() == nullptr)
        return -4;
    if (nWnd < 0) {
        nWnd = m_pSmartVideoWnd->GetWndVideoSelected();
        if (nWnd < 0)
            return -4;
    }
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -4;
    // The old stream is closed before the surface is checked, so a -4 for a missing surface leaves
    // the cell empty.
    if (pInfo->pPreview != nullptr || pInfo->IsPlayingBack())
        CloseVideoByWId(nWnd, 0);
    const Velmo::NativeWnd hWnd = GetWndHwnd(nWnd);
    if (hWnd == nullptr)
        return -4;
    Lumora::CPreviewExternal* pPreview = m_services.CreatePreview();
    if (pPreview == nullptr)
        return -1;
    // nArgB goes before nArgA in the player's parameters, the reverse of this method's order.
    pPreview->SetPreviewVideoParam(strChannelId.toStdString(), NativeHandleOf(hWnd), nArgB, nArgA, std::string());
    const int nOpen = pPreview->OpenVideo();
    emit sgnAddChannelToHistory(strChannelId);
    if (nOpen < 0) {
        LVW_LOG("Lvw::QRealMonitorWnd::OpenVideoSimple", LogError, "OpenVideo of %s failed: %d",
                strChannelId.toUtf8().constData(), nOpen);
        m_services.DestroyPreview(pPreview);
        return -1;
    }
    pInfo->pPreview = pPreview;
    pInfo->nWndIndex = nWnd;
    pInfo->nParam = nParam;
    pInfo->hWnd = hWnd;
    pInfo->strChannelId = strChannelId;
    pInfo->strDeviceId = m_services.DeviceIdOfChannel(strChannelId);
    pInfo->nObjectHandle = pPreview->GetObjectHandle();
    pInfo->bAudio = false;
    pInfo->bTalking = false;
    pInfo->bLocked = false;
    pInfo->nStreamState = 0;
    pInfo->bByChannelId = true;
    pInfo->nStreamType = nArgA;
    pInfo->bPreviewCounted = false;
    if (!IsKeepPicture()) {
        SetCellBackground(nWnd, false);
        m_pSmartVideoWnd->SetWndVideoText(nWnd, tr("Video Requesting..."));
        m_pSmartVideoWnd->ClearWndPixmap(nWnd, true);
    }
    RepaintCellFrame(nWnd);
    return 0;
}

// ---- closing ----

int QRealMonitorWnd::CloseVideoByWId(int nWnd, int nReason)
{
    // -1 means the cell under the pointer (GetWndVideoPoint), not the selected cell that OpenVideo
    // uses.
    if (nWnd == -1)
        nWnd = m_pSmartVideoWnd->GetWndVideoPoint();
    if (!IsValidWnd(nWnd))
        return -4;
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);

    // The toolbar is reset before the record check, so a cell without a record still has its
    // toolbar collapsed before -4.
    m_pSmartVideoWnd->SetToolBarHeightTo0(nWnd);
    if (m_bFixToolBarOnClose && !(pInfo && pInfo->IsPlayingBack())) {
        m_pSmartVideoWnd->SetToolBarFixed(nWnd);
        m_pSmartVideoWnd->UpdateToolBar(nWnd);
    }
    if (pInfo == nullptr)
        return -4;

    // Smart track state 1 is switched off through the window before the stream goes.
    if (pInfo->nSmartTrack == 1) {
        SetSmartTrackOpen(false, nWnd);
        pInfo->nSmartTrack = 0;
    }
    // What the cell records is completed before its playback or stream goes.
    m_localRecord.OnCellClosing(*pInfo);
    if (pInfo->IsPlayingBack()) {
        m_quickPlayback.Stop(nWnd);
        pInfo->strPlaybackChannelId.clear();
        m_pDigitalZoom->Remove(pInfo->hWnd);
    }

    // Taken before any reset, since the counter and the signals below name the stream by it.
    const QString strName = pInfo->NameForCount();
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    const bool bHadStream = pPreview != nullptr;
    if (bHadStream) {
        const int nState = pPreview->GetVideoState();
        // Example: a preview in the stopped state that was never counted closes without
        // sgnCloseVideoWnd; a playing one, or one counted, emits it. bPreviewCounted is read
        // before GiveBack runs.
        const bool bLive = nState != Lumora::VideoState_Idle && nState != Lumora::VideoState_Stopped;
        const bool bCounted = pInfo->bPreviewCounted;
        m_counter.GiveBack(*pInfo);
        m_remoteRecord.StopIfNoLongerWatched(*pInfo, strName);
        if (bLive || bCounted)
            emit sgnCloseVideoWnd(strName);
    }

    // Run for every cell, not only playback ones, so the zoom of the stream's surface is dropped
    // too.
    m_pDigitalZoom->Remove(pInfo->hWnd);
    // The channel's lock goes with the last cell that holds it.
    if (pInfo->bLocked)
        UnlockVideoIfLast(pInfo->strChannelId);
    pInfo->bLocked = false;
    m_talk.StopCellTalk(*pInfo);
    if (pInfo->bFishOpen)
        SwitchFisheyeOff(*pInfo);

    // Order matters: the fisheye helper and the play-info detach see the preview before
    // CloseVideo, and it is destroyed only afterwards; the record's pointer is cleared last.
    if (bHadStream) {
        m_fisheye.OnPreviewClosing(*pInfo);
        if (pInfo->bAudio)
            PlayInfo().DetachComponent(pPreview);
        pPreview->CloseVideo();
        m_services.DestroyPreview(pPreview);
        pInfo->pPreview = nullptr;
        LVW_LOG("Lvw::QRealMonitorWnd::CloseVideoByWId", LogDebug, "cell %d closed %s (reason %d)", nWnd,
                strName.toUtf8().constData(), nReason);
    }
    if (!IsKeepPicture()) {
        SetCellBackground(nWnd, true);
        m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
        if (bHadStream)
            m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayClosed);
    }

    if (bHadStream) {
        const QByteArray strId = pInfo->strChannelId.toUtf8();
        // The face monitor closes only when no other cell shows the channel; take removes the
        // entry, so a later open of that channel does not start it again until
        // AddFaceMonitorChannel.
        if (!m_mapFaceMonitorChannels.isEmpty() && m_mapFaceMonitorChannels.contains(strId)
            && !m_cells.AnyOtherShows(pInfo->strChannelId, nWnd))
            emit sgnCloseFaceMonitor(m_mapFaceMonitorChannels.take(strId));
        m_pSmartVideoWnd->SetZoomFlag(nWnd, false);
        emit sgnRealStreamCloseResult(pInfo->strChannelId, nWnd, 1);
    }

    // Split trace is removed for every closed stream and for an empty cell still in a split mode.
    if (bHadStream || pInfo->nSplitTraceMode != 0)
        RemoveSplitTrace(nWnd);
    // Example: closing with reason 5 a cell with bAlarmConfirm keeps its stream record (channel id
    // and the rest); reason 0, or a cell without the confirmation, resets it.
    if (!(nReason == kCloseReasonAlarmConfirm && pInfo->bAlarmConfirm))
        pInfo->ResetStream();
    pInfo->nSplitTraceMode = 0;
    ClearWndLines(nWnd);
    m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);

    // Only the close that leaves no cell in use clears the flag and updates the view tree icon,
    // once.
    if (m_bViewOpened && !m_cells.AnyInUse()) {
        m_bViewOpened = false;
        emit SignalUpdateViewTreeIcon();
    }
    return 0;
}

int QRealMonitorWnd::CloseAllVideo(int nReason)
{
    // Every cell up to kMaxWnd, shown or not; invalid ones answer -4 and are passed over.
    for (int nWnd = 0; nWnd < kMaxWnd; ++nWnd) {
        CloseVideoByWId(nWnd, nReason);
        m_pSmartVideoWnd->ResetToolBar(nWnd);
    }
    // Emitted once after all cells, with whatever reason was given.
    emit SignalInstancePlayBack(false);
    return 0;
}

void QRealMonitorWnd::SwitchFisheyeOff(WndChannel_Info_t& info)
{
    const int nWnd = info.nWndIndex;
    // The helper is told before the cell's fisheye state is zeroed; the scale goes back to
    // original and the float window is hidden.
    m_fisheye.OnFisheyeOff(info);
    SetFishModeOpen(false, nWnd);
    info.bFishOpen = false;
    info.nFishMountMode = 0;
    info.nFishShowMode = 0;
    m_pSmartVideoWnd->SetWndScaleById(nWnd, Velmo::CSmartVideoWnd::ScaleOriginal, true);
    m_pSmartVideoWnd->SetFloatWndVisible(nWnd, false);
}

// ---- records ----

WndChannel_Info_t* QRealMonitorWnd::GetLiveWndInfo(int nWnd) const
{
    // The cast relies on CreateWndInfo making every record a WndChannel_Info_t.
    return static_cast<WndChannel_Info_t*>(GetWndInfo(nWnd));
}

WndChannel_Info_t* QRealMonitorWnd::GetWndInfoByHandle(int iObjectHandle) const
{
    // Finds the cell by the preview's object handle, null when no cell holds it.
    return m_cells.ByPreviewHandle(iObjectHandle);
}

int QRealMonitorWnd::GetWndInfoByHandle(int iObjectHandle, WndChannel_Info_t& info) const
{
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(iObjectHandle);
    if (pInfo == nullptr)
        return -1;
    // A copy of the record; -1 and info unchanged when no cell holds the handle.
    info = *pInfo;
    return 0;
}

Velmo::BaseWndInfo* QRealMonitorWnd::CreateWndInfo()
{
    return new WndChannel_Info_t();
}

int QRealMonitorWnd::DestroyWndInfo(Velmo::BaseWndInfo* pInfo)
{
    if (pInfo == nullptr)
        return -4;
    delete pInfo;
    return 0;
}

int QRealMonitorWnd::CopyWndInfo(const Velmo::BaseWndInfo* pFrom, Velmo::BaseWndInfo* pTo)
{
    if (pFrom == nullptr || pTo == nullptr)
        return -4;
    // Two live records are copied whole; if either is only a base record, only the base part is
    // assigned.
    const auto* pLiveFrom = dynamic_cast<const WndChannel_Info_t*>(pFrom);
    auto* pLiveTo = dynamic_cast<WndChannel_Info_t*>(pTo);
    if (pLiveFrom && pLiveTo)
        *pLiveTo = *pLiveFrom;
    else
        *pTo = *pFrom;
    return 0;
}

int QRealMonitorWnd::CopyWndInfoOut(int nWnd, const Velmo::BaseWndInfo* pInfo)
{
    // Writes a local copy back into cell nWnd's record; -4 when the cell has none.
    return CopyWndInfo(pInfo, GetWndInfo(nWnd));
}

// ---- cell toolbar ----

Velmo::CVideoWndToolBar* QRealMonitorWnd::CreateVideoWndToolBar()
{
    const int nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    const std::vector<int> vecId = CCellToolBarRules::ButtonIds(m_nUseType, nClientType);
    // Use and client type may call for no buttons, and the cell then gets no toolbar at all.
    if (vecId.empty())
        return nullptr;
    auto* pBar = new CRealMonitorWndToolBar();
    pBar->SetClientType(nClientType);
    pBar->InitButtons(vecId);
    pBar->InitStyle();
    // The confirm button is made hidden; it shows only where the updater turns it on.
    pBar->SetButtonVisible(CCellToolBarRules::Btn_Confirm, false);
    return pBar;
}

void QRealMonitorWnd::UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* pBar)
{
    auto* pLiveBar = qobject_cast<CRealMonitorWndToolBar*>(pBar);
    if (pLiveBar == nullptr)
        return;
    // Remembered for ReleaseVideoWndToolBar, which forgets it when that toolbar goes.
    m_pLastToolBar = pBar;
    CCellToolBarUpdater::Sources_t sources;
    sources.nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    // Passed as functions so the updater reads the quick playback and talk state at the moment it
    // needs them.
    sources.fnPlaybackRunning = [this](int nWnd) { return m_quickPlayback.IsRunning(nWnd); };
    sources.fnPlaybackRecording = [this](int nWnd) { return m_quickPlayback.IsRecording(nWnd); };
    m_toolBarSwitches.bOperEnabled = m_bOperEnabled;
    sources.fnTalkRunStatus = [this] {
        return m_services.AudioTalk() ? m_services.AudioTalk()->RunStatus() : Vocel::Talk_Run_Idle;
    };
    m_toolBarUpdater.Update(pLiveBar, GetLiveWndInfo(pBar->GetWndIndex()), m_toolBarSwitches, sources);
}

void QRealMonitorWnd::ReleaseVideoWndToolBar(Velmo::CVideoWndToolBar* pBar)
{
    if (m_pLastToolBar == pBar)
        m_pLastToolBar = nullptr;
}

void QRealMonitorWnd::OnVideoWndButtonClicked(int nWnd, int nBtn)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    switch (nBtn) {
    case CCellToolBarRules::Btn_ShareVideo:
        // Sharing needs a channel in the cell; an empty cell's click does nothing.
        if (pInfo != nullptr && !pInfo->strChannelId.isEmpty())
            Velmo::CVideoShareDlg::Instance()->ShowShareVideoInfoDlg(1, pInfo->strChannelId, QDateTime(), QDateTime(),
                                                                     m_strModuleName, 3);
        break;
    case CCellToolBarRules::Btn_Fix: m_pSmartVideoWnd->SetToolBarFixed(nWnd); break;
    case CCellToolBarRules::Btn_Lock: m_videoLock.ToggleLockVideo(nWnd); break;
    case CCellToolBarRules::Btn_Capture: CapturePicture(nWnd, false, false, false, false, false); break;
    case CCellToolBarRules::Btn_PicSearch: CapturePicture(nWnd, false, true, false, false, false); break;
    case CCellToolBarRules::Btn_UploadWorkdesk: CapturePicture(nWnd, false, false, true, false, false); break;
    case CCellToolBarRules::Btn_ViewOperation: CapturePicture(nWnd, false, false, false, true, false); break;
    case CCellToolBarRules::Btn_Record: LocalRecord(nWnd); break;
    case CCellToolBarRules::Btn_QuickPlay: m_quickPlayback.Request(nWnd); break;
    case CCellToolBarRules::Btn_Talk:
        // A talk of another kind (channel, kind 4) keeps its kind when it is stopped.
        ToggleCellTalk(nWnd, !(pInfo != nullptr && pInfo->bTalking && pInfo->nTalkType != Vocel::Talk_Type_Device));
        m_pSmartVideoWnd->UpdateToolBar(nWnd);
        break;
    case CCellToolBarRules::Btn_Audio: OnAudioButton(nWnd); break;
    default:
        // The close button is handled by OnVideoWndCloseClicked, which the toolbar calls right after.
        break;
    }
}

void QRealMonitorWnd::OnAudioButton(int nWnd)
{
    ToggleCellSound(nWnd);
    m_pSmartVideoWnd->UpdateToolBar(nWnd);
    // The check box reports on press and flips itself when released: bring it back to the cell's state
    // once the click is over.
    Velmo::CVideoWndToolBar* pBar = m_pSmartVideoWnd->GetToolBar(nWnd);
    QAbstractButton* pButton = pBar ? pBar->GetButton(CCellToolBarRules::Btn_Audio) : nullptr;
    // Nothing more to do when the press is already over.
    if (pButton == nullptr || !pButton->isDown())
        return;
    // Kept in a shared_ptr so the lambda can disconnect its own connection after the first
    // release.
    auto pConnection = std::make_shared<QMetaObject::Connection>();
    *pConnection = connect(pButton, &QAbstractButton::released, this, [this, nWnd, pConnection] {
        disconnect(*pConnection);
        // Deferred to the event loop so the refresh comes after the button has flipped itself on
        // release.
        QTimer::singleShot(0, this, [this, nWnd] { m_pSmartVideoWnd->UpdateToolBar(nWnd); });
    });
}

// ---- sound and talk ----

int QRealMonitorWnd::ToggleCellSound(int nWnd)
{
    return m_sound.ToggleCellSound(nWnd);
}

int QRealMonitorWnd::SetCellSound(int nWnd, bool bOpen)
{
    return m_sound.SetCellSound(nWnd, bOpen);
}

int QRealMonitorWnd::ApplyCellSound(int nWnd)
{
    return m_sound.ApplyCellSound(nWnd);
}

int QRealMonitorWnd::ApplyAudioState(int nWnd)
{
    return ApplyCellSound(nWnd);
}

int QRealMonitorWnd::ToggleCellTalk(int nWnd, bool bDeviceTalk)
{
    return m_talk.ToggleCellTalk(nWnd, bDeviceTalk);
}

void QRealMonitorWnd::SoundTalk(WndChannel_Info_t* pInfo)
{
    if (pInfo != nullptr)
        m_talk.SoundTalk(*pInfo);
}

void QRealMonitorWnd::OnNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam> pParam)
{
    m_talk.OnNotifyTalkState(pParam);
}

void QRealMonitorWnd::OnHandleStartTalkResult(int result, QString camid)
{
    m_talk.OnHandleStartTalkResult(result, camid);
}

void QRealMonitorWnd::OnHandleStopTalkResult(int result, QString camid)
{
    m_talk.OnHandleStopTalkResult(result, camid);
}

void QRealMonitorWnd::OnHandleTalkStreamTimeOut(int nSessonid, QString camid)
{
    m_talk.OnHandleTalkStreamTimeOut(nSessonid, camid);
}

int QRealMonitorWnd::CapturePicture(int nWnd, bool bFlag1, bool bFlag2, bool bFlag3, bool bFlag4, bool bFlag5)
{
    // The five flags fill CLiveCapture's options in order; the toolbar and the menu choose
    // captures by their positions.
    const bool options[CLiveCapture::Opt_Count] = {bFlag1, bFlag2, bFlag3, bFlag4, bFlag5};
    return m_capture.CapturePicture(nWnd, options);
}

int QRealMonitorWnd::ContinueCapture(int nWnd)
{
    return m_capture.ContinueCapture(nWnd);
}

void QRealMonitorWnd::OnVideoWndCloseClicked(int nWnd)
{
    // Reason 0: a plain close that resets the record; then the playback signal, text and toolbar
    // are reset.
    CloseVideoByWId(nWnd, 0);
    emit SignalInstancePlayBack(false);
    m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
    m_pSmartVideoWnd->ResetToolBar(nWnd);
    m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
}

int QRealMonitorWnd::SetRClickAction(QObject* pAction)
{
    // A caller's action is used as it is; without one the window makes its own, once.
    if (pAction == nullptr) {
        // The window's own action is made on the first call without an action and reused
        // afterwards.
        if (m_pOwnRClickAction == nullptr) {
            m_pOwnRClickAction = new QRMRClickAction(this, nullptr, true, false);
            m_pOwnRClickAction->SetWnd(this);
            m_pOwnRClickAction->SetInterfaceSet(m_services.Registry());
        }
        pAction = m_pOwnRClickAction;
    }
    // A replaced action stops receiving the grid's right clicks before the new one is stored.
    if (m_pRClickAction != nullptr && m_pRClickAction != pAction)
        disconnect(m_pSmartVideoWnd, SIGNAL(sgnRClick(int, int, int)), m_pRClickAction, nullptr);
    m_pRClickAction = pAction;
    // Only a QWndRClickAction is connected; any other object is stored but gets no right clicks.
    // UniqueConnection keeps a repeated call from connecting twice.
    if (qobject_cast<QWndRClickAction*>(pAction) != nullptr)
        connect(m_pSmartVideoWnd, SIGNAL(sgnRClick(int, int, int)), pAction, SLOT(DoAction(int, int, int)),
                Qt::UniqueConnection);
    return 0;
}

int QRealMonitorWnd::OnWndWheel(int nWnd, int nDelta)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    // A delta below 1 (0 or negative) zooms with direction 0, a positive one with 1; the zoom flag
    // stays on while the level is above 0.
    const int nLevel = m_pDigitalZoom->Zoom(pInfo->hWnd, nDelta < 1 ? 0 : 1);
    if (m_pSmartVideoWnd != nullptr)
        m_pSmartVideoWnd->SetZoomFlag(nWnd, nLevel > 0);
    return 0;
}

int QRealMonitorWnd::OnWndMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    // Moves the zoomed area of the cell's surface; returns the zoom manager's result.
    return m_pDigitalZoom->Move(pInfo->hWnd, nLeft, nTop, nRight, nBottom);
}

int QRealMonitorWnd::OnWndRangeSelect(int nWnd, int nLeft, int nTop, int nRight, int nBottom)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
    // The range selection is applied to the zoom, unlike the preview of OnWndMouseMove.
    return m_pDigitalZoom->ApplyMove(pInfo->hWnd, nLeft, nTop, nRight, nBottom);
}

void QRealMonitorWnd::OnWndOrderChanged(int nSrc, int nDst, void* /*pParam*/)
{
    // The grid has moved the two surfaces with their pictures; the streams' records go with them.
    SwapWndInfo(nSrc, nDst);
}

// ---- texts, marks and toolbars ----

void QRealMonitorWnd::ShowWndText(int nWnd, const QString& strText)
{
    ShowCellText(nWnd, strText);
}

void QRealMonitorWnd::ShowCellText(int nWnd, const QString& strText)
{
    if (!IsValidWnd(nWnd))
        return;
    // In keep-picture mode the kept picture is cleared so the text can show; the background is
    // changed even when state texts are off.
    if (IsKeepPicture())
        m_pSmartVideoWnd->ClearWndPixmap(nWnd, true);
    SetCellBackground(nWnd, false);
    if (m_presenter.IsShowStateText())
        m_pSmartVideoWnd->SetWndVideoText(nWnd, strText);
}

void QRealMonitorWnd::ShowStateText(int nWnd, const QString& strText, int nPlayState)
{
    // With state texts off only the text is cleared; the play state stays as it was.
    if (m_presenter.IsShowStateText()) {
        m_pSmartVideoWnd->SetPlayState(nWnd, nPlayState);
        m_pSmartVideoWnd->SetWndVideoText(nWnd, strText);
    } else {
        m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
    }
}

int QRealMonitorWnd::SetWndAlarmConfirm(int nWnd, const QString& strCode, int nKind, const QString& strText,
                                        qint64 nValue)
{
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    // A cell beyond the grid's shown count answers -1 as well.
    if (pInfo == nullptr || nWnd >= m_pSmartVideoWnd->GetSmartWndVideoNum())
        return -1;
    // The alarm's toolbar replaces the hover toolbar of the cell under the pointer.
    if (nWnd == m_pSmartVideoWnd->GetWndVideoPoint() && !pInfo->bAlarmConfirm)
        m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
    pInfo->bAlarmConfirm = true;
    pInfo->strBindChannelId = strCode;
    // Every call restarts the countdown at 20, also for a cell already confirming.
    pInfo->nAlarmCountdown = kAlarmCountdownStart;
    pInfo->nAlarmKind = nKind;
    pInfo->strAlarmText = strText;
    pInfo->nAlarmValue = nValue;
    m_pSmartVideoWnd->UpdateToolBar(nWnd);
    return 0;
}

int QRealMonitorWnd::ClearWndAlarmConfirm(int nWnd)
{
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr || nWnd >= m_pSmartVideoWnd->GetSmartWndVideoNum())
        return -1;
    pInfo->ClearAlarmConfirm();
    // The cell under the pointer gets its normal toolbar back; any other cell has its toolbar
    // hidden.
    if (nWnd == m_pSmartVideoWnd->GetWndVideoPoint())
        m_pSmartVideoWnd->UpdateToolBar(nWnd);
    else
        m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
    return 0;
}

int QRealMonitorWnd::ShowToolBar(int nWnd, bool bShow)
{
    // -1 and nothing done when toolbars are not shown on hover.
    if (!m_bToolBarOnHover)
        return -1;
    m_nHoverWnd = nWnd;
    if (bShow) {
        m_pPtz->OnHoverEnter();
        // Each start restarts the 500 ms timer, whose ticks go to the PTZ control for this cell.
        m_showTimer.start(kShowTimerMs);
    } else {
        SetToolBarTitle(nWnd);
        m_showTimer.stop();
    }
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    // A cell waiting for an alarm confirmation keeps its alarm toolbar; the hover one is not shown
    // or hidden for it.
    if (!(pInfo && pInfo->bAlarmConfirm))
        QBasePlayWnd::ShowToolBar(nWnd, bShow);
    return 0;
}

void QRealMonitorWnd::SetToolBarTitle(int nWnd)
{
    Velmo::CVideoWndToolBar* pBar = IsValidWnd(nWnd) ? m_pSmartVideoWnd->GetToolBar(nWnd) : nullptr;
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pBar == nullptr || pInfo == nullptr || pInfo->strChannelId.isEmpty())
        return;
    // The name comes from the group service, falling back to the record's name and then to the
    // channel id; the elided form fits the toolbar's text width and the full one is given
    // alongside.
    const QString strName = m_services.ChannelNameByCode(
        pInfo->strChannelId, pInfo->strChannelName.isEmpty() ? pInfo->strChannelId : pInfo->strChannelName);
    const QString strShort = pBar->GetToolBarTextFontMetrics().elidedText(strName, Qt::ElideRight,
                                                                          pBar->GetToolBarTextRect().width());
    pBar->SetToolBarText(strShort, strName);
}

void QRealMonitorWnd::RefreshToolBar()
{
    QBasePlayWnd::RefreshToolBar();
    RefreshAllWnd();
}

void QRealMonitorWnd::RefreshAllWnd()
{
    // Only shown cells that have no stream but an alarm confirmation are looked at; a bound
    // channel that differs from the cell's channel clears the confirmation.
    const int nShown = m_pSmartVideoWnd->GetSmartWndVideoNum();
    for (int nWnd = 0; nWnd < nShown; ++nWnd) {
        const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
        if (pInfo == nullptr || pInfo->pPreview != nullptr || !pInfo->bAlarmConfirm)
            continue;
        if (pInfo->strBindChannelId != pInfo->strChannelId)
            ClearWndAlarmConfirm(nWnd);
        else
            m_pSmartVideoWnd->UpdateToolBar(nWnd);
    }
    emit SignalUpdatePlayBackTimeThumb(0, 0);
}

void QRealMonitorWnd::OnShowTimerOut()
{
    // Ticks for the cell remembered by the last ShowToolBar call.
    m_pPtz->OnHoverTick(m_nHoverWnd);
}

// ---- PTZ ----

int QRealMonitorWnd::CreatePtzBtnMgr()
{
    return m_pPtz->CreatePtzBtnMgr();
}

int QRealMonitorWnd::PtzDirectionOperation(int nCmd, int nStatus, int nWnd, int nSpeed)
{
    return m_pPtz->PtzDirectionOperation(nCmd, nStatus, nWnd, nSpeed);
}

int QRealMonitorWnd::OnSendPTZBtnCmd(int nCmd, int nStatus)
{
    return m_pPtz->SendButtonCommand(nCmd, nStatus);
}

int QRealMonitorWnd::OnMouseSimPtzWndPress(int nWnd, int nDirect, int /*nStep*/, int nState)
{
    // The step is dropped; both press signals end in the same PTZ call.
    return m_pPtz->OnMouseSimPtzWndPress(nWnd, nDirect, nState);
}

int QRealMonitorWnd::OnMouseSimPtzWndPressEx(int nWnd, int nDirect, int nState)
{
    return m_pPtz->OnMouseSimPtzWndPress(nWnd, nDirect, nState);
}

int QRealMonitorWnd::OnMouseSimPtzWndWheel(int nWnd, int nDelta)
{
    return m_pPtz->OnMouseSimPtzWndWheel(nWnd, nDelta);
}

void QRealMonitorWnd::OnPtzMouseWheelTimeOut()
{
    m_pPtz->OnPtzMouseWheelTimeOut();
}

void QRealMonitorWnd::OnPtzTimeOut()
{
    m_pPtz->OnPtzTimeOut();
}

void QRealMonitorWnd::OnNotifPtzSiteFailResult(std::shared_ptr<Mekan::CPtzParam> pParam)
{
    m_pPtz->ShowFailure(pParam);
}

void QRealMonitorWnd::OnShowPrePoint(int nWndNo, std::string strCameraID,
                                     Mekan::CruisePresetInfo_t strGuardPrePointInfo, Mekan::PrePointInfoVec vecPrePoint)
{
    m_pPtz->OnShowPrePoint(nWndNo, strCameraID, strGuardPrePointInfo, vecPrePoint);
}

void QRealMonitorWnd::leaveEvent(QEvent* pEvent)
{
    m_pPtz->OnLeaveWindow();
    QBasePlayWnd::leaveEvent(pEvent);
}

void QRealMonitorWnd::mouseMoveEvent(QMouseEvent* pEvent)
{
    m_pPtz->OnMouseMoved();
    QBasePlayWnd::mouseMoveEvent(pEvent);
}

bool QRealMonitorWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The grid takes the pointer's moves over the cells: they count as moves over the window.
    if (pWatched == m_pSmartVideoWnd && pEvent->type() == QEvent::MouseMove)
        m_pPtz->OnMouseMoved();
    return QBasePlayWnd::eventFilter(pWatched, pEvent);
}

void QRealMonitorWnd::OnIFrameNotify(int /*nObjectHandle*/)
{
    // A key frame after a stream change; snapshots and the video lock wait for it.
}

void QRealMonitorWnd::OnSWDBClicked(int nWnd, int nX, int nY, int nButton)
{
    if (nButton == Qt::LeftButton)
        emit sgnSWDbClicked(nWnd, nX, nY);
}

void QRealMonitorWnd::OnDoubleClickWnd(int nWnd, int /*nX*/, int /*nY*/)
{
    // Example: with a cell shown alone, any double click brings the grid back; with a grid of more
    // than one cell, the clicked cell is shown alone; a single-cell grid changes nothing.
    if (m_pSmartVideoWnd->GetWndAlone() >= 0)
        m_pSmartVideoWnd->SetWndAlone(-1);
    else if (m_pSmartVideoWnd->GetSmartWndVideoNum() > 1)
        m_pSmartVideoWnd->SetWndAlone(nWnd);
}

void QRealMonitorWnd::OnVideoWndClick(int nWnd, int /*nX*/, int /*nY*/)
{
    m_pSmartVideoWnd->UpdateToolBar(nWnd);
}

void QRealMonitorWnd::OnLDownClick(int nWnd, int /*nX*/, int /*nY*/)
{
    m_nPressedWnd = nWnd;
}

void QRealMonitorWnd::OnMouseRelease(int nWnd, QString /*strInfo*/)
{
    // A release over another cell leaves the pressed cell set.
    if (nWnd == m_nPressedWnd)
        m_nPressedWnd = -1;
}

void QRealMonitorWnd::OnReOpen4KSplit()
{
    // Split-trace cells of 4K streams are opened again here once their first picture has come; no stream of
    // this platform needs it, so the cells waiting are only released.
    m_bReopenScheduled = false;
    m_listReopen.clear();
}

void QRealMonitorWnd::RepaintCellFrame(int nWnd)
{
    m_pSmartVideoWnd->update(m_pSmartVideoWnd->GetWndFrameRegion(nWnd));
}

void QRealMonitorWnd::ShowNotice(const QString& strText) const
{
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strText);
}

// ---- right-click menu ----

QWndRClickAction* QRealMonitorWnd::GetRClickAction() const
{
    // Null when the stored action is not a QWndRClickAction.
    return qobject_cast<QWndRClickAction*>(m_pRClickAction);
}

void QRealMonitorWnd::SetSuperviseCaptureEntry(bool bAllowed)
{
    // Only the window's own action's menu is changed; a caller-supplied action keeps its switches.
    if (m_pOwnRClickAction && m_pOwnRClickAction->GetMenu())
        m_pOwnRClickAction->GetMenu()->SetSuperviseCaptureEntry(bAllowed);
}

void QRealMonitorWnd::SetIllegalEntry(bool bAllowed)
{
    if (m_pOwnRClickAction && m_pOwnRClickAction->GetMenu())
        m_pOwnRClickAction->GetMenu()->SetIllegalEntry(bAllowed);
}

void QRealMonitorWnd::SetPlaybackSwitchEntry(bool bAllowed)
{
    if (m_pOwnRClickAction && m_pOwnRClickAction->GetMenu())
        m_pOwnRClickAction->GetMenu()->SetPlaybackSwitchEntry(bAllowed);
}

int QRealMonitorWnd::PlayModeValue(int nMode) const
{
    switch (nMode) {
    // Modes 0, 1 and 2 have fixed values; any other mode takes the user-defined value.
    case 0: return 40;
    case 1: return 200;
    case 2: return 120;
    default: return m_nUserDefinePlayValue;
    }
}

int QRealMonitorWnd::SetPlayStreamMode(int nWnd, int nMode)
{
    const WndChannel_Info_t* pInfo = IsValidWnd(nWnd) ? GetLiveWndInfo(nWnd) : nullptr;
    // -4 for an invalid cell or no record, -3 for no preview or a refused change.
    if (pInfo == nullptr)
        return -4;
    if (pInfo->pPreview == nullptr)
        return -3;
    // Already in that mode: 0 without asking the player again.
    if (pInfo->pPreview->GetPlayStreamMode() == nMode)
        return 0;
    if (!pInfo->pPreview->SetPlayStreamMode(nMode, PlayModeValue(nMode))) {
        LVW_LOG("Lvw::QRealMonitorWnd::SetPlayStreamMode", LogError, "cell %d: play mode %d refused", nWnd, nMode);
        return -3;
    }
    return 0;
}

int QRealMonitorWnd::VideoAdjust(int nWnd)
{
    const WndChannel_Info_t* pInfo = IsValidWnd(nWnd) ? GetLiveWndInfo(nWnd) : nullptr;
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -4;
    // Remembered so that later changes go to this cell (OnColorValueChange).
    m_nColorAdjustWnd = nWnd;
    int nBrightness = 0, nContrast = 0, nSaturation = 0, nHue = 0;
    pInfo->pPreview->GetVideoColor(nBrightness, nContrast, nSaturation, nHue);
    m_pColorAdjust->SetColorValue(nBrightness, nContrast, nSaturation, nHue);
    // Beside the cell, inside the window: over the cell's right part when there is no room to its right.
    QRect rcCell;
    QPoint ptGlobal;
    GetWndMgrSize(nWnd, rcCell, ptGlobal);
    const QPoint ptCell = mapFromGlobal(ptGlobal);
    const QSize size = m_pColorAdjust->sizeHint();
    // Example: a cell at x 100, 400 wide, and a panel 200 wide give 100 + 400 - 200 - 8 = 292; the
    // result is then bounded so the panel stays inside the window.
    int nX = ptCell.x() + rcCell.width() - size.width() - 8;
    int nY = ptCell.y() + 8;
    nX = qBound(0, nX, qMax(0, width() - size.width()));
    nY = qBound(0, nY, qMax(0, height() - size.height()));
    m_pColorAdjust->setGeometry(QRect(QPoint(nX, nY), size));
    m_pColorAdjust->show();
    m_pColorAdjust->raise();
    return 0;
}

void QRealMonitorWnd::OnColorValueChange(int nBrightness, int nContrast, int nSaturation, int nHue)
{
    // The cell may have been closed or given another stream since the panel opened: the values go to the
    // stream the cell shows now, and to none when it shows none.
    const WndChannel_Info_t* pInfo = IsValidWnd(m_nColorAdjustWnd) ? GetLiveWndInfo(m_nColorAdjustWnd) : nullptr;
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    pInfo->pPreview->SetVideoColor(nBrightness, nContrast, nSaturation, nHue);
}

// ---- host notifications ----

void QRealMonitorWnd::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    // Called on the services' threads; Notify only hands on, with no GUI work.
    Notify(pParam);
}

void QRealMonitorWnd::Notify(const std::shared_ptr<Orvex::BaseParam>& pParam)
{
    if (pParam && pParam->GetBusiness() == Orvex::Business_PreviewTour) {
        const auto pTourParam = std::dynamic_pointer_cast<Lumora::CPreviewTourParam>(pParam);
        // Only events of this window's own tour are re-emitted, still on the tour's thread.
        if (pTourParam && m_pTour->IsOwnEvent(*pTourParam))
            EmitTourStep(*pTourParam);
        return;
    }
    if (pParam && pParam->GetBusiness() == Orvex::Business_DeviceFunction) {
        const auto pPtzParam = std::dynamic_pointer_cast<Mekan::CPtzParam>(pParam);
        // A device-function event is offered to the PTZ failure check, the preset points and the
        // recording result in turn; only the recording result is sent through the queued signal to
        // the GUI thread.
        if (m_pPtz->IsOwnFailure(pPtzParam))
            emit sgnNotifPtzSiteFailResult(pPtzParam);
        m_pPtz->TakePrePoints(pPtzParam);
        if (auto pRecordParam = std::dynamic_pointer_cast<Mekan::CDeviceFunctionParam>(pParam))
            emit SignalNotifyDeviceFunctionState(pRecordParam);
        return;
    }
    if (pParam && pParam->GetBusiness() == Orvex::Business_Talk) {
        const auto pTalkParam = std::dynamic_pointer_cast<Vocel::CAudioTalkManagerParam>(pParam);
        // Talk events are taken only when their callback state is this window.
        if (pTalkParam && pTalkParam->GetCallbackState() == static_cast<void*>(this))
            emit signalNotifyTalkState(pTalkParam);
        return;
    }
    if (!pParam || pParam->GetBusiness() != Orvex::Business_Preview)
        return;
    std::shared_ptr<Lumora::CPreviewParam> pPreviewParam = std::dynamic_pointer_cast<Lumora::CPreviewParam>(pParam);
    if (!pPreviewParam)
        return;
    // Queued to OnNotifyPreviewState on the GUI thread.
    emit SignalNotifyPreviewState(pPreviewParam);
}

void QRealMonitorWnd::OnNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam> pParam)
{
    if (!pParam)
        return;
    const int nResult = pParam->GetEventResult();
    const int nHandle = pParam->GetObjectHandle();
    switch (pParam->GetEventType()) {
    case Lumora::CPreviewParam::Event_GetStreamResult:
        NotifyGetStreamResult(nResult, nHandle, QString::fromStdString(pParam->GetRtspConnectIp()),
                              pParam->GetRtspConnectPort(), pParam->GetUserErrorCode(), pParam->IsForceMainStream());
        break;
    case Lumora::CPreviewParam::Event_CloseStreamResult:
        NotifyCloseStreamResult(nResult, nHandle, QString::fromStdString(pParam->GetCodeId()));
        break;
    case Lumora::CPreviewParam::Event_StreamRunState: NotifyStreamRunState(nResult, nHandle); break;
    case Lumora::CPreviewParam::Event_StreamRequesting: NotifyStreamRequesting(nHandle); break;
    case Lumora::CPreviewParam::Event_FirstStreamOccur: NotifyFirstStreamOccur(nResult, nHandle); break;
    case Lumora::CPreviewParam::Event_RequestTimeout: NotifyRequestTimeout(nHandle); break;
    case Lumora::CPreviewParam::Event_StreamStopped: NotifyStreamStopped(nHandle); break;
    case Lumora::CPreviewParam::Event_HandleChanged: NotifyHandleChanged(nHandle); break;
    case Lumora::CPreviewParam::Event_NoDeviceRight: NotifyNoDeviceRight(nHandle); break;
    case Lumora::CPreviewParam::Event_CapturePicture: m_capture.OnCaptureResult(*pParam); break;
    case Lumora::CPreviewParam::Event_AudioOpen: m_sound.OnAudioOpenResult(nResult, nHandle); break;
    // Video lock.
    case Lumora::CPreviewParam::Event_LockResult:
        m_videoLock.OnLockResult(nResult, nHandle, QString::fromStdString(pParam->GetCodeId()), pParam->GetParam());
        break;
    case Lumora::CPreviewParam::Event_FisheyeInfo: OnFisheyeInfo(nHandle, pParam->GetFisheyeInfo()); break;
    case Lumora::CPreviewParam::Event_LockedNotify:
        m_videoLock.OnLockedNotify(nHandle, QString::fromStdString(pParam->GetCodeId()), pParam->GetParam());
        break;
    case Lumora::CPreviewParam::Event_FirstDataParse:
        // The manufacturer is stored here and then applied by OnDealFirstDataParse through a
        // direct connection, on this same thread.
        if (WndChannel_Info_t* pInfo = GetWndInfoByHandle(nHandle)) {
            pInfo->nStreamManufacture = pParam->GetStreamManufacture();
            emit SignalFirstDataParse(nHandle, pParam->GetStreamManufacture());
        }
        break;
    case Lumora::CPreviewParam::Event_RecordStart:
    case Lumora::CPreviewParam::Event_RecordStop:
    case Lumora::CPreviewParam::Event_RecordFileFailed:
    case Lumora::CPreviewParam::Event_RecordInfo: m_localRecord.OnPreviewResult(*pParam); break;
    default:
        // Sound, record, fisheye, lock and overlay results belong to their own features.
        break;
    }
}

// ---- stream results ----

void QRealMonitorWnd::NotifyGetStreamResult(int nResult, int nObjectHandle, const QString& strIp, int nPort,
                                            int nUserError, bool bForceMain)
{
    static const char* const kFunction = "Lvw::QRealMonitorWnd::NotifyGetStreamResult";
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    // A handle whose cell has no preview any more is ignored.
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;

    if (nResult == 0) {
        LVW_LOG(kFunction, LogDebug, "NotifyGetStreamResult VideoState:OpenVideo_Result_Succeed,iObjectHandle:%d",
                nObjectHandle);
        // The service forced the main stream: a notice is shown for a requested sub stream of a
        // channel it finds, and the record's type becomes main in any case.
        if (bForceMain) {
            Quorin::ChannelInfo channel;
            const bool bFound = m_services.FindChannel(pInfo->strChannelId, channel);
            const QString strChannelName = QString::fromStdString(channel.strName);
            if (bFound && pInfo->nStreamType == 2)
                ShowNotice(tr("Channel %1 has no sub stream 1 right!").arg(strChannelName));
            else if (bFound && pInfo->nStreamType == 3)
                ShowNotice(tr("Channel %1 has no sub stream 2 right!").arg(strChannelName));
            pInfo->nStreamType = kStreamMain;
        }
        m_counter.Take(*pInfo);
        pInfo->nDisplayType = CCellStatePresenter::DisplayTypeOf(*pInfo);
        // A success whose preview is not yet playing shows as failed, unless the picture is kept,
        // in which case only the text is cleared.
        if (pInfo->pPreview->GetVideoState() < Lumora::VideoState_Playing) {
            if (IsKeepPicture()) {
                m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
            } else {
                m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
                m_pSmartVideoWnd->SetWndVideoText(nWnd, CCellStatePresenter::FailureText(nResult, nUserError));
            }
        }
        const QString strName = pInfo->NameForCount();
        emit sgnRealStreamResult(pInfo->strChannelId, 0, nObjectHandle);
        // The state is announced twice, under the counting name and under the channel id.
        emit SignalVideoStateResult(strName, true);
        emit SignalVideoStateResult(pInfo->strChannelId, true);
        // Called on the player's thread.
        pInfo->pPreview->RegisterIFrameNotifyFun([this](int nHandle) { emit sgnIFrameNotify(nHandle); });
    } else {
        LVW_LOG(kFunction, LogError, "NotifyGetStreamResult VideoState OpenVideo_Result_Failed,iObjectHandle:%d",
                nObjectHandle);
        // The same display type NotifyStreamStopped sets.
        pInfo->nDisplayType = 3;
        if (!IsKeepPicture()) {
            SetCellBackground(nWnd, false);
            ShowStateText(nWnd, CCellStatePresenter::StreamFailedText(nResult, strIp, nPort, nUserError),
                          Velmo::CSmartVideoWnd::PlayFailed);
        }
        // The request is over also when no text says so (texts off, picture kept): the cell stops showing
        // itself busy.
        m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
        // A stream exchange in progress (state 1) ends here, notified by the stream type the
        // record now holds.
        if (pInfo->nExchanging == 1) {
            pInfo->nExchanging = 0;
            const QString strText = pInfo->nStreamType == kStreamMain ? tr("Exchange Main Stream Failed")
                                                                      : tr("Exchange Sub Stream Failed");
            emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(strText, nResult));
        }
        emit sgnRealStreamResult(pInfo->strChannelId, 1, nObjectHandle);
    }
    // Emitted for success and failure alike.
    emit sgnDealWithStreamResult(nResult, nObjectHandle);
}

void QRealMonitorWnd::NotifyCloseStreamResult(int nResult, int nObjectHandle, const QString& /*strCodeId*/)
{
    // A close result comes last from a preview the cell has already let go of, so it is reported for any
    // handle.
    emit sgnRealMonitorCloseStream(nResult, nObjectHandle);
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    // The cell is updated only while it still holds a preview with this handle.
    if (pInfo != nullptr && pInfo->pPreview != nullptr) {
        emit SignalVideoStateResult(pInfo->NameForCount(), false);
        m_pSmartVideoWnd->SetPlayState(pInfo->nWndIndex, Velmo::CSmartVideoWnd::PlayClosed);
        m_pSmartVideoWnd->SetWndUpdateEnabled(pInfo->nWndIndex, true);
    }
    LVW_LOG("Lvw::QRealMonitorWnd::NotifyCloseStreamResult", LogInfo,
            "NotifyCloseStreamResult result:%d iObjectHandle:%d", nResult, nObjectHandle);
}

void QRealMonitorWnd::NotifyStreamRunState(int nResult, int nObjectHandle)
{
    LVW_LOG("Lvw::QRealMonitorWnd::NotifyStreamRunState", LogInfo, "NotifyStreamRunState result:%d iObjectHandle:%d",
            nResult, nObjectHandle);
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    // Worked on as a copy and written back with CopyWndInfoOut at the end, so the record changes
    // in one step.
    WndChannel_Info_t info = *pInfo;
    const int nWnd = info.nWndIndex;
    const QString strName = info.NameForCount();

    m_counter.GiveBack(info);
    m_remoteRecord.StopIfNoLongerWatched(info, strName);
    m_pSmartVideoWnd->SetWndUpdateEnabled(nWnd, true);
    m_pDigitalZoom->Remove(info.hWnd);
    if (!IsKeepPicture()) {
        ShowStateText(nWnd, CCellStatePresenter::StreamLostText(nResult), Velmo::CSmartVideoWnd::PlayFailed);
        SetCellBackground(nWnd, false);
    }
    m_talk.StopCellTalk(info);
    // The sound output goes with the stream; bAudio stays so that the stream reopens with its sound.
    if (info.bAudio && info.pPreview) {
        info.pPreview->StopSound();
        PlayInfo().DetachComponent(info.pPreview);
    }
    if (info.bFishOpen)
        SwitchFisheyeOff(info);
    m_pSmartVideoWnd->SetZoomFlag(nWnd, false);
    // A lost stream is opened again when its device comes back (ReopenDeviceVideo).
    info.nStreamState = 2;
    CopyWndInfoOut(nWnd, &info);
    UnlockVideoIfLast(info.strChannelId);
    emit sgnOnStreamRunState(nResult, nObjectHandle);
    emit SignalVideoStateResult(strName, false);
}

void QRealMonitorWnd::NotifyStreamRequesting(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    // The handle the event came with is stored again.
    pInfo->nObjectHandle = nObjectHandle;
    if (IsKeepPicture())
        return;
    const int nWnd = pInfo->nWndIndex;
    SetCellBackground(nWnd, false);
    m_pSmartVideoWnd->ClearWndPixmap(nWnd, true);
    m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
    m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayRequesting);
}

void QRealMonitorWnd::NotifyFirstStreamOccur(int nResult, int nObjectHandle)
{
    LVW_LOG("Lvw::QRealMonitorWnd::NotifyFirstStreamOccur", LogInfo,
            "NotifyFirstStreamOccur result:%d iObjectHandle:%d", nResult, nObjectHandle);
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    // Only a good first picture clears a lost or timed-out state and recomputes the display type.
    if (nResult == 0) {
        pInfo->nStreamState = 0;
        pInfo->nDisplayType = CCellStatePresenter::DisplayTypeOf(*pInfo);
    }
    emit sgnDealWithFirstStreamOccur(nResult, nObjectHandle);
    emit sgnRealMonitorFirstStream(nResult, nObjectHandle);
    if (m_bReopen4KSplit) {
        // Each cell is listed once, and one timer is scheduled until OnReOpen4KSplit clears both.
        if (!m_listReopen.contains(nWnd))
            m_listReopen.append(nWnd);
        if (!m_bReopenScheduled) {
            m_bReopenScheduled = true;
            QTimer::singleShot(kReopenDelayMs, this, SLOT(OnReOpen4KSplit()));
        }
    }
    // An empty first picture is not playing yet: the next good picture reports again.
    if (nResult == 0)
        m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayPlaying);
}

void QRealMonitorWnd::OnDealWithFirstStreamOccur(int result, long nObjectHandle)
{
    // Found by the handle stored in the record; the long comes back to int.
    WndChannel_Info_t* pInfo = m_cells.ByStoredHandle(static_cast<int>(nObjectHandle));
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    // A failed first picture refreshes the toolbar of the cell under the pointer and shows the
    // background.
    if (result != 0) {
        m_pSmartVideoWnd->UpdateToolBar(m_pSmartVideoWnd->GetWndVideoPoint());
        if (!IsKeepPicture())
            SetCellBackground(nWnd, true);
        return;
    }
    // Removed before being added, so the zoom is bound only to the current preview of this
    // surface.
    m_pDigitalZoom->Remove(pInfo->hWnd);
    m_pDigitalZoom->AddPreview(pInfo->hWnd, pInfo->pPreview);
    if (pInfo->nExchanging == 1)
        pInfo->nExchanging = 0;
    if (!m_presenter.IsKeepPicEnabled())
        m_pSmartVideoWnd->SetWndVideoText(nWnd, QString());
    // The picture shows now, also after an empty first picture covered the cell with the default one.
    if (IsKeepPicture())
        m_pSmartVideoWnd->ClearWndPixmap(nWnd, false);
    else
        SetCellBackground(nWnd, false);
    int nWidth = 0, nHeight = 0;
    // A fisheye cell gets the picture size as its scale when the size can be read.
    if (pInfo->bFishOpen && pInfo->pPreview->GetPictureSize(nWidth, nHeight))
        m_pSmartVideoWnd->SetScaleWidthAndHeight(nWnd, nWidth, nHeight);
    // Emitted with position 0, 0.
    emit sgnWndClick(nWnd, 0, 0);
    m_pSmartVideoWnd->UpdateToolBar(m_pSmartVideoWnd->GetWndVideoPoint());
    // A talk with the cell's device that runs already (started before the stream came back) shows.
    Vocel::CAudioTalkManagerExternal* pTalk = m_services.AudioTalk();
    const std::string strTalkId = pTalk ? pTalk->GetTalkCamID() : std::string();
    // The talk shows only when the talk's camera id equals the device of the cell's channel.
    if (!strTalkId.empty() && QString::fromStdString(strTalkId) == m_services.DeviceIdOfChannel(pInfo->strChannelId))
        pInfo->bTalking = true;
}

void QRealMonitorWnd::NotifyRequestTimeout(int nObjectHandle)
{
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    WndChannel_Info_t info = *pInfo;
    const int nWnd = info.nWndIndex;
    m_counter.GiveBack(info);
    // State 3 marks the timeout, only for a record that has a channel; the copy is written back
    // below.
    if (!info.strChannelId.isEmpty())
        info.nStreamState = 3;
    if (!IsKeepPicture()) {
        m_pSmartVideoWnd->SetWndVideoText(nWnd, m_presenter.StateText(tr("Request Timeout")));
        SetCellBackground(nWnd, false);
    }
    CopyWndInfoOut(nWnd, &info);
    m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayTimeout);
}

void QRealMonitorWnd::NotifyStreamStopped(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    m_pDigitalZoom->Remove(pInfo->hWnd);
    m_talk.StopCellTalk(*pInfo);
    if (pInfo->bFishOpen)
        SwitchFisheyeOff(*pInfo);
    pInfo->nDisplayType = 3;
    m_pSmartVideoWnd->SetZoomFlag(pInfo->nWndIndex, false);
}

void QRealMonitorWnd::NotifyHandleChanged(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    // Stored only while the cell still has a preview.
    if (pInfo != nullptr && pInfo->pPreview != nullptr)
        pInfo->nObjectHandle = nObjectHandle;
}

void QRealMonitorWnd::NotifyNoDeviceRight(int nObjectHandle)
{
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    // Closed with reason 0, which resets the record; the right text shows only when state texts
    // are on.
    CloseVideoByWId(nWnd, 0);
    if (m_presenter.IsShowStateText()) {
        SetCellBackground(nWnd, false);
        m_pSmartVideoWnd->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
        m_pSmartVideoWnd->SetWndVideoText(nWnd, tr("No device right"));
    }
}

// ---- devices and channels coming and going ----

void QRealMonitorWnd::OnDevicesRemoved(const QStringList& listDeviceId)
{
    RemoveCellsOf(listDeviceId, true, tr("Device has been removed"));
}

void QRealMonitorWnd::OnChannelsRemoved(const QStringList& listChannelId)
{
    RemoveCellsOf(listChannelId, false, tr("Chnl has been removed"));
}

void QRealMonitorWnd::OnDevicesAndChannelsRemoved(const QStringList& listDeviceId, const QStringList& listChannelId)
{
    OnDevicesRemoved(listDeviceId);
    OnChannelsRemoved(listChannelId);
}

void QRealMonitorWnd::RemoveCellsOf(const QStringList& listId, bool bDevices, const QString& strText)
{
    // Each affected cell is closed and then labelled with why.
    for (int nWnd : m_cells.CellsOfRemoved(listId, bDevices)) {
        CloseVideoByWId(nWnd, 0);
        SetCellBackground(nWnd, false);
        ShowCellText(nWnd, strText);
    }
}

int QRealMonitorWnd::ReopenDeviceVideo(const QString& strDeviceId)
{
    if (m_services.Login() == nullptr)
        return -4;
    const auto ownerOf = [this](const QString& strChannelId) { return m_services.DeviceIdOfChannel(strChannelId); };
    for (int nWnd : m_cells.LostCellsOfDevice(strDeviceId, ownerOf)) {
        // OpenVideo closes the cell first, which empties the record: take its values before.
        const WndChannel_Info_t stored = *GetLiveWndInfo(nWnd);
        // Reopened with an empty display code and the record's stream type, sound and routes.
        OpenVideo(stored.strChannelId, stored.nStreamType, stored.nParam, nWnd, true, stored.bAudio, QString(),
                  stored.bRoute, stored.strRoute1, stored.strRoute2, stored.strRoute3, false);
    }
    return 0;
}

// ---- split trace ----
int QRealMonitorWnd::SetSplitTraceMode(int nMode, int nWnd)
{
    return m_splitTrace.SetSplitTraceMode(nMode, nWnd);
}

void QRealMonitorWnd::ExitSplitTrace(int nWnd)
{
    m_splitTrace.ExitSplitTrace(nWnd);
}

void QRealMonitorWnd::RemoveSplitTrace(int nWnd)
{
    m_splitTrace.RemoveSplitTrace(nWnd);
}

void QRealMonitorWnd::ApplySplitTraceLayout(int nWnd, int nMode)
{
    m_splitTrace.ApplySplitTraceLayout(nWnd, nMode);
}

void QRealMonitorWnd::UpdateSplitTraceFrames(int nWnd, int nMode, int nSelected)
{
    m_splitTrace.UpdateSplitTraceFrames(nWnd, nMode, nSelected);
}

void QRealMonitorWnd::GetVideoFrameSize(int nWnd, int& nWidth, int& nHeight)
{
    // Both stay 0 unless the cell is playing and the player reports a size.
    nWidth = 0;
    nHeight = 0;
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr
        || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return;
    if (!pInfo->pPreview->GetPictureSize(nWidth, nHeight)) {
        nWidth = 0;
        nHeight = 0;
    }
}

void QRealMonitorWnd::SplitProcUpdate(int nWnd, void* pParam)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pParam == nullptr || pInfo == nullptr || pInfo->pPreview == nullptr
        || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return;
    // The parameter is taken as an array of kSplitTraceMaxRegions regions; nothing is sent unless
    // the cell is playing.
    pInfo->pPreview->SplitProcUpdate(static_cast<const SplitTraceRegion*>(pParam), Lumora::kSplitTraceMaxRegions);
}

void QRealMonitorWnd::OnSplitTraceWheel(int nWnd, int nDelta)
{
    m_splitTrace.OnWheel(nWnd, nDelta);
}

void QRealMonitorWnd::OnSplitTraceMouseMove(int nWnd, int nLeft, int nTop, int nRight, int nBottom, bool bRelease)
{
    m_splitTrace.OnMouseMove(nWnd, nLeft, nTop, nRight, nBottom, bRelease);
}

void QRealMonitorWnd::OnSplitTraceModelChanged(int iMode)
{
    // -1 as the cell, as the popup's choice carries no cell.
    SetSplitTraceMode(iMode, -1);
}

// ---- preview tour and intelligent overlays ----

int QRealMonitorWnd::StartChannelTour(const QStringList& listChannel, int nValueA, int nValueB)
{
    return m_pTour->StartChannelTour(listChannel, nValueA, nValueB);
}

int QRealMonitorWnd::StartViewTour(const QStringList& listView, int nValue)
{
    return m_pTour->StartViewTour(listView, nValue);
}

void QRealMonitorWnd::StopTour()
{
    m_pTour->StopTour();
}

Lumora::CPreviewTourExternal* QRealMonitorWnd::CreateTourObject()
{
    return m_pTour->CreateTourObject();
}

void QRealMonitorWnd::DestroyTourObject(Lumora::CPreviewTourExternal* pTour)
{
    m_pTour->DestroyTourObject(pTour);
}

// The tour's thread: only re-emitted.
void QRealMonitorWnd::EmitTourStep(const Lumora::CPreviewTourParam& param)
{
    const QString strView = QString::fromStdString(param.GetCodeView());
    switch (param.GetEventType()) {
    case Lumora::CPreviewTourParam::Event_CloseWnd:
        emit sgnTourCloseVecWnd(param.GetWndSerialNo(), strView, param.GetWakeup());
        break;
    case Lumora::CPreviewTourParam::Event_ChangeWnd: emit sgnTourChangeWnd(param.GetChangeWndInfo(), strView); break;
    case Lumora::CPreviewTourParam::Event_OpenWnd: {
        // Each cell of the event becomes a record with only its index, channel and stream type
        // filled.
        std::map<int, WndChannel_Info_t> mapWnd;
        for (const auto& cell : param.GetWndInfo()) {
            WndChannel_Info_t& info = mapWnd[cell.first];
            info.nWndIndex = cell.first;
            info.strChannelId = QString::fromStdString(cell.second.strChannelId);
            info.nStreamType = cell.second.nStreamType;
        }
        emit sgnTourOpenWnd(mapWnd, strView);
        break;
    }
    default: break;
    }
}

int QRealMonitorWnd::SetIvsRule(int nWnd)
{
    return m_ivs.SetIvsRule(nWnd);
}

int QRealMonitorWnd::SetIvsObj(int nWnd)
{
    return m_ivs.SetIvsObj(nWnd);
}

int QRealMonitorWnd::SwitchIvsRuleShow(int nWnd, int nShow)
{
    return m_ivs.SwitchIvsRuleShow(nWnd, nShow);
}

int QRealMonitorWnd::SwitchIvsObjShow(int nWnd, int nShow)
{
    return m_ivs.SwitchIvsObjShow(nWnd, nShow);
}

int QRealMonitorWnd::ApplyIvsConfig(int nWnd)
{
    return m_ivs.ApplyIvsConfig(nWnd);
}

void QRealMonitorWnd::OnDealFirstDataParse(long nObjectHandle, int iStreamManufacture)
{
    // Mirrors the Event_FirstDataParse branch, then applies the sound and IVS settings that depend
    // on the manufacturer.
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(static_cast<int>(nObjectHandle));
    if (pInfo == nullptr)
        return;
    pInfo->nStreamManufacture = iStreamManufacture;
    ApplyAudioState(pInfo->nWndIndex);
    ApplyIvsConfig(pInfo->nWndIndex);
}

bool QRealMonitorWnd::FindTourView(const QString& strCode, Lumora::TourView_t& view) const
{
    Quorin::CGroupManagerExternal* pGroups = m_services.Groups();
    Quorin::View_Node node;
    if (pGroups == nullptr || !pGroups->GetViewInfoByCode(strCode.toStdString(), node))
        return false;
    // The view's own id is used when it has one, else the requested code; cells are keyed by
    // index.
    view.strCode = node.strId.empty() ? strCode.toStdString() : node.strId;
    view.strName = node.strName;
    view.nSplit = node.nSplit;
    for (const Quorin::ViewCell& cell : node.vecCell)
        view.mapCell[cell.nIndex] = Lumora::TourCell_t{cell.strChannelId, cell.nStreamType};
    return true;
}

// ---- fisheye correction ----

void QRealMonitorWnd::AttachFisheyeRealizer(Velmo::CFisheyeRealizer* pRealizer)
{
    // The old realizer is disconnected before the new one is set; null only detaches.
    Velmo::CFisheyeRealizer* pOld = m_fisheye.GetRealizer();
    if (pOld != nullptr)
        disconnect(pOld, SIGNAL(sgnNotifyFisheyeState(const Velmo::FisheyeParam_s&)), this,
                   SLOT(OnNotifyFisheyeState(const Velmo::FisheyeParam_s&)));
    m_fisheye.SetRealizer(pRealizer);
    if (pRealizer != nullptr)
        connect(pRealizer, SIGNAL(sgnNotifyFisheyeState(const Velmo::FisheyeParam_s&)), this,
                SLOT(OnNotifyFisheyeState(const Velmo::FisheyeParam_s&)), Qt::UniqueConnection);
}

void QRealMonitorWnd::OnFisheyeInfo(int nObjectHandle, const Lumora::CPreviewParam::FisheyeInfo_t& info)
{
    m_fisheye.OnFisheyeInfo(nObjectHandle, info);
}

bool QRealMonitorWnd::StartFishEye(bool bStart, int nWnd)
{
    return m_fisheye.StartFishEye(bStart, nWnd);
}

bool QRealMonitorWnd::SetFisheyeMode(int iObjectHandle, int nMountMode, int nShowMode)
{
    return m_fisheye.SetFisheyeMode(iObjectHandle, nMountMode, nShowMode);
}

void QRealMonitorWnd::AutoStartFishEye(int nWnd)
{
    m_fisheye.AutoStartFishEye(nWnd);
}

int QRealMonitorWnd::GetFishEyeFrameParm(int nWnd)
{
    return m_fisheye.GetFishEyeFrameParm(nWnd);
}

void QRealMonitorWnd::OnNotifyFisheyeState(const Velmo::FisheyeParam_s& struParam)
{
    m_fisheye.OnNotifyFisheyeState(struParam);
}

bool QRealMonitorWnd::ControlFishEye(int nWnd, FishEyeRequest_t& request)
{
    return m_fisheye.ControlFishEye(nWnd, request);
}

bool QRealMonitorWnd::GetFishEyePtzInfo(int nWnd, FishEyeRequest_t& request, bool /*bFlag*/)
{
    return m_fisheye.GetFishEyePtzInfo(nWnd, request);
}

bool QRealMonitorWnd::UpdateLittleFrame(int nWnd, bool /*bUpdate*/)
{
    // True when the frame parameter call returns 0.
    return m_fisheye.GetFishEyeFrameParm(nWnd) == 0;
}

void QRealMonitorWnd::OnWndResize(int nWndNum)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWndNum);
    // The fisheye frame is recalculated only for an open fisheye with a non-zero show mode; split
    // trace hears of every resize.
    if (pInfo != nullptr && pInfo->bFishOpen && pInfo->nFishShowMode != 0)
        m_fisheye.GetFishEyeFrameParm(nWndNum);
    m_splitTrace.OnCellResized(nWndNum);
}

} // namespace Lvw
