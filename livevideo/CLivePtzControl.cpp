/*
 * Drives a PTZ camera from the live grid: direction presses from the hover buttons or mouse
 * simulation, wheel zoom, presets, and notices for their failures. Each command goes to the
 * attached Mekan::CPtzExternal for the channel of a cell record, looked up through the window's
 * callback. Every positive sequence number a command returns is kept, so later failure and preset
 * events can be matched to requests sent from here. Attach must come before any command; Detach
 * drops the PTZ, the wheel run and the kept sequences. Wheel zoom starts on each notch and stops
 * kWheelStopMs after the last one; notices are queued to this object's thread.
 */
#include "livevideo/CLivePtzControl.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRect>

#include "kvl/DPrintLog.h"
#include "livevideo/QPtzBtnMgr.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/PreviewTypes.h"
#include "mekan/CPtzExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CSmartVideoWnd.h"

// Logs under the window's module name with the line of the call site; szFunction names the window
// method the message belongs to.
#define PTZ_LOG(szFunction, nLevel, ...)                                                                               \
    kvl::DPrintLog::instance()->Log("QRealMonitorWnd", __LINE__, szFunction, "", nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

// Direction codes 0 to 7 are sent as Mekan::Direction_e 1 to 8.
const int kDirectionCodes = 8;
// Any status other than pressed counts as a release and sends a stop.
const int kStatusPressed = 1;

} // namespace

// The last mouse move starts at construction time, so hover ticks right after creation are not
// taken as idle.
CLivePtzControl::CLivePtzControl(QObject* pParent, Velmo::CSmartVideoWnd* pGrid, RecordLookup fnRecord,
                                 LoginCheck fnHasLogin)
    : QObject(pParent)
    , m_pGrid(pGrid)
    , m_fnRecord(std::move(fnRecord))
    , m_fnHasLogin(std::move(fnHasLogin))
    , m_wheelTimer(this)
    , m_tLastMouseMove(QDateTime::currentDateTime())
{
    // 400 ms means 400 ms: a coarse timer may fire a twentieth early.
    m_wheelTimer.setTimerType(Qt::PreciseTimer);
    // The slot is connected by name, so OnWheelTimer must stay a slot with that signature.
    connect(&m_wheelTimer, SIGNAL(timeout()), this, SLOT(OnWheelTimer()));
}

CLivePtzControl::~CLivePtzControl() = default;

void CLivePtzControl::Attach(Mekan::CPtzExternal* pPtz, Orvex::IObserver* pObserver)
{
    // Detach runs first with the new observer, so the wheel run and kept sequences start empty.
    // m_pObserved is set only when registration succeeds, so a later Detach unregisters only what
    // was registered.
    Detach(pObserver);
    m_pPtz = pPtz;
    if (m_pPtz && pObserver && m_pPtz->RegisterObserver(pObserver))
        m_pObserved = pObserver;
}

void CLivePtzControl::Detach(Orvex::IObserver* pObserver)
{
    // Only the registered observer is unregistered; the PTZ, the wheel run and the sequences are
    // dropped whatever observer is passed.
    if (m_pPtz && m_pObserved && m_pObserved == pObserver)
        m_pPtz->UnRegisterObserver(pObserver);
    m_pObserved = nullptr;
    m_pPtz = nullptr;
    m_wheelTimer.stop();
    m_strWheelChannel.clear();
    m_sequences.Clear();
}

WndChannel_Info_t* CLivePtzControl::Record(int nWnd) const
{
    // Returns null for an index outside the grid's cells or when there is no lookup callback, so
    // callers only check the pointer.
    return IsCellIndex(nWnd) && m_fnRecord ? m_fnRecord(nWnd) : nullptr;
}

// ---- buttons ----

