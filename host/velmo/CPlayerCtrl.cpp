/*
 * Puts a CPlayerWnd grid above a bar that shows the selected cell's frame time and a pause/play
 * button, and plays recordings asked for through QueryRecord. The CImpl remembers each playback it
 * started by cell index; pausing closes the cell's stream but keeps its last picture and the time
 * reached, and resuming opens a new playback from that time. The bar is refreshed every
 * kTimeRefreshMs once Init succeeded, and at once on selection and button changes. Cells whose
 * query can show nothing carry a "No recording" text, tracked so that only this control removes
 * it.
 */
#include "velmo/CPlayerCtrl.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kvl/HostLog.h"
#include "quorin/DeviceInfo.h"
#include "revana/RecordQueryParam.h"
#include "velmo/CPlayerWnd.h"
#include "velmo/CSmartVideoWnd.h"

namespace Velmo {

namespace {

// What QDateTime::toTime_t gives for an invalid time: the caller had no time to ask for.
const int64_t kInvalidTime = 4294967295LL;
const int kTimeRefreshMs = 500;
const int kStreamMain = 1;
// The same flags as the grid's own default mode, set explicitly for this control's grid.
const int kDisplayMode = CPlayerWnd::Display_ChannelName | CPlayerWnd::Display_StateText | CPlayerWnd::Display_KeepRatio
                         | CPlayerWnd::Display_SelectFrame;

} // namespace

// The playbacks the control started, by cell, so that a paused one can go on where it stopped.
class CPlayerCtrl::CImpl
{
public:
    // One started playback: its channel, stream and window in seconds, and, while paused, the
    // second to resume from.
    struct SPlayback
    {
        std::string strChannelId;
        int nStreamType = kStreamMain;
        int64_t nStartTime = 0;
        int64_t nEndTime = 0;
        bool bPaused = false;
        int64_t nResumeTime = 0;
    };

    CPlayerWnd* pWnd = nullptr;
    QWidget* pBar = nullptr;
    QLabel* pTimeLabel = nullptr;
    QPushButton* pPauseButton = nullptr;
    QTimer* pTimer = nullptr;
    bool bInit = false;
    bool bSimple = false;
    bool bFullControl = false;
    int nPlaybackType = 0;
    // Keyed by cell index; an entry stays while its cell is paused and holds no stream.
    QHash<int, SPlayback> hashPlayback;

    // Cells that say their query found no recording to play; the text goes when the cell is used or cleared.
    QSet<int> setNoRecord;

    void RefreshBar();
    void TogglePause();
    void ForgetCell(int nWnd);
    void ShowNoRecord(int nWnd);
    void ClearNoRecord(int nWnd);
};

void CPlayerCtrl::CImpl::RefreshBar()
{
    // The bar always follows the selected cell.
    const int nWnd = pWnd->GetSelectWndIndex();
    const unsigned long long nFrameMs = pWnd->GetWndFrameTime(nWnd);
    const auto it = hashPlayback.constFind(nWnd);
    const bool bPaused = it != hashPlayback.constEnd() && it->bPaused;
    // The grid gives 0 when the cell holds no player; a paused cell then shows its resume second
    // instead.
    if (nFrameMs > 0)
        pTimeLabel->setText(
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nFrameMs)).toString("yyyy-MM-dd hh:mm:ss"));
    else if (bPaused)
        pTimeLabel->setText(QDateTime::fromSecsSinceEpoch(it->nResumeTime).toString("yyyy-MM-dd hh:mm:ss"));
    else
        pTimeLabel->setText(QStringLiteral("--"));
    // Only a cell this control plays can be paused or resumed.
    pPauseButton->setEnabled(it != hashPlayback.constEnd());
    pPauseButton->setText(bPaused ? CPlayerCtrl::tr("Play") : CPlayerCtrl::tr("Pause"));
}

