/*
 * Runs each live cell's preview stream through its life: opening onto the cell's native surface,
 * closing, reopening after its device returns, exchanging the stream type, and turning the
 * player's asynchronous preview events into grid states, texts and signals. A cell's
 * WndChannel_Info_t record holds the preview and its object handle. Events find the record by that
 * handle, so the handle must be refreshed whenever the player issues a new one. Registered
 * listeners are called at each step in registration order, with the preview counter given back
 * before they let go of a stream. Throughout, the presenter's picture keeping decides whether
 * texts and backgrounds are touched.
 */
#include "livevideo/CCellStreams.h"

#include <QTimer>

#include "idrel/CLoginManagerExternal.h"
#include "livevideo/CCellContext.h"
#include "livevideo/CCellStatePresenter.h"
#include "livevideo/CLiveCellTable.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CPreviewCounter.h"
#include "livevideo/ICellStreamListener.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewParam.h"
#include "quorin/CGroupManagerExternal.h"
#include "velmo/CErrorCode.h"
#include "velmo/CSmartVideoWnd.h"

namespace Lvw {

namespace {

const int kStreamMain = 1;
const int kChannelTypeEncoder = 1;
const int kChannelKindFlag = 1;
const int kDeviceTypeFlagged = 1012;
// With this close reason and the record's alarm-confirm flag set, Close keeps the record's stream
// fields.
const int kCloseReasonAlarmConfirm = 5;
// Delay before the batch of cells collected after first pictures is handled: one second.
const int kReopenDelayMs = 1000;
const int kStreamStateLost = 2;
const int kStreamStateTimeout = 3;

// The player and the grid name a cell's surface by the same handle.
Lumora::NativeHandle NativeHandleOf(Velmo::NativeWnd hWnd)
{
    // Returned unchanged; both sides take the same handle type.
    return hWnd;
}

} // namespace

CCellStreams::CCellStreams(const CCellContext& context, const CCellStatePresenter& presenter, CPreviewCounter& counter,
                           Surface_t surface, QObject* pParent)
    : QObject(pParent)
    , m_context(context)
    , m_presenter(presenter)
    , m_counter(counter)
    , m_surface(std::move(surface))
{
    // The first-picture handling runs as a slot of this object's own signal. With Qt's default
    // connection it runs directly when emitted on this object's thread and is queued from any
    // other thread.
    connect(this, &CCellStreams::sgnDealWithFirstStreamOccur, this, &CCellStreams::OnFirstStreamShown);
}

CCellStreams::~CCellStreams() = default;

void CCellStreams::AddListener(ICellStreamListener* pListener)
{
    // Null pointers are ignored, but duplicates are not: a listener added twice is called twice.
    // The vector holds raw pointers, which the default destructor does not delete.
    if (pListener != nullptr)
        m_vecListener.push_back(pListener);
}

void CCellStreams::ForEachListener(const std::function<void(ICellStreamListener&)>& fnCall)
{
    // Listeners are called in the order they were added.
    for (ICellStreamListener* pListener : m_vecListener)
        fnCall(*pListener);
}

bool CCellStreams::KeepPicture() const
{
    return m_presenter.IsKeepPicture();
}

// ---- opening ----

int CCellStreams::Open(const OpenRequest_t& request, int nWnd)
{
    if (m_context.Services().Login() == nullptr)
        return -4;
    // A cell index that does not resolve gives -4 before any surface is looked up.
    nWnd = m_context.Resolve(nWnd);
    if (nWnd < 0)
        return -4;
    const Velmo::NativeWnd hWnd = m_surface.hwnd(nWnd);
    if (hWnd == nullptr)
        return -4;
    // Any nonzero result skips the grid work below, including the -1 of a non-encoder channel
    // whose preview stays attached to the record.
    const int nRet = OpenOnSurface(request, nWnd, hWnd);
    if (nRet != 0)
        return nRet;

    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    pGrid->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayRequesting);
    // With picture keeping on, the last text and background stay until the first picture replaces
    // them.
    if (!KeepPicture()) {
        pGrid->SetWndVideoText(nWnd, QString());
        m_surface.background(nWnd, false);
    }
    pGrid->update(pGrid->GetWndFrameRegion(nWnd));

