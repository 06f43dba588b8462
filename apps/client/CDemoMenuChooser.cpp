/*
 * Carries out one menu path, from a right click on a cell to the final entry. Start creates a
 * chooser owned by the cell; its constructor schedules the right-button press and starts a 100 ms
 * timer. Each tick takes the submenu opened earlier, or else the active popup, and lets Step act
 * on the first remaining part of the path. When a part leads into a submenu, that submenu becomes
 * the place for the next part. Finish reports on stderr and schedules the chooser's deletion.
 */
#include "CDemoMenuChooser.h"

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace PyrandelClient {

namespace {

const int kTickMs = 100;
// 60 ticks of 100 ms give the six seconds. OnTick resets the count after each part that moves on,
// so every part gets its own six seconds.
const int kMaxTicks = 60; // six seconds for the menu and each of its parts

// Matches the shown text or the object name exactly and returns the first hit in menu order.
// Separators never match.
QAction* FindAction(QMenu* pMenu, const QString& strText)
{
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && (pAction->text() == strText || pAction->objectName() == strText))
            return pAction;
    return nullptr;
}

// A left click on the entry, as the pointer gives it: the menu acts on the release after its own press.
void ClickEntry(QMenu* pMenu, QAction* pAction)
{
    const QPoint pt = pMenu->actionGeometry(pAction).center();
    const QPoint ptGlobal = pMenu->mapToGlobal(pt);
    QCursor::setPos(ptGlobal);
    QMouseEvent press(QEvent::MouseButtonPress, pt, ptGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pMenu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, ptGlobal, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pMenu, &release);
}

} // namespace

void CDemoMenuChooser::Start(QWidget* pCell, const QString& strPath)
{
    new CDemoMenuChooser(pCell, strPath);
}

CDemoMenuChooser::CDemoMenuChooser(QWidget* pCell, const QString& strPath)
    : QObject(pCell)
    , m_pCell(pCell)
    , m_strPath(strPath)
    , m_listPart(strPath.split(QLatin1Char('>')))
{
    // The timer is a child of the chooser, so it stops when the chooser is deleted.
    auto* pTimer = new QTimer(this);
    connect(pTimer, &QTimer::timeout, this, &CDemoMenuChooser::OnTick);
    pTimer->start(kTickMs);
    // The click from the event loop, so that the script's step ends before the menu's loop starts.
    QTimer::singleShot(0, this, [this] {
        // The cell may be gone before the event loop gets here; the QPointer is then null and
        // nothing is sent.
        if (!m_pCell)
            return;
        const QPoint pt = m_pCell->rect().center();
        const QPoint ptGlobal = m_pCell->mapToGlobal(pt);
        QCursor::setPos(ptGlobal);
        QMouseEvent press(QEvent::MouseButtonPress, pt, ptGlobal, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(m_pCell, &press);
    });
}

void CDemoMenuChooser::OnTick()
{
    if (m_bDone)
        return;
    if (++m_nTicks > kMaxTicks) {
        Finish("did not come up");
        return;
    }
    // Once a holder's submenu is open, later parts are looked up there rather than in whatever
    // popup is active.
    QMenu* pMenu = m_pOpen ? m_pOpen.data() : qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pMenu == nullptr || !pMenu->isVisible())
        return;
    if (Step(pMenu))
        m_nTicks = 0;
}

bool CDemoMenuChooser::Step(QMenu* pMenu)
{
    const QString strPart = m_listPart.first();
    // For the last part, a button child with that object name is preferred over a menu entry of
    // the same name.
    if (m_listPart.size() == 1) {
        if (auto* pButton = pMenu->findChild<QAbstractButton*>(strPart)) {
            pButton->click();
            Finish(nullptr);
            return true;
        }
        QAction* pAction = FindAction(pMenu, strPart);
        if (pAction == nullptr) {
            Finish("is not offered");
            return false;
        }
        ClickEntry(pMenu, pAction);
        Finish(nullptr);
        return true;
    }
    QAction* pHolder = FindAction(pMenu, strPart);
    if (pHolder == nullptr || pHolder->menu() == nullptr) {
        Finish("is not offered");
        return false;
    }
    // Making the holder active asks the menu to open its submenu. Until that submenu is visible,
    // the step returns false and the next tick tries again.
    pMenu->setActiveAction(pHolder);
    if (!pHolder->menu()->isVisible())
        return false;
    m_pOpen = pHolder->menu();
    m_listPart.removeFirst();
    return true;
}

void CDemoMenuChooser::Finish(const char* szProblem)
{
    // The timer may tick again inside the menu's loop before the deletion comes.
    m_bDone = true;
    if (szProblem != nullptr) {
        std::fprintf(stderr, "Demo: menu entry %s %s\n", m_strPath.toUtf8().constData(), szProblem);
        // Closing the popup ends the menu's own event loop, which would otherwise keep waiting for
        // a choice.
        if (QMenu* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            pMenu->close();
    } else {
        std::fprintf(stderr, "Demo: chose %s\n", m_strPath.toUtf8().constData());
    }
    deleteLater();
}

} // namespace PyrandelClient