int CLivePtzControl::CreatePtzBtnMgr()
{
    // The buttons are created once; a second call keeps the existing buttons and still reports 0.
    if (m_pBtnMgr)
        return 0;
    m_pBtnMgr = new QPtzBtnMgr(this);
    m_pBtnMgr->SetParentWidget(m_pGrid);
    m_pBtnMgr->InitButtons();
    // The clicks go through the window's OnSendPTZBtnCmd, which comes back to SendButtonCommand.
    connect(m_pBtnMgr, SIGNAL(OnPtzBtnClick(int, int)), parent(), SLOT(OnSendPTZBtnCmd(int, int)));
    return 0;
}

int CLivePtzControl::SendButtonCommand(int nCmd, int nStatus)
{
    // The buttons act on the cell they lie over: the grid's cell under the pointer, at that cell's speed. When
    // the pointer, now on a button, no longer counts as over the grid, it is the cell they were placed over.
    if ((m_pGrid && m_pGrid->GetWndVideoPoint() >= 0) || m_nButtonsWnd < 0)
        return PtzDirectionOperation(nCmd, nStatus, -1, 1);
    const WndChannel_Info_t* pInfo = Record(m_nButtonsWnd);
    // Without a record, the remembered cell is driven at speed 1.
    return PtzDirectionOperation(nCmd, nStatus, m_nButtonsWnd, pInfo ? pInfo->nPtzSpeed : 1);
}

void CLivePtzControl::OnHoverEnter()
{
    // Entering hides the buttons until the next hover tick has placed them over a cell.
    if (m_pBtnMgr)
        m_pBtnMgr->ShowButtons(false);
}

void CLivePtzControl::OnMouseMoved()
{
    m_tLastMouseMove = QDateTime::currentDateTime();
}

void CLivePtzControl::OnHoverTick(int nWnd)
{
    // Once the pointer has rested for kHoverIdleMs, the buttons hide and stay hidden until a move
    // refreshes m_tLastMouseMove.
    if (m_tLastMouseMove.msecsTo(QDateTime::currentDateTime()) >= kHoverIdleMs) {
        if (m_pBtnMgr)
            m_pBtnMgr->ShowButtons(false);
        return;
    }
    const WndChannel_Info_t* pInfo = Record(nWnd);
    // Buttons are only placed over a previewing cell, with the buttons made, a grid and a
    // logged-in user.
    if (!pInfo || !pInfo->pPreview || !m_pBtnMgr || !m_pGrid || !(m_fnHasLogin && m_fnHasLogin()))
        return;
    // A stream that failed or was lost leaves the buttons as they are.
    if (pInfo->pPreview->GetVideoState() == Lumora::VideoState_Stopped)
        return;
    // A camera that does not move has no arrows: hovering it takes away those of another cell.
    if (!pInfo->bChnFlag) {
        m_pBtnMgr->ShowButtons(false);
        return;
    }
    QRect rcWnd;
    QPoint ptGlobal;
    // A non-zero result means the grid gave no frame for the cell; the buttons stay where they
    // were.
    if (m_pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal) != 0)
        return;
    // The buttons are children of the grid: they are placed in its coordinates (the cell frame's top-left),
    // not at the global point the grid also reports.
    m_pBtnMgr->MoveButtons(rcWnd, rcWnd.topLeft() + QPoint(0, kButtonsBelowTopPx));
    // The cell is remembered for SendButtonCommand even when the overlay is off and the buttons
    // stay hidden.
    m_nButtonsWnd = nWnd;
    if (m_bOverlayShown)
        m_pBtnMgr->ShowButtons(true);
}

void CLivePtzControl::OnLeaveWindow()
{
    if (m_pBtnMgr)
        m_pBtnMgr->ShowButtons(false);
    // A wheel run cut short by leaving the window still gets its stop; only the wait for it ends.
    if (m_wheelTimer.isActive())
        OnPtzMouseWheelTimeOut();
    m_wheelTimer.stop();
}

// ---- directions ----