    // The three per-channel sets are keyed by UTF-8 bytes. A channel listed in them gets range
    // select, simulated PTZ or face monitoring again at every opening.
    const QByteArray strId = request.strChannelId.toUtf8();
    if (m_setRangeSelect.contains(strId))
        pGrid->EnableRangeSelect(nWnd, true);
    if (m_setSimPtz.contains(strId))
        pGrid->EnableSimulatePTZ(nWnd, true);
    if (m_mapFaceMonitor.contains(strId))
        emit sgnOpenFaceMonitor(request.strChannelId);
    return 0;
}

Lumora::CPreviewExternal* CCellStreams::MakePreview(const QString& strChannelId,
                                                    const std::function<void(Lumora::CPreviewExternal&)>& fnSetUp)
{
    // A null from the service ends the opening with -1 in the callers.
    Lumora::CPreviewExternal* pPreview = m_context.Services().CreatePreview();
    if (pPreview == nullptr)
        return nullptr;
    // The setup runs before OpenVideo, so the route and video parameters are in place when the
    // request starts.
    fnSetUp(*pPreview);
    const int nOpen = pPreview->OpenVideo();
    // The channel goes into history whether OpenVideo succeeds or fails, since the signal comes
    // before the check.
    emit sgnAddChannelToHistory(strChannelId);
    // Only a negative result counts as failure; 0 or a positive result keeps the preview.
    if (nOpen < 0) {
        LVW_LOG("Lvw::CCellStreams::MakePreview", LiveLogError, "OpenVideo of %s failed: %d",
                strChannelId.toUtf8().constData(), nOpen);
        // A failed preview is destroyed here, so callers only ever receive a working one or null.
        m_context.Services().DestroyPreview(pPreview);
        return nullptr;
    }
    return pPreview;
}

void CCellStreams::AttachRecord(WndChannel_Info_t& info, Lumora::CPreviewExternal* pPreview, int nWnd,
                                Velmo::NativeWnd hWnd, int nParam, const QString& strChannelId)
{
    // Only these fields are overwritten; audio, stream type and the rest are set by each caller
    // afterwards.
    info.pPreview = pPreview;
    info.nWndIndex = nWnd;
    info.nParam = nParam;
    info.hWnd = hWnd;
    info.strChannelId = strChannelId;
    info.strDeviceId = m_context.Services().DeviceIdOfChannel(strChannelId);
    // The handle is copied at once so that ByHandle finds this record for the earliest events of
    // the stream.
    info.nObjectHandle = pPreview->GetObjectHandle();
    info.bTalking = false;
    info.bLocked = false;
    info.nStreamState = 0;
    // The counter takes the stream only when a successful stream result arrives.
    info.bPreviewCounted = false;
}

int CCellStreams::OpenOnSurface(const OpenRequest_t& request, int nWnd, Velmo::NativeWnd hWnd)
{
    static const char* const kFunction = "Lvw::CCellStreams::OpenOnSurface";
    const CLiveServices& services = m_context.Services();
    if (services.Groups() == nullptr || services.Login() == nullptr || hWnd == nullptr)
        return -4;
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;

    // An occupied cell is closed first, and Close does its own background and text work. An empty
    // cell is cleared here instead, unless picture keeping is on.
    if (pInfo->pPreview != nullptr || pInfo->IsPlayingBack()) {
        Close(nWnd, 0);
    } else if (!KeepPicture()) {
        m_context.Grid()->SetWndVideoText(nWnd, QString());
        m_surface.background(nWnd, true);
    }

    const std::string strId = request.strChannelId.toStdString();
    Quorin::ChannelInfo channel;
    // A routed request skips the directory lookup.
    const bool bFound = !request.bRoute && services.FindChannel(request.strChannelId, channel);

    Lumora::CPreviewExternal* pPreview = MakePreview(request.strChannelId, [&](Lumora::CPreviewExternal& preview) {
        Lumora::VideoRouteParam route;
        route.bRoute = request.bRoute;
        route.strRoute1 = request.strRoute1.toStdString();
        route.strRoute2 = request.strRoute2.toStdString();
        route.strRoute3 = request.strRoute3.toStdString();
        preview.SetVideoRouteParam(route);
        Lumora::VideoParam video;
        video.strChannelId = strId;
        video.nStreamType = request.nStreamType;
        video.hWnd = NativeHandleOf(hWnd);
        video.strModuleName = m_strModuleName.toStdString();
        video.bVideoFlag = request.bVideoFlag;
        preview.SetVideoParam(video);
    });
    if (pPreview == nullptr)
        return -1;
    // Registered only after OpenVideo succeeded, on a preview that stays.
    pPreview->SetFishInfoCallBack();

    // The record is attached before the encoder check, so even a -1 opening leaves a record that
    // Close can take down.
    AttachRecord(*pInfo, pPreview, nWnd, hWnd, request.nParam, request.strChannelId);
    pInfo->strDisplayCode = request.strDisplayCode;
    pInfo->nStreamType = request.nStreamType;
    pInfo->bAudio = request.bAudio;
    pInfo->bOpenMark = m_bOpenMark;
    pInfo->bRoute = request.bRoute;
    pInfo->strRoute1 = request.strRoute1;
    pInfo->strRoute2 = request.strRoute2;
    pInfo->strRoute3 = request.strRoute3;

    // The stream stays in the cell until it is closed, even when the channel turns out not to fit.
    if (!bFound || channel.nType != kChannelTypeEncoder) {
        LVW_LOG(kFunction, LiveLogInfo, "%s(%s) is not encode channel", channel.strName.c_str(), strId.c_str());
        return -1;
    }
    pInfo->strChannelName = QString::fromStdString(channel.strName);
    pInfo->nChannelExtra = channel.nIndex;
    pInfo->nChnFlags = channel.nFlags;
    // DisplayTypeOf reads this flag first.
    pInfo->bChnFlag = channel.nExtraKind == kChannelKindFlag;
    // DisplayTypeOf turns this bit into display type 2 when the kind flag is not set.
    if (services.IsOnDeviceType(request.strChannelId, kDeviceTypeFlagged))
        pInfo->nChnFlags |= WndChannel_Info_t::kChnFlagDeviceType1012;
    // Listeners hear of the stream only once the channel has proved to be an encoder.
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnStreamAttached(*pInfo); });
    return 0;
}

