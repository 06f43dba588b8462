/*
 * Builds a live cell's toolbar buttons from a static table keyed by button id, and paints the bar
 * in the alarm colour while the alarm state is set. InitButtons passes each id to AddButton.
 * AddButton finds the id's row and makes a check box or push button with the row's object name and
 * tooltip. Connected buttons go to the base's MapButton; the one unconnected row is put in
 * m_mapButton directly. SetButtonsShown changes visibility and lays the buttons out again, while
 * the alarm setters only repaint.
 */
#include "livevideo/CRealMonitorWndToolBar.h"

#include <algorithm>

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

#include "livevideo/CCellToolBarRules.h"
#include "orvex/CGlobalDataCenter.h"
#include "rurav/KvPushButton.h"
#include "velmo/VelmoSkin.h"

namespace Lvw {

namespace {

using Rules = CCellToolBarRules;

enum class Kind
{
    Push,
    Check
};

// One row of the button table: the id selects the row, and the other fields decide the widget made
// for it.
struct ButtonSpec_t
{
    int nId;
    Kind kind;
    bool bOnPress;   // reports pressed() instead of clicked()
    bool bConnected; // a click reaches the listener
    const char* szToolTip;
    const char* szObjectName;
};

// An id absent from this table makes no button. Btn_AlarmSend is the only unconnected row, and it
// shares the tooltip text "Share Video" with Btn_ShareVideo. Only Audio and QuickPlay report on
// press.
const ButtonSpec_t kButtons[] = {
    {Rules::Btn_Close, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Close"), "BTN_CLOSE"},
    {Rules::Btn_PicSearch, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Picture Search"),
     "BTN_PICSEARCHTZ"},
    {Rules::Btn_Record, Kind::Check, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Local Record"),
     "BTN_RECORD"},
    {Rules::Btn_UploadWorkdesk, Kind::Push, false, true,
     QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Upload To Workdesk"), "BTN_UPLOADWORKDESK"},
    {Rules::Btn_Capture, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "CapturePic"),
     "BTN_PIC"},
    {Rules::Btn_Talk, Kind::Check, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "SoundTalk"),
     "BTN_TALK"},
    {Rules::Btn_Audio, Kind::Check, true, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Audio"), "BTN_VOICE"},
    {Rules::Btn_QuickPlay, Kind::Check, true, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "QuickPlayBack"),
     "BTN_QUICKPLAY"},
    {Rules::Btn_Lock, Kind::Check, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Lock"), "BTN_LOCK"},
    {Rules::Btn_AlarmSend, Kind::Push, false, false, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Share Video"),
     "BTN_ALARMSEND"},
    {Rules::Btn_OpenDoor, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "OpenDoor"),
     "BTN_OPENDOOR"},
    {Rules::Btn_CloseDoor, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Close Door"),
     "BTN_CLOSEDOOR"},
    {Rules::Btn_ShareVideo, Kind::Push, false, true, QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Share Video"),
     "BTN_SHAREVIDEO"},
    {Rules::Btn_ViewOperation, Kind::Push, false, true,
     QT_TRANSLATE_NOOP("Lvw::CRealMonitorWndToolBar", "Upload To ViewOperAtion"), "BTN_VIEWOPERATION"},
};

// Linear search in which the first row with the id wins; null when no row has it.
const ButtonSpec_t* FindSpec(int nId)
{
    for (const ButtonSpec_t& spec : kButtons)
        if (spec.nId == nId)
            return &spec;
    return nullptr;
}

} // namespace

// The client type is read once here, so SetClientType affects only buttons added after it.
CRealMonitorWndToolBar::CRealMonitorWndToolBar(QWidget* pParent)
    : Velmo::CVideoWndToolBar(pParent)
    , m_nClientType(Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType())
{
    (void)m_bUnused;
}

void CRealMonitorWndToolBar::InitButtons(const std::vector<int>& vecId)
{
    for (int nId : vecId)
        AddButton(nId);
}

void CRealMonitorWndToolBar::AddButton(int nId)
{
    if (nId == Rules::Btn_Confirm) {
        // Kept for the alarm confirmation of other windows: never shown or reported here.
        auto* pConfirm = new RuRAV::KvPushButton(this);
        pConfirm->setText(tr("Confirm"));
        pConfirm->hide();
        return;
    }
    // The workdesk upload id makes a button only for clients that IsWorkdeskClient accepts; for
    // any other client it makes nothing.
    if (nId == Rules::Btn_UploadWorkdesk && !Rules::IsWorkdeskClient(m_nClientType))
        return;
    const ButtonSpec_t* pSpec = FindSpec(nId);
    if (pSpec == nullptr)
        return;
    QAbstractButton* pButton = nullptr;
    // Check rows become QCheckBox so they keep a checked state; push rows become QPushButton.
    if (pSpec->kind == Kind::Check)
        pButton = new QCheckBox(this);
    else
        pButton = new QPushButton(this);
    pButton->setObjectName(pSpec->szObjectName);
    // The table holds untranslated text marked with QT_TRANSLATE_NOOP in this class's context, and
    // tr translates it here in that same context.
    pButton->setToolTip(tr(pSpec->szToolTip));
    // Every button starts at the bar's origin with a size of 20 by 18.
    pButton->setGeometry(0, 0, 20, 18);
    pButton->setFocusPolicy(Qt::NoFocus);
    if (pSpec->bConnected) {
        // bOnPress is passed on, so Audio and QuickPlay report on press rather than on click.
        MapButton(nId, pButton, pSpec->bOnPress);
    } else {
        // In the map for its state, but its clicks reach nobody.
        m_mapButton[nId] = pButton;
        LayoutButtons();
    }
}

int CRealMonitorWndToolBar::InitStyle()
{
    setObjectName("VideoWndToolBar");
    QString strSheet;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath("QPlayerWnd", objectName() + ".qss"), strSheet))
        setStyleSheet(strSheet);
    return 0;
}