int CLivePtzControl::PtzDirectionOperation(int nCmd, int nStatus, int nWnd, int nSpeed)
{
    static const char* const kFunction = "Lvw::QRealMonitorWnd::PtzDirectionOperation";
    // Returns -1 without a PTZ, a valid cell or a channel, and -4 without a record. Otherwise it
    // returns 0, even for a code outside 0 to 7, which sends nothing.
    if (!m_pPtz)
        return -1;
    // nWnd -1 means the cell under the pointer, at the speed of that cell's record; any other nWnd
    // uses nSpeed as given.
    const int nCell = nWnd != -1 ? nWnd : (m_pGrid ? m_pGrid->GetWndVideoPoint() : -1);
    if (!IsCellIndex(nCell)) {
        PTZ_LOG(kFunction, kvl::DPrintLog::LevelError, "cell %d is not a cell", nCell);
        return -1;
    }
    const WndChannel_Info_t* pInfo = Record(nCell);
    if (!pInfo)
        return -4;
    const bool bStop = nStatus != kStatusPressed;
    if (pInfo->strChannelId.isEmpty())
        return -1;
    const int nUseSpeed = nWnd == -1 ? pInfo->nPtzSpeed : nSpeed;
    if (nCmd >= 0 && nCmd < kDirectionCodes) {
        // Example: code 2 with status 1 sends Direction_e 3 as a start, and any other status sends
        // the same direction as a stop.
        const int nSeq = m_pPtz->PtzDirection(pInfo->strChannelId.toUtf8().toStdString(), Mekan::Direction_e(nCmd + 1),
                                              bStop, nUseSpeed, std::string());
        // Only positive sequence numbers are kept; IsOwnFailure and the preset handlers match
        // events against them.
        if (nSeq > 0)
            m_sequences.InsertSeq(nSeq);
        PTZ_LOG(kFunction, kvl::DPrintLog::LevelDebug, "cell %d direction %d %s speed %d: %d", nCell, nCmd + 1,
                bStop ? "stop" : "start", nUseSpeed, nSeq);
    }
    // Kept for OnPtzTimeOut, which repeats the start of this direction.
    m_nLastDirection = nCmd;
    // While a direction is held, the hold timer, when there is one, runs at 1000 ms. It starts on
    // the first press only and stops on release; its id marks whether it runs.
    if (!bStop && m_pHoldTimer && m_nHoldTimerId == 0) {
        m_pHoldTimer->start(1000);
        m_nHoldTimerId = m_pHoldTimer->timerId();
    } else if (bStop && m_pHoldTimer && m_nHoldTimerId != 0) {
        m_pHoldTimer->stop();
        m_nHoldTimerId = 0;
    }
    return 0;
}

int CLivePtzControl::OnMouseSimPtzWndPress(int nWnd, int nDirect, int nState)
{
    const WndChannel_Info_t* pInfo = Record(nWnd);
    if (!pInfo)
        return -1;
    // Mouse simulation counts directions from 1, so the value is moved down to the 0-based code
    // and driven at the cell's own speed.
    return PtzDirectionOperation(nDirect - 1, nState, nWnd, pInfo->nPtzSpeed);
}

void CLivePtzControl::OnPtzTimeOut()
{
    // Repeats the start of the last direction for the cell under the pointer; a stored code
    // outside 0 to 7 sends nothing.
    const WndChannel_Info_t* pInfo = Record(m_pGrid ? m_pGrid->GetWndVideoPoint() : -1);
    if (!m_pPtz || !pInfo || pInfo->strChannelId.isEmpty() || m_nLastDirection < 0
        || m_nLastDirection >= kDirectionCodes)
        return;
    m_pPtz->PtzDirection(pInfo->strChannelId.toUtf8().toStdString(), Mekan::Direction_e(m_nLastDirection + 1), false,
                         pInfo->nPtzSpeed, std::string());
}

// ---- wheel ----

void CLivePtzControl::SendWheel(const std::string& strChannel, int nDelta, bool bStop, int nSpeed)
{
    // Positive deltas zoom in; zero and negative ones zoom out, so 120 zooms in and -120 zooms
    // out.
    const Mekan::Ptz_Operator_e eOperator = nDelta < 1 ? Mekan::Ptz_Operator_ZoomOut : Mekan::Ptz_Operator_ZoomIn;
    m_pPtz->PtzControl(strChannel, eOperator, bStop, nSpeed, std::string());
}