int CCellStreams::OpenById(const QString& strChannelId, int nStreamType, int nPlayMode, int nParam, int nWnd)
{
    if (m_context.Services().Login() == nullptr)
        return -4;
    nWnd = m_context.Resolve(nWnd);
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;
    // The cell is closed before the surface lookup, so a cell without a surface ends up closed and
    // returns -4.
    if (pInfo->pPreview != nullptr || pInfo->IsPlayingBack())
        Close(nWnd, 0);
    const Velmo::NativeWnd hWnd = m_surface.hwnd(nWnd);
    if (hWnd == nullptr)
        return -4;
    Lumora::CPreviewExternal* pPreview = MakePreview(strChannelId, [&](Lumora::CPreviewExternal& preview) {
        preview.SetPreviewVideoParam(strChannelId.toStdString(), NativeHandleOf(hWnd), nPlayMode, nStreamType,
                                     std::string());
    });
    if (pPreview == nullptr)
        return -1;
    AttachRecord(*pInfo, pPreview, nWnd, hWnd, nParam, strChannelId);
    // Openings by channel id always start with the sound off.
    pInfo->bAudio = false;
    pInfo->bByChannelId = true;
    pInfo->nStreamType = nStreamType;
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnStreamAttached(*pInfo); });
    // Unlike Open, this path writes the requesting text itself and clears the cell's pixmap.
    if (!KeepPicture()) {
        m_surface.background(nWnd, false);
        m_context.Grid()->SetWndVideoText(nWnd, tr("Video Requesting..."));
        m_context.Grid()->ClearWndPixmap(nWnd, true);
    }
    m_context.Grid()->update(m_context.Grid()->GetWndFrameRegion(nWnd));
    return 0;
}

// ---- closing ----

