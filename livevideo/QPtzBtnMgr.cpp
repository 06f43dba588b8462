/*
 * Builds and drives the eight PTZ direction buttons laid over a live cell. InitButtons makes them
 * once from the table, as hidden children of the widget given to SetParentWidget, and wires each
 * button's press and release to its own slot. Each slot turns that into OnPtzBtnClick with the
 * direction code and the pressed or released status. ShowButtons and MoveButtons act on the whole
 * list, and MoveButtons relies on the list keeping the table's order.
 */
#include "livevideo/QPtzBtnMgr.h"

#include <QPushButton>
#include <QWidget>

#include "kvl/DPrintLog.h"

// Logs under the "QPtzBtnMgr" tag with the line number of the place the macro is used.
#define PTZBTN_LOG(szFunction, nLevel, ...)                                                                            \
    kvl::DPrintLog::instance()->Log("QPtzBtnMgr", __LINE__, szFunction, "", nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

// The buttons in list order, with their object names and slots.
struct SButton
{
    const char* szArrow; // UTF-8 arrow shown until a style sheet gives the button a picture
    const char* szName;
    const char* szPressed;
    const char* szReleased;
};

// The order of this table sets the order of m_listButtons, which MoveButtons indexes position by
// position. The slot strings are matched only when the program runs, so they must spell the
// declared slots exactly.
const SButton s_arrButtons[] = {
    {u8"\u2196", "BTN_LEFTUP", SLOT(OnClickLeftUpPressed()), SLOT(OnClickLeftUpReleased())},
    {u8"\u2191", "BTN_UP", SLOT(OnClickUpPressed()), SLOT(OnClickUpReleased())},
    {u8"\u2197", "BTN_RIGHTUP", SLOT(OnClickRightupPressed()), SLOT(OnClickRightupReleased())},
    {u8"\u2190", "BTN_LEFT", SLOT(OnClickLeftPressed()), SLOT(OnClickLeftReleased())},
    {u8"\u2192", "BTN_RIGHT", SLOT(OnClickRightPressed()), SLOT(OnClickRightReleased())},
    {u8"\u2199", "BTN_LEFTDOWN", SLOT(OnClickLeftdownPressed()), SLOT(OnClickLeftdownReleased())},
    {u8"\u2193", "BTN_DOWN", SLOT(OnClickDownPressed()), SLOT(OnClickDownReleased())},
    {u8"\u2198", "BTN_RIGHTDOWN", SLOT(OnClickRightdownPressed()), SLOT(OnClickRightdownReleased())},
};

// As tall as the origin lies below the cell top: the bottom row then ends on the cell's bottom edge.
const int kButtonSize = 30;

} // namespace

QPtzBtnMgr::QPtzBtnMgr(QObject* pParent)
    : QObject(pParent)
{
}

// The buttons belong to the parent widget, which deletes them.
QPtzBtnMgr::~QPtzBtnMgr() = default;

void QPtzBtnMgr::SetParentWidget(QWidget* pWidget)
{
    // The pointer is a QPointer, so it reads null again once the widget is deleted.
    if (pWidget)
        m_pParentWidget = pWidget;
}

int QPtzBtnMgr::InitButtons()
{
    // A second call makes nothing and still returns 0. SetParentWidget should come first;
    // otherwise the buttons are made with no parent.
    if (!m_listButtons.isEmpty())
        return 0;
    for (const SButton& button : s_arrButtons) {
        QPushButton* pButton = new QPushButton(m_pParentWidget);
        pButton->setObjectName(QLatin1String(button.szName));
        // Pressing a button leaves keyboard focus where it was.
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setFixedSize(kButtonSize, kButtonSize);
        pButton->setText(QString::fromUtf8(button.szArrow));
        connect(pButton, SIGNAL(pressed()), this, button.szPressed);
        connect(pButton, SIGNAL(released()), this, button.szReleased);
        // The buttons stay hidden until ShowButtons(true).
        pButton->hide();
        m_listButtons.append(pButton);
    }
    return 0;
}

void QPtzBtnMgr::ShowButtons(bool bShow)
{
    for (QPushButton* pButton : m_listButtons) {
        // Only buttons whose state differs are touched. Raising them puts them above their sibling
        // widgets before they appear.
        if (bShow && pButton->isHidden()) {
            pButton->raise();
            pButton->show();
        } else if (!bShow && !pButton->isHidden()) {
            pButton->hide();
        }
    }
}

