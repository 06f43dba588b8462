#include "livevideo/QRealMonitorWnd.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>

#include "livevideo/CCellToolBarRules.h"
#include "livevideo/CPicSearchRight.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "livevideo/CRealMonitorWndToolBar.h"
#include "livevideo/CRightsWatch.h"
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

namespace Lvw {

namespace {
const int kAlarmCountdownStart = 20;
const int kShowTimerMs = 500;
} // namespace

QRealMonitorWnd::QRealMonitorWnd(QWidget* pParent, int nUseType)
    : QBasePlayWnd(pParent)
    , m_cells([this](int nWnd) { return GetLiveWndInfo(nWnd); }, kLiveCellCount)
    , m_context(m_cells, m_pSmartVideoWnd, m_services, [this] { return m_strModuleName; })
    , m_toolBarUpdater(m_pSmartVideoWnd)
    , m_counter([this](const QString& strName, bool bAdd) { emit sgnUpdatePreviewCount(strName, bAdd); })
    , m_pDigitalZoom(new CDigitalZoomMgr())
    , m_streams(m_context, m_presenter, m_counter, CCellStreams::Surface_t(), this)
    , m_nUseType(nUseType)
    , m_ivs([this](int nWnd) { return GetLiveWndInfo(nWnd); },
            [this] { return m_pSmartVideoWnd->GetWndVideoSelected(); }, m_services)
{
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetUpStreams();
    SetUpGridGestures();
    SetUpPtz();
    SetUpSoundAndTalk();
    SetUpRecording();
    SetUpTourAndOverlays();
    SetUpMenu();
    ConnectFeatureSignals();
}

void QRealMonitorWnd::SetUpStreams()
{
    qRegisterMetaType<std::shared_ptr<Lumora::CPreviewParam>>("std::shared_ptr<Lumora::CPreviewParam>");
    CCellStreams::Surface_t surface;
    surface.hwnd = [this](int nWnd) { return GetWndHwnd(nWnd); };
    surface.background = [this](int nWnd, bool bDefault) { SetCellBackground(nWnd, bDefault); };
    surface.clearLines = [this](int nWnd) { ClearWndLines(nWnd); };
    surface.smartTrackOff = [this](int nWnd) { SetSmartTrackOpen(false, nWnd); };
    surface.reopen = [this](const CCellStreams::OpenRequest_t& request, int nWnd) {
        return OpenVideo(request.strChannelId, request.nStreamType, request.nParam, nWnd, true, request.bAudio,
                         request.strDisplayCode, request.bRoute, request.strRoute1, request.strRoute2,
                         request.strRoute3, request.bVideoFlag);
    };
    m_streams.SetSurface(surface);
    // The order in which the features follow a cell's stream; CCellStreams says why.
    for (ICellStreamListener* pFeature : std::initializer_list<ICellStreamListener*>{
             &m_localRecord, &m_quickPlayback, &m_remoteRecord, m_pDigitalZoom.get(), &m_videoLock, &m_talk, &m_fisheye,
             &m_sound, &m_ivs, &m_splitTrace})
        m_streams.AddListener(pFeature);
    // Emitted on the host's player threads.
    connect(this, SIGNAL(SignalNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam>)), this,
            SLOT(OnNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam>)), Qt::QueuedConnection);
    connect(this, SIGNAL(sgnIFrameNotify(int)), this, SLOT(OnIFrameNotify(int)), Qt::QueuedConnection);
}