int CCellStreams::Close(int nWnd, int nReason)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    // A -1 here resolves to the cell under the pointer.
    nWnd = m_context.ResolvePointed(nWnd);
    if (nWnd < 0)
        return -4;
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);

    // The toolbar work runs before the record check, so it also happens for a cell without a
    // record.
    pGrid->SetToolBarHeightTo0(nWnd);
    // A cell showing its playback does not get its toolbar fixed.
    if (m_bFixToolBarOnClose && !(pInfo && pInfo->IsPlayingBack())) {
        pGrid->SetToolBarFixed(nWnd);
        pGrid->UpdateToolBar(nWnd);
    }
    if (pInfo == nullptr)
        return -4;

    // Smart tracking at 1 is switched off through the surface callback before the stream goes.
    if (pInfo->nSmartTrack == 1) {
        m_surface.smartTrackOff(nWnd);
        pInfo->nSmartTrack = 0;
    }

    // The name is taken before ResetStream may empty the record's fields.
    const QString strName = pInfo->NameForCount();
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    const bool bHadStream = pPreview != nullptr;
    bool bReportClose = false;
    if (bHadStream) {
        const int nState = pPreview->GetVideoState();
        // For example, a preview still requesting (neither idle nor stopped) reports its close,
        // while an idle one reports only if the counter had taken it.
        bReportClose = (nState != Lumora::VideoState_Idle && nState != Lumora::VideoState_Stopped)
                       || pInfo->bPreviewCounted;
    }
    // The count goes back first: the device recording asks whether any cell still watches the channel.
    // Then every feature finishes its part while the preview is still there (see the order in the header).
    if (bHadStream)
        m_counter.GiveBack(*pInfo);
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnCellClosing(*pInfo); });
    if (bHadStream) {
        if (bReportClose)
            emit sgnCloseVideoWnd(strName);
        // CloseVideo runs before the preview is destroyed. The close result that arrives later
        // carries a handle no record holds, which OnCloseResult allows for.
        pPreview->CloseVideo();
        m_context.Services().DestroyPreview(pPreview);
        // Nulled so that events arriving later for this record fail their preview checks.
        pInfo->pPreview = nullptr;
        LVW_LOG("Lvw::CCellStreams::Close", LiveLogDebug, "cell %d closed %s (reason %d)", nWnd,
                strName.toUtf8().constData(), nReason);
    }
    pInfo->bLocked = false;
    if (!KeepPicture()) {
        m_surface.background(nWnd, true);
        pGrid->SetWndVideoText(nWnd, QString());
        if (bHadStream)
            pGrid->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayClosed);
    }

    if (bHadStream) {
        const QByteArray strId = pInfo->strChannelId.toUtf8();
        // The face monitor closes only when no other cell still shows the channel. take removes
        // the entry, so a later opening of the channel does not reopen it.
        if (!m_mapFaceMonitor.isEmpty() && m_mapFaceMonitor.contains(strId)
            && !m_context.Cells().AnyOtherShows(pInfo->strChannelId, nWnd))
            emit sgnCloseFaceMonitor(m_mapFaceMonitor.take(strId));
        pGrid->SetZoomFlag(nWnd, false);
        emit sgnRealStreamCloseResult(pInfo->strChannelId, nWnd, 1);
    }

    // Close reason 5 with bAlarmConfirm set keeps the record's stream fields. Any other reason, or
    // reason 5 without the flag, resets them.
    if (!(nReason == kCloseReasonAlarmConfirm && pInfo->bAlarmConfirm))
        pInfo->ResetStream();
    pInfo->nSplitTraceMode = 0;
    m_surface.clearLines(nWnd);
    pGrid->SetToolBarVisible(nWnd, false);

    // Once the last cell in use closes, the view flag drops and the tree icon signal fires a
    // single time.
    if (m_bViewOpened && !m_context.Cells().AnyInUse()) {
        m_bViewOpened = false;
        emit SignalUpdateViewTreeIcon();
    }
    return 0;
}

int CCellStreams::CloseAll(int nReason)
{
    // Close also runs on empty cells, so each cell gets its toolbar, background and text reset.
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        Close(nWnd, nReason);
        m_context.Grid()->ResetToolBar(nWnd);
    }
    // Sent once, after every cell is closed.
    emit SignalInstancePlayBack(false);
    return 0;
}

void CCellStreams::CloseWindow()
{
    // Cells are closed before listeners hear of the window closing, so listeners see every cell
    // already closed.
    CloseAll(0);
    ForEachListener([](ICellStreamListener& listener) { listener.OnWindowClosing(); });
    m_setRangeSelect.clear();
    m_setSimPtz.clear();
    m_mapFaceMonitor.clear();
    m_listReopen.clear();
}

// ---- reopening and removal ----

