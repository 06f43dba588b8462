/*
 * Drives the client page from a list of text steps by sending synthetic mouse, wheel and signal
 * events to the widgets of the page and of the loaded module. A single-shot 250 ms timer calls
 * OnTick, which hands the head step to RunStep. A step that returns true is removed and the next
 * one runs in the same tick; false keeps it at the head for the next tick. Steps that span ticks
 * keep their state in members: the wait clock, the held PTZ button and its clock, and the alarm
 * dialog opened earlier, which Shoot also captures. Widgets are looked up by object name or class
 * name on every attempt, so a step retries until its target has appeared.
 */
#include "CDemoScript.h"
#include "CDemoMenuChooser.h"

#include "velmo/CSmartVideoWnd.h"
#include "velmo/CVideoWndToolBar.h"

#include <cstdio>
#include <cstdlib>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

namespace PyrandelClient {

namespace {

const int kTickMs = 250;
// 240 ticks of 250 ms make the minute. The count restarts after every finished step and is not
// advanced while a wait step runs.
const int kGiveUpTicks = 240; // a minute

// Progress goes to stdout and is flushed at once, so it shows up in order even when the output is
// piped. Failures go to stderr instead.
void Say(const QString& strText)
{
    std::printf("Demo: %s\n", qPrintable(strText));
    std::fflush(stdout);
}

} // namespace

CDemoScript::CDemoScript(QWidget* pPage, const QStringList& listSteps, QObject* pParent)
    : QObject(pParent)
    , m_pPage(pPage)
    , m_listSteps(listSteps)
{
}

void CDemoScript::Start()
{
    // An empty step list schedules nothing; otherwise the first step is tried after one tick.
    if (!m_listSteps.isEmpty())
        QTimer::singleShot(kTickMs, this, &CDemoScript::OnTick);
}

QWidget* CDemoScript::GetAlarmDialog() const
{
    // A dialog that was closed or deleted counts as none, so the next alarm: step opens one again.
    return m_pAlarmDialog && m_pAlarmDialog->isVisible() ? m_pAlarmDialog.data() : nullptr;
}

void CDemoScript::SaveDialogShot(QWidget* pDialog, const QString& strWindowShot)
{
    if (!pDialog)
        return;
    const QFileInfo info(strWindowShot);
    // 'out/run.png' gives 'out/run-dialog.png', a name without a suffix such as 'run' gives
    // 'run-dialog.png', and 'a.b.png' keeps 'a.b' as its base.
    const QString strPath = info.dir().filePath(info.completeBaseName() + "-dialog."
                                                + (info.suffix().isEmpty() ? QString("png") : info.suffix()));
    if (pDialog->grab().save(strPath))
        Say(QString("dialog screenshot saved to %1").arg(QFileInfo(strPath).absoluteFilePath()));
    else
        std::fprintf(stderr, "Demo: cannot save the dialog screenshot to %s\n", qPrintable(strPath));
}

void CDemoScript::OnTick()
{
    // A deleted page stops the script, because no further tick is scheduled.
    if (!m_pPage)
        return;
    // Steps that finish at once run back to back in the same tick; the first one that reports
    // false stays at the head.
    while (!m_listSteps.isEmpty() && RunStep(m_listSteps.first())) {
        m_listSteps.removeFirst();
        m_nTicks = 0;
    }
    if (m_listSteps.isEmpty())
        return;
    // After giving up, no tick is scheduled again, so the remaining steps never run.
    if (!m_waitStarted.isValid() && ++m_nTicks >= kGiveUpTicks) {
        std::fprintf(stderr, "Demo: gave up at step '%s' (nothing to click appeared)\n",
                     qPrintable(m_listSteps.first()));
        return;
    }
    QTimer::singleShot(kTickMs, this, &CDemoScript::OnTick);
}

bool CDemoScript::RunStep(const QString& strStep)
{
    // Prefixes are tested in this order, and a step matching none is taken as device-tree text. A
    // mistyped 'wiat:1' therefore waits for a row of that name until the minute runs out.
    if (strStep.startsWith(QLatin1String("wait:")))
        return Wait(strStep.mid(5).toDouble());
    if (strStep.startsWith(QLatin1String("shot:"))) {
        Shoot(strStep.mid(5));
        return true;
    }
    if (strStep.startsWith(QLatin1String("alarm:")))
        return ShowAlarmTab(strStep.mid(6).toInt());
    if (strStep.startsWith(QLatin1String("ptz:"))) {
        const QStringList listParts = strStep.split(QLatin1Char(':'));
        // 'ptz:0:BTN_UP:2' holds BTN_UP over cell 0 for 2 s. A step that does not split into
        // exactly four parts returns false and is retried until given up.
        return listParts.size() == 4 && HoldPtzButton(listParts[1].toInt(), listParts[2], listParts[3].toDouble());
    }
    if (strStep.startsWith(QLatin1String("toolbar:"))) {
        const QStringList listParts = strStep.split(QLatin1Char(':'));
        return ClickToolBarButton(listParts.value(1).toInt(), listParts.value(2));
    }
    if (strStep.startsWith(QLatin1String("dblcell:")))
        return DoubleClickCell(strStep.mid(8).toInt());
    if (strStep.startsWith(QLatin1String("size:")))
        return ResizeWindow(strStep.mid(5));
    if (strStep.startsWith(QLatin1String("menu:"))) {
        const int nColon = strStep.indexOf(QLatin1Char(':'), 5);
        // Only the first colon after the prefix splits, so FILE may itself contain colons.
        // 'menu::x' fails because the cell number is empty.
        return nColon > 5 && ShowCellMenu(strStep.mid(5, nColon - 5).toInt(), strStep.mid(nColon + 1));
    }
    if (strStep.startsWith(QLatin1String("zoom:"))) {
        const QStringList listParts = strStep.split(QLatin1Char(':'));
        return listParts.size() == 3 && WheelCell(listParts[1].toInt(), listParts[2].toInt());
    }
    if (strStep.startsWith(QLatin1String("choose:"))) {
        const int nColon = strStep.indexOf(QLatin1Char(':'), 7);
        // As with menu:, the path after the cell number may contain colons.
        return nColon > 7 && ChooseInCellMenu(strStep.mid(7, nColon - 7).toInt(), strStep.mid(nColon + 1));
    }
    if (strStep.startsWith(QLatin1String("split:")))
        return SplitTraceCell(strStep.section(':', 1, 1).toInt(), strStep.section(':', 2, 2).toInt());
    if (strStep.startsWith(QLatin1String("cell:"))) {
        const QStringList listParts = strStep.split(QLatin1Char(':'));
        return listParts.size() == 3 && CellCommand(listParts[1].toInt(), listParts[2]);
    }
    if (strStep == QLatin1String("saveview"))
        return PressSaveViewKeys();
    if (strStep.startsWith(QLatin1String("viewdlg:"))) {
        const QStringList listParts = strStep.split(QLatin1Char(':'));
        // Exactly four parts are required, so NAME, FOLDER and FILE cannot contain a colon.
        return listParts.size() == 4 && AnswerSaveViewDialog(listParts[1], listParts[2], listParts[3]);
    }
    return OpenTreeRow(strStep);
}

bool CDemoScript::Wait(double dSeconds)
{
    // The first call starts the clock; later ticks return false until the time has passed.
    if (!m_waitStarted.isValid())
        m_waitStarted.start();
    // 'wait:1.5' waits 1500 ms. Text that is not a number converts to 0 and finishes on the first
    // call.
    if (m_waitStarted.elapsed() < static_cast<qint64>(dSeconds * 1000))
        return false;
    // Invalidating lets the next wait step start its own clock and lets OnTick count ticks again.
    m_waitStarted.invalidate();
    return true;
}

void CDemoScript::Shoot(const QString& strPath)
{
    // A failed save is only reported; the step still counts as done.
    if (m_pPage->window()->grab().save(strPath))
        Say(QString("screenshot saved to %1").arg(strPath));
    else
        std::fprintf(stderr, "Demo: cannot save a screenshot to %s\n", qPrintable(strPath));
    SaveDialogShot(GetAlarmDialog(), strPath);
}

QAbstractItemView* CDemoScript::FindTree(QWidget* pPage)
{
    // Takes the first visible item view, in findChildren order, whose model has at least one
    // top-level row. Before the tree is filled there is none, and the step is retried.
    for (QAbstractItemView* pView : pPage->findChildren<QAbstractItemView*>()) {
        if (pView->isVisible() && pView->model() && pView->model()->rowCount() > 0)
            return pView;
    }
    return nullptr;
}

bool CDemoScript::OpenTreeRow(const QString& strText)
{
    QAbstractItemView* pTree = FindTree(m_pPage);
    if (!pTree)
        return false;
    QAbstractItemModel* pModel = pTree->model();
    // Searches the whole model, children included, for the first item whose display text equals
    // strText exactly.
    const QModelIndexList found = pModel->match(pModel->index(0, 0), Qt::DisplayRole, strText, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return false;
    pTree->scrollTo(found.first());
    const QRect rcItem = pTree->visualRect(found.first());
    // A row that has no valid visual rectangle yet is retried at the next tick.
    if (!rcItem.isValid())
        return false;
    DoubleClick(pTree->viewport(), rcItem.center());
    Say(QString("opened '%1' from the device tree").arg(strText));
    return true;
}

QWidget* CDemoScript::FindAlarmDialog() const
{
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        auto* pDialog = qobject_cast<QDialog*>(pTop);
        // An alarm dialog is recognised as a visible top-level QDialog that has a QTabWidget named
        // 'tabWidget'.
        if (pDialog && pDialog->isVisible() && pDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget")))
            return pDialog;
    }
    return nullptr;
}

bool CDemoScript::ShowAlarmTab(int nTab)
{
    // A dialog that is already shown is reused, so alarm:0 followed by alarm:2 only switches tabs.
    if (!GetAlarmDialog()) {
        // The strip shows the newest alarm's tiles at the left of its row, on a canvas; the placeholder
        // picture is a label of the row itself.
        QWidget* pStrip = m_pPage->findChild<QWidget*>(QStringLiteral("m_wgExceptionPic"));
        QLabel* pNewest = nullptr;
        int nLeft = 0;
        // Only visible labels holding a pixmap that sit below the strip's own children are
        // candidates.
        for (QLabel* pLabel : pStrip ? pStrip->findChildren<QLabel*>() : QList<QLabel*>()) {
            if (!pLabel->isVisible() || pLabel->pixmap(Qt::ReturnByValue).isNull() || pLabel->parentWidget() == pStrip)
                continue;
            const int nX = pLabel->mapTo(pStrip, QPoint(0, 0)).x();
            // The leftmost label wins: tiles at x 10 and x 130 in strip coordinates choose the one
            // at 10.
            if (!pNewest || nX < nLeft) {
                pNewest = pLabel;
                nLeft = nX;
            }
        }
        if (!pNewest)
            return false;
        DoubleClick(pNewest, pNewest->rect().center());
        // The double-click is delivered synchronously, so the dialog must already be visible when
        // this search runs. Otherwise the step returns false and the next tick double-clicks
        // again.
        m_pAlarmDialog = FindAlarmDialog();
        if (!m_pAlarmDialog)
            return false;
        Say("opened the newest alarm");
    }
    // The tab index is passed through as given; Parse limits --open alarm steps to 0, 1 and 2.
    m_pAlarmDialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(nTab);
    Say(QString("alarm dialog on tab %1").arg(nTab));
    return true;
}

bool CDemoScript::HoldPtzButton(int nWnd, const QString& strButton, double dSeconds)
{
    // Move events carry no button, while press and release name the left button; the caller
    // supplies the held-buttons state.
    const auto Send = [](QWidget* pTarget, QEvent::Type eType, const QPoint& pt, Qt::MouseButtons buttons) {
        QMouseEvent event(eType, pt, pTarget->mapToGlobal(pt),
                          eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
    };
    // Second phase: the button pressed on an earlier tick is released once dSeconds have passed
    // since the press. If the button was deleted, the QPointer is null and the press phase starts
    // again.
    if (m_pHeldButton) {
        if (m_heldStarted.elapsed() < static_cast<qint64>(dSeconds * 1000))
            return false;
        Send(m_pHeldButton, QEvent::MouseButtonRelease, m_pHeldButton->rect().center(), Qt::NoButton);
        Say(QString("released %1 after %2 s").arg(strButton).arg(dSeconds));
        m_pHeldButton = nullptr;
        return true;
    }
    QRect rcWnd;
    Velmo::CSmartVideoWnd* pGrid = GridShowingCell(nWnd, rcWnd);
    if (!pGrid)
        return false;
    // The pointer rests on the cell: the live window shows its PTZ buttons there after a moment.
    QPushButton* pButton = pGrid->findChild<QPushButton*>(strButton);
    // While the button is missing or hidden, the pointer is moved onto the cell on each tick until
    // the live window shows the button.
    if (!pButton || !pButton->isVisible()) {
        RestPointerOn(pGrid, rcWnd);
        return false;
    }
    Send(pButton, QEvent::MouseButtonPress, pButton->rect().center(), Qt::LeftButton);
    Say(QString("holding %1 over cell %2").arg(strButton).arg(nWnd));
    m_pHeldButton = pButton;
    m_heldStarted.start();
    // Returning false after the press keeps the step at the head, so later ticks reach the release
    // branch above.
    return false;
}

Velmo::CSmartVideoWnd* CDemoScript::GridShowingCell(int nWnd, QRect& rcWnd) const
{
    Velmo::CSmartVideoWnd* pGrid = m_pPage->findChild<Velmo::CSmartVideoWnd*>();
    QPoint ptGlobal;
    // GetWndMgrSize must return 0 together with a non-empty rectangle; the global point it fills
    // is not used.
    if (!pGrid || pGrid->GetWndMgrSize(nWnd, rcWnd, ptGlobal) != 0 || rcWnd.isEmpty())
        return nullptr;
    return pGrid;
}

void CDemoScript::RestPointerOn(QWidget* pGrid, const QRect& rcWnd)
{
    // rcWnd is treated as grid coordinates: the move goes to the grid at the cell's centre, with
    // no button down.
    QMouseEvent event(QEvent::MouseMove, rcWnd.center(), pGrid->mapToGlobal(rcWnd.center()), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pGrid, &event);
}

QObject* CDemoScript::FindLiveWindow() const
{
    // The live window lives in the module: it is reached by its class name and invokable commands.
    QObject* pLive = nullptr;
    // inherits() tests by class name, so the module's type needs no header here. If several
    // widgets match, the last in findChildren order is returned.
    for (QWidget* pWidget : m_pPage->findChildren<QWidget*>())
        if (pWidget->inherits("Lvw::QRealMonitorWnd"))
            pLive = pWidget;
    return pLive;
}

bool CDemoScript::DoubleClickCell(int nWnd)
{
    // The cells' drawing surfaces are named by their place in the grid; a click on one reaches the grid.
    QWidget* pGrid = m_pPage->findChild<QWidget*>(QStringLiteral("CSmartVideoWnd"));
    // Cell N is the widget named 'VideoSurfaceN' below the widget named 'CSmartVideoWnd', so
    // 'dblcell:2' looks for 'VideoSurface2'.
    QWidget* pCell = pGrid ? pGrid->findChild<QWidget*>(QString("VideoSurface%1").arg(nWnd)) : nullptr;
    if (!pCell || !pCell->isVisible())
        return false;
    DoubleClick(pCell, pCell->rect().center());
    Say(QString("double-clicked cell %1").arg(nWnd));
    return true;
}

bool CDemoScript::ClickToolBarButton(int nWnd, const QString& strButton)
{
    QRect rcWnd;
    Velmo::CSmartVideoWnd* pGrid = GridShowingCell(nWnd, rcWnd);
    if (!pGrid)
        return false;
    Velmo::CVideoWndToolBar* pBar = pGrid->GetToolBar(nWnd);
    QAbstractButton* pButton = pBar ? pBar->findChild<QAbstractButton*>(strButton) : nullptr;
    // A hidden or disabled button is not pressed; the pointer is rested on the cell instead, and
    // the step is retried.
    if (!pButton || !pButton->isVisible() || !pButton->isEnabled()) {
        RestPointerOn(pGrid, rcWnd); // its toolbar comes up
        return false;
    }
    const QPoint pt = pButton->rect().center();
    // Press and then release go to the button itself, as a real click arrives; the release carries
    // no buttons.
    for (QEvent::Type eType : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(eType, pt, pButton->mapToGlobal(pt), Qt::LeftButton,
                          eType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pButton, &event);
    }
    Say(QString("clicked %1 of cell %2").arg(strButton).arg(nWnd));
    return true;
}

bool CDemoScript::CellCommand(int nWnd, const QString& strCommand)
{
    QRect rcWnd;
    Velmo::CSmartVideoWnd* pGrid = GridShowingCell(nWnd, rcWnd);
    if (!pGrid)
        return false;
    Velmo::CVideoWndToolBar* pBar = pGrid->GetToolBar(nWnd);
    if (!pBar || !pBar->isVisible()) {
        RestPointerOn(pGrid, rcWnd); // the live window shows the cell's toolbar
        return false;
    }
    QObject* pLive = FindLiveWindow();
    int nResult = -1;
    bool bCalled = false;
    // Each command is invoked by name with exact argument types. A name or signature that the live
    // window lacks makes invokeMethod return false.
    if (pLive && strCommand == QLatin1String("snapshot"))
        bCalled = QMetaObject::invokeMethod(pLive, "CapturePicture", Q_RETURN_ARG(int, nResult), Q_ARG(int, nWnd),
                                            Q_ARG(bool, false), Q_ARG(bool, false), Q_ARG(bool, false),
                                            Q_ARG(bool, false), Q_ARG(bool, false));
    else if (pLive && strCommand == QLatin1String("record"))
        bCalled = QMetaObject::invokeMethod(pLive, "LocalRecord", Q_RETURN_ARG(int, nResult), Q_ARG(int, nWnd));
    else if (pLive && strCommand == QLatin1String("sound"))
        bCalled = QMetaObject::invokeMethod(pLive, "ToggleCellSound", Q_RETURN_ARG(int, nResult), Q_ARG(int, nWnd));
    // Only the wait for the toolbar retries. Once the toolbar shows, an unknown command or a
    // failed call is reported and the step still counts as done; a successful call prints its
    // return value.
    if (!bCalled)
        std::fprintf(stderr, "Demo: no cell command '%s'; step skipped\n", qPrintable(strCommand));
    else
        Say(QString("cell %1: %2 (%3)").arg(nWnd).arg(strCommand).arg(nResult));
    return true;
}

bool CDemoScript::PressSaveViewKeys()
{
    // A page without an object named 'SaveViewShortcut' skips the step instead of retrying it.
    QObject* pShortcut = m_pPage->findChild<QObject*>(QStringLiteral("SaveViewShortcut"));
    if (pShortcut == nullptr) {
        std::fprintf(stderr, "Demo: the page has no save-view keys; step skipped\n");
        return true;
    }
    // Queued: the dialog is modal, and its loop must not run inside this step.
    QMetaObject::invokeMethod(pShortcut, "activated", Qt::QueuedConnection);
    Say("pressed Ctrl+S on the page");
    return true;
}

bool CDemoScript::AnswerSaveViewDialog(const QString& strName, const QString& strFolder, const QString& strShot)
{
    QDialog* pDialog = nullptr;
    // The last visible top-level widget named 'CSaveTaskDlg' in the list is used.
    for (QWidget* pTop : QApplication::topLevelWidgets())
        if (pTop->isVisible() && pTop->objectName() == QLatin1String("CSaveTaskDlg"))
            pDialog = qobject_cast<QDialog*>(pTop);
    auto* pName = pDialog ? pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit")) : nullptr;
    auto* pFolders = pDialog ? pDialog->findChild<QComboBox*>(QStringLiteral("cmbDir")) : nullptr;
    int nFolder = -1;
    // Folder names are compared exactly after trimming; with duplicates, the last index wins.
    for (int n = 0; pFolders && n < pFolders->count(); ++n)
        if (pFolders->itemText(n).trimmed() == strFolder)
            nFolder = n;
    // Until the dialog shows and offers the folder, the step returns false and is retried.
    if (!pName || nFolder < 0)
        return false;
    pName->setText(strName);
    pFolders->setCurrentIndex(nFolder);
    // A failed dialog picture is not reported, and the dialog is still answered.
    if (pDialog->grab().save(strShot))
        Say(QString("save-view dialog screenshot saved to %1").arg(strShot));
    // The live window reports the platform's answer.
    QObject* pLive = FindLiveWindow();
    QObject* pSaver = pLive ? pLive->findChild<QObject*>("CLiveViewSaver") : nullptr;
    // The connection is string-based because the saver is found only by object name.
    // UniqueConnection keeps a second viewdlg step from printing each answer twice.
    if (pSaver)
        connect(pSaver, SIGNAL(sgnViewSaved(int, QString)), this, SLOT(OnViewSaved(int, QString)),
                Qt::UniqueConnection);
    auto* pOk = pDialog->findChild<QDialogButtonBox*>();
    QPushButton* pButton = pOk ? pOk->button(QDialogButtonBox::Ok) : nullptr;
    // Without an OK button nothing is pressed, yet the step counts as done.
    if (pButton)
        pButton->click();
    Say(QString("saving the view '%1' in '%2'").arg(strName, strFolder));
    return true;
}

void CDemoScript::OnViewSaved(int nResult, QString strName)
{
    // 0 is reported as stored; any other value is printed alongside the refusal.
    Say(nResult == 0 ? QString("view '%1' stored by the platform").arg(strName)
                     : QString("the platform refused view '%1' (%2)").arg(strName).arg(nResult));
}

bool CDemoScript::ResizeWindow(const QString& strSize)
{
    const QStringList listPart = strSize.split(QLatin1Char('x'));
    const int nWidth = listPart.value(0).toInt();
    const int nHeight = listPart.value(1).toInt();
    // '1280x720' resizes the window. 'x720', '0x720' or '1280' is reported and skipped rather than
    // retried, since a malformed size never becomes valid.
    if (listPart.size() != 2 || nWidth <= 0 || nHeight <= 0) {
        std::fprintf(stderr, "Demo: '%s' is no size (WIDTHxHEIGHT); step skipped\n", qPrintable(strSize));
        return true;
    }
    m_pPage->window()->resize(nWidth, nHeight);
    Say(QString("window resized to %1x%2").arg(nWidth).arg(nHeight));
    return true;
}

void CDemoScript::DoubleClick(QWidget* pTarget, const QPoint& pt)
{
    const QPoint ptGlobal = pTarget->mapToGlobal(pt);
    const auto Send = [&](QEvent::Type eType, Qt::MouseButtons buttons) {
        QMouseEvent event(eType, pt, ptGlobal, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
    };
    // Press, release, double-click, release is the order Qt delivers for a real double-click, so
    // widgets that act on the press or on MouseButtonDblClick both react. All four events are sent
    // synchronously.
    Send(QEvent::MouseButtonPress, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, Qt::NoButton);
}

QWidget* CDemoScript::FindCell(int nWnd) const
{
    QWidget* pGrid = m_pPage->findChild<QWidget*>(QStringLiteral("CSmartVideoWnd"));
    QWidget* pCell = pGrid ? pGrid->findChild<QWidget*>(QString("VideoSurface%1").arg(nWnd)) : nullptr;
    // Uses the same naming as DoubleClickCell; a hidden cell counts as missing.
    return pCell && pCell->isVisible() ? pCell : nullptr;
}

bool CDemoScript::ShowCellMenu(int nWnd, const QString& strShot)
{
    QPointer<QWidget> pCell = FindCell(nWnd);
    if (!pCell)
        return false;
    // Copies held in QPointers keep the lambdas from using a page or cell that was deleted before
    // they run.
    QPointer<QWidget> pPage = m_pPage;
    // Once the menu is up (it runs its own loop), the window and the menu over it are painted into one
    // picture, and the menu is closed without a choice.
    QTimer::singleShot(1200, this, [pPage, strShot, nWnd] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pPage || !pMenu) {
            std::fprintf(stderr, "Demo: the menu of cell %d did not come up\n", nWnd);
            return;
        }
        QWidget* pWindow = pPage->window();
        QPixmap shot = pWindow->grab();
        QPainter painter(&shot);
        // The menu is a separate top-level popup, so its own picture is painted onto the window's
        // picture at its global position mapped into the window.
        painter.drawPixmap(pWindow->mapFromGlobal(pMenu->pos()), pMenu->grab());
        painter.end();
        if (shot.save(strShot))
            Say(QString("menu screenshot saved to %1").arg(strShot));
        pMenu->close();
    });
    // The click itself from the event loop, so this step ends before the menu's loop starts.
    QTimer::singleShot(0, this, [pCell] {
        if (!pCell)
            return;
        const QPoint pt = pCell->rect().center();
        const QPoint ptGlobal = pCell->mapToGlobal(pt);
        QCursor::setPos(ptGlobal);
        QMouseEvent press(QEvent::MouseButtonPress, pt, ptGlobal, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(pCell, &press);
    });
    Say(QString("right-clicked cell %1").arg(nWnd));
    // The step is done once the click is scheduled; the picture and the closing of the menu follow
    // from the timers.
    return true;
}

bool CDemoScript::ChooseInCellMenu(int nWnd, const QString& strPath)
{
    QWidget* pCell = FindCell(nWnd);
    if (pCell == nullptr)
        return false;
    // The chooser works on from the event loop and reports on stderr. This step is done at once,
    // so a following step runs in the same tick before the right click happens; a wait step after
    // it gives the chooser time.
    CDemoMenuChooser::Start(pCell, strPath);
    Say(QString("right-clicked cell %1 to choose %2").arg(nWnd).arg(strPath));
    return true;
}

bool CDemoScript::WheelCell(int nWnd, int nSteps)
{
    QWidget* pCell = FindCell(nWnd);
    QWidget* pGrid = pCell ? pCell->parentWidget() : nullptr;
    // Climbs from the cell to the ancestor named 'CSmartVideoWnd', which is the widget the wheel
    // events go to.
    while (pGrid && pGrid->objectName() != QLatin1String("CSmartVideoWnd"))
        pGrid = pGrid->parentWidget();
    if (!pCell || !pGrid)
        return false;
    // The zoom centres on the pointer; a wheel event made here reaches only the widget it is sent to (Qt
    // passes on only the system's own), so it goes to the grid, which owns the wheel.
    const QPoint ptGlobal = pCell->mapToGlobal(pCell->rect().center());
    QCursor::setPos(ptGlobal);
    const QPoint pt = pGrid->mapFromGlobal(ptGlobal);
    // Forward notches magnify, backward ones (a negative count) shrink back.
    for (int i = 0; i < std::abs(nSteps); ++i) {
        // 120 is one standard notch of angleDelta. 'zoom:2:-3' sends three events of -120, and a
        // count of 0 sends none but still finishes the step.
        QWheelEvent wheel(QPointF(pt), QPointF(ptGlobal), QPoint(), QPoint(0, nSteps > 0 ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pGrid, &wheel);
    }
    Say(QString("turned the wheel %1 notches over cell %2").arg(nSteps).arg(nWnd));
    return true;
}

// ---- split trace ----
bool CDemoScript::SplitTraceCell(int nWnd, int nMode)
{
    // The live window is the module's: reached by its class name and its popup slot, as the popup would.
    QWidget* pWnd = nullptr;
    for (QWidget* pChild : m_pPage->findChildren<QWidget*>()) {
        // Here the class name must match exactly, unlike the inherits() test in FindLiveWindow;
        // the last match is used.
        if (qstrcmp(pChild->metaObject()->className(), "Lvw::QRealMonitorWnd") == 0)
            pWnd = pChild;
    }
    Velmo::CSmartVideoWnd* pGrid = m_pPage->findChild<Velmo::CSmartVideoWnd*>();
    // The cell is selected first because the mode call acts on the selected cell. A non-zero
    // answer from the selection retries the step.
    if (!pWnd || !pGrid || pGrid->SetWndVideoSelected(nWnd) != 0)
        return false;
    // The popup's choice goes to the selected cell; a cell that does not play yet keeps its mode and the step
    // is tried again at the next tick.
    if (!QMetaObject::invokeMethod(pWnd, "OnSplitTraceModelChanged", Q_ARG(int, nMode))
        || pGrid->GetWndSplitMode(nWnd) != nMode)
        return false;
    // Reached only once the grid reports the requested mode for the cell; until then, every tick
    // selects the cell and invokes the mode call again.
    Say(QString("split-trace mode %1 in cell %2").arg(nMode).arg(nWnd));
    return true;
}

} // namespace PyrandelClient
