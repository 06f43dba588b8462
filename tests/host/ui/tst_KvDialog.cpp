// The kit's dialog frame, its message box and the line edit's error state.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "QtTestMain.h"
#include "rurav/KvCustomDialog.h"
#include "rurav/KvDialog.h"
#include "rurav/KvLineEdit.h"
#include "rurav/KvMessageBox.h"

using RuRAV::KvDialog;

namespace {

// Dialog whose close-button handler is replaced: it counts its calls and hides itself. That lets
// closeButtonRunsTheDialogsOwnHandler tell whether the title bar's close button goes through the
// virtual OnCloseBtmClicked. It is built with no standard buttons and with 1 as its third
// constructor argument.
class CClosingDialog : public RuRAV::KvCustomDialog
{
public:
    CClosingDialog()
        : KvCustomDialog(QDialogButtonBox::NoButton, nullptr, 1)
    {
    }
    int m_nCloseCalls = 0;
    // Because this override only hides, no reject happens and the rejected signal stays silent, as
    // the test checks.
    void OnCloseBtmClicked() override
    {
        ++m_nCloseCalls;
        hide();
    }
};

// Sends one mouse event straight to the widget. The button that changed is always the left one,
// while buttons gives the state held during the event, so a move can carry a held left button. The
// global position is mapped from the local point so handlers reading either one see the same spot.
void SendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& ptLocal, Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, ptLocal, pWidget->mapToGlobal(ptLocal), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event has been handled by the time SendMouse
    // returns.
    QApplication::sendEvent(pWidget, &event);
}

// Presses a button of the modal box that is about to open, once it is up.
void ClickInNextModal(std::function<QAbstractButton*(KvDialog*)> pick)
{
    // A zero-delay timer fires only once an event loop runs, which is the modal loop the caller's
    // next blocking call opens, so the caller must arm this before that call. A QVERIFY inside the
    // lambda leaves only the lambda, though the failure is still recorded.
    QTimer::singleShot(0, [pick]() {
        // The box must be the active modal widget and a KvDialog; pick then chooses which of its
        // buttons is pressed.
        auto* pDialog = qobject_cast<KvDialog*>(QApplication::activeModalWidget());
        QVERIFY(pDialog);
        QAbstractButton* pButton = pick(pDialog);
        QVERIFY(pButton);
        QTest::mouseClick(pButton, Qt::LeftButton);
    });
}

} // namespace

class tst_KvDialog : public QObject
{
    Q_OBJECT

private slots:
    void frameHoldsTitleCentralAndButtons();
    void closeButtonRejectsByDefault();
    void closeButtonRunsTheDialogsOwnHandler();
    void standardButtons_data();
    void standardButtons();
    void disabledButtonDoesNothing();
    void titleBarDragsTheDialog();
    void messageBoxReturnsThePressedButton_data();
    void messageBoxReturnsThePressedButton();
    void lineEditErrorStateRestyles();
};

void tst_KvDialog::frameHoldsTitleCentralAndButtons()
{
    KvDialog dialog(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.SetTitle("Save the View");
    QCOMPARE(dialog.GetTitle(), QString("Save the View"));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.GetCentralWidget());
    QVERIFY(dialog.isAncestorOf(dialog.GetCentralWidget()));
    QVERIFY(dialog.GetButton(QDialogButtonBox::Ok));
    QVERIFY(dialog.GetButton(QDialogButtonBox::Cancel));
    // A button not passed to the constructor comes back as a null pointer. A dialog built with no
    // arguments has no buttons at all.
    QVERIFY(!dialog.GetButton(QDialogButtonBox::Yes));

    KvDialog bare;
    QVERIFY(!bare.GetButton(QDialogButtonBox::Ok));
}

void tst_KvDialog::closeButtonRejectsByDefault()
{
    KvDialog dialog(QDialogButtonBox::Ok);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The close button sits in the title bar, not in the button box, so GetClickedButton stays
    // NoButton while the default handler rejects and hides.
    QTest::mouseClick(dialog.GetCloseButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.GetClickedButton(), QDialogButtonBox::NoButton);
}

void tst_KvDialog::closeButtonRunsTheDialogsOwnHandler()
{
    CClosingDialog dialog;
    QSignalSpy spyRejected(&dialog, &QDialog::rejected);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.GetCloseButton(), Qt::LeftButton);
    QCOMPARE(dialog.m_nCloseCalls, 1);
    // Zero rejected signals shows that the override replaced the default handler rather than
    // running alongside it.
    QCOMPARE(spyRejected.count(), 0);
    QVERIFY(!dialog.isVisible());
}