void CPlayerCtrl::CImpl::TogglePause()
{
    const int nWnd = pWnd->GetSelectWndIndex();
    auto it = hashPlayback.find(nWnd);
    if (it == hashPlayback.end())
        return;
    CSmartVideoWnd* pGrid = pWnd->GetSmartVideoWnd();
    if (it->bPaused) {
        // The platform streams recordings from a start time: going on is a new stream from where it stopped.
        const int64_t nFrom = it->nResumeTime > it->nStartTime && it->nResumeTime < it->nEndTime ? it->nResumeTime
                                                                                                 : it->nStartTime;
        it->bPaused = false;
        // A failed open drops the entry, so the button is disabled for this cell afterwards.
        if (pWnd->OpenPlayback(nWnd, it->strChannelId, it->nStreamType, nFrom, it->nEndTime) != 0)
            ForgetCell(nWnd);
        return;
    }
    // Time, picture and text are read before CloseWnd, which clears the cell's picture and text.
    const unsigned long long nFrameMs = pWnd->GetWndFrameTime(nWnd);
    QPixmap pixPaused;
    pGrid->GetPausePix(nWnd, pixPaused);
    const QString strText = pGrid->GetWndVideoText(nWnd);
    pWnd->CloseWnd(nWnd);
    it->bPaused = true;
    // Milliseconds become whole seconds: 1700000000123 ms resumes at 1700000000; with no frame yet
    // the window start is used.
    it->nResumeTime = nFrameMs > 0 ? static_cast<int64_t>(nFrameMs / 1000) : it->nStartTime;
    if (!pixPaused.isNull())
        pGrid->SetWndPixmap(nWnd, pixPaused, QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapFit);
    pGrid->SetWndVideoText(nWnd, strText);
}

void CPlayerCtrl::CImpl::ForgetCell(int nWnd)
{
    const auto it = hashPlayback.find(nWnd);
    if (it == hashPlayback.end())
        return;
    const bool bPaused = it->bPaused;
    hashPlayback.erase(it);
    // A paused cell holds no stream any more, only its last picture.
    if (bPaused) {
        // Only a paused cell is cleaned here; a playing cell's display is left to the grid.
        CSmartVideoWnd* pGrid = pWnd->GetSmartVideoWnd();
        pGrid->SetWndVideoText(nWnd, QString());
        pGrid->SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre);
    }
}

void CPlayerCtrl::CImpl::ShowNoRecord(int nWnd)
{
    // An empty cell would look like one still loading: the operator is told there is nothing to see.
    ForgetCell(nWnd);
    CSmartVideoWnd* pGrid = pWnd->GetSmartVideoWnd();
    // Any frozen picture goes too, so only the text remains.
    pGrid->SetWndPixmap(nWnd, QPixmap(), QRectF(0, 0, 1, 1), CSmartVideoWnd::PixmapCentre);
    pGrid->SetWndVideoText(nWnd, CPlayerCtrl::tr("No recording"));
    setNoRecord.insert(nWnd);
}

void CPlayerCtrl::CImpl::ClearNoRecord(int nWnd)
{
    // Only text this control set is removed, so other cell text is untouched.
    if (!setNoRecord.remove(nWnd))
        return;
    pWnd->GetSmartVideoWnd()->SetWndVideoText(nWnd, QString());
}

