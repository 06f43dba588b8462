/*
 * Shows a grid of video cells on a CSmartVideoWnd, each playing one live preview or recording
 * through the client's preview service. The CImpl keeps one CPlayerCell per possible cell and owns
 * each cell's player object from Open until Close. As the service's observer it receives stream
 * results on player threads, queues them to the GUI thread and finds the cell by the player's
 * object handle to update its state, text and signals. A live stream takes one preview count in
 * CGlobalPlayInfo once the platform delivers it and gives it back when it stops or closes. Init
 * must succeed before anything opens; Uninit closes every cell and unregisters, and a cell shown
 * alone by double-click is put back before any open or division change.
 */
#include "velmo/CPlayerWnd.h"

#include <QVBoxLayout>
#include <QVector>

#include "kvl/HostLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewManagerExternal.h"
#include "lumora/CPreviewParam.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/IObserver.h"
#include "quorin/CGroupManagerExternal.h"
#include "quorin/DeviceInfo.h"
#include "rurav/KvSingleton.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CPlayerCell.h"
#include "velmo/CSmartVideoWnd.h"

namespace Velmo {

namespace {

// Count type of the ready-made players in the client's preview counts; the live window of a module
// counts its own streams under type 0, so a channel shown in both is counted once by each.
const int kCountType = 1;
// Shows names, state texts and the selection frame, and scales pictures with ScaleOriginal.
const int kDefaultDisplayMode = CPlayerWnd::Display_ChannelName | CPlayerWnd::Display_StateText
                                | CPlayerWnd::Display_KeepRatio | CPlayerWnd::Display_SelectFrame;
// Recordings play at normal speed.
const double kPlaybackSpeed = 1.0;
const int kHttpForbidden = 403;
const int kHttpNotFound = 404;

CGlobalPlayInfo& PlayInfo()
{
    return RuRAV::KvSingleton<CGlobalPlayInfo>::Instance();
}

// What a cell says when its stream could not be opened, by the player's result.
QString OpenFailureText(int nResult)
{
    // Results the player reports map to a text; any other value shows its number, e.g. 500 gives
    // "Failed to open video (500)".
    switch (nResult) {
    case kHttpNotFound: return CPlayerWnd::tr("Device offline");
    case kHttpForbidden: return CPlayerWnd::tr("Video refused by the platform");
    case Lumora::CPreviewParam::StreamResult_TimedOut: return CPlayerWnd::tr("Video request timed out");
    case Lumora::CPreviewParam::StreamResult_ConnectFailed: return CPlayerWnd::tr("Cannot connect to the platform");
    default: return CPlayerWnd::tr("Failed to open video (%1)").arg(nResult);
    }
}

} // namespace

// The grid's bookkeeping. It is also the preview manager's observer: results arrive on the players'
// threads and are handed to the GUI thread, where the cell is found by the player's object handle.
class CPlayerWnd::CImpl : public Orvex::IObserver
{
public:
    CImpl(CPlayerWnd* pOwner, int nModeFlags, bool bPreviewOnly);

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

    int Init(Orvex::CInterfaceSetManager* pManager);
    void Uninit();
    int Open(int nWnd, const std::string& strChannelId, int nStreamType, bool bPlayback, int64_t nStart, int64_t nEnd);
    void Close(int nWnd);
    void CloseKind(bool bPlayback);
    int SetDivision(int nDivision, bool bUpdate);
    int Select(int nWnd);
    void ApplyDisplayMode();

    // A valid cell has a record slot; a shown cell also lies inside the current division. Open
    // needs a shown cell, Close any valid one.
    bool IsValidWnd(int nWnd) const { return nWnd >= 0 && nWnd < CSmartVideoWnd::kMaxWnd; }
    bool IsShownWnd(int nWnd) const { return nWnd >= 0 && nWnd < m_pGrid->GetDivision(); }
    bool HasMode(int nBit) const { return (m_nDisplayMode & nBit) != 0; }