int CCellStreams::ReopenDevice(const QString& strDeviceId)
{
    const CLiveServices& services = m_context.Services();
    if (services.Login() == nullptr)
        return -4;
    // The cell table gets the owner lookup to match lost cells to the returning device.
    const auto ownerOf = [&services](const QString& strChannelId) { return services.DeviceIdOfChannel(strChannelId); };
    for (int nWnd : m_context.Cells().LostCellsOfDevice(strDeviceId, ownerOf)) {
        // Opening closes the cell first, which empties the record: take its values before.
        const WndChannel_Info_t stored = *m_context.Cell(nWnd);
        OpenRequest_t request;
        request.strChannelId = stored.strChannelId;
        request.nStreamType = stored.nStreamType;
        request.nParam = stored.nParam;
        request.bAudio = stored.bAudio;
        request.bRoute = stored.bRoute;
        request.strRoute1 = stored.strRoute1;
        request.strRoute2 = stored.strRoute2;
        request.strRoute3 = stored.strRoute3;
        // A host reopen callback, when set, replaces Open. A failed reopen skips the listeners, so
        // no saved state is kept for that cell.
        if ((m_surface.reopen ? m_surface.reopen(request, nWnd) : Open(request, nWnd)) != 0)
            continue;
        // The record is fetched again after the opening, which wrote new stream fields into it.
        if (WndChannel_Info_t* pInfo = m_context.Cell(nWnd))
            ForEachListener(
                [pInfo, &stored](ICellStreamListener& listener) { listener.OnStreamReopened(*pInfo, stored); });
    }
    return 0;
}

void CCellStreams::RemoveCellsOf(const QStringList& listId, bool bDevices, const QString& strText)
{
    // The text is written after Close, so it survives Close's clearing of the cell.
    for (int nWnd : m_context.Cells().CellsOfRemoved(listId, bDevices)) {
        Close(nWnd, 0);
        m_surface.background(nWnd, false);
        ShowCellText(nWnd, strText);
    }
}

// ---- exchange ----

int CCellStreams::Exchange(int nWnd, int nType, bool bKeepPrevType, bool bVideoFlag)
{
    if (m_context.Services().Groups() == nullptr)
        return -4;
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -3;
    // A cell opened with the open mark is never exchanged and reports 0.
    if (pInfo->bOpenMark)
        return 0;
    // When the type already plays, only the previous type is synced to it.
    if (pInfo->nStreamType == nType) {
        pInfo->nStreamType2 = pInfo->nStreamType;
        return 0;
    }
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    if (pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -3;

    // The old handle is kept so that listeners can find state still keyed by it.
    const int nOldHandle = pInfo->nObjectHandle;
    // The new stream is counted again when the platform delivers it; the old one's count goes before the
    // features let go of it, as at a close.
    m_counter.GiveBack(*pInfo);
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnStreamReplacing(*pInfo); });
    // Until the new stream's first picture; a failed exchange is reported with its result.
    pInfo->nExchanging = 1;
    Lumora::VideoParam param = pPreview->GetVideoParam();
    param.bVideoFlag = bVideoFlag;
    pPreview->SetVideoParam(param);
    // The video flag is written into the preview's parameters before the exchange, so the new
    // stream starts with it.
    const int nExchange = pPreview->ExchangeStreamType(nType);
    // The exchange gives the preview a new object handle (also a refused one may have): what is keyed by
    // the handle follows it.
    pInfo->nObjectHandle = pPreview->GetObjectHandle();
    // Listeners are told of the replacement even after a refusal, because the handle may have
    // changed. The stream type stays, and nExchanging stays 1.
    if (nExchange < 0) {
        ForEachListener(
            [pInfo, nOldHandle](ICellStreamListener& listener) { listener.OnStreamReplaced(*pInfo, nOldHandle); });
        return -3;
    }
    const int nOldType = pInfo->nStreamType;
    // For example, main (1) to sub stream 1 (2) with bKeepPrevType gives nStreamType2 1 and
    // nStreamType 2; without it, both become 2.
    pInfo->nStreamType2 = bKeepPrevType ? nOldType : nType;
    pInfo->nStreamType = nType;
    // The new stream's metadata is drawn as a newly opened one's is.
    pInfo->nIvsRuleShow = 1;
    pInfo->nIvsObjShow = 1;
    pInfo->nSplitTraceMode = 0;
    m_surface.clearLines(nWnd);
    ForEachListener(
        [pInfo, nOldHandle](ICellStreamListener& listener) { listener.OnStreamReplaced(*pInfo, nOldHandle); });
    return 0;
}

// ---- results ----

