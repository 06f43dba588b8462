// Notices of the notification area: never blocking or taking the focus, stacked newest at the bottom of the
// host window's corner, gone by themselves.
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "QtTestMain.h"
#include "rurav/KvMessageNotify.h"

using RuRAV::KvMessageNotify;

// Each test gets a fresh 800×600 host with a focused line edit and its own notifier from init, and
// cleanup deletes both, so stack contents and timings do not carry from one test to the next.
class tst_KvMessageNotify : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addingNeitherBlocksNorTakesFocus();
    void noticesStackNewestAtTheBottomCorner();
    void noticesExpireAndGoAway();
    void oldestLeavesWhenTheStackIsFull();
    void clickClosesNotice();
    void pictureNoticeNamesItsFile();
    void noticeFromForeignThreadArrivesOnGuiThread();
    void hostResizeMovesTheStack();
    void withoutHostNoticesAreToolWindows();
    void singletonIsOneObject();

private:
    QWidget* m_pHost = nullptr;
    QLineEdit* m_pEdit = nullptr;
    KvMessageNotify* m_pNotify = nullptr;
};

void tst_KvMessageNotify::init()
{
    m_pHost = new QWidget;
    m_pHost->resize(800, 600);
    auto* pLayout = new QVBoxLayout(m_pHost);
    m_pEdit = new QLineEdit(m_pHost);
    pLayout->addWidget(m_pEdit);
    pLayout->addStretch();
    m_pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost));
    // The host is made active and the edit focused before the notifier exists, so later checks can
    // show that adding a notice left both alone.
    QApplication::setActiveWindow(m_pHost);
    m_pEdit->setFocus();
    QTRY_VERIFY(m_pEdit->hasFocus());

    m_pNotify = new KvMessageNotify;
    m_pNotify->SetHostWindow(m_pHost);
    m_pNotify->SetDisplayMilliseconds(60 * 1000); // tests that want expiry shorten it
}

void tst_KvMessageNotify::cleanup()
{
    delete m_pNotify;
    delete m_pHost;
}