int CLivePtzControl::OnMouseSimPtzWndWheel(int nWnd, int nDelta)
{
    const WndChannel_Info_t* pInfo = Record(nWnd);
    if (!m_pPtz || !pInfo)
        return -1;
    // Only a camera that moves zooms with the wheel.
    if (pInfo->strChannelId.isEmpty() || !pInfo->bChnFlag)
        return -1;
    // Each notch restarts the wait, so the stop follows kWheelStopMs after the last notch of a
    // run.
    m_wheelTimer.stop();
    m_nLastWheelDelta = nDelta;
    const std::string strChannel = pInfo->strChannelId.toUtf8().toStdString();
    // A run that moves to another camera first stops the one it moved.
    if (!m_strWheelChannel.empty() && m_strWheelChannel != strChannel)
        SendWheel(m_strWheelChannel, nDelta, true, m_nWheelSpeed);
    m_strWheelChannel = strChannel;
    // The speed is stored with the channel so that the stop goes out at the speed of the camera
    // the run moved.
    m_nWheelSpeed = pInfo->nPtzSpeed;
    SendWheel(strChannel, nDelta, false, m_nWheelSpeed);
    m_wheelTimer.start(kWheelStopMs);
    return 0;
}

void CLivePtzControl::OnWheelTimer()
{
    OnPtzMouseWheelTimeOut();
}

void CLivePtzControl::OnPtzMouseWheelTimeOut()
{
    // Called by the timer and by OnLeaveWindow; it sends the zoom stop in the direction of the
    // last notch.
    if (m_wheelTimer.isActive())
        m_wheelTimer.stop();
    if (!m_pPtz)
        return;
    // The stop goes to the camera the notches moved, even when the selection changed meanwhile.
    std::string strChannel = m_strWheelChannel;
    int nSpeed = m_nWheelSpeed;
    // With no run recorded, the stop goes to the selected cell's camera at its own speed; nothing
    // is sent without one.
    if (strChannel.empty()) {
        const WndChannel_Info_t* pInfo = Record(m_pGrid ? m_pGrid->GetWndVideoSelected() : -1);
        if (!pInfo || pInfo->strChannelId.isEmpty())
            return;
        strChannel = pInfo->strChannelId.toUtf8().toStdString();
        nSpeed = pInfo->nPtzSpeed;
    }
    // Cleared before sending, so the next notch starts a fresh run.
    m_strWheelChannel.clear();
    SendWheel(strChannel, m_nLastWheelDelta, true, nSpeed);
}

// ---- failures ----

bool CLivePtzControl::IsOwnFailure(const std::shared_ptr<Mekan::CPtzParam>& pParam) const
{
    // Only site failures with a non-zero result whose sequence was kept here count; failures of
    // commands not sent from here are ignored.
    return pParam && pParam->GetBusiness() == Orvex::Business_DeviceFunction
           && pParam->GetEventType() == Mekan::CPtzParam::Event_PtzSiteFail && pParam->GetEventResult() != 0
           && m_sequences.HasSeqIn(pParam->GetSeq());
}

QString CLivePtzControl::FailureText(int nParam)
{
    static const char* const s_arrText[kDirectionCodes] = {
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Up"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Down"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Left"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Right"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Left Up"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Left Down"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Right Up"),
        QT_TRANSLATE_NOOP("Lvw::QRealMonitorWnd", "Failed to control PTZ direction Right Down"),
    };
    // Params 1 to 8 are the direction codes as sent, so 1 gives the Up text. Anything else has no
    // text, and ShowFailure then shows nothing.
    if (nParam < 1 || nParam > kDirectionCodes)
        return QString();
    return QCoreApplication::translate("Lvw::QRealMonitorWnd", s_arrText[nParam - 1]);
}