bool CCellStreams::OnPreviewEvent(const Lumora::CPreviewParam& param)
{
    // Returns false for event types not handled here, so the caller can pass them on.
    const int nResult = param.GetEventResult();
    const int nHandle = param.GetObjectHandle();
    switch (param.GetEventType()) {
    case Lumora::CPreviewParam::Event_GetStreamResult:
        OnStreamResult(nResult, nHandle, QString::fromStdString(param.GetRtspConnectIp()), param.GetRtspConnectPort(),
                       param.GetUserErrorCode(), param.IsForceMainStream());
        return true;
    case Lumora::CPreviewParam::Event_CloseStreamResult: OnCloseResult(nResult, nHandle); return true;
    case Lumora::CPreviewParam::Event_StreamRunState: OnStreamLost(nResult, nHandle); return true;
    case Lumora::CPreviewParam::Event_StreamRequesting: OnRequesting(nHandle); return true;
    case Lumora::CPreviewParam::Event_FirstStreamOccur: OnFirstStream(nResult, nHandle); return true;
    case Lumora::CPreviewParam::Event_RequestTimeout: OnRequestTimeout(nHandle); return true;
    case Lumora::CPreviewParam::Event_StreamStopped: OnStreamStopped(nHandle); return true;
    case Lumora::CPreviewParam::Event_HandleChanged: OnHandleChanged(nHandle); return true;
    case Lumora::CPreviewParam::Event_NoDeviceRight: OnNoDeviceRight(nHandle); return true;
    case Lumora::CPreviewParam::Event_FirstDataParse:
        OnFirstDataParsed(nHandle, param.GetStreamManufacture());
        return true;
    default: return false;
    }
}

void CCellStreams::ShowCellText(int nWnd, const QString& strText)
{
    // Callers may pass any index; out-of-range cells are ignored.
    if (!IsLiveCellIndex(nWnd))
        return;
    if (KeepPicture())
        m_context.Grid()->ClearWndPixmap(nWnd, true);
    m_surface.background(nWnd, false);
    if (m_presenter.IsShowStateText())
        m_context.Grid()->SetWndVideoText(nWnd, strText);
}

void CCellStreams::ShowStateText(int nWnd, const QString& strText, int nPlayState)
{
    // With state texts off, the play state is left alone and only the text is emptied.
    if (m_presenter.IsShowStateText()) {
        m_context.Grid()->SetPlayState(nWnd, nPlayState);
        m_context.Grid()->SetWndVideoText(nWnd, strText);
    } else {
        m_context.Grid()->SetWndVideoText(nWnd, QString());
    }
}

void CCellStreams::OnStreamResult(int nResult, int nObjectHandle, const QString& strIp, int nPort, int nUserError,
                                  bool bForceMain)
{
    static const char* const kFunction = "Lvw::CCellStreams::OnStreamResult";
    // Events for a handle that no record with a preview holds are dropped.
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();

    if (nResult == 0) {
        LVW_LOG(kFunction, LiveLogDebug, "stream obtained, iObjectHandle:%d", nObjectHandle);
        // When the player forces the main stream, the notice names the sub stream that was
        // refused. For example, a requested type 3 gives the sub stream 2 notice, and the record's
        // type becomes 1.
        if (bForceMain) {
            Quorin::ChannelInfo channel;
            const bool bFound = m_context.Services().FindChannel(pInfo->strChannelId, channel);
            const QString strChannelName = QString::fromStdString(channel.strName);
            if (bFound && pInfo->nStreamType == 2)
                m_context.Notice(tr("Channel %1 has no sub stream 1 right!").arg(strChannelName));
            else if (bFound && pInfo->nStreamType == 3)
                m_context.Notice(tr("Channel %1 has no sub stream 2 right!").arg(strChannelName));
            pInfo->nStreamType = kStreamMain;
        }
        // Only a successful result is counted; losses, timeouts, exchanges and closes give the
        // count back.
        m_counter.Take(*pInfo);
        pInfo->nDisplayType = CCellStatePresenter::DisplayTypeOf(*pInfo);
        // The result came before any picture. With a result of 0, FailureText returns an empty
        // string, so the text is emptied either way; only without picture keeping is the cell also
        // marked failed.
        if (pInfo->pPreview->GetVideoState() < Lumora::VideoState_Playing) {
            if (KeepPicture()) {
                pGrid->SetWndVideoText(nWnd, QString());
            } else {
                pGrid->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
                pGrid->SetWndVideoText(nWnd, CCellStatePresenter::FailureText(nResult, nUserError));
            }
        }
        const QString strName = pInfo->NameForCount();
        emit sgnRealStreamResult(pInfo->strChannelId, 0, nObjectHandle);
        emit SignalVideoStateResult(strName, true);
        emit SignalVideoStateResult(pInfo->strChannelId, true);
        // Called on the player's thread.
        pInfo->pPreview->RegisterIFrameNotifyFun([this](int nHandle) { emit sgnIFrameNotify(nHandle); });
    } else {
        LVW_LOG(kFunction, LiveLogError, "stream failed (%d), iObjectHandle:%d", nResult, nObjectHandle);
        // A failed stream gets 3, the same value DisplayTypeOf gives by default.
        pInfo->nDisplayType = 3;
        if (!KeepPicture()) {
            m_surface.background(nWnd, false);
            ShowStateText(nWnd, CCellStatePresenter::StreamFailedText(nResult, strIp, nPort, nUserError),
                          Velmo::CSmartVideoWnd::PlayFailed);
        }
        // The request is over also when no text says so (texts off, picture kept): the cell stops showing
        // itself busy.
        pGrid->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
        // A failed exchange is reported once and the mark cleared. The text follows nStreamType,
        // which Exchange has already set to the target: a failed switch to sub stream 1 (type 2)
        // reads as a sub stream failure.
        if (pInfo->nExchanging == 1) {
            pInfo->nExchanging = 0;
            const QString strText = pInfo->nStreamType == kStreamMain ? tr("Exchange Main Stream Failed")
                                                                      : tr("Exchange Sub Stream Failed");
            emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(strText, nResult));
        }
        emit sgnRealStreamResult(pInfo->strChannelId, 1, nObjectHandle);
    }
    // Sent on both branches, after the record's own handling.
    emit sgnDealWithStreamResult(nResult, nObjectHandle);
}