CPlayerCtrl::CPlayerCtrl(QWidget* pParent, int nPlaybackType, bool bFullControl)
    : QWidget(pParent)
    , m_pImpl(new CImpl)
{
    m_pImpl->nPlaybackType = nPlaybackType;
    m_pImpl->bFullControl = bFullControl;
    // Cells keep their places: the control remembers its playbacks by cell.
    m_pImpl->pWnd = new CPlayerWnd(this, CPlayerWnd::Mode_None, false);
    m_pImpl->pWnd->SetPlayerWndDisplayMode(kDisplayMode);

    m_pImpl->pBar = new QWidget(this);
    m_pImpl->pBar->setObjectName("PlayerCtrlBar");
    auto* pBarLayout = new QHBoxLayout(m_pImpl->pBar);
    pBarLayout->setContentsMargins(6, 2, 6, 2);
    m_pImpl->pPauseButton = new QPushButton(tr("Pause"), m_pImpl->pBar);
    m_pImpl->pPauseButton->setObjectName("PlayerCtrlPause");
    m_pImpl->pTimeLabel = new QLabel(QStringLiteral("--"), m_pImpl->pBar);
    m_pImpl->pTimeLabel->setObjectName("PlayerCtrlTime");
    pBarLayout->addWidget(m_pImpl->pPauseButton);
    pBarLayout->addWidget(m_pImpl->pTimeLabel);
    pBarLayout->addStretch(1);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pImpl->pWnd, 1);
    pLayout->addWidget(m_pImpl->pBar);

    m_pImpl->pTimer = new QTimer(this);
    m_pImpl->pTimer->setInterval(kTimeRefreshMs);
    // The timer starts only in Init, so the label stays "--" until then.
    connect(m_pImpl->pTimer, &QTimer::timeout, this, [this] { m_pImpl->RefreshBar(); });
    connect(m_pImpl->pPauseButton, &QPushButton::clicked, this, [this] {
        m_pImpl->TogglePause();
        // Refreshed at once so the button text follows the click without waiting for the timer.
        m_pImpl->RefreshBar();
    });
    connect(m_pImpl->pWnd->GetSmartVideoWnd(), &CSmartVideoWnd::sgnScreenFoucsChanged, this,
            [this](int, int) { m_pImpl->RefreshBar(); });
    m_pImpl->RefreshBar();
}

CPlayerCtrl::~CPlayerCtrl()
{
    m_pImpl->pTimer->stop();
}

int CPlayerCtrl::Init(Orvex::CInterfaceSetManager* pManager)
{
    const int nResult = m_pImpl->pWnd->Init(pManager);
    // Only a successful grid Init allows queries and starts the timer.
    m_pImpl->bInit = nResult == 0;
    if (m_pImpl->bInit)
        m_pImpl->pTimer->start();
    return nResult;
}

void CPlayerCtrl::UnInit()
{
    m_pImpl->pTimer->stop();
    // Playbacks are closed and forgotten before the grid releases the preview service; the last
    // RefreshBar then shows "--" with a disabled button.
    CloseAllPlayback();
    m_pImpl->pWnd->Uninit();
    m_pImpl->bInit = false;
    m_pImpl->RefreshBar();
}

void CPlayerCtrl::SetSimplePlaybackMode(bool bSimple)
{
    // The bar has only the time and pause/play; a full bar would add its extras here.
    m_pImpl->bSimple = bSimple;
}

bool CPlayerCtrl::IsSimplePlaybackMode() const
{
    return m_pImpl->bSimple;
}

CPlayerWnd* CPlayerCtrl::GetPlayerWnd() const
{
    return m_pImpl->pWnd;
}

int CPlayerCtrl::SetWndDivision(int nDivision, bool bUpdate)
{
    const int nResult = m_pImpl->pWnd->SetWndDivision(nDivision, bUpdate);
    if (nResult == 0) {
        // keys() returns a copy, so ForgetCell can erase entries during the loop; entries of
        // hidden cells go because the grid has just closed those cells.
        for (int nWnd : m_pImpl->hashPlayback.keys()) {
            if (nWnd >= nDivision)
                m_pImpl->ForgetCell(nWnd);
        }
        // values() likewise copies the set before ClearNoRecord removes from it.
        for (int nWnd : m_pImpl->setNoRecord.values()) {
            if (nWnd >= nDivision)
                m_pImpl->ClearNoRecord(nWnd);
        }
    }
    return nResult;
}

int CPlayerCtrl::GetSelectWndIndex() const
{
    return m_pImpl->pWnd->GetSelectWndIndex();
}

int CPlayerCtrl::SetSelectedWndIndex(int nWnd)
{
    return m_pImpl->pWnd->SetSelectedWndIndex(nWnd);
}

int CPlayerCtrl::GotoNextWnd(int nCurrent)
{
    const int nDivision = m_pImpl->pWnd->GetWndDivision();
    if (nCurrent < 0 || nCurrent >= nDivision)
        return -1;
    // Wraps round: with 4 cells, 3 goes to 0. An index outside the division returns -1 and changes
    // nothing.
    const int nNext = (nCurrent + 1) % nDivision;
    m_pImpl->pWnd->SetSelectedWndIndex(nNext);
    return nNext;
}