    CPlayerWnd* const m_pOwner;
    CSmartVideoWnd* const m_pGrid;
    const int m_nModeFlags;
    const bool m_bPreviewOnly;
    int m_nDisplayMode = kDefaultDisplayMode;
    int m_nSelected = 0;
    // Indexed by cell; records move with their surfaces when cells are exchanged.
    QVector<CPlayerCell> m_vecCell;

    Lumora::CPreviewManagerExternal* m_pPreviewManager = nullptr;
    Lumora::CPreviewManager* m_pHostPlayer = nullptr; // the host's own player, which also plays recordings
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;

    // A double-click shows one cell alone: the division to go back to and the cell's own index.
    int m_nMaxWnd = -1;
    int m_nDivisionBeforeMax = 1;

private:
    void OnPreviewEvent(const std::shared_ptr<Lumora::CPreviewParam>& pParam);
    int FindWnd(int nObjectHandle) const;
    QString ChannelName(const std::string& strChannelId) const;
    QString IdleText(const CPlayerCell& cell) const;
    void ShowClosed(int nWnd);
    void ShowStopped(int nWnd, const QString& strText, int nPlayState, bool bFailure);
    void TakeCount(CPlayerCell& cell);
    void GiveCountBack(CPlayerCell& cell);
    void ExchangeCells(int nFirst, int nSecond);
    void OnDoubleClick(int nWnd);
    void RestoreFromMax();
    void OnOrderChanged(int nSrc, int nDst);
};

CPlayerWnd::CImpl::CImpl(CPlayerWnd* pOwner, int nModeFlags, bool bPreviewOnly)
    : m_pOwner(pOwner)
    , m_pGrid(new CSmartVideoWnd(pOwner))
    , m_nModeFlags(nModeFlags)
    , m_bPreviewOnly(bPreviewOnly)
    , m_vecCell(CSmartVideoWnd::kMaxWnd)
{
    auto* pLayout = new QVBoxLayout(pOwner);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pGrid);
    m_pGrid->SetExchangeWndEable((nModeFlags & Mode_Exchange) != 0);
    // Every cell starts in the closed state with no text or picture.
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i)
        ShowClosed(i);
    ApplyDisplayMode();

    QObject::connect(m_pGrid, &CSmartVideoWnd::sgnScreenFoucsChanged, pOwner, [this](int, int nNew) {
        // A negative new index leaves the selection as it was.
        if (nNew >= 0)
            m_nSelected = nNew;
    });
    // When the grid reorders cells itself, only the records still have to follow.
    QObject::connect(m_pGrid, &CSmartVideoWnd::sgnChangeWndOrder, pOwner,
                     [this](int nSrc, int nDst, void*) { OnOrderChanged(nSrc, nDst); });
    QObject::connect(m_pGrid, &CSmartVideoWnd::sgnDBClick, pOwner, [this](int nWnd, int, int, int nButton) {
        if (nButton == Qt::LeftButton)
            OnDoubleClick(nWnd);
    });
}

// ---- host services ----

int CPlayerWnd::CImpl::Init(Orvex::CInterfaceSetManager* pManager)
{
    // Re-initialising first closes every cell and leaves the earlier service, so a failed Init
    // leaves nothing registered.
    Uninit();
    if (pManager == nullptr) {
        HOST_LOG_ERROR("player grid: Init without a service registry; it plays nothing");
        return -1;
    }
    Lumora::CPreviewManagerExternal* pPreviewManager = pManager->GetPreviewManagerExternal();
    if (pPreviewManager == nullptr) {
        HOST_LOG_ERROR("player grid: the client offers no preview service; it plays nothing");
        return -1;
    }
    m_pPreviewManager = pPreviewManager;
    // Null unless the service is the host's own player; Open then refuses playbacks.
    m_pHostPlayer = dynamic_cast<Lumora::CPreviewManager*>(pPreviewManager);
    m_pGroupManager = pManager->GetGroupManagerExternal();
    // Init still succeeds: cells open but receive no stream results.
    if (!m_pPreviewManager->RegisterObserver(this))
        HOST_LOG_ERROR("player grid: registering with the preview service failed; cells will not follow streams");
    return 0;
}

