/*
 * Runs a cell's quick playback on the GUI thread. Request delays a toolbar click by kClickDelayMs,
 * then Toggle either stops the cell's playback or starts one: it lays a black child widget over
 * the cell's surface and has the playback service draw the recent recording into it. Start and
 * Stop keep the cell record's pPlayback and strPlaybackChannelId, the screen in m_mapScreen, the
 * cell's sound and its toolbar in step. Service results reach NotifyObserver on host threads and
 * cross to the GUI thread over the queued sgnPlaybackResult connection, where OnPlaybackResult
 * routes them by event type to the local recording or to SavePicture.
 */
#include "livevideo/CLiveQuickPlayback.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "common/CSafeFileName.h"
#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/CCellSound.h"
#include "livevideo/CLiveLocalRecord.h"
#include "livevideo/LiveCells.h"
#include "livevideo/WndChannelInfo.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "lumora/CPreviewExternal.h"
#include "revana/CPlaybackExternal.h"
#include "revana/CPlaybackManagerExternal.h"
#include "rurav/KvDir.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CPicAccessConfigExternal.h"
#include "velmo/CErrorCode.h"
#include "velmo/CSmartVideoWnd.h"

#define PLAYBACK_LOG(szFunction, nLevel, ...) LVW_LOG(szFunction, nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

// Levels passed to LVW_LOG: started playbacks are logged as info, every failure as error.
const int kLogInfo = 4;
const int kLogError = 6;

} // namespace

CLiveQuickPlayback::CLiveQuickPlayback(const CCellContext& context, CCellSound& sound, CLiveLocalRecord& localRecord,
                                       QObject* pParent)
    : QObject(pParent)
    , m_context(context)
    , m_sound(sound)
    , m_localRecord(localRecord)
{
    // Registered by name so that the queued connection below can copy the shared_ptr argument
    // between threads.
    qRegisterMetaType<std::shared_ptr<Revana::CPlaybackParam>>("std::shared_ptr<Revana::CPlaybackParam>");
    // Queued although sender and receiver are the same object: NotifyObserver emits on host
    // threads, and the queue runs OnPlaybackResult on this object's thread.
    connect(this, &CLiveQuickPlayback::sgnPlaybackResult, this, &CLiveQuickPlayback::OnPlaybackResult,
            Qt::QueuedConnection);
}

CLiveQuickPlayback::~CLiveQuickPlayback()
{
    Detach();
}

void CLiveQuickPlayback::Attach()
{
    // Detach first, so a repeated Attach ends the playbacks of the earlier service and never
    // registers this observer twice.
    Detach();
    m_pObserved = m_context.Services().Playback();
    // A refused registration leaves m_pObserved null, so Detach will not unregister from a service
    // that never took this observer.
    if (m_pObserved && !m_pObserved->RegisterObserver(this))
        m_pObserved = nullptr;
}

void CLiveQuickPlayback::Detach()
{
    // Each cell is stopped before unregistering; Stop hands each playback back to the service the
    // window holds.
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd)
        Stop(nWnd);
    if (m_pObserved)
        m_pObserved->UnRegisterObserver(this);
    m_pObserved = nullptr;
}

void CLiveQuickPlayback::Request(int nWnd)
{
    // Two clicks within the delay store the same cell and start two timers; the first timer takes
    // the cell and toggles it, the second finds -1 and does nothing, so a double click toggles
    // once.
    m_nPendingWnd = nWnd;
    QTimer::singleShot(kClickDelayMs, this, SLOT(OnRequestTimer()));
}

int CLiveQuickPlayback::TakePendingCell()
{
    const int nWnd = m_nPendingWnd;
    m_nPendingWnd = -1;
    return nWnd;
}

void CLiveQuickPlayback::OnRequestTimer()
{
    const int nWnd = TakePendingCell();
    if (nWnd >= 0)
        Toggle(nWnd);
}

bool CLiveQuickPlayback::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The screen of a playback follows the size of the cell's surface.
    if (pEvent->type() == QEvent::Resize)
        for (const QPointer<QWidget>& pScreen : m_mapScreen)
            if (pScreen && pScreen->parent() == pWatched)
                pScreen->setGeometry(static_cast<QWidget*>(pWatched)->rect());
    return QObject::eventFilter(pWatched, pEvent);
}

int CLiveQuickPlayback::Toggle(int nWnd)
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -1;
    // The record decides the direction, not m_mapScreen.
    if (pInfo->IsPlayingBack()) {
        Stop(nWnd);
        return 0;
    }
    return Start(nWnd);
}