void tst_KvDialog::standardButtons_data()
{
    // Each row gives the third constructor argument, the button to click, whether the dialog stays
    // up, the expected result, and the expected counts of the two click signals.
    QTest::addColumn<int>("nFlag");
    QTest::addColumn<int>("nButton");
    QTest::addColumn<bool>("bStillVisible");
    QTest::addColumn<int>("nResult");
    QTest::addColumn<int>("nOkSignals");
    QTest::addColumn<int>("nCancelSignals");

    QTest::newRow("OK accepts") << 0 << int(QDialogButtonBox::Ok) << false << int(QDialog::Accepted) << 1 << 0;
    QTest::newRow("Cancel rejects") << 0 << int(QDialogButtonBox::Cancel) << false << int(QDialog::Rejected) << 0 << 1;
    // With flag 1 a click is only reported: the signal fires, and the dialog stays visible with
    // its result still at -1.
    QTest::newRow("manual OK only reports") << 1 << int(QDialogButtonBox::Ok) << true << -1 << 1 << 0;
    QTest::newRow("manual Cancel only reports") << 1 << int(QDialogButtonBox::Cancel) << true << -1 << 0 << 1;
}

void tst_KvDialog::standardButtons()
{
    QFETCH(int, nFlag);
    QFETCH(int, nButton);
    QFETCH(bool, bStillVisible);
    QFETCH(int, nResult);
    QFETCH(int, nOkSignals);
    QFETCH(int, nCancelSignals);

    KvDialog dialog(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, nullptr, nFlag);
    // -1 is neither Accepted nor Rejected, so the manual rows can prove the click left the result
    // untouched.
    dialog.setResult(-1);
    QSignalSpy spyOk(&dialog, &KvDialog::SignalOkButtonClicked);
    QSignalSpy spyCancel(&dialog, &KvDialog::SignalCancelButtonClicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const auto eButton = static_cast<QDialogButtonBox::StandardButton>(nButton);
    QTest::mouseClick(dialog.GetButton(eButton), Qt::LeftButton);

    QCOMPARE(dialog.isVisible(), bStillVisible);
    QCOMPARE(dialog.result(), nResult);
    QCOMPARE(spyOk.count(), nOkSignals);
    QCOMPARE(spyCancel.count(), nCancelSignals);
    // The clicked button is recorded in both modes, whether or not the dialog closed.
    QCOMPARE(dialog.GetClickedButton(), eButton);
}

void tst_KvDialog::disabledButtonDoesNothing()
{
    KvDialog dialog(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QSignalSpy spyOk(&dialog, &KvDialog::SignalOkButtonClicked);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    dialog.SetButtonEnable(QDialogButtonBox::Ok, false);
    QVERIFY(!dialog.GetButton(QDialogButtonBox::Ok)->isEnabled());
    // A click on a disabled QPushButton emits no clicked signal, so nothing reaches the dialog and
    // it stays open.
    QTest::mouseClick(dialog.GetButton(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(spyOk.count(), 0);
    QVERIFY(dialog.isVisible());

    dialog.SetButtonEnable(QDialogButtonBox::Ok, true);
    QTest::mouseClick(dialog.GetButton(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(spyOk.count(), 1);
    dialog.SetButtonEnable(QDialogButtonBox::Help, false); // absent button: nothing happens
}

void tst_KvDialog::titleBarDragsTheDialog()
{
    // A dialog that swallows presses on its body still moves by its title.
    struct CSwallowingDialog : KvDialog
    {
        // The empty override stops the dialog's own press handling from running, so any drag must
        // come from the title bar.
        void mousePressEvent(QMouseEvent*) override {}
    } dialog;
    dialog.resize(300, 200);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint ptStart = dialog.pos();

    QWidget* pTitle = dialog.GetTitleBar();
    // Grabs 40 px in from the left at half the title's height, then moves by (30, 20) with the
    // left button held. The dialog should end at its start position plus (30, 20).
    const QPoint ptGrab(40, pTitle->height() / 2);
    SendMouse(pTitle, QEvent::MouseButtonPress, ptGrab, Qt::LeftButton);
    SendMouse(pTitle, QEvent::MouseMove, ptGrab + QPoint(30, 20), Qt::LeftButton);
    SendMouse(pTitle, QEvent::MouseButtonRelease, ptGrab + QPoint(30, 20), Qt::NoButton);
    // QTRY_COMPARE polls because the window system may apply the move after the events have
    // returned.
    QTRY_COMPARE(dialog.pos(), ptStart + QPoint(30, 20));

    // The central area does not drag.
    QWidget* pCentral = dialog.GetCentralWidget();
    SendMouse(pCentral, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    SendMouse(pCentral, QEvent::MouseMove, QPoint(60, 60), Qt::LeftButton);
    SendMouse(pCentral, QEvent::MouseButtonRelease, QPoint(60, 60), Qt::NoButton);
    // processEvents lets any move that the presses asked for take effect before the exact
    // comparison. The position must still be the one the title drag left.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.pos(), ptStart + QPoint(30, 20));
}

void tst_KvDialog::messageBoxReturnsThePressedButton_data()
{
    QTest::addColumn<int>("nButtons");
    QTest::addColumn<int>("nPress"); // 0: the title bar's close button
    QTest::addColumn<int>("nAnswer");
    QTest::addColumn<QString>("strPressedText");

    // The button columns hold raw flag values. A press of 0 means the close button, and the answer
    // is then 0. An empty pressed text means the label is not checked.
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << int(QDialogButtonBox::Ok) << 1024 << QString();
    QTest::newRow("OK of OK and kit cancel") << (1024 | 8192) << 1024 << 1024 << QString();
    // Only this row checks the label on the pressed button.
    QTest::newRow("kit cancel is labelled Cancel") << (1024 | 8192) << 8192 << 8192 << QString("Cancel");
    QTest::newRow("closed by the title bar") << (1024 | 8192) << 0 << 0 << QString();
}

void tst_KvDialog::messageBoxReturnsThePressedButton()
{
    QFETCH(int, nButtons);
    QFETCH(int, nPress);
    QFETCH(int, nAnswer);
    QFETCH(QString, strPressedText);

    QString strSeenTitle;
    QString strSeenText;
    QString strPressedSeen;
    // The lambda captures locals by reference. That works because it runs inside ShowInformation's
    // modal loop, before ShowInformation returns and while the locals are still alive.
    ClickInNextModal([&](KvDialog* pDialog) -> QAbstractButton* {
        strSeenTitle = pDialog->GetTitle();
        // The text is read from the QLabel named KvMessageBoxText. If no such label is found,
        // strSeenText stays empty and the comparison below fails.
        if (auto* pLabel = pDialog->findChild<QLabel*>("KvMessageBoxText"))
            strSeenText = pLabel->text();
        if (nPress == 0)
            return pDialog->GetCloseButton();
        QPushButton* pButton = pDialog->GetButton(static_cast<QDialogButtonBox::StandardButton>(nPress));
        // A missing button leaves the seen text empty and returns null, which fails the QVERIFY
        // inside ClickInNextModal.
        strPressedSeen = pButton ? pButton->text() : QString();
        return pButton;
    });
    // ShowInformation blocks in its own loop until a button or the close button ends it, then
    // returns the answer. ClickInNextModal must already be armed by this point.
    const int nResult = RuRAV::KvMessageBox::ShowInformation(nullptr, "Notice", "Are you sure close all window ?",
                                                             QDialogButtonBox::StandardButtons(nButtons));

    QCOMPARE(nResult, nAnswer);
    QCOMPARE(strSeenTitle, QString("Notice"));
    QCOMPARE(strSeenText, QString("Are you sure close all window ?"));
    if (!strPressedText.isEmpty())
        QCOMPARE(strPressedSeen, strPressedText);
}

void tst_KvDialog::lineEditErrorStateRestyles()
{
    RuRAV::KvLineEdit edit;
    // Qt style sheets write the namespace separator :: as --, so these selectors name
    // RuRAV::KvLineEdit. The second rule applies only while the errorState property reads true.
    edit.setStyleSheet("RuRAV--KvLineEdit { color: rgb(0, 0, 255); }"
                       "RuRAV--KvLineEdit[errorState=\"true\"] { color: rgb(255, 0, 0); }");
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(0, 0, 255));

    // The palette is read back right after the call, with no event loop in between, so the red
    // text must already be in place when setErrorState returns.
    edit.setErrorState(true);
    QVERIFY(edit.errorState());
    QCOMPARE(edit.property("errorState").toBool(), true);
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(255, 0, 0));

    edit.setErrorState(false);
    QCOMPARE(edit.palette().color(QPalette::Text), QColor(0, 0, 255));
}

PYRANDEL_QTEST_MAIN(tst_KvDialog)
#include "tst_KvDialog.moc"