bool QPtzBtnMgr::IsShown() const
{
    // Judged by the first button alone, since ShowButtons always changes them together. An empty
    // list counts as not shown.
    return !m_listButtons.isEmpty() && !m_listButtons.first()->isHidden();
}

void QPtzBtnMgr::MoveButtons(const QRect& rcWnd, const QPoint& ptOrigin)
{
    // Before InitButtons the list is empty, and nothing is moved.
    if (m_listButtons.size() != 8)
        return;
    // The bottom row sits one button height higher than the rect's bottom: the origin comes 30 pixels
    // below the cell's top (under its toolbar), so the buttons stay inside the cell.
    const int nW = rcWnd.width() - m_listButtons.first()->width();
    const int nH = rcWnd.height() - 2 * m_listButtons.first()->height();
    const int nX = ptOrigin.x();
    const int nY = ptOrigin.y();
    // For example, a 200x150 rect with 30-pixel buttons gives nW 170 and nH 90. With the origin at
    // (10, 40), the corners are (10, 40), (180, 40), (10, 130) and (180, 130). The middles are
    // (95, 40), (10, 85), (180, 85) and (95, 130).
    const QPoint arrPos[8] = {
        {nX, nY},      {nX + nW / 2, nY},      {nX + nW, nY},      {nX, nY + nH / 2}, {nX + nW, nY + nH / 2},
        {nX, nY + nH}, {nX + nW / 2, nY + nH}, {nX + nW, nY + nH},
    };
    for (int i = 0; i < 8; ++i)
        m_listButtons[i]->move(arrPos[i]);
}

void QPtzBtnMgr::OnClickLeftPressed()
{
    emit OnPtzBtnClick(Left, Pressed);
}
void QPtzBtnMgr::OnClickLeftReleased()
{
    emit OnPtzBtnClick(Left, Released);
}
void QPtzBtnMgr::OnClickUpPressed()
{
    emit OnPtzBtnClick(Up, Pressed);
}
void QPtzBtnMgr::OnClickUpReleased()
{
    emit OnPtzBtnClick(Up, Released);
}
void QPtzBtnMgr::OnClickRightupPressed()
{
    emit OnPtzBtnClick(RightUp, Pressed);
}
void QPtzBtnMgr::OnClickRightupReleased()
{
    emit OnPtzBtnClick(RightUp, Released);
}

void QPtzBtnMgr::OnClickLeftUpPressed()
{
    // Only the left-up pair logs before it emits.
    PTZBTN_LOG("Lvw::QPtzBtnMgr::OnClickLeftUpPressed", kvl::DPrintLog::LevelInfo,
               "QPtzBtnMgr::OnClickLeftUpPressed()");
    emit OnPtzBtnClick(LeftUp, Pressed);
}

void QPtzBtnMgr::OnClickLeftUpReleased()
{
    PTZBTN_LOG("Lvw::QPtzBtnMgr::OnClickLeftUpReleased", kvl::DPrintLog::LevelInfo,
               "QPtzBtnMgr::OnClickLeftUpReleased()");
    emit OnPtzBtnClick(LeftUp, Released);
}

void QPtzBtnMgr::OnClickRightPressed()
{
    emit OnPtzBtnClick(Right, Pressed);
}
void QPtzBtnMgr::OnClickRightReleased()
{
    emit OnPtzBtnClick(Right, Released);
}
void QPtzBtnMgr::OnClickLeftdownPressed()
{
    emit OnPtzBtnClick(LeftDown, Pressed);
}
void QPtzBtnMgr::OnClickLeftdownReleased()
{
    emit OnPtzBtnClick(LeftDown, Released);
}
void QPtzBtnMgr::OnClickDownPressed()
{
    emit OnPtzBtnClick(Down, Pressed);
}
void QPtzBtnMgr::OnClickDownReleased()
{
    emit OnPtzBtnClick(Down, Released);
}
void QPtzBtnMgr::OnClickRightdownPressed()
{
    emit OnPtzBtnClick(RightDown, Pressed);
}
void QPtzBtnMgr::OnClickRightdownReleased()
{
    emit OnPtzBtnClick(RightDown, Released);
}

} // namespace Lvw