int CLiveQuickPlayback::Start(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    Revana::CPlaybackManagerExternal* pManager = m_context.Services().Playback();
    // A playback is started only over a live stream that is actually playing and has a channel id
    // to look up recordings for.
    if (pInfo == nullptr || pInfo->pPreview == nullptr || pInfo->strChannelId.isEmpty()
        || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing || pManager == nullptr)
        return -1;
    QWidget* pSurface = pInfo->hWnd;
    if (pSurface == nullptr)
        return -1;
    // The playback made here is given back with DestroyPlayback on each later exit: the failure
    // branch below, and Stop.
    Revana::CPlaybackExternal* pPlayback = pManager->CreatePlayback();
    if (pPlayback == nullptr) {
        PLAYBACK_LOG("Start", kLogError, "cell %d: the playback service makes no playback", nWnd);
        return -1;
    }
    // The playback draws into a screen laid over the cell's surface: the live picture stays underneath, and
    // the grid's pointer handling and toolbar go on as before.
    auto* pScreen = new QWidget(pSurface);
    // Clicks pass through the screen to the surface; the black fill covers the live picture from
    // the moment the screen is shown.
    pScreen->setAttribute(Qt::WA_TransparentForMouseEvents);
    pScreen->setAutoFillBackground(true);
    QPalette palette = pScreen->palette();
    palette.setColor(QPalette::Window, Qt::black);
    pScreen->setPalette(palette);
    pScreen->setGeometry(pSurface->rect());
    pScreen->show();
    // Installed before PlayRecent; if that fails, the screen is deleted and never enters
    // m_mapScreen, so the filter finds nothing to resize.
    pSurface->installEventFilter(this);
    // A nonzero return means refused: the record is left untouched, so the cell stays live.
    if (pPlayback->PlayRecent(pScreen, pInfo->strChannelId.toStdString(), Revana::CPlaybackExternal::kRecentSeconds)
        != 0) {
        PLAYBACK_LOG("Start", kLogError, "cell %d: no playback of %s", nWnd, qPrintable(pInfo->strChannelId));
        pManager->DestroyPlayback(pPlayback);
        delete pScreen;
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(tr("Instant playback failed"));
        return -1;
    }
    // The record takes the playback only after PlayRecent succeeded, so Stop, IsRunning and
    // CellOfHandle only ever see a started playback.
    m_mapScreen[nWnd] = pScreen;
    pInfo->pPlayback = pPlayback;
    pInfo->strPlaybackChannelId = pInfo->strChannelId;
    m_sound.OnPlaybackStarted(nWnd);
    PLAYBACK_LOG("Start", kLogInfo, "cell %d plays back the last %d s of %s", nWnd,
                 Revana::CPlaybackExternal::kRecentSeconds, qPrintable(pInfo->strChannelId));
    emit SignalInstancePlayBack(true);
    if (m_context.Grid())
        m_context.Grid()->UpdateToolBar(nWnd);
    return 0;
}

void CLiveQuickPlayback::Stop(int nWnd)
{
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPlayback == nullptr)
        return;
    // The sound is told while the record still holds the playback.
    m_sound.OnPlaybackEnding(nWnd);
    Revana::CPlaybackExternal* pPlayback = pInfo->pPlayback;
    // The record is cleared before StopPlayback, so results that the stop produces later are still
    // routed by event type, but CellOfHandle no longer finds this cell for a toolbar refresh.
    pInfo->pPlayback = nullptr;
    pInfo->strPlaybackChannelId.clear();
    // Stopping finishes a recording of the playback first; its results still reach the window.
    pPlayback->StopPlayback();
    if (m_context.Services().Playback())
        m_context.Services().Playback()->DestroyPlayback(pPlayback);
    else
        PLAYBACK_LOG("Stop", kLogError, "cell %d: no playback service to give the playback back to", nWnd);
    // take removes the entry; the QPointer is null when the screen was already destroyed with its
    // surface, and deleting null does nothing.
    delete m_mapScreen.take(nWnd).data();
    emit SignalInstancePlayBack(false);
    if (m_context.Grid())
        m_context.Grid()->UpdateToolBar(nWnd);
}

bool CLiveQuickPlayback::IsRunning(int nWnd) const
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // Any nonzero playback state counts as running.
    return pInfo && pInfo->pPlayback && pInfo->pPlayback->GetPlaybackState() != 0;
}

bool CLiveQuickPlayback::IsRecording(int nWnd) const
{
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    return pInfo && pInfo->pPlayback && pInfo->pPlayback->IsRecord();
}

int CLiveQuickPlayback::CellOfHandle(int nObjectHandle) const
{
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        // Linear scan; -1 when no cell's record holds a playback with this handle, as after Stop.
        if (pInfo && pInfo->pPlayback && pInfo->pPlayback->GetObjectHandle() == nObjectHandle)
            return nWnd;
    }
    return -1;
}

void CLiveQuickPlayback::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    // Host threads: only handed on.
    if (auto pPlaybackParam = std::dynamic_pointer_cast<Revana::CPlaybackParam>(pParam))
        emit sgnPlaybackResult(pPlaybackParam);
}