void QRealMonitorWnd::SetUpGridGestures()
{
    connect(&m_showTimer, SIGNAL(timeout()), this, SLOT(OnShowTimerOut()));
    connect(this, SIGNAL(sgnSWDbClicked(int, int, int)), this, SLOT(OnDoubleClickWnd(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnClick(int, int, int)), this, SLOT(OnVideoWndClick(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(sngLBtnDownClick(int, int, int)), this, SLOT(OnLDownClick(int, int, int)));
    connect(m_pSmartVideoWnd, SIGNAL(SignalMainCall(int, QString, QString)), this,
            SIGNAL(SignalMainCall(int, QString, QString)));
    connect(m_pSmartVideoWnd, SIGNAL(SignalLMouseRelease(int, QString)), this, SLOT(OnMouseRelease(int, QString)));
    connect(m_pSmartVideoWnd, SIGNAL(sgnDBClick(int, int, int, int)), this, SLOT(OnSWDBClicked(int, int, int, int)));
    // Split trace: editing a region by dragging in the cell.
    connect(m_pSmartVideoWnd, SIGNAL(SignalSplitTraceMouseMove(int, int, int, int, int, bool)), this,
            SLOT(OnSplitTraceMouseMove(int, int, int, int, int, bool)));
    m_pSmartVideoWnd->installEventFilter(this);
}

void QRealMonitorWnd::SetUpPtz()
{
    qRegisterMetaType<std::shared_ptr<Mekan::CPtzParam>>("std::shared_ptr<Mekan::CPtzParam>");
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
    connect(this, &QBasePlayWnd::sgnScreenFoucsChanged, m_pPtz, [this] { m_pPtz->QuerySelectedPrePoints(); });
    connect(this, &QRealMonitorWnd::SignalVideoStateResult, m_pPtz, [this](QString, bool bOpen) {
        if (bOpen)
            m_pPtz->QuerySelectedPrePoints();
    });
}

void QRealMonitorWnd::SetUpSoundAndTalk()
{
    // The talk service's thread hands its results over queued; they name this window as their requester.
    qRegisterMetaType<std::shared_ptr<Vocel::CAudioTalkManagerParam>>("std::shared_ptr<Vocel::CAudioTalkManagerParam>");
    m_talk.SetCallbackTag(this);
    connect(this, SIGNAL(signalNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam>)), this,
            SLOT(OnNotifyTalkState(std::shared_ptr<Vocel::CAudioTalkManagerParam>)), Qt::QueuedConnection);
}

void QRealMonitorWnd::SetUpRecording()
{
    // Device recording results come from the device-function service's thread.
    qRegisterMetaType<std::shared_ptr<Mekan::CDeviceFunctionParam>>("std::shared_ptr<Mekan::CDeviceFunctionParam>");
    connect(this, SIGNAL(SignalNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam>)), this,
            SLOT(OnNotifyDeviceFunctionState(std::shared_ptr<Mekan::CDeviceFunctionParam>)), Qt::QueuedConnection);
}

void QRealMonitorWnd::SetUpTourAndOverlays()
{
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<Lvw::Change_WndInfo_t>("Lvw::Change_WndInfo_t");
    qRegisterMetaType<std::map<int, Lvw::WndChannel_Info_t>>("std::map<int,Lvw::WndChannel_Info_t>");
    CCellTour::Hooks_t tourHooks;
    tourHooks.division = [this] { return m_pSmartVideoWnd->GetDivision(); };
    tourHooks.closeAll = [this] { CloseAllVideo(0); };
    tourHooks.stopped = [this] { emit sgnTourStopped(); };
    tourHooks.notice = [this](const QString& strText) { m_context.Notice(strText); };
    tourHooks.viewFinder = [this] { return TourViewFinder(); };
    m_pTour.reset(new CCellTour(m_services, this, tourHooks));
    WatchRights();
}

void QRealMonitorWnd::SetUpMenu()
{
    // The channels handed to the playback module; the colour panel of "Video Adjust", hidden until asked for.
    qRegisterMetaType<std::vector<QString>>("std::vector<QString>");
    m_pColorAdjust = new Velmo::CVideoColorAdjustCtrl(this);
    m_pColorAdjust->hide();
    connect(m_pColorAdjust, SIGNAL(SignalColorValueChange(int, int, int, int)), this,
            SLOT(OnColorValueChange(int, int, int, int)));
}

void QRealMonitorWnd::ConnectFeatureSignals()
{
    // The cells' stream life.
    connect(&m_streams, &CCellStreams::sgnRealStreamResult, this, &QRealMonitorWnd::sgnRealStreamResult);
    connect(&m_streams, &CCellStreams::sgnOnStreamRunState, this, &QRealMonitorWnd::sgnOnStreamRunState);
    connect(&m_streams, &CCellStreams::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_streams, &CCellStreams::sgnRealMonitorFirstStream, this, &QRealMonitorWnd::sgnRealMonitorFirstStream);
    connect(&m_streams, &CCellStreams::sgnRealMonitorCloseStream, this, &QRealMonitorWnd::sgnRealMonitorCloseStream);
    connect(&m_streams, &CCellStreams::sgnRealStreamCloseResult, this, &QRealMonitorWnd::sgnRealStreamCloseResult);
    connect(&m_streams, &CCellStreams::SignalVideoStateResult, this, &QRealMonitorWnd::SignalVideoStateResult);
    connect(&m_streams, &CCellStreams::sgnDealWithStreamResult, this, &QRealMonitorWnd::sgnDealWithStreamResult);
    connect(&m_streams, &CCellStreams::sgnDealWithFirstStreamOccur, this,
            &QRealMonitorWnd::sgnDealWithFirstStreamOccur);
    connect(&m_streams, &CCellStreams::sgnCloseVideoWnd, this, &QRealMonitorWnd::sgnCloseVideoWnd);
    connect(&m_streams, &CCellStreams::sgnAddChannelToHistory, this, &QRealMonitorWnd::sgnAddChannelToHistory);
    connect(&m_streams, &CCellStreams::sgnOpenFaceMonitor, this, &QRealMonitorWnd::sgnOpenFaceMonitor);
    connect(&m_streams, &CCellStreams::sgnCloseFaceMonitor, this, &QRealMonitorWnd::sgnCloseFaceMonitor);
    connect(&m_streams, &CCellStreams::SignalUpdateViewTreeIcon, this, &QRealMonitorWnd::SignalUpdateViewTreeIcon);
    connect(&m_streams, &CCellStreams::SignalInstancePlayBack, this, &QRealMonitorWnd::SignalInstancePlayBack);
    connect(&m_streams, &CCellStreams::SignalFirstDataParse, this, &QRealMonitorWnd::SignalFirstDataParse);
    connect(&m_streams, &CCellStreams::sgnIFrameNotify, this, &QRealMonitorWnd::sgnIFrameNotify);
    connect(&m_streams, &CCellStreams::sgnCellShown, this, [this](int nWnd) { emit sgnWndClick(nWnd, 0, 0); });
    // Sound, talk, snapshots, recording, quick playback, lock.
    connect(&m_sound, &CCellSound::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_talk, &CCellTalk::sgnStartTalkResult, this, &QRealMonitorWnd::sgnStartTalkResult);
    connect(&m_talk, &CCellTalk::sgnStopTalkResult, this, &QRealMonitorWnd::sgnStopTalkResult);
    connect(&m_talk, &CCellTalk::sgnReStartTalkResult, this, &QRealMonitorWnd::sgnReStartTalkResult);
    connect(&m_talk, &CCellTalk::sgnTalkStreamException, this, &QRealMonitorWnd::sgnTalkStreamException);
    connect(&m_talk, &CCellTalk::sgnTalkStreamTimeOut, this, &QRealMonitorWnd::sgnTalkStreamTimeOut);
    connect(&m_talk, &CCellTalk::sgnHandleStartTalkResult, this, &QRealMonitorWnd::sgnHandleStartTalkResult);
    connect(&m_talk, &CCellTalk::sgnHandleStopTalkResult, this, &QRealMonitorWnd::sgnHandleStopTalkResult);
    connect(&m_talk, &CCellTalk::sgnHandleTalkStreamTimeOut, this, &QRealMonitorWnd::sgnHandleTalkStreamTimeOut);
    connect(&m_capture, &CLiveCapture::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_capture, &CLiveCapture::sgnShowPictureNotify, this, &QRealMonitorWnd::sgnShowPictureNotify);
    connect(&m_capture, &CLiveCapture::sgnSupCapSuccessNotify, this, &QRealMonitorWnd::sgnSupCapSuccessNotify);
    connect(&m_localRecord, &CLiveLocalRecord::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_localRecord, &CLiveLocalRecord::sgnShowRecordNotify, this, &QRealMonitorWnd::sgnShowRecordNotify);
    connect(&m_quickPlayback, &CLiveQuickPlayback::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_quickPlayback, &CLiveQuickPlayback::SignalInstancePlayBack, this,
            &QRealMonitorWnd::SignalInstancePlayBack);
    connect(&m_videoLock, &CCellVideoLock::sgnshowNotify, this, &QRealMonitorWnd::sgnshowNotify);
    connect(&m_videoLock, &CCellVideoLock::sgnLockVideoFailed, this, &QRealMonitorWnd::sgnLockVideoFailed);
    connect(&m_videoLock, &CCellVideoLock::sgnLockVideoNotify, this, &QRealMonitorWnd::sgnLockVideoNotify);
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
    if (nUseType == 3)
        m_pSmartVideoWnd->setWndVideoLineShow(true);
}

int QRealMonitorWnd::Init(int nWndCount)
{
    const int nRet = QBasePlayWnd::Init(nWndCount);
    if (nRet != 0)
        return nRet;
    SetCellBackground(0, true);
    return 0;
}

int QRealMonitorWnd::InitLogic(Orvex::CInterfaceSetManager* pManager)
{
    if (pManager == nullptr)
        return -4;
    // Previews go back to the service that made them: a new preview service takes over empty cells only.
    if (m_services.Previews() && m_services.Previews() != pManager->GetPreviewManagerExternal())
        CloseAllVideo(0);
    m_services.UnRegisterObserver(this);
    m_services.Take(pManager);
    m_services.RegisterObserver(this);
    Mekan::CDeviceFunctionManagerExternal* pDeviceFunction = m_services.DeviceFunction();
    m_pPtz->Attach(pDeviceFunction ? pDeviceFunction->GetPtz() : nullptr, this);
    TakeLocalRecordRight();
    m_pRightsWatch->Attach(m_services.Login());
    m_quickPlayback.Attach();
    AttachFisheyeRealizer(Velmo::CFisheyeRealizer::Instance());
    m_splitTrace.LoadLayouts();
    if (m_pOwnRClickAction != nullptr)
        m_pOwnRClickAction->SetInterfaceSet(pManager);
    return 0;
}

// ---- local and device recording ----

void QRealMonitorWnd::WatchRights()
{
    m_pRightsWatch = new CRightsWatch(this);
    connect(
        m_pRightsWatch, &CRightsWatch::sgnRightsChanged, this, [this] { TakeLocalRecordRight(); },
        Qt::QueuedConnection);
}

void QRealMonitorWnd::TakeLocalRecordRight()
{
    const int nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    bool bAllowed = false;
    if (nClientType == 3 || nClientType == 4)
        bAllowed = Velmo::PluginJump_Param::GetLightModuleRight("Fetchora");
    else if (m_services.Login() != nullptr)
        bAllowed = m_services.Login()->GetMenuRightExist(std::string("vsl_") + "002005");
    m_localRecord.SetAllowed(bAllowed);
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd)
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
    const int nWnd = m_quickPlayback.TakePendingCell();
    if (nWnd >= 0)
        m_quickPlayback.Toggle(nWnd);
}