void CPlayerWnd::CImpl::Uninit()
{
    RestoreFromMax();
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i)
        Close(i);
    // Returns only when no notification to this grid runs any more; queued ones find no cell.
    if (m_pPreviewManager != nullptr)
        m_pPreviewManager->UnRegisterObserver(this);
    // With the service pointer null, Open refuses until the next Init.
    m_pPreviewManager = nullptr;
    m_pHostPlayer = nullptr;
    m_pGroupManager = nullptr;
}

void CPlayerWnd::CImpl::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    // A player's thread: only test and pass on.
    if (!pParam || pParam->GetBusiness() != Orvex::Business_Preview)
        return;
    // Parameters of the preview business that are not a CPreviewParam are dropped.
    std::shared_ptr<Lumora::CPreviewParam> pPreviewParam = std::dynamic_pointer_cast<Lumora::CPreviewParam>(pParam);
    if (!pPreviewParam)
        return;
    // The lambda holds the shared_ptr, so the parameter lives until OnPreviewEvent runs; m_pOwner
    // as context puts the call on the owner's thread.
    QMetaObject::invokeMethod(
        m_pOwner, [this, pPreviewParam] { OnPreviewEvent(pPreviewParam); }, Qt::QueuedConnection);
}

QString CPlayerWnd::CImpl::ChannelName(const std::string& strChannelId) const
{
    Quorin::ChannelInfo info;
    // The id is tried as a channel ID (0 means found), then as a code (true means found); without
    // a non-empty name the id itself is shown.
    if (m_pGroupManager != nullptr
        && (m_pGroupManager->GetChannelInfoByChannelID(strChannelId, info) == 0
            || m_pGroupManager->GetChannelInfoByCode(strChannelId, info))
        && !info.strName.empty())
        return QString::fromStdString(info.strName);
    return QString::fromStdString(strChannelId);
}

// ---- opening and closing ----

int CPlayerWnd::CImpl::Open(int nWnd, const std::string& strChannelId, int nStreamType, bool bPlayback, int64_t nStart,
                            int64_t nEnd)
{
    const char* const szKind = bPlayback ? "playback" : "preview";
    if (m_pPreviewManager == nullptr) {
        HOST_LOG_ERROR("player grid: %s of %s without Init", szKind, strChannelId.c_str());
        return -1;
    }
    // Undone before the index check, so nWnd names a cell of the full layout.
    RestoreFromMax();
    if (!IsShownWnd(nWnd) || strChannelId.empty()) {
        HOST_LOG_ERROR("player grid: %s refused: cell %d of %d, channel \"%s\"", szKind, nWnd, m_pGrid->GetDivision(),
                       strChannelId.c_str());
        return -1;
    }
    // Recordings need the host's own player and a window of positive length; 1000..1000 is
    // refused.
    if (bPlayback && (m_pHostPlayer == nullptr || nEnd <= nStart)) {
        HOST_LOG_ERROR("player grid: playback of %s refused: window %lld..%lld%s", strChannelId.c_str(),
                       static_cast<long long>(nStart), static_cast<long long>(nEnd),
                       m_pHostPlayer == nullptr ? ", and the preview service plays no recordings" : "");
        return -1;
    }
    // Any earlier stream of the cell is closed, and its count given back, before a new player
    // exists.
    Close(nWnd);

    Lumora::CPreviewExternal* pPreview = bPlayback ? m_pHostPlayer->CreatePlaybackPreview(nStart, nEnd, kPlaybackSpeed)
                                                   : m_pPreviewManager->CreatePreview();
    if (pPreview == nullptr) {
        HOST_LOG_ERROR("player grid: the preview service made no player for %s", strChannelId.c_str());
        return -1;
    }
    // Both calls must return 0 for the player, painting into the cell's native window, to be kept.
    if (pPreview->SetPreviewVideoParam(strChannelId, m_pGrid->GetWindowHwnd(nWnd), 0, nStreamType, std::string()) != 0
        || pPreview->OpenVideo() != 0) {
        HOST_LOG_ERROR("player grid: %s of %s in cell %d could not start", szKind, strChannelId.c_str(), nWnd);
        // The cell is already empty from Close, so only the new player needs destroying.
        m_pPreviewManager->DestroyPreview(pPreview);
        return -1;
    }

    CPlayerCell& cell = m_vecCell[nWnd];
    cell.pPreview = pPreview;
    cell.strChannelId = strChannelId;
    cell.strChannelName = ChannelName(strChannelId);
    cell.nStreamType = nStreamType;
    cell.bPlayback = bPlayback;
    cell.nStartTime = nStart;
    cell.nEndTime = nEnd;
    // The channel name stands in for the picture until the first frame; no count is taken until
    // the platform reports the stream.
    m_pGrid->ClearWndPixmap(nWnd, true);
    m_pGrid->SetWndVideoText(nWnd, IdleText(cell));
    m_pGrid->SetPlayState(nWnd, CSmartVideoWnd::PlayRequesting);
    return 0;
}