void CCellStreams::OnCloseResult(int nResult, int nObjectHandle)
{
    // A close result comes last from a preview the cell has already let go of, so it is reported for any
    // handle.
    emit sgnRealMonitorCloseStream(nResult, nObjectHandle);
    // The cell is touched only while its record still has a preview; otherwise the result is only
    // signalled and logged.
    const WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo != nullptr && pInfo->pPreview != nullptr) {
        emit SignalVideoStateResult(pInfo->NameForCount(), false);
        m_context.Grid()->SetPlayState(pInfo->nWndIndex, Velmo::CSmartVideoWnd::PlayClosed);
        m_context.Grid()->SetWndUpdateEnabled(pInfo->nWndIndex, true);
    }
    LVW_LOG("Lvw::CCellStreams::OnCloseResult", LiveLogInfo, "close result:%d iObjectHandle:%d", nResult,
            nObjectHandle);
}

void CCellStreams::OnStreamLost(int nResult, int nObjectHandle)
{
    LVW_LOG("Lvw::CCellStreams::OnStreamLost", LiveLogInfo, "stream lost, result:%d iObjectHandle:%d", nResult,
            nObjectHandle);
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    const QString strName = pInfo->NameForCount();
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();

    // The count goes back before the listeners hear of the loss, in the same order as at a close.
    m_counter.GiveBack(*pInfo);
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnStreamLost(*pInfo); });
    pGrid->SetWndUpdateEnabled(nWnd, true);
    if (!KeepPicture()) {
        ShowStateText(nWnd, CCellStatePresenter::StreamLostText(nResult), Velmo::CSmartVideoWnd::PlayFailed);
        m_surface.background(nWnd, false);
    }
    pGrid->SetZoomFlag(nWnd, false);
    // A lost stream is opened again when its device comes back (ReopenDevice).
    pInfo->nStreamState = kStreamStateLost;
    emit sgnOnStreamRunState(nResult, nObjectHandle);
    emit SignalVideoStateResult(strName, false);
}

void CCellStreams::OnRequesting(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    pInfo->nObjectHandle = nObjectHandle;
    if (KeepPicture())
        return;
    const int nWnd = pInfo->nWndIndex;
    m_surface.background(nWnd, false);
    m_context.Grid()->ClearWndPixmap(nWnd, true);
    m_context.Grid()->SetWndVideoText(nWnd, QString());
    m_context.Grid()->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayRequesting);
}