void QRealMonitorWnd::NotifyPlayBackCapturePicture(int iResult, const Revana::CPlaybackParam::PictureInfo_t& info,
                                                   QString /*strChannelId*/)
{
    m_quickPlayback.OnCapturePicture(iResult, info);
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
    if (pParam)
        m_remoteRecord.OnResult(*pParam);
}

int QRealMonitorWnd::Uninit()
{
    m_showTimer.stop();
    m_pTour->Release();
    // Every cell closes, finishing what it does; then the features let go of the window's services.
    m_streams.CloseWindow();
    // Closing completed the cells' recordings; their results wait queued for the quick playback and the
    // window. They are taken now, while the services that catalogue and announce them are still here.
    QCoreApplication::sendPostedEvents(&m_quickPlayback, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_services.UnRegisterObserver(this);
    m_pRightsWatch->Detach();
    m_pPtz->Detach(this);
    AttachFisheyeRealizer(nullptr);
    m_services.Forget();
    return QBasePlayWnd::Uninit();
}

void QRealMonitorWnd::SetModuleName(const QString& strModuleName)
{
    m_strModuleName = strModuleName;
    m_streams.SetModuleName(strModuleName);
}

void QRealMonitorWnd::SetCmsConnected(bool bConnected)
{
    m_bOperEnabled = bConnected;
}

int QRealMonitorWnd::SetReopen4KSplit(bool bReopen)
{
    m_streams.SetReopen4KSplit(bReopen);
    return 0;
}

void QRealMonitorWnd::AddRangeSelectChannel(const QString& strChannelId)
{
    m_streams.AddRangeSelectChannel(strChannelId);
}

void QRealMonitorWnd::AddSimPtzChannel(const QString& strChannelId)
{
    m_streams.AddSimPtzChannel(strChannelId);
}

void QRealMonitorWnd::AddFaceMonitorChannel(const QString& strChannelId, long nSession)
{
    m_streams.AddFaceMonitorChannel(strChannelId, nSession);
}

// ---- opening and closing (the work is CCellStreams's) ----

namespace {

CCellStreams::OpenRequest_t MakeRequest(const QString& strChannelId, int iStreamType, int nParam, bool bAudio,
                                        const QString& strDisplayCode, bool bRoute, const QString& strRoute1,
                                        const QString& strRoute2, const QString& strRoute3, bool bVideoFlag)
{
    CCellStreams::OpenRequest_t request;
    request.strChannelId = strChannelId;
    request.nStreamType = iStreamType;
    request.nParam = nParam;
    request.bAudio = bAudio;
    request.strDisplayCode = strDisplayCode;
    request.bRoute = bRoute;
    request.strRoute1 = strRoute1;
    request.strRoute2 = strRoute2;
    request.strRoute3 = strRoute3;
    request.bVideoFlag = bVideoFlag;
    return request;
}

} // namespace

int QRealMonitorWnd::OpenVideo(QString strChannelId, int iStreamType, int nParam, int nWnd, bool /*bFlagA*/,
                               bool bAudio, QString strDisplayCode, bool bRoute, QString strRoute1, QString strRoute2,
                               QString strRoute3, bool bVideoFlag)
{
    return m_streams.Open(MakeRequest(strChannelId, iStreamType, nParam, bAudio, strDisplayCode, bRoute, strRoute1,
                                      strRoute2, strRoute3, bVideoFlag),
                          nWnd);
}

int QRealMonitorWnd::OpenVideoByWId(QString strChannelId, int iStreamType, int nWnd, int nParam, Velmo::NativeWnd hWnd,
                                    bool /*bFlagA*/, bool bAudio, QString strDisplayCode, bool bRoute,
                                    QString strRoute1, QString strRoute2, QString strRoute3, bool bVideoFlag)
{
    return m_streams.OpenOnSurface(MakeRequest(strChannelId, iStreamType, nParam, bAudio, strDisplayCode, bRoute,
                                               strRoute1, strRoute2, strRoute3, bVideoFlag),
                                   nWnd, hWnd);
}

int QRealMonitorWnd::OpenVideoSimple(QString strChannelId, int nArgA, int nArgB, int nParam, int nWnd)
{
    return m_streams.OpenById(strChannelId, nArgA, nArgB, nParam, nWnd);
}

int QRealMonitorWnd::CloseVideoByWId(int nWnd, int nReason)
{
    return m_streams.Close(nWnd, nReason);
}

int QRealMonitorWnd::CloseAllVideo(int nReason)
{
    return m_streams.CloseAll(nReason);
}

// ---- records ----

WndChannel_Info_t* QRealMonitorWnd::GetLiveWndInfo(int nWnd) const
{
    return static_cast<WndChannel_Info_t*>(GetWndInfo(nWnd));
}

WndChannel_Info_t* QRealMonitorWnd::GetWndInfoByHandle(int iObjectHandle) const
{
    return m_cells.ByPreviewHandle(iObjectHandle);
}

int QRealMonitorWnd::GetWndInfoByHandle(int iObjectHandle, WndChannel_Info_t& info) const
{
    const WndChannel_Info_t* pInfo = GetWndInfoByHandle(iObjectHandle);
    if (pInfo == nullptr)
        return -1;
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
    return CopyWndInfo(pInfo, GetWndInfo(nWnd));
}

// ---- cell toolbar ----

Velmo::CVideoWndToolBar* QRealMonitorWnd::CreateVideoWndToolBar()
{
    const int nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    const std::vector<int> vecId = CCellToolBarRules::ButtonIds(m_nUseType, nClientType);
    if (vecId.empty())
        return nullptr;
    auto* pBar = new CRealMonitorWndToolBar();
    pBar->SetClientType(nClientType);
    pBar->InitButtons(vecId);
    pBar->InitStyle();
    pBar->SetButtonVisible(CCellToolBarRules::Btn_Confirm, false);
    return pBar;
}

void QRealMonitorWnd::UpdateVideoWndToolBar(Velmo::CVideoWndToolBar* pBar)
{
    auto* pLiveBar = qobject_cast<CRealMonitorWndToolBar*>(pBar);
    if (pLiveBar == nullptr)
        return;
    m_pLastToolBar = pBar;
    CCellToolBarUpdater::Sources_t sources;
    sources.nClientType = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType();
    sources.fnPlaybackRunning = [this](int nWnd) { return m_quickPlayback.IsRunning(nWnd); };
    sources.fnPlaybackRecording = [this](int nWnd) { return m_quickPlayback.IsRecording(nWnd); };
    m_toolBarSwitches.bOperEnabled = m_bOperEnabled;
    sources.fnPicSearchRight = [this] { return CPicSearchRight::IsHeld(m_services.Login()); };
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
    if (pButton == nullptr || !pButton->isDown())
        return;
    auto pConnection = std::make_shared<QMetaObject::Connection>();
    *pConnection = connect(pButton, &QAbstractButton::released, this, [this, nWnd, pConnection] {
        disconnect(*pConnection);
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
    const bool options[CLiveCapture::Opt_Count] = {bFlag1, bFlag2, bFlag3, bFlag4, bFlag5};
    return m_capture.CapturePicture(nWnd, options);
}

int QRealMonitorWnd::ContinueCapture(int nWnd)
{
    return m_capture.ContinueCapture(nWnd);
}

void QRealMonitorWnd::OnVideoWndCloseClicked(int nWnd)
{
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
        if (m_pOwnRClickAction == nullptr) {
            m_pOwnRClickAction = new QRMRClickAction(this, nullptr, true, false);
            m_pOwnRClickAction->SetWnd(this);
            m_pOwnRClickAction->SetInterfaceSet(m_services.Registry());
        }
        pAction = m_pOwnRClickAction;
    }
    if (m_pRClickAction != nullptr && m_pRClickAction != pAction)
        disconnect(m_pSmartVideoWnd, SIGNAL(sgnRClick(int, int, int)), m_pRClickAction, nullptr);
    m_pRClickAction = pAction;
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
    return m_pDigitalZoom->Move(pInfo->hWnd, nLeft, nTop, nRight, nBottom);
}

int QRealMonitorWnd::OnWndRangeSelect(int nWnd, int nLeft, int nTop, int nRight, int nBottom)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr)
        return -1;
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
    m_streams.ShowCellText(nWnd, strText);
}