int CPlayerCtrl::QueryRecord(int nWnd, const Revana::RecordQueryParam& param, int nQueryMode, int64_t nPlayStartTime,
                             bool bReverse, const std::string& strExtra1, const std::string& strExtra2,
                             const Quorin::ChannelInfo& channel, bool bAutoPlay)
{
    // param outlives the call, so this pointer stays valid for every log line below.
    const char* const szChannel = param.strChannelId.c_str();
    if (!m_pImpl->bInit) {
        HOST_LOG_ERROR("record query of %s without Init", szChannel);
        return -1;
    }
    if (nWnd < 0 || nWnd >= m_pImpl->pWnd->GetWndDivision()) {
        HOST_LOG_ERROR("record query refused: cell %d of %d, channel \"%s\"", nWnd, m_pImpl->pWnd->GetWndDivision(),
                       szChannel);
        return -1;
    }
    if (param.strChannelId.empty()) {
        HOST_LOG_ERROR("record query refused: cell %d, no channel", nWnd);
        m_pImpl->ShowNoRecord(nWnd);
        return -1;
    }
    // kInvalidTime marks a time the caller never set; an empty or reversed window is refused the
    // same way.
    if (param.nStartTime == kInvalidTime || param.nEndTime == kInvalidTime || param.nEndTime <= param.nStartTime) {
        HOST_LOG_ERROR("record query of %s refused: the window %lld..%lld is no time window", szChannel,
                       static_cast<long long>(param.nStartTime), static_cast<long long>(param.nEndTime));
        m_pImpl->ShowNoRecord(nWnd);
        return -1;
    }
    // The platform keeps one kind of recording per channel and plays a window by time; the other
    // parameters of the query select nothing there.
    HOST_LOG_DEBUG("record query of %s (%s): mode %d, record type %d, source %d, reverse %d, extras \"%s\" \"%s\"",
                   szChannel, channel.strName.c_str(), nQueryMode, param.nRecordType, param.nRecordSource,
                   bReverse ? 1 : 0, strExtra1.c_str(), strExtra2.c_str());
    // Selecting first makes the bar show this cell, even when nothing will be played.
    m_pImpl->pWnd->SetSelectedWndIndex(nWnd);
    if (!bAutoPlay)
        return 0;

    // A play start strictly inside the window is used, otherwise the window start: 1000..2000 with
    // 1500 plays from 1500, with 0 or 2000 from 1000.
    const int64_t nFrom = nPlayStartTime > param.nStartTime && nPlayStartTime < param.nEndTime ? nPlayStartTime
                                                                                               : param.nStartTime;
    // Zero or a negative stream type falls back to the main stream.
    const int nStreamType = param.nStreamType > 0 ? param.nStreamType : kStreamMain;
    // Any paused entry for this cell is dropped first, so the button cannot resume an older
    // playback after this one.
    m_pImpl->ForgetCell(nWnd);
    m_pImpl->ClearNoRecord(nWnd);
    if (m_pImpl->pWnd->OpenPlayback(nWnd, param.strChannelId, nStreamType, nFrom, param.nEndTime) != 0) {
        m_pImpl->ShowNoRecord(nWnd);
        return -1;
    }
    // Recorded only after a successful open, keeping the window start, not the play start, as the
    // lower bound for resuming.
    CImpl::SPlayback playback;
    playback.strChannelId = param.strChannelId;
    playback.nStreamType = nStreamType;
    playback.nStartTime = param.nStartTime;
    playback.nEndTime = param.nEndTime;
    m_pImpl->hashPlayback.insert(nWnd, playback);
    m_pImpl->RefreshBar();
    return 0;
}

void CPlayerCtrl::CloseAllPlayback()
{
    // Paused cells hold no stream, so the grid closes only the others; ForgetCell then clears the
    // pictures left in paused cells.
    m_pImpl->pWnd->CloseAllPlayback();
    for (int nWnd : m_pImpl->hashPlayback.keys())
        m_pImpl->ForgetCell(nWnd);
    for (int nWnd : m_pImpl->setNoRecord.values())
        m_pImpl->ClearNoRecord(nWnd);
    m_pImpl->RefreshBar();
}

} // namespace Velmo