void tst_KvMessageNotify::addingNeitherBlocksNorTakesFocus()
{
    QSignalSpy spyAdded(m_pNotify, &KvMessageNotify::SignalNotificationAdded);
    m_pNotify->AddTextNotification("Capture Picture Succeed");

    // Back without an event loop having run: the notice is up, nothing modal, the focus where it was.
    QCOMPARE(m_pNotify->GetVisibleTexts(), QStringList{"Capture Picture Succeed"});
    QCOMPARE(spyAdded.count(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    // One turn of the event loop gives any activation or focus change that showing might have
    // queued a chance to happen before the focus is checked.
    QCoreApplication::processEvents();
    QVERIFY(m_pEdit->hasFocus());
    QCOMPARE(QApplication::activeWindow(), m_pHost);
    QWidget* pNotice = m_pNotify->GetVisibleNotices().value(0);
    QVERIFY(pNotice && pNotice->isVisible());
    // Shown without activating and with no focus policy, the notice cannot take the focus either
    // by appearing or by being clicked.
    QVERIFY(pNotice->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(pNotice->focusPolicy(), Qt::NoFocus);
}

void tst_KvMessageNotify::noticesStackNewestAtTheBottomCorner()
{
    m_pNotify->AddTextNotification("one");
    m_pNotify->AddTextNotification("two");
    m_pNotify->AddTextNotification("three");

    QCOMPARE(m_pNotify->GetVisibleTexts(), (QStringList{"one", "two", "three"}));
    const QList<QWidget*> listNotice = m_pNotify->GetVisibleNotices();
    QCOMPARE(listNotice.size(), 3);
    const QRect rcHost = m_pHost->rect();
    // Every notice must be a child of the host, lie inside it, share the first notice's right
    // edge, and sit within 40 px of the host's right side.
    for (QWidget* pNotice : listNotice) {
        QCOMPARE(pNotice->parentWidget(), m_pHost);
        QVERIFY(rcHost.contains(pNotice->geometry()));
        QCOMPARE(pNotice->geometry().right(), listNotice.first()->geometry().right());
        QVERIFY(rcHost.right() - pNotice->geometry().right() < 40);
    }
    // The newest notice, last in the list, must be within 40 px of the bottom. Each earlier notice
    // lies strictly above the next one, so they stack upward without overlapping.
    QVERIFY(rcHost.bottom() - listNotice.at(2)->geometry().bottom() < 40);
    QVERIFY(listNotice.at(2)->geometry().top() > listNotice.at(1)->geometry().bottom());
    QVERIFY(listNotice.at(1)->geometry().top() > listNotice.at(0)->geometry().bottom());
}

void tst_KvMessageNotify::noticesExpireAndGoAway()
{
    m_pNotify->SetDisplayMilliseconds(100);
    m_pNotify->AddTextNotification("short");
    // QPointer turns null when the widget is destroyed, which tells deletion apart from mere
    // hiding.
    QPointer<QWidget> pNotice = m_pNotify->GetVisibleNotices().value(0);
    QVERIFY(pNotice);

    // With 100 ms of display, the text leaves the list first and the widget is deleted afterwards;
    // both checks wait under QTRY's timeout.
    QTRY_VERIFY(m_pNotify->GetVisibleTexts().isEmpty());
    QTRY_VERIFY(pNotice.isNull());
}

void tst_KvMessageNotify::oldestLeavesWhenTheStackIsFull()
{
    // With at most two visible, the third add pushes out the oldest. The list becomes two, three,
    // and the first widget is deleted later.
    m_pNotify->SetMaxVisible(2);
    m_pNotify->AddTextNotification("one");
    QPointer<QWidget> pFirst = m_pNotify->GetVisibleNotices().value(0);
    m_pNotify->AddTextNotification("two");
    m_pNotify->AddTextNotification("three");

    QCOMPARE(m_pNotify->GetVisibleTexts(), (QStringList{"two", "three"}));
    QTRY_VERIFY(pFirst.isNull());
}

void tst_KvMessageNotify::clickClosesNotice()
{
    m_pNotify->AddTextNotification("click me");
    m_pNotify->AddTextNotification("stay");
    QPointer<QWidget> pNotice = m_pNotify->GetVisibleNotices().value(0);
    // The first notice, "click me", is clicked. It leaves the list at once, but its widget goes
    // later, hence the QTRY.
    QTest::mouseClick(pNotice, Qt::LeftButton);
    QCOMPARE(m_pNotify->GetVisibleTexts(), QStringList{"stay"});
    QTRY_VERIFY(pNotice.isNull());
}

void tst_KvMessageNotify::pictureNoticeNamesItsFile()
{
    const QString strPath = "/data/Picture/PyrandelUI/North Gate_20240101120000.jpg";
    m_pNotify->AddPictureNotification("Capture Picture Succeed", strPath);
    QWidget* pNotice = m_pNotify->GetVisibleNotices().value(0);
    QVERIFY(pNotice);
    bool bPathShown = false;
    // Some label in the notice must carry the full path as its tooltip; once any label matches,
    // the flag stays true.
    for (QLabel* pLabel : pNotice->findChildren<QLabel*>())
        bPathShown = bPathShown || pLabel->toolTip() == strPath;
    QVERIFY(bPathShown);
    QCOMPARE(pNotice->property("noticeKind").toString(), QString("picture"));
}

void tst_KvMessageNotify::noticeFromForeignThreadArrivesOnGuiThread()
{
    // The add runs on a plain std::thread that has no Qt event loop, and the thread is joined
    // before checking. The notice can therefore only appear through the GUI thread's loop, which
    // QTRY_COMPARE turns.
    std::thread worker([this]() { m_pNotify->AddRecordNotification("Record Stopped", "/data/Record/a.mp4"); });
    worker.join();
    QTRY_COMPARE(m_pNotify->GetVisibleTexts(), QStringList{"Record Stopped"});
    // The notice widget must belong to the test's thread, the GUI thread, not the worker.
    QCOMPARE(m_pNotify->GetVisibleNotices().value(0)->thread(), QThread::currentThread());
}

void tst_KvMessageNotify::hostResizeMovesTheStack()
{
    m_pNotify->AddTextNotification("corner");
    QWidget* pNotice = m_pNotify->GetVisibleNotices().value(0);
    // The resize grows the host by 200 × 100. The notice must follow into the new corner; this is
    // polled because the move may come with the resize event.
    m_pHost->resize(1000, 700);
    QTRY_VERIFY(m_pHost->rect().right() - pNotice->geometry().right() < 40);
    QVERIFY(m_pHost->rect().bottom() - pNotice->geometry().bottom() < 40);
}

void tst_KvMessageNotify::withoutHostNoticesAreToolWindows()
{
    m_pNotify->SetHostWindow(nullptr);
    m_pNotify->AddTextNotification("floating");
    QWidget* pNotice = m_pNotify->GetVisibleNotices().value(0);
    // With no host, each notice is a top-level window that refuses focus, and the edit must still
    // hold the focus after events run.
    QVERIFY(pNotice && pNotice->isWindow());
    QVERIFY(pNotice->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QCoreApplication::processEvents();
    QVERIFY(m_pEdit->hasFocus());
}

void tst_KvMessageNotify::singletonIsOneObject()
{
    // Both calls must return the same object, and that object must live in the application's
    // thread.
    KvMessageNotify& notify = RuRAV::KvSingleton<KvMessageNotify>::Instance();
    QCOMPARE(&RuRAV::KvSingleton<KvMessageNotify>::Instance(), &notify);
    QCOMPARE(notify.thread(), qApp->thread());
    notify.SetHostWindow(m_pHost);
    notify.AddTextNotification("from the singleton");
    QCOMPARE(notify.GetVisibleTexts(), QStringList{"from the singleton"});
    // Left alive on purpose: the host library deletes it (and its notices) as the application ends.
}

PYRANDEL_QTEST_MAIN(tst_KvMessageNotify)
#include "tst_KvMessageNotify.moc"