int QRealMonitorWnd::SetWndAlarmConfirm(int nWnd, const QString& strCode, int nKind, const QString& strText,
                                        qint64 nValue)
{
    WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
    if (pInfo == nullptr || nWnd >= m_pSmartVideoWnd->GetSmartWndVideoNum())
        return -1;
    // The alarm's toolbar replaces the hover toolbar of the cell under the pointer.
    if (nWnd == m_pSmartVideoWnd->GetWndVideoPoint() && !pInfo->bAlarmConfirm)
        m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
    pInfo->bAlarmConfirm = true;
    pInfo->strBindChannelId = strCode;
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
    if (nWnd == m_pSmartVideoWnd->GetWndVideoPoint())
        m_pSmartVideoWnd->UpdateToolBar(nWnd);
    else
        m_pSmartVideoWnd->SetToolBarVisible(nWnd, false);
    return 0;
}

int QRealMonitorWnd::ShowToolBar(int nWnd, bool bShow)
{
    if (!m_bToolBarOnHover)
        return -1;
    m_nHoverWnd = nWnd;
    if (bShow) {
        m_pPtz->OnHoverEnter();
        m_showTimer.start(kShowTimerMs);
    } else {
        SetToolBarTitle(nWnd);
        m_showTimer.stop();
    }
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWnd);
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
    if (nWnd == m_nPressedWnd)
        m_nPressedWnd = -1;
}