void CLiveQuickPlayback::OnPlaybackResult(std::shared_ptr<Revana::CPlaybackParam> pParam)
{
    const int nHandle = pParam->GetObjectHandle();
    switch (pParam->GetEventType()) {
    case Revana::CPlaybackParam::Event_RecordStart:
        m_localRecord.OnPlaybackRecordStart(nHandle, pParam->GetEventResult());
        break;
    case Revana::CPlaybackParam::Event_RecordFinish:
        m_localRecord.RecordFinished(QString::fromStdString(pParam->GetChannelId()),
                                     QString::fromUtf8(pParam->GetRecordInfo().strFilePath.c_str()),
                                     pParam->GetRecordInfo().nStartTimeMs, pParam->GetRecordInfo().nEndTimeMs);
        break;
    case Revana::CPlaybackParam::Event_CapturePicture:
        OnCapturePicture(pParam->GetEventResult(), pParam->GetPictureInfo());
        break;
    case Revana::CPlaybackParam::Event_RecordStop:
    case Revana::CPlaybackParam::Event_RecordFileFailed: m_localRecord.OnPlaybackResult(*pParam); break;
    default: break;
    }
    // The toolbar is refreshed after every event, including ignored types, as long as the handle
    // still belongs to a cell.
    const int nWnd = CellOfHandle(nHandle);
    if (nWnd >= 0 && m_context.Grid())
        m_context.Grid()->UpdateToolBar(nWnd);
}

QString CLiveQuickPlayback::SavePicture(const Revana::CPlaybackParam::PictureInfo_t& info) const
{
    Setrix::PicAccessSettingInfo settings;
    Setrix::CLocalConfigManagerExternal* pConfig = m_context.Services().LocalConfig();
    Setrix::CPicAccessConfigExternal* pPic = pConfig ? pConfig->GetPicAccessConfig() : nullptr;
    // On failure the settings stay as constructed, and an empty picture path falls back to the
    // working folder below.
    if (pPic == nullptr || pPic->GetPicAccessSettingInfo(settings) != 0)
        PLAYBACK_LOG("SavePicture", kLogError, "no picture settings: the working folder's Picture folder is used");
    QString strFolder = QString::fromUtf8(settings.strPicturePath.c_str());
    if (strFolder.isEmpty())
        strFolder = RuRAV::KvDir::GetCurrentPath() + "/Picture";
    QString strDateFolder = QString::fromUtf8(info.strDateFolder.c_str());
    // Trailing separators are removed before the name is checked, so "shots\\" becomes "shots".
    while (strDateFolder.endsWith('/') || strDateFolder.endsWith('\\'))
        strDateFolder.chop(1);
    const QString strDate = Common::CSafeFileName::Component(strDateFolder, QDate::currentDate().toString("yyyyMMdd"));
    const QString strName =
        Common::CSafeFileName::Component(QString::fromUtf8(info.strChannelName.c_str()), "picture") + "_"
        + QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(info.nTime)).toString("yyyyMMddhhmmsszzz") + ".jpg";
    const QString strPath = Common::CSafeFileName::JoinInside(strFolder, strDate + "/" + strName);
    // An empty joined path counts as a failure, as does an empty picture; the date folder is only
    // created after both checks pass.
    if (strPath.isEmpty() || info.strPicture.empty() || !QDir().mkpath(strFolder + "/" + strDate)) {
        PLAYBACK_LOG("SavePicture", kLogError, "no picture written into %s", qPrintable(strFolder));
        return QString();
    }
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(info.strPicture.data(), static_cast<qint64>(info.strPicture.size()))
               != static_cast<qint64>(info.strPicture.size())) {
        PLAYBACK_LOG("SavePicture", kLogError, "%s cannot be written: %s", qPrintable(strPath),
                     qPrintable(file.errorString()));
        // A short write removes the partial file, so no truncated picture stays on disk.
        file.remove();
        return QString();
    }
    return strPath;
}

void CLiveQuickPlayback::OnCapturePicture(int nResult, const Revana::CPlaybackParam::PictureInfo_t& info)
{
    if (nResult != 0) {
        // A refused capture writes nothing; the notice carries the error code's text.
        emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Capture Picture Failed"), nResult, true, false));
        return;
    }
    const QString strPath = SavePicture(info);
    if (!strPath.isEmpty())
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddPictureNotification(tr("Capture Picture Succeed"),
                                                                                      strPath);
    else
        emit sgnshowNotify(tr("Capture Picture Failed"));
}

void CLiveQuickPlayback::OnCellClosing(WndChannel_Info_t& info)
{
    if (!info.IsPlayingBack())
        return;
    // Stop returns at once when the record has no playback object, so the channel is cleared here
    // for that case as well.
    Stop(info.nWndIndex);
    info.strPlaybackChannelId.clear();
}

} // namespace Lvw
