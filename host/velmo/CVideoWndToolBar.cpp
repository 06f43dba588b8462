/*
 * Draws a translucent bar over a video cell. It holds buttons mapped to integer ids and an
 * optional caption on the left, and reports clicks to a listener and through a signal. MapButton
 * reparents a button, wires its pressed or clicked signal to ReportClick and lays the row out. An
 * event filter on every child widget reruns LayoutButtons whenever one is shown, hidden or
 * resized. Buttons pack from the right edge in map order, and the caption gets the space left of
 * the leftmost visible button. Mouse moves pass through to the widget below.
 */
#include "velmo/CVideoWndToolBar.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "velmo/IVideoWndButtonClickedListener.h"

namespace Velmo {

namespace {
const int kMargin = 4;
const int kSpacing = 2;
} // namespace

CVideoWndToolBar::CVideoWndToolBar(QWidget* pParent)
    : QWidget(pParent)
    , m_colorBackground(24, 26, 30, 210)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setMouseTracking(true);
    // Only the height matters at first; each later resize lays the buttons out again.
    resize(200, kBarHeight);
}

CVideoWndToolBar::~CVideoWndToolBar() = default;

// Both are no-ops; buttons come only through MapButton, and InitStyle always reports 0.
void CVideoWndToolBar::InitButtons(const std::vector<int>&) {}

int CVideoWndToolBar::InitStyle()
{
    return 0;
}

QAbstractButton* CVideoWndToolBar::GetButton(int nId) const
{
    auto it = m_mapButton.find(nId);
    // An unmapped id yields null, so each setter below returns -1 and each query returns false.
    return it == m_mapButton.end() ? nullptr : it->second;
}

int CVideoWndToolBar::SetButtonVisible(int nId, bool bVisible)
{
    QAbstractButton* pButton = GetButton(nId);
    if (!pButton)
        return -1;
    pButton->setVisible(bVisible);
    return 0;
}

int CVideoWndToolBar::SetButtonEnable(int nId, bool bEnable)
{
    QAbstractButton* pButton = GetButton(nId);
    if (!pButton)
        return -1;
    pButton->setEnabled(bEnable);
    return 0;
}

int CVideoWndToolBar::SetButtonChecked(int nId, bool bChecked)
{
    QAbstractButton* pButton = GetButton(nId);
    if (!pButton)
        return -1;
    // A plain push button becomes checkable on demand, so a state can be shown on any mapped button.
    if (bChecked && !pButton->isCheckable())
        pButton->setCheckable(true);
    pButton->setChecked(bChecked);
    return 0;
}

bool CVideoWndToolBar::IsButtonVisible(int nId) const
{
    QAbstractButton* pButton = GetButton(nId);
    // isVisibleTo(this) judges relative to the bar, so a button counts as visible even while the
    // bar itself is hidden.
    return pButton && pButton->isVisibleTo(const_cast<CVideoWndToolBar*>(this));
}

bool CVideoWndToolBar::IsButtonEnabled(int nId) const
{
    QAbstractButton* pButton = GetButton(nId);
    return pButton && pButton->isEnabled();
}

bool CVideoWndToolBar::IsButtonChecked(int nId) const
{
    QAbstractButton* pButton = GetButton(nId);
    return pButton && pButton->isChecked();
}

void CVideoWndToolBar::SetAllButtonsEnabled(bool bEnable)
{
    // Only mapped buttons are affected; other child widgets keep their state.
    for (auto& item : m_mapButton)
        item.second->setEnabled(bEnable);
}

void CVideoWndToolBar::SetAllButtonsVisible(bool bVisible)
{
    for (auto& item : m_mapButton)
        item.second->setVisible(bVisible);
}

void CVideoWndToolBar::SetToolBarText(const QString& strText, const QString& strToolTip)
{
    m_strText = strText;
    m_strToolTip = strToolTip;
    setToolTip(strToolTip);
    update();
}

QRect CVideoWndToolBar::GetToolBarTextRect() const
{
    // Width 300 with the leftmost visible button at x 250 gives a caption span from 6 to 246. When
    // buttons fill the bar, it shrinks to one pixel at x 6.
    int nRight = width() - kMargin;
    for (const auto& item : m_mapButton) {
        QAbstractButton* pButton = item.second;
        if (pButton->isVisibleTo(const_cast<CVideoWndToolBar*>(this)))
            nRight = qMin(nRight, pButton->geometry().left() - kMargin);
    }
    return QRect(QPoint(kMargin + 2, 0), QPoint(qMax(kMargin + 2, nRight), height() - 1));
}