void CCellStreams::OnFirstStream(int nResult, int nObjectHandle)
{
    LVW_LOG("Lvw::CCellStreams::OnFirstStream", LiveLogInfo, "first picture, result:%d iObjectHandle:%d", nResult,
            nObjectHandle);
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    if (nResult == 0) {
        // A good first picture clears the lost or timeout state written by OnStreamLost or
        // OnRequestTimeout.
        pInfo->nStreamState = 0;
        pInfo->nDisplayType = CCellStatePresenter::DisplayTypeOf(*pInfo);
    }
    emit sgnDealWithFirstStreamOccur(nResult, nObjectHandle);
    emit sgnRealMonitorFirstStream(nResult, nObjectHandle);
    // Cells are collected without duplicates, and one timer serves each batch: a second first
    // picture within the delay joins the list without starting another timer.
    if (m_bReopen4KSplit) {
        if (!m_listReopen.contains(nWnd))
            m_listReopen.append(nWnd);
        if (!m_bReopenScheduled) {
            m_bReopenScheduled = true;
            QTimer::singleShot(kReopenDelayMs, this, &CCellStreams::OnReopenTimer);
        }
    }
    // An empty first picture is not playing yet: the next good picture reports again.
    if (nResult == 0)
        m_context.Grid()->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayPlaying);
}

void CCellStreams::OnFirstStreamShown(int nResult, long nObjectHandle)
{
    // The long handle from the signal is narrowed back to int to match the stored handle.
    WndChannel_Info_t* pInfo = m_context.Cells().ByStoredHandle(static_cast<int>(nObjectHandle));
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    if (nResult != 0) {
        // Refreshes the toolbar of the cell under the pointer, which need not be nWnd.
        pGrid->UpdateToolBar(pGrid->GetWndVideoPoint());
        if (!KeepPicture())
            m_surface.background(nWnd, true);
        return;
    }
    // The new stream's first picture ends the exchange, so a later failure is not reported as a
    // failed exchange.
    if (pInfo->nExchanging == 1)
        pInfo->nExchanging = 0;
    if (!m_presenter.IsKeepPicEnabled())
        pGrid->SetWndVideoText(nWnd, QString());
    // The picture shows now, also after an empty first picture covered the cell with the default one.
    if (KeepPicture())
        pGrid->ClearWndPixmap(nWnd, false);
    else
        m_surface.background(nWnd, false);
    // Listeners hear of the first frame after the text and background have been settled.
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnFirstFrame(*pInfo); });
    emit sgnCellShown(nWnd);
    pGrid->UpdateToolBar(pGrid->GetWndVideoPoint());
}

void CCellStreams::OnReopenTimer()
{
    // Split-trace cells of 4K streams are opened again here once their first picture has come; no stream of
    // this platform needs it, so the cells waiting are only released.
    m_bReopenScheduled = false;
    m_listReopen.clear();
}

void CCellStreams::OnRequestTimeout(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    // A timed-out request gives its count back, as a lost stream does.
    m_counter.GiveBack(*pInfo);
    // A record without a channel id is not marked as timed out.
    if (!pInfo->strChannelId.isEmpty())
        pInfo->nStreamState = kStreamStateTimeout;
    if (!KeepPicture()) {
        m_context.Grid()->SetWndVideoText(nWnd, m_presenter.StateText(tr("Request Timeout")));
        m_surface.background(nWnd, false);
    }
    // The play state is set even with picture keeping on, so the cell stops showing itself as
    // requesting.
    m_context.Grid()->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayTimeout);
}

void CCellStreams::OnStreamStopped(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return;
    // The stream stopped without a loss report: the cell keeps its count and is not reopened.
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnStreamStopped(*pInfo); });
    pInfo->nDisplayType = 3;
    m_context.Grid()->SetZoomFlag(pInfo->nWndIndex, false);
}

void CCellStreams::OnHandleChanged(int nObjectHandle)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo != nullptr && pInfo->pPreview != nullptr)
        pInfo->nObjectHandle = nObjectHandle;
}

void CCellStreams::OnNoDeviceRight(int nObjectHandle)
{
    const WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    const int nWnd = pInfo->nWndIndex;
    // Close has already emptied the cell's text unless picture keeping is on; the right text is
    // written only while state texts are on.
    Close(nWnd, 0);
    if (m_presenter.IsShowStateText()) {
        m_surface.background(nWnd, false);
        m_context.Grid()->SetPlayState(nWnd, Velmo::CSmartVideoWnd::PlayFailed);
        m_context.Grid()->SetWndVideoText(nWnd, tr("No device right"));
    }
}

void CCellStreams::OnFirstDataParsed(int nObjectHandle, int nManufacture)
{
    WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr)
        return;
    // The manufacturer is stored before the listeners run, so their first-data handling can read
    // it from the record.
    pInfo->nStreamManufacture = nManufacture;
    emit SignalFirstDataParse(nObjectHandle, nManufacture);
    ForEachListener([pInfo](ICellStreamListener& listener) { listener.OnFirstData(*pInfo); });
}

} // namespace Lvw