void CPlayerWnd::CImpl::Close(int nWnd)
{
    if (!IsValidWnd(nWnd))
        return;
    CPlayerCell& cell = m_vecCell[nWnd];
    if (cell.pPreview != nullptr) {
        // The count goes back before the player is closed, while the cell still names its channel.
        GiveCountBack(cell);
        cell.pPreview->CloseVideo();
        if (m_pPreviewManager != nullptr)
            m_pPreviewManager->DestroyPreview(cell.pPreview);
    }
    // Only a cell that held a channel is redrawn as closed, so text or a picture others put in an
    // empty cell stays.
    const bool bWasUsed = !cell.strChannelId.empty();
    cell = CPlayerCell();
    if (bWasUsed)
        ShowClosed(nWnd);
}

void CPlayerWnd::CImpl::CloseKind(bool bPlayback)
{
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i) {
        // Cells whose stream stopped still hold their player, so they are closed too.
        if (m_vecCell[i].IsOpen() && m_vecCell[i].bPlayback == bPlayback)
            Close(i);
    }
}

// ---- what the cells show ----

QString CPlayerWnd::CImpl::IdleText(const CPlayerCell& cell) const
{
    // Empty when names are off, so a waiting cell then shows no text.
    return HasMode(Display_ChannelName) ? cell.strChannelName : QString();
}

void CPlayerWnd::CImpl::ShowClosed(int nWnd)
{
    m_pGrid->SetPlayState(nWnd, CSmartVideoWnd::PlayClosed);
    m_pGrid->SetWndVideoText(nWnd, QString());
    m_pGrid->SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre);
}

void CPlayerWnd::CImpl::ShowStopped(int nWnd, const QString& strText, int nPlayState, bool bFailure)
{
    CPlayerCell& cell = m_vecCell[nWnd];
    // The player stays in the cell, but its count is returned at once, so this cell no longer
    // counts toward the channel's previews.
    GiveCountBack(cell);
    // With state texts off the cell keeps its name; the log still records the reason.
    const QString strShown = HasMode(Display_StateText) ? strText : IdleText(cell);
    m_pGrid->SetPlayState(nWnd, nPlayState);
    m_pGrid->SetWndVideoText(nWnd, strShown);
    m_pGrid->SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre);
    HOST_LOG_INFO("player grid: cell %d (%s of %s): %s", nWnd, cell.bPlayback ? "playback" : "preview",
                  cell.strChannelId.c_str(), strText.toUtf8().constData());
    // A playback that simply finished emits nothing.
    if (bFailure)
        emit m_pOwner->sgnStreamFailed(nWnd, strText);
}