QString CLivePtzControl::FailureNotice(const QString& strText, int nCode, const std::string& strReason)
{
    // The platform's words are untrusted: one line of printable text, cut to a notice's length.
    QString strWords = QString::fromUtf8(strReason.data(), static_cast<int>(strReason.size()));
    for (QChar& ch : strWords)
        if (!ch.isPrint())
            ch = QLatin1Char(' ');
    // simplified() trims and collapses the spaces left by replaced characters, so a reason of
    // "busy", newline, "now" becomes "busy now". An empty result falls back to the standard
    // error-code text.
    strWords = strWords.simplified().left(kMaxReasonChars);
    if (strWords.isEmpty())
        return Velmo::CErrorCode::GetErrorCodeInfo(strText, nCode, true, false);
    // Otherwise the notice reads as the text, a colon, the words, then the translated error-code
    // suffix with nCode.
    return QStringLiteral("%1: %2 %3")
        .arg(strText, strWords, QCoreApplication::translate("Velmo::CErrorCode", "(error code %1)").arg(nCode));
}

void CLivePtzControl::ShowFailure(const std::shared_ptr<Mekan::CPtzParam>& pParam)
{
    if (!pParam)
        return;
    const QString strText = FailureText(pParam->GetParam());
    // No notice is shown for a param without a text, or when the param reports itself enabled.
    if (strText.isEmpty() || pParam->GetEnable())
        return;
    const QString strNotice = FailureNotice(strText, pParam->GetEventResult(), pParam->GetReason());
    PTZ_LOG("Lvw::QRealMonitorWnd::OnNotifPtzSiteFailResult", kvl::DPrintLog::LevelError, "%s",
            strNotice.toUtf8().constData());
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strNotice);
}

// ---- presets ----

void CLivePtzControl::TakePrePoints(const std::shared_ptr<Mekan::CPtzParam>& pParam)
{
    if (!pParam)
        return;
    // A failed goto or add is handled before the list check, since it is a different event type.
    TakePrePointResult(pParam);
    if (pParam->GetEventType() != Mekan::CPtzParam::Event_PrePointList)
        return;
    // A failed list is only logged unless it was asked for from here.
    if (pParam->GetEventResult() != 0) {
        PTZ_LOG("Lvw::QRealMonitorWnd::Notify", kvl::DPrintLog::LevelDebug, "no presets for %s: %d",
                pParam->GetCameraId().c_str(), pParam->GetEventResult());
        // The operator is told only of a list this window asked for: the cell it was for is a PTZ camera.
        if (m_sequences.HasSeqIn(pParam->GetSeq()))
            QueueNotice(PrePointFailureText(Mekan::CPtzParam::Event_PrePointList, 0), pParam->GetEventResult());
        return;
    }
    // Queued to this object's (the GUI) thread; dropped if the control is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, pParam] {
            OnShowPrePoint(pParam->GetWndNo(), pParam->GetCameraId(), pParam->GetGuard(), pParam->GetPrePoints());
        },
        Qt::QueuedConnection);
}

void CLivePtzControl::OnShowPrePoint(int nWndNo, const std::string& strCameraID,
                                     const Mekan::CruisePresetInfo_t& strGuardPrePointInfo,
                                     const Mekan::PrePointInfoVec& vecPrePoint)
{
    const int nSelected = m_pGrid ? m_pGrid->GetWndVideoSelected() : -1;
    // The list is taken only while its cell is still selected and still shows the camera it was
    // asked for; a late answer is dropped.
    if (nSelected < 0 || nWndNo != nSelected)
        return;
    WndChannel_Info_t* pInfo = Record(nWndNo);
    if (!pInfo || pInfo->strChannelId.toUtf8().toStdString() != strCameraID)
        return;
    QMap<int, QString> mapPrePoint;
    // The guard's name is taken from the listed preset with the same number when there is one, so
    // both show the same text.
    QString strGuardName = QString::fromStdString(strGuardPrePointInfo.strName);
    for (const Mekan::CruisePresetInfo_t& preset : vecPrePoint) {
        mapPrePoint.insert(preset.nNumber, QString::fromStdString(preset.strName));
        if (preset.nNumber == strGuardPrePointInfo.nNumber)
            strGuardName = QString::fromStdString(preset.strName);
    }
    // The record's guard and presets are replaced whole, not merged with an earlier list.
    pInfo->nGuardPrePoint = strGuardPrePointInfo.nNumber;
    pInfo->strGuardPrePointName = strGuardName;
    pInfo->mapPrePoint = mapPrePoint;
}