// ---- right-click menu ----

QWndRClickAction* QRealMonitorWnd::GetRClickAction() const
{
    return qobject_cast<QWndRClickAction*>(m_pRClickAction);
}

void QRealMonitorWnd::SetSuperviseCaptureEntry(bool bAllowed)
{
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
    case 0: return 40;
    case 1: return 200;
    case 2: return 120;
    default: return m_nUserDefinePlayValue;
    }
}

int QRealMonitorWnd::SetPlayStreamMode(int nWnd, int nMode)
{
    const WndChannel_Info_t* pInfo = IsValidWnd(nWnd) ? GetLiveWndInfo(nWnd) : nullptr;
    if (pInfo == nullptr)
        return -4;
    if (pInfo->pPreview == nullptr)
        return -3;
    if (pInfo->pPreview->GetPlayStreamMode() == nMode)
        return 0;
    if (!pInfo->pPreview->SetPlayStreamMode(nMode, PlayModeValue(nMode))) {
        LVW_LOG("Lvw::QRealMonitorWnd::SetPlayStreamMode", LiveLogError, "cell %d: play mode %d refused", nWnd, nMode);
        return -3;
    }
    return 0;
}

int QRealMonitorWnd::VideoAdjust(int nWnd)
{
    const WndChannel_Info_t* pInfo = IsValidWnd(nWnd) ? GetLiveWndInfo(nWnd) : nullptr;
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -4;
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
    Notify(pParam);
}