QFontMetrics CVideoWndToolBar::GetToolBarTextFontMetrics() const
{
    return fontMetrics();
}

void CVideoWndToolBar::SetBackgroundColor(const QColor& color)
{
    m_colorBackground = color;
    update();
}

bool CVideoWndToolBar::HasContent() const
{
    // The bar has content when it shows a caption or any button that is both enabled and visible.
    if (!m_strText.isEmpty())
        return true;
    for (const auto& item : m_mapButton) {
        QAbstractButton* pButton = item.second;
        if (pButton->isEnabled() && pButton->isVisibleTo(const_cast<CVideoWndToolBar*>(this)))
            return true;
    }
    return false;
}

void CVideoWndToolBar::MapButton(int nId, QAbstractButton* pButton, bool bOnPress)
{
    if (!pButton)
        return;
    // Mapping an id again points it at the new button. The earlier one stays connected, but its
    // report finds another button under the id and stays silent.
    m_mapButton[nId] = pButton;
    // Reparenting sends ChildAdded, which installs the layout event filter on the button.
    if (pButton->parentWidget() != this)
        pButton->setParent(this);
    auto report = [this, nId, pButton] {
        // Only the button currently mapped under the id reports.
        if (GetButton(nId) == pButton)
            ReportClick(nId);
    };
    // With bOnPress the click is reported on the press, before the button is released.
    if (bOnPress)
        connect(pButton, &QAbstractButton::pressed, this, report);
    else
        connect(pButton, &QAbstractButton::clicked, this, report);
    LayoutButtons();
}

void CVideoWndToolBar::ReportClick(int nId)
{
    // The listener may reset or hide this bar; keep the emit safe if it goes away meanwhile.
    QPointer<CVideoWndToolBar> pGuard(this);
    // The index is copied before the listener runs, since the listener may change or destroy the
    // bar.
    const int nWnd = m_nWndIndex;
    if (m_pListener) {
        m_pListener->OnVideoWndButtonClicked(nWnd, nId);
        // Id 0 also counts as close, but only if the bar survived the first callback and still has
        // a listener.
        if (pGuard && nId == 0 && m_pListener)
            m_pListener->OnVideoWndCloseClicked(nWnd);
    }
    if (pGuard)
        emit sgnButtonClicked(nWnd, nId);
}

void CVideoWndToolBar::LayoutButtons()
{
    // Right to left: the lowest id (the close button) sits at the right edge.
    int nRight = width() - kMargin;
    for (auto& item : m_mapButton) {
        QAbstractButton* pButton = item.second;
        if (!pButton->isVisibleTo(this))
            continue;
        const QSize sizeButton = pButton->size();
        // Buttons are centred vertically; one taller than the bar is pinned to the top rather than
        // going above it.
        const int nTop = qMax(0, (height() - sizeButton.height()) / 2);
        pButton->move(nRight - sizeButton.width(), nTop);
        // Width 200: a first button 24 wide lands at x 172, and the next one ends at x 170.
        nRight -= sizeButton.width() + kSpacing;
    }
    // A repaint follows, because the caption rect depends on where the buttons now sit.
    update();
}

void CVideoWndToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colorBackground);
    if (m_strText.isEmpty())
        return;
    painter.setPen(QColor(230, 230, 230));
    painter.drawText(GetToolBarTextRect(), Qt::AlignVCenter | Qt::AlignLeft, m_strText);
}

void CVideoWndToolBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutButtons();
}

void CVideoWndToolBar::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The grid under the bar follows the pointer (hover, drags started in the cell).
    pEvent->ignore();
}

bool CVideoWndToolBar::event(QEvent* pEvent)
{
    // Children added at any time, including by MapButton, get the filter; removed ones lose it.
    if (pEvent->type() == QEvent::ChildAdded || pEvent->type() == QEvent::ChildRemoved) {
        QObject* pChild = static_cast<QChildEvent*>(pEvent)->child();
        if (pChild && pChild->isWidgetType()) {
            if (pEvent->type() == QEvent::ChildAdded)
                pChild->installEventFilter(this);
            else
                pChild->removeEventFilter(this);
        }
    }
    return QWidget::event(pEvent);
}

bool CVideoWndToolBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A button shown, hidden or resized moves the others.
    const QEvent::Type eType = pEvent->type();
    // move() in LayoutButtons sends Move, not Resize, so the layout does not retrigger itself.
    if (pWatched->parent() == this
        && (eType == QEvent::ShowToParent || eType == QEvent::HideToParent || eType == QEvent::Resize))
        LayoutButtons();
    return QWidget::eventFilter(pWatched, pEvent);
}

} // namespace Velmo