void CRealMonitorWndToolBar::SetButtonsShown(bool bShow, const std::vector<int>& vecExcept)
{
    for (auto& item : m_mapButton) {
        // Ids listed in vecExcept keep their visibility. For example, bShow false with {Btn_Close}
        // hides every mapped button except Close.
        if (std::find(vecExcept.begin(), vecExcept.end(), item.first) == vecExcept.end())
            item.second->setVisible(bShow);
    }
    LayoutButtons();
}

void CRealMonitorWndToolBar::SetAlarmState(bool bAlarm)
{
    // An unchanged state returns early, so setting the property again does not repaint.
    if (m_bAlarmState == bAlarm)
        return;
    m_bAlarmState = bAlarm;
    update();
}

void CRealMonitorWndToolBar::SetAlarmBgColor(const QColor& color)
{
    m_colorAlarmBg = color;
    update();
}

void CRealMonitorWndToolBar::paintEvent(QPaintEvent* pEvent)
{
    // Without an alarm the base paints the normal bar.
    if (!m_bAlarmState) {
        Velmo::CVideoWndToolBar::paintEvent(pEvent);
        return;
    }
    // In the alarm state the whole rect is filled in m_colorAlarmBg, outline included. The base's
    // title text is then drawn over it in light grey.
    QPainter painter(this);
    painter.setPen(QPen(m_colorAlarmBg));
    painter.setBrush(m_colorAlarmBg);
    painter.drawRect(rect());
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(GetToolBarTextRect(), Qt::AlignVCenter | Qt::AlignLeft, GetToolBarText());
}

void CRealMonitorWndToolBar::mouseMoveEvent(QMouseEvent* pEvent)
{
    Velmo::CVideoWndToolBar::mouseMoveEvent(pEvent);
    // After the base handles the move, the cursor is set back to the arrow.
    setCursor(Qt::ArrowCursor);
}

bool CRealMonitorWndToolBar::event(QEvent* pEvent)
{
    // The base watches the buttons added and removed, so it lays them out again when they change.
    return Velmo::CVideoWndToolBar::event(pEvent);
}

bool CRealMonitorWndToolBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    return Velmo::CVideoWndToolBar::eventFilter(pWatched, pEvent);
}

} // namespace Lvw