void CPlayerWnd::CImpl::ApplyDisplayMode()
{
    m_pGrid->SetWndScale(HasMode(Display_KeepRatio) ? CSmartVideoWnd::ScaleOriginal : CSmartVideoWnd::ScaleFill, true);
    if (HasMode(Display_SelectFrame))
        m_pGrid->SetWndVideoSelected(m_nSelected);
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i) {
        const CPlayerCell& cell = m_vecCell[i];
        // Open cells whose player is not stopped get their text redone for the new name setting.
        if (cell.IsOpen() && cell.pPreview->GetVideoState() != Lumora::VideoState_Stopped)
            m_pGrid->SetWndVideoText(i, IdleText(cell));
    }
}

// ---- preview counts: one per live stream the platform delivers, given back once ----

void CPlayerWnd::CImpl::TakeCount(CPlayerCell& cell)
{
    // Playbacks are never counted, and bCounted keeps each stream to one count: two cells
    // previewing channel "A" give "1|A" a count of 2.
    if (cell.bCounted || cell.bPlayback)
        return;
    cell.bCounted = true;
    PlayInfo().IncreasePreviewCount(QString::fromStdString(cell.strChannelId), kCountType);
}

void CPlayerWnd::CImpl::GiveCountBack(CPlayerCell& cell)
{
    // Idempotent, so a stop followed by Close returns the count once.
    if (!cell.bCounted)
        return;
    cell.bCounted = false;
    PlayInfo().DecreasePreviewCount(QString::fromStdString(cell.strChannelId), kCountType);
}

// ---- stream results (GUI thread) ----

int CPlayerWnd::CImpl::FindWnd(int nObjectHandle) const
{
    // Checks every record slot, shown or not, and takes the first open one with the handle.
    for (int i = 0; i < CSmartVideoWnd::kMaxWnd; ++i) {
        if (m_vecCell[i].IsOpen() && m_vecCell[i].pPreview->GetObjectHandle() == nObjectHandle)
            return i;
    }
    return -1;
}

void CPlayerWnd::CImpl::OnPreviewEvent(const std::shared_ptr<Lumora::CPreviewParam>& pParam)
{
    using Param = Lumora::CPreviewParam;
    // Results of other windows' players and of closed cells find no cell.
    const int nWnd = FindWnd(pParam->GetObjectHandle());
    if (nWnd < 0)
        return;
    CPlayerCell& cell = m_vecCell[nWnd];
    const int nResult = pParam->GetEventResult();
    switch (pParam->GetEventType()) {
    case Param::Event_StreamRequesting: m_pGrid->SetPlayState(nWnd, CSmartVideoWnd::PlayRequesting); break;
    case Param::Event_GetStreamResult:
        // Result 0 means the platform delivers the stream, which is when the count is taken.
        if (nResult == 0)
            TakeCount(cell);
        else
            ShowStopped(nWnd, OpenFailureText(nResult), CSmartVideoWnd::PlayFailed, true);
        break;
    case Param::Event_FirstStreamOccur:
        // An empty first picture is not playing yet; the next good one reports again.
        if (nResult != 0 || cell.bFirstFrame)
            break;
        // Close resets this flag, so each opened stream reports its first frame once.
        cell.bFirstFrame = true;
        m_pGrid->ClearWndPixmap(nWnd, true);
        // The name stood in for the picture while it was awaited; across the video it would hide the scene.
        m_pGrid->SetWndVideoText(nWnd, QString());
        m_pGrid->SetPlayState(nWnd, CSmartVideoWnd::PlayPlaying);
        // Emitted once per opened stream.
        emit m_pOwner->sgnFirstFrame(nWnd);
        break;
    case Param::Event_RequestTimeout:
        // A timeout keeps its own play state, PlayTimeout, unlike the other failures.
        ShowStopped(nWnd, OpenFailureText(Param::StreamResult_TimedOut), CSmartVideoWnd::PlayTimeout, true);
        break;
    case Param::Event_NoDeviceRight:
        ShowStopped(nWnd, OpenFailureText(kHttpForbidden), CSmartVideoWnd::PlayFailed, true);
        break;
    case Param::Event_StreamRunState:
        // The platform closes a recording once its window has been played.
        if (cell.bPlayback && nResult == 0)
            ShowStopped(nWnd, CPlayerWnd::tr("Playback finished"), CSmartVideoWnd::PlayIdle, false);
        else
            ShowStopped(nWnd, CPlayerWnd::tr("Video lost"), CSmartVideoWnd::PlayFailed, true);
        break;
    default: break;
    }
}

