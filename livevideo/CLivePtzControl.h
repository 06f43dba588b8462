#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "mekan/CPtzParam.h"
#include "mekan/PtzTypes.h"
#include "velmo/COperSequence.h"

namespace Mekan {
class CPtzExternal;
}
namespace Orvex {
class IObserver;
}
namespace Velmo {
class CSmartVideoWnd;
}

namespace Lvw {

class QPtzBtnMgr;
struct WndChannel_Info_t;

// PTZ control of the live window: the direction buttons over the hovered cell, the grid's mouse gestures
// and wheel, presets, and the failures the PTZ service reports. The window owns one and forwards its PTZ
// slots here; the cells' records stay the window's (reached through the record lookup).
//
// Direction codes are the buttons' (0 up .. 7 right down); the PTZ service gets code + 1. Statuses: 1
// pressed (start), 2 released (stop). Return codes as the window's: 0 success, -1 refused (no service, a
// cell outside 0 to 64, no channel), -4 no record.
//
// Threads: IsOwnFailure and TakePrePoints run on the PTZ service's thread (they only look at the sequence
// registry or queue the list to the GUI thread); everything else runs on the GUI thread.
class CLivePtzControl : public QObject
{
    Q_OBJECT
public:
    using RecordLookup = std::function<WndChannel_Info_t*(int)>;
    using LoginCheck = std::function<bool()>;

    static const int kMaxWndIndex = 64;
    static const int kHoverIdleMs = 3000;
    static const int kWheelStopMs = 400;
    static const int kButtonsBelowTopPx = 30;

    CLivePtzControl(QObject* pParent, Velmo::CSmartVideoWnd* pGrid, RecordLookup fnRecord, LoginCheck fnHasLogin);
    ~CLivePtzControl() override;

    // The PTZ service (may be null); the window's observer is registered with it and unregistered again.
    void Attach(Mekan::CPtzExternal* pPtz, Orvex::IObserver* pObserver);
    void Detach(Orvex::IObserver* pObserver);
    Mekan::CPtzExternal* PtzService() const { return m_pPtz; }

    // The buttons: made once, in the grid, their clicks sent as direction commands. Returns 0.
    int CreatePtzBtnMgr();
    QPtzBtnMgr* GetPtzBtnMgr() const { return m_pBtnMgr; }

    int PtzDirectionOperation(int nCmd, int nStatus, int nWnd, int nSpeed);
    int OnMouseSimPtzWndPress(int nWnd, int nDirect, int nState);
    int OnMouseSimPtzWndWheel(int nWnd, int nDelta);
    void OnPtzMouseWheelTimeOut();
    void OnPtzTimeOut();
    bool IsWheelTimerActive() const { return m_wheelTimer.isActive(); }
    int GetLastDirection() const { return m_nLastDirection; }

    // Hover: the pointer entered a cell (the buttons are hidden until the hover timer places them), the
    // hover timer ticked for nWnd, the pointer moved, or it left the window.
    void OnHoverEnter();
    void OnHoverTick(int nWnd);
    void OnMouseMoved();
    void OnLeaveWindow();
    // The overlay-shown flag: with it clear, the buttons are placed but not shown.
    void SetOverlayShown(bool bShown) { m_bOverlayShown = bShown; }

    // Host thread: a failed movement whose sequence number this window sent.
    bool IsOwnFailure(const std::shared_ptr<Mekan::CPtzParam>& pParam) const;
    // GUI thread: the failure as a notice, when the service says it is news.
    void ShowFailure(const std::shared_ptr<Mekan::CPtzParam>& pParam);
    // The notice text of a failed direction (1 to 8), translated; empty for anything else.
    static QString FailureText(int nParam);
    // The notice of a refused movement: the direction's text, the platform's reason when it gave one (made
    // one printable line of at most kMaxReasonChars), else the meaning of the code, and the code.
    static QString FailureNotice(const QString& strText, int nCode, const std::string& strReason);
    static constexpr int kMaxReasonChars = 200;

    // Host thread: a preset list read for a cell; handed to OnShowPrePoint on the GUI thread. A refused list or
    // preset request this window sent becomes a notice on the GUI thread.
    void TakePrePoints(const std::shared_ptr<Mekan::CPtzParam>& pParam);
    void OnShowPrePoint(int nWndNo, const std::string& strCameraID,
                        const Mekan::CruisePresetInfo_t& strGuardPrePointInfo,
                        const Mekan::PrePointInfoVec& vecPrePoint);
    // Asks the service for the presets of the selected cell's channel (they arrive later).
    void QuerySelectedPrePoints();
    // The menu's choice: preset nPoint of cell nWnd, or with 0 a new preset at the present position. A request
    // that cannot be sent, and later a result the platform refuses, are shown to the operator as notices.
    int GotoOrAddPrePoint(int nWnd, int nPoint);
    // The notice text of a failed preset list (Event_PrePointList) or preset request (nPoint 0: adding one).
    static QString PrePointFailureText(int nEvent, int nPoint);

    Velmo::COperSequence& Sequences() { return m_sequences; }

    // A button's click (the window's OnSendPTZBtnCmd): a direction command for the cell under the buttons.
    int SendButtonCommand(int nCmd, int nStatus);

private slots:
    void OnWheelTimer();

private:
    WndChannel_Info_t* Record(int nWnd) const;
    static bool IsCellIndex(int nWnd) { return nWnd >= 0 && nWnd <= kMaxWndIndex; }
    void SendWheel(const std::string& strChannel, int nDelta, bool bStop, int nSpeed);
    // Host thread: a refused preset request of this window, queued as a notice to the GUI thread.
    void TakePrePointResult(const std::shared_ptr<Mekan::CPtzParam>& pParam);
    void QueueNotice(const QString& strText, int nResult);
    void ShowNotice(const QString& strText, int nResult);

    Velmo::CSmartVideoWnd* m_pGrid;
    RecordLookup m_fnRecord;
    LoginCheck m_fnHasLogin;
    Mekan::CPtzExternal* m_pPtz = nullptr;
    Orvex::IObserver* m_pObserved = nullptr;
    QPtzBtnMgr* m_pBtnMgr = nullptr; // child of this object
    int m_nButtonsWnd = -1;          // the cell the buttons were last placed over
    int m_nLastDirection = -1;
    QTimer* m_pHoldTimer = nullptr; // none is made: a held direction is not repeated
    int m_nHoldTimerId = 0;
    QTimer m_wheelTimer;
    int m_nLastWheelDelta = 0;
    std::string m_strWheelChannel; // the channel the running wheel command moves
    int m_nWheelSpeed = 4;
    QDateTime m_tLastMouseMove;
    bool m_bOverlayShown = true;
    Velmo::COperSequence m_sequences;
};

} // namespace Lvw