void QRealMonitorWnd::Notify(const std::shared_ptr<Orvex::BaseParam>& pParam)
{
    if (pParam && pParam->GetBusiness() == Orvex::Business_PreviewTour) {
        const auto pTourParam = std::dynamic_pointer_cast<Lumora::CPreviewTourParam>(pParam);
        if (pTourParam && m_pTour->IsOwnEvent(*pTourParam))
            EmitTourStep(*pTourParam);
        return;
    }
    if (pParam && pParam->GetBusiness() == Orvex::Business_DeviceFunction) {
        const auto pPtzParam = std::dynamic_pointer_cast<Mekan::CPtzParam>(pParam);
        if (m_pPtz->IsOwnFailure(pPtzParam))
            emit sgnNotifPtzSiteFailResult(pPtzParam);
        m_pPtz->TakePrePoints(pPtzParam);
        if (auto pRecordParam = std::dynamic_pointer_cast<Mekan::CDeviceFunctionParam>(pParam))
            emit SignalNotifyDeviceFunctionState(pRecordParam);
        return;
    }
    if (pParam && pParam->GetBusiness() == Orvex::Business_Talk) {
        const auto pTalkParam = std::dynamic_pointer_cast<Vocel::CAudioTalkManagerParam>(pParam);
        if (pTalkParam && pTalkParam->GetCallbackState() == static_cast<void*>(this))
            emit signalNotifyTalkState(pTalkParam);
        return;
    }
    if (!pParam || pParam->GetBusiness() != Orvex::Business_Preview)
        return;
    std::shared_ptr<Lumora::CPreviewParam> pPreviewParam = std::dynamic_pointer_cast<Lumora::CPreviewParam>(pParam);
    if (!pPreviewParam)
        return;
    emit SignalNotifyPreviewState(pPreviewParam);
}