// ---- division, selection and cell exchange ----

int CPlayerWnd::CImpl::SetDivision(int nDivision, bool bUpdate)
{
    // A division the grid does not allow changes nothing and returns -1.
    if (!CSmartVideoWnd::IsAllowedDivision(nDivision))
        return -1;
    // Undone first so the division saved before maximising is not restored over the new one later.
    RestoreFromMax();
    // Hidden cells would keep streaming for no one.
    for (int i = nDivision; i < CSmartVideoWnd::kMaxWnd; ++i)
        Close(i);
    m_pGrid->SetWndDivision(nDivision, bUpdate);
    // A selection in a now hidden cell moves to cell 0.
    if (m_nSelected >= nDivision)
        Select(0);
    return 0;
}

int CPlayerWnd::CImpl::Select(int nWnd)
{
    if (!IsShownWnd(nWnd))
        return -1;
    m_nSelected = nWnd;
    if (HasMode(Display_SelectFrame))
        m_pGrid->SetWndVideoSelected(nWnd);
    return 0;
}

void CPlayerWnd::CImpl::ExchangeCells(int nFirst, int nSecond)
{
    if (nFirst == nSecond)
        return;
    // The surfaces are swapped in the grid, then the records follow in OnOrderChanged.
    m_pGrid->ExchangeTwoWnd(nFirst, nSecond);
    OnOrderChanged(nFirst, nSecond);
}

void CPlayerWnd::CImpl::OnOrderChanged(int nSrc, int nDst)
{
    // Each surface moved with its cell, so every player keeps painting where its record goes.
    if (IsValidWnd(nSrc) && IsValidWnd(nDst))
        std::swap(m_vecCell[nSrc], m_vecCell[nDst]);
}

void CPlayerWnd::CImpl::OnDoubleClick(int nWnd)
{
    // Example: with 4 cells, double-clicking cell 2 swaps it into cell 0, shows one cell and
    // selects it; the next double-click restores 4 cells, swaps back and selects 2.
    if ((m_nModeFlags & Mode_DoubleClickMax) == 0 || !IsShownWnd(nWnd))
        return;
    // Any double-click while one cell is shown alone restores the grid.
    if (m_nMaxWnd >= 0) {
        RestoreFromMax();
        return;
    }
    // A grid of one cell has nothing to maximise.
    if (m_pGrid->GetDivision() <= 1)
        return;
    m_nMaxWnd = nWnd;
    m_nDivisionBeforeMax = m_pGrid->GetDivision();
    ExchangeCells(0, nWnd);
    m_pGrid->SetWndDivision(1, true);
    Select(0);
}

void CPlayerWnd::CImpl::RestoreFromMax()
{
    if (m_nMaxWnd < 0)
        return;
    const int nWnd = m_nMaxWnd;
    // Cleared first, so a second call does nothing.
    m_nMaxWnd = -1;
    // The division comes back before the swap, so cell nWnd is shown again when its record
    // returns.
    m_pGrid->SetWndDivision(m_nDivisionBeforeMax, true);
    ExchangeCells(0, nWnd);
    Select(nWnd);
}

// ---- CPlayerWnd ----

CPlayerWnd::CPlayerWnd(QWidget* pParent, int nModeFlags, bool bPreviewOnly)
    : QWidget(pParent)
    , m_pImpl(new CImpl(this, nModeFlags, bPreviewOnly))
{
}

CPlayerWnd::~CPlayerWnd()
{
    // Whoever listened is going away with the owner.
    blockSignals(true);
    // Every player is closed and the observer removed while the grid still exists.
    m_pImpl->Uninit();
}