void CLivePtzControl::QuerySelectedPrePoints()
{
    const int nSelected = m_pGrid ? m_pGrid->GetWndVideoSelected() : -1;
    const WndChannel_Info_t* pInfo = Record(nSelected);
    // Only a camera that moves has presets to list.
    if (!m_pPtz || !pInfo || pInfo->strChannelId.isEmpty() || !pInfo->bChnFlag)
        return;
    // The sequence is kept so that a failed list is reported to the operator.
    const int nSeq = m_pPtz->QueryPrePoints(nSelected, pInfo->strChannelId.toUtf8().toStdString());
    if (nSeq > 0)
        m_sequences.InsertSeq(nSeq);
}

int CLivePtzControl::GotoOrAddPrePoint(int nWnd, int nPoint)
{
    const WndChannel_Info_t* pInfo = Record(nWnd);
    if (!m_pPtz || !pInfo || pInfo->strChannelId.isEmpty() || nPoint < 0)
        return -1;
    const std::string strChannel = pInfo->strChannelId.toUtf8().toStdString();
    // Point 0 adds a preset at the current position; any positive number goes to that preset.
    const int nSeq = nPoint == 0 ? m_pPtz->AddPrePoint(nWnd, strChannel, std::string())
                                 : m_pPtz->GotoPrePoint(strChannel, nPoint);
    if (nSeq > 0) {
        m_sequences.InsertSeq(nSeq);
        return 0;
    }
    // A command the PTZ refuses at once (sequence 0 or below) is shown right away, with that value
    // as the code.
    ShowNotice(PrePointFailureText(Mekan::CPtzParam::Event_PrePointResult, nPoint), nSeq);
    return -1;
}

QString CLivePtzControl::PrePointFailureText(int nEvent, int nPoint)
{
    // The event type picks the message: a list failure ignores nPoint, and among results point 0
    // means an add.
    if (nEvent == Mekan::CPtzParam::Event_PrePointList)
        return QCoreApplication::translate("Lvw::QRealMonitorWnd", "Failed to read the PTZ presets");
    if (nPoint == 0)
        return QCoreApplication::translate("Lvw::QRealMonitorWnd", "Failed to add the PTZ preset");
    return QCoreApplication::translate("Lvw::QRealMonitorWnd", "Failed to go to the PTZ preset %1").arg(nPoint);
}

void CLivePtzControl::TakePrePointResult(const std::shared_ptr<Mekan::CPtzParam>& pParam)
{
    // Only failed goto or add results with a kept sequence produce a notice.
    if (pParam->GetEventType() != Mekan::CPtzParam::Event_PrePointResult || pParam->GetEventResult() == 0
        || !m_sequences.HasSeqIn(pParam->GetSeq()))
        return;
    QueueNotice(PrePointFailureText(Mekan::CPtzParam::Event_PrePointResult, pParam->GetParam()),
                pParam->GetEventResult());
}

void CLivePtzControl::QueueNotice(const QString& strText, int nResult)
{
    // The notice is posted to this object's event loop rather than shown in the caller's context.
    QMetaObject::invokeMethod(
        this, [this, strText, nResult] { ShowNotice(strText, nResult); }, Qt::QueuedConnection);
}

void CLivePtzControl::ShowNotice(const QString& strText, int nResult)
{
    // Logged, then shown as the standard text with its error code.
    const QString strNotice = Velmo::CErrorCode::GetErrorCodeInfo(strText, nResult, true, false);
    PTZ_LOG("Lvw::QRealMonitorWnd::OnNotifPtzSiteFailResult", kvl::DPrintLog::LevelError, "%s",
            strNotice.toUtf8().constData());
    RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strNotice);
}

} // namespace Lvw