void QRealMonitorWnd::OnNotifyPreviewState(std::shared_ptr<Lumora::CPreviewParam> pParam)
{
    if (!pParam || m_streams.OnPreviewEvent(*pParam))
        return;
    const int nResult = pParam->GetEventResult();
    const int nHandle = pParam->GetObjectHandle();
    switch (pParam->GetEventType()) {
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
    case Lumora::CPreviewParam::Event_RecordStart:
    case Lumora::CPreviewParam::Event_RecordStop:
    case Lumora::CPreviewParam::Event_RecordFileFailed:
    case Lumora::CPreviewParam::Event_RecordInfo: m_localRecord.OnPreviewResult(*pParam); break;
    default:
        // Other results belong to no feature of this window.
        break;
    }
}

// ---- stream results (the work is CCellStreams's) ----

void QRealMonitorWnd::NotifyGetStreamResult(int nResult, int nObjectHandle, const QString& strIp, int nPort,
                                            int nUserError, bool bForceMain)
{
    m_streams.OnStreamResult(nResult, nObjectHandle, strIp, nPort, nUserError, bForceMain);
}

void QRealMonitorWnd::NotifyCloseStreamResult(int nResult, int nObjectHandle, const QString& /*strCodeId*/)
{
    m_streams.OnCloseResult(nResult, nObjectHandle);
}