int CPlayerWnd::Init(Orvex::CInterfaceSetManager* pManager)
{
    return m_pImpl->Init(pManager);
}

void CPlayerWnd::Uninit()
{
    m_pImpl->Uninit();
}

int CPlayerWnd::OpenPreview(int nWnd, const std::string& strChannelId, int nStreamType)
{
    return m_pImpl->Open(nWnd, strChannelId, nStreamType, false, 0, 0);
}

int CPlayerWnd::OpenPlayback(int nWnd, const std::string& strChannelId, int nStreamType, int64_t nStartTime,
                             int64_t nEndTime)
{
    return m_pImpl->Open(nWnd, strChannelId, nStreamType, true, nStartTime, nEndTime);
}

// Hidden cells can be closed too; only indices outside kMaxWnd return -1.
int CPlayerWnd::CloseWnd(int nWnd)
{
    if (!m_pImpl->IsValidWnd(nWnd))
        return -1;
    m_pImpl->Close(nWnd);
    return 0;
}

void CPlayerWnd::CloseAllPreview()
{
    m_pImpl->CloseKind(false);
}

void CPlayerWnd::CloseAllPlayback()
{
    m_pImpl->CloseKind(true);
}

int CPlayerWnd::SetWndDivision(int nDivision, bool bUpdate)
{
    return m_pImpl->SetDivision(nDivision, bUpdate);
}

int CPlayerWnd::GetWndDivision() const
{
    return m_pImpl->m_pGrid->GetDivision();
}

int CPlayerWnd::SetSelectedWndIndex(int nWnd)
{
    return m_pImpl->Select(nWnd);
}

int CPlayerWnd::GetSelectWndIndex() const
{
    // The index last selected, as the grid's focus signal or Select set it.
    return m_pImpl->m_nSelected;
}

int CPlayerWnd::SetPlayerWndDisplayMode(int nMode)
{
    // The new mode applies at once to scaling, the selection frame and cell texts.
    m_pImpl->m_nDisplayMode = nMode;
    m_pImpl->ApplyDisplayMode();
    return 0;
}

int CPlayerWnd::GetPlayerWndDisplayMode() const
{
    return m_pImpl->m_nDisplayMode;
}

std::string CPlayerWnd::GetWndChannelId(int nWnd) const
{
    // Still the channel after its stream stopped, until the cell is closed.
    return m_pImpl->IsValidWnd(nWnd) ? m_pImpl->m_vecCell[nWnd].strChannelId : std::string();
}

bool CPlayerWnd::IsWndPlayback(int nWnd) const
{
    return m_pImpl->IsValidWnd(nWnd) && m_pImpl->m_vecCell[nWnd].IsOpen() && m_pImpl->m_vecCell[nWnd].bPlayback;
}

int CPlayerWnd::GetWndVideoState(int nWnd) const
{
    // -1 when the cell holds no player.
    if (!m_pImpl->IsValidWnd(nWnd) || !m_pImpl->m_vecCell[nWnd].IsOpen())
        return -1;
    return m_pImpl->m_vecCell[nWnd].pPreview->GetVideoState();
}

unsigned long long CPlayerWnd::GetWndFrameTime(int nWnd) const
{
    // 0 when the cell holds no player; CPlayerCtrl reads 0 as no time.
    if (!m_pImpl->IsValidWnd(nWnd) || !m_pImpl->m_vecCell[nWnd].IsOpen())
        return 0;
    return m_pImpl->m_vecCell[nWnd].pPreview->GetFrameTime();
}

int CPlayerWnd::GetOpenCount() const
{
    int nCount = 0;
    // Stopped and failed cells still hold their player and are counted.
    for (const CPlayerCell& cell : m_pImpl->m_vecCell)
        nCount += cell.IsOpen() ? 1 : 0;
    return nCount;
}

CSmartVideoWnd* CPlayerWnd::GetSmartVideoWnd() const
{
    return m_pImpl->m_pGrid;
}

} // namespace Velmo