void QRealMonitorWnd::NotifyStreamRunState(int nResult, int nObjectHandle)
{
    m_streams.OnStreamLost(nResult, nObjectHandle);
}

void QRealMonitorWnd::NotifyStreamRequesting(int nObjectHandle)
{
    m_streams.OnRequesting(nObjectHandle);
}

void QRealMonitorWnd::NotifyFirstStreamOccur(int nResult, int nObjectHandle)
{
    m_streams.OnFirstStream(nResult, nObjectHandle);
}

void QRealMonitorWnd::NotifyRequestTimeout(int nObjectHandle)
{
    m_streams.OnRequestTimeout(nObjectHandle);
}

void QRealMonitorWnd::NotifyStreamStopped(int nObjectHandle)
{
    m_streams.OnStreamStopped(nObjectHandle);
}

void QRealMonitorWnd::NotifyHandleChanged(int nObjectHandle)
{
    m_streams.OnHandleChanged(nObjectHandle);
}

void QRealMonitorWnd::NotifyNoDeviceRight(int nObjectHandle)
{
    m_streams.OnNoDeviceRight(nObjectHandle);
}

// ---- devices and channels coming and going ----

void QRealMonitorWnd::OnDevicesRemoved(const QStringList& listDeviceId)
{
    m_streams.RemoveCellsOf(listDeviceId, true, tr("Device has been removed"));
}

void QRealMonitorWnd::OnChannelsRemoved(const QStringList& listChannelId)
{
    m_streams.RemoveCellsOf(listChannelId, false, tr("Chnl has been removed"));
}

void QRealMonitorWnd::OnDevicesAndChannelsRemoved(const QStringList& listDeviceId, const QStringList& listChannelId)
{
    OnDevicesRemoved(listDeviceId);
    OnChannelsRemoved(listChannelId);
}

int QRealMonitorWnd::ReopenDeviceVideo(const QString& strDeviceId)
{
    return m_streams.ReopenDevice(strDeviceId);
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
    WndChannel_Info_t* pInfo = GetWndInfoByHandle(static_cast<int>(nObjectHandle));
    if (pInfo == nullptr)
        return;
    pInfo->nStreamManufacture = iStreamManufacture;
    ApplyAudioState(pInfo->nWndIndex);
    ApplyIvsConfig(pInfo->nWndIndex);
}

CTourViewResolver::FindView QRealMonitorWnd::TourViewFinder() const
{
    if (m_fnFindView)
        return m_fnFindView;
    // The lookup runs on the thread pool: it holds the directory, not the window.
    Quorin::CGroupManagerExternal* pGroups = m_services.Groups();
    return [pGroups](const QString& strCode, Lumora::TourView_t& view) { return FindTourView(pGroups, strCode, view); };
}

bool QRealMonitorWnd::FindTourView(Quorin::CGroupManagerExternal* pGroups, const QString& strCode,
                                   Lumora::TourView_t& view)
{
    Quorin::View_Node node;
    if (pGroups == nullptr || !pGroups->GetViewInfoByCode(strCode.toStdString(), node))
        return false;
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
    return m_fisheye.GetFishEyeFrameParm(nWnd) == 0;
}

void QRealMonitorWnd::OnWndResize(int nWndNum)
{
    const WndChannel_Info_t* pInfo = GetLiveWndInfo(nWndNum);
    if (pInfo != nullptr && pInfo->bFishOpen && pInfo->nFishShowMode != 0)
        m_fisheye.GetFishEyeFrameParm(nWndNum);
    m_splitTrace.OnCellResized(nWndNum);
}

} // namespace Lvw
