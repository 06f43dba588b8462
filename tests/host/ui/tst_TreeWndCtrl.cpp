// The device tree built from the group manager's directory, its double-click reports, its search, its type
// filters and its reloads on directory changes reported from a foreign thread.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <QToolButton>
#include <QtTest>

#include "QtTestMain.h"
#include "CFakeGroupManager.h"
#include "velmo/CBaseSortFilterProxyModel.h"
#include "velmo/TreeRoles.h"
#include "velmo/TreeWndCtrl.h"

using namespace Velmo;

namespace {

// A widget double-click in QTest is the second click only; the view wants the press before it.
void DoubleClick(QWidget* pViewport, const QPoint& pt)
{
    QTest::mouseClick(pViewport, Qt::LeftButton, Qt::NoModifier, pt);
    QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::NoModifier, pt);
}

// Lists the source model in display order: each top-level row's device code followed by its
// children's channel codes. For the fixture this gives D1, D1C1, D1C2, D1C3, D2, D2C1. Only two
// levels are read.
QStringList SourceCodes(const QStandardItemModel& model)
{
    QStringList list;
    for (int nRow = 0; nRow < model.rowCount(); ++nRow) {
        const QModelIndex device = model.index(nRow, 0);
        list << device.data(TreeRole_DeviceCode).toString();
        for (int nChild = 0; nChild < model.rowCount(device); ++nChild)
            list << model.index(nChild, 0, device).data(TreeRole_ChannelCode).toString();
    }
    return list;
}

// Counts the paint events of a widget that reach into a rectangle.
class CPaintCounter : public QObject
{
public:
    CPaintCounter(QWidget* pWidget, const QRect& rcWatch)
        : m_rcWatch(rcWatch)
    {
        // Destroying the counter removes its filter, so each pass of the loop in
        // previewMarkRepaintsAsItsStatusChanges counts only its own paints.
        pWidget->installEventFilter(this);
    }
    int Count() const { return m_nCount; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Only paints whose region overlaps the watched rectangle are counted. The event is passed
        // on unchanged either way.
        if (pEvent->type() == QEvent::Paint && static_cast<QPaintEvent*>(pEvent)->region().intersects(m_rcWatch))
            ++m_nCount;
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QRect m_rcWatch;
    int m_nCount = 0;
};

QModelIndex FindByRole(const QAbstractItemModel* pModel, int nRole, const QString& strValue)
{
    // Finds the first index anywhere in the tree, children included, whose role value equals the
    // text; MatchFixedString compares without case. value(0) on an empty result gives an invalid
    // index.
    return pModel->match(pModel->index(0, 0), nRole, strValue, 1, Qt::MatchFixedString | Qt::MatchRecursive).value(0);
}

} // namespace

class tst_TreeWndCtrl : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildsItemsWithRoles();
    void offlineItemsAreGreyedWithTheirIcon();
    void typeFilters_data();
    void typeFilters();
    void doubleClickReportsProxyIndex();
    void doubleClickDuringSearchReportsSearchSignal();
    void searchFiltersThroughTheProxy();
    void foreignThreadDirectoryChangeReloadsOnGuiThread();
    void burstOfChangesReloadsOnce();
    void otherBusinessIsIgnored();
    void reloadKeepsExpansionAndPreviewMarks();
    void previewMarkRepaintsAsItsStatusChanges();
    void enterOpensTheSelectedRowLikeADoubleClick_data();
    void enterOpensTheSelectedRowLikeADoubleClick();
    void searchWithoutMatchSaysSo();
    void destructionUnregistersObserver();

private:
    void DisplayShown();

    CFakeGroupManager* m_pGroupManager = nullptr;
    CFakeRegistry* m_pRegistry = nullptr;
    TreeWndCtrl* m_pTree = nullptr;
    CBaseSortFilterProxyModel* m_pProxy = nullptr;
};

void tst_TreeWndCtrl::init()
{
    // AddDevice takes code, name, type and online flag. AddChannel takes device, code, name,
    // channel type, kind and online flag, as buildsItemsWithRoles and
    // offlineItemsAreGreyedWithTheirIcon read them back. So D1 is online with D1C2 offline, and D2
    // and its channel are offline.
    m_pGroupManager = new CFakeGroupManager;
    m_pGroupManager->AddDevice("D1", "North Gate", 1, 1);
    m_pGroupManager->AddChannel("D1", "D1C1", "NG Thermal", 1, 1026, 1);
    m_pGroupManager->AddChannel("D1", "D1C2", "NG Visible", 3, 1, 0);
    m_pGroupManager->AddChannel("D1", "D1C3", "NG Alarm In", 2, 1, 1);
    m_pGroupManager->AddDevice("D2", "Lobby", 2, 0);
    m_pGroupManager->AddChannel("D2", "D2C1", "Lobby Thermal", 1, 1026, 0);
    m_pRegistry = new CFakeRegistry(m_pGroupManager);

    m_pTree = new TreeWndCtrl;
    // The proxy only reaches the tree through Display in DisplayShown; tests that skip that step
    // use the source model alone.
    m_pProxy = new CBaseSortFilterProxyModel(1, nullptr, TreeRole_Group);
    m_pProxy->SetBusinessStatusRole(TreeRole_BusinessStatus);
}

void tst_TreeWndCtrl::cleanup()
{
    // Typing into the search box fades its clear button in or out; let the fade end (it then deletes
    // itself) before the box goes, so nothing of a test outlives it.
    const QList<QToolButton*> listButton = m_pTree ? m_pTree->GetSearchEdit()->findChildren<QToolButton*>()
                                                   : QList<QToolButton*>();
    for (QToolButton* pButton : listButton) {
        // The fade counts as over when the button has no opacity property or its opacity is at 0
        // or 1.
        QTRY_VERIFY(!pButton->property("opacity").isValid() || pButton->property("opacity").toDouble() <= 0.0
                    || pButton->property("opacity").toDouble() >= 1.0);
    }
    // The tree is deleted before the registry and group manager, so its destructor still finds
    // them alive; destructionUnregistersObserver shows that destruction unregisters. After that
    // test m_pTree is null, and deleting null does nothing.
    delete m_pTree;
    delete m_pProxy;
    delete m_pRegistry;
    delete m_pGroupManager;
    // Flushes pending deleteLater requests so objects queued during this test are gone before the
    // next init.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_TreeWndCtrl::DisplayShown()
{
    // AttachComponent builds the source model, then Display hands the tree the proxy. The window
    // is shown and exposed so visualRect and clicks land on real rows.
    m_pTree->AttachComponent(m_pRegistry);
    m_pTree->Display(m_pProxy, 0);
    m_pTree->resize(320, 400);
    m_pTree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pTree));
}

void tst_TreeWndCtrl::buildsItemsWithRoles()
{
    m_pTree->AttachComponent(m_pRegistry);
    const QStandardItemModel* pModel = m_pTree->GetSourceModel();
    // Rows follow the order in which the group manager added devices and channels.
    QCOMPARE(SourceCodes(*pModel), (QStringList{"D1", "D1C1", "D1C2", "D1C3", "D2", "D2C1"}));

    const QModelIndex device = pModel->index(0, 0);
    QCOMPARE(device.data().toString(), QString("North Gate"));
    QCOMPARE(device.data(TreeRole_NodeKind).toInt(), int(TreeNode_Device));
    QCOMPARE(device.data(TreeRole_DeviceType).toInt(), 1);
    QCOMPARE(device.data(TreeRole_DeviceCode).toString(), QString("D1"));
    QCOMPARE(device.data(TreeRole_Online).toInt(), 1);
    QCOMPARE(device.data(TreeRole_ChannelRight).toInt(), 1);

    const QModelIndex channel = pModel->index(0, 0, device);
    QCOMPARE(channel.data().toString(), QString("NG Thermal"));
    QCOMPARE(channel.data(TreeRole_NodeKind).toInt(), int(TreeNode_Channel));
    QCOMPARE(channel.data(TreeRole_DeviceCode).toString(), QString("D1"));
    QCOMPARE(channel.data(TreeRole_ChannelCode).toString(), QString("D1C1"));
    QCOMPARE(channel.data(TreeRole_ChannelType).toInt(), 1);
    QCOMPARE(channel.data(TreeRole_Online).toInt(), 1);
    QCOMPARE(channel.data(TreeRole_ChannelKind).toUInt(), 1026u);
    QCOMPARE(channel.data(TreeRole_ChannelRight).toInt(), 1);
    QVERIFY(!channel.data(TreeRole_BusinessStatus).isValid());
    // Attaching registers exactly one observer with the group manager.
    QCOMPARE(m_pGroupManager->ObserverCount(), size_t(1));
}

void tst_TreeWndCtrl::offlineItemsAreGreyedWithTheirIcon()
{
    m_pTree->AttachComponent(m_pRegistry);
    const QStandardItemModel* pModel = m_pTree->GetSourceModel();
    const QModelIndex onlineDevice = pModel->index(0, 0);
    const QModelIndex offlineDevice = pModel->index(1, 0);
    const QModelIndex onlineChannel = pModel->index(0, 0, onlineDevice);
    const QModelIndex offlineChannel = pModel->index(1, 0, onlineDevice);

    QVERIFY(!onlineChannel.data(Qt::ForegroundRole).isValid());
    const QColor grey = qvariant_cast<QBrush>(offlineChannel.data(Qt::ForegroundRole)).color();
    QVERIFY(grey.isValid());
    // The offline colour's qGray must lie strictly between 64 and 192, a mid grey rather than
    // black or white.
    QVERIFY(qGray(grey.rgb()) > 64 && qGray(grey.rgb()) < 192);
    QVERIFY(offlineDevice.data(Qt::ForegroundRole).isValid());

    // Icons are compared as 16×16 images because QIcon has no value comparison. Online and offline
    // must differ for both kinds of node, and a device must differ from a channel.
    auto iconKey = [](const QModelIndex& index) {
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        return icon.pixmap(16, 16).toImage();
    };
    QVERIFY(!iconKey(onlineChannel).isNull());
    QVERIFY(iconKey(onlineChannel) != iconKey(offlineChannel));
    QVERIFY(iconKey(onlineDevice) != iconKey(offlineDevice));
    QVERIFY(iconKey(onlineDevice) != iconKey(onlineChannel));
}

void tst_TreeWndCtrl::typeFilters_data()
{
    QTest::addColumn<QList<int>>("listUnit");
    QTest::addColumn<QList<int>>("listChannel");
    QTest::addColumn<QStringList>("listCodes");

    // Traced from the fixture: units {1} with channels {1, 3} keep D1 with D1C1 (type 1) and D1C2
    // (type 3), and drop D1C3 (type 2) and D2 (unit 2). Channels {2} alone keep both devices, even
    // though D2 has no such channel. Unit 9 matches no device, so nothing is left.
    QTest::newRow("empty sets take everything")
        << QList<int>{} << QList<int>{} << QStringList{"D1", "D1C1", "D1C2", "D1C3", "D2", "D2C1"};
    QTest::newRow("monitor page: unit 1, channels 1 and 3")
        << QList<int>{1} << QList<int>{1, 3} << QStringList{"D1", "D1C1", "D1C2"};
    QTest::newRow("unit 2 only") << QList<int>{2} << QList<int>{} << QStringList{"D2", "D2C1"};
    QTest::newRow("channel type 2 only") << QList<int>{} << QList<int>{2} << QStringList{"D1", "D1C3", "D2"};
    QTest::newRow("unknown unit type") << QList<int>{9} << QList<int>{} << QStringList{};
}

void tst_TreeWndCtrl::typeFilters()
{
    QFETCH(QList<int>, listUnit);
    QFETCH(QList<int>, listChannel);
    QFETCH(QStringList, listCodes);

    m_pTree->AttachComponent(m_pRegistry);
    // The filters are set after attaching, and the source model must reflect them on return,
    // without an event loop running.
    m_pTree->SetUnitTypeFilter(std::set<int>(listUnit.begin(), listUnit.end()));
    m_pTree->SetChannelTypeFilter(std::set<int>(listChannel.begin(), listChannel.end()));
    QCOMPARE(SourceCodes(*m_pTree->GetSourceModel()), listCodes);
}

void tst_TreeWndCtrl::doubleClickReportsProxyIndex()
{
    DisplayShown();
    QSignalSpy spyDevice(m_pTree, &TreeWndCtrl::SignalDeviceTreeDblClicked);
    QSignalSpy spySearch(m_pTree, &TreeWndCtrl::SignalSearchTreeDblClicked);
    QTreeView* pView = m_pTree->GetTreeView();
    // The view shows the proxy, so indexes taken from the view and from the signal belong to the
    // proxy, not to the source model.
    QCOMPARE(pView->model(), static_cast<QAbstractItemModel*>(m_pProxy));

    // D1C3 sits under D1, which is expanded by default as reloadKeepsExpansionAndPreviewMarks
    // expects of devices, so it has a visible rectangle.
    const QModelIndex channel = FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C3");
    QVERIFY(channel.isValid());
    const QRect rect = pView->visualRect(channel);
    QVERIFY(rect.isValid());
    DoubleClick(pView->viewport(), rect.center());

    QCOMPARE(spyDevice.count(), 1);
    QCOMPARE(spySearch.count(), 0);
    const QModelIndex reported = spyDevice.at(0).at(0).toModelIndex();
    QCOMPARE(reported.model(), static_cast<const QAbstractItemModel*>(m_pProxy));
    QCOMPARE(reported.data(TreeRole_ChannelCode).toString(), QString("D1C3"));
    // A double-click opens video; it leaves the device expanded.
    QVERIFY(pView->isExpanded(channel.parent()));
}

void tst_TreeWndCtrl::doubleClickDuringSearchReportsSearchSignal()
{
    DisplayShown();
    QSignalSpy spyDevice(m_pTree, &TreeWndCtrl::SignalDeviceTreeDblClicked);
    QSignalSpy spySearch(m_pTree, &TreeWndCtrl::SignalSearchTreeDblClicked);
    // "thermal" matches NG Thermal and Lobby Thermal, so D2C1 stays reachable. While a search
    // stands, double-clicks report through the search signal.
    m_pTree->GetSearchEdit()->setText("thermal");

    QTreeView* pView = m_pTree->GetTreeView();
    const QModelIndex channel = FindByRole(m_pProxy, TreeRole_ChannelCode, "D2C1");
    QVERIFY(channel.isValid());
    DoubleClick(pView->viewport(), pView->visualRect(channel).center());

    QCOMPARE(spyDevice.count(), 0);
    QCOMPARE(spySearch.count(), 1);
    QCOMPARE(spySearch.at(0).at(0).toModelIndex().data(TreeRole_ChannelCode).toString(), QString("D2C1"));
}

void tst_TreeWndCtrl::searchFiltersThroughTheProxy()
{
    DisplayShown();
    QTreeView* pView = m_pTree->GetTreeView();
    // D1 is collapsed first so the test can show that the search expands it and that clearing the
    // search restores the collapse.
    pView->collapse(FindByRole(m_pProxy, TreeRole_DeviceCode, "D1"));

    m_pTree->GetSearchEdit()->setText("alarm");
    // The search text reaches the proxy unchanged. "alarm" matches only "NG Alarm In" despite the
    // capital letter, leaving one device with one channel.
    QCOMPARE(m_pProxy->GetSearchText(), QString("alarm"));
    QCOMPARE(m_pProxy->rowCount(), 1);
    const QModelIndex device = m_pProxy->index(0, 0);
    QCOMPARE(m_pProxy->rowCount(device), 1);
    QVERIFY(pView->isExpanded(device)); // every match in sight

    // Clearing the search brings back the tree as the operator left it.
    m_pTree->GetSearchEdit()->clear();
    // Both devices return, with D1 collapsed as before the search and D2 expanded as by default.
    QCOMPARE(m_pProxy->rowCount(), 2);
    QVERIFY(!pView->isExpanded(FindByRole(m_pProxy, TreeRole_DeviceCode, "D1")));
    QVERIFY(pView->isExpanded(FindByRole(m_pProxy, TreeRole_DeviceCode, "D2")));
}

void tst_TreeWndCtrl::foreignThreadDirectoryChangeReloadsOnGuiThread()
{
    DisplayShown();
    QThread* pReloadThread = nullptr;
    // A direct connection runs the lambda on whichever thread inserts the rows, so pReloadThread
    // records the thread that did the reload.
    connect(
        m_pTree->GetSourceModel(), &QAbstractItemModel::rowsInserted, this,
        [&pReloadThread]() { pReloadThread = QThread::currentThread(); }, Qt::DirectConnection);

    m_pGroupManager->AddDevice("D3", "Dock", 1, 1);
    m_pGroupManager->AddChannel("D3", "D3C1", "Dock Thermal", 1, 1026, 1);
    // The notification comes from another thread, so the new rows arrive later and the checks
    // below poll.
    m_pGroupManager->NotifyFromForeignThread();

    QTRY_VERIFY(FindByRole(m_pTree->GetSourceModel(), TreeRole_ChannelCode, "D3C1").isValid());
    QCOMPARE(pReloadThread, QThread::currentThread());
    QVERIFY(FindByRole(m_pProxy, TreeRole_ChannelCode, "D3C1").isValid());
}

void tst_TreeWndCtrl::burstOfChangesReloadsOnce()
{
    m_pTree->AttachComponent(m_pRegistry);
    // GetAllDevicesCalls counts directory reads, and each reload makes one.
    const int nCallsBefore = m_pGroupManager->GetAllDevicesCalls();
    QSignalSpy spyChanged(m_pTree, &TreeWndCtrl::SignalDirectoryChanged);

    // This call, with Business_GroupDirectory and 20, must lead to exactly one directory read and
    // one SignalDirectoryChanged.
    m_pGroupManager->NotifyFromForeignThread(Orvex::Business_GroupDirectory, 20);

    QTRY_COMPARE(m_pGroupManager->GetAllDevicesCalls(), nCallsBefore + 1);
    QCOMPARE(spyChanged.count(), 1);
    // A change after that reload is not lost.
    m_pGroupManager->NotifyFromForeignThread();
    QTRY_COMPARE(m_pGroupManager->GetAllDevicesCalls(), nCallsBefore + 2);
}

void tst_TreeWndCtrl::otherBusinessIsIgnored()
{
    m_pTree->AttachComponent(m_pRegistry);
    QSignalSpy spyChanged(m_pTree, &TreeWndCtrl::SignalDirectoryChanged);
    // The Login notification goes first and must be ignored, so the count that reaches 1 comes
    // from the directory notification alone.
    m_pGroupManager->NotifyFromForeignThread(Orvex::Business_Login);
    m_pGroupManager->NotifyFromForeignThread(Orvex::Business_GroupDirectory);
    QTRY_COMPARE(spyChanged.count(), 1);
}

void tst_TreeWndCtrl::reloadKeepsExpansionAndPreviewMarks()
{
    DisplayShown();
    QTreeView* pView = m_pTree->GetTreeView();
    // Before the reload, D2 is collapsed and D1C1 and D1C2 carry status 2. Then D1C2 is removed
    // and D3 with D3C1 is added.
    pView->collapse(FindByRole(m_pProxy, TreeRole_DeviceCode, "D2"));
    // setData through the proxy must return true, writing the status for that channel.
    QVERIFY(m_pProxy->setData(FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C1"), 2, TreeRole_BusinessStatus));
    QVERIFY(m_pProxy->setData(FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C2"), 2, TreeRole_BusinessStatus));

    m_pGroupManager->RemoveChannel("D1C2");
    m_pGroupManager->AddDevice("D3", "Dock", 1, 1);
    m_pGroupManager->AddChannel("D3", "D3C1", "Dock Thermal", 1, 1026, 1);
    m_pGroupManager->NotifyFromForeignThread();
    // The new channel showing up in the proxy is the sign that the reload has finished.
    QTRY_VERIFY(FindByRole(m_pProxy, TreeRole_ChannelCode, "D3C1").isValid());

    QVERIFY(!FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C2").isValid());
    // D1C1 keeps its mark across the reload, D1C3 never had one and still has none, and D1C2 is
    // gone along with its mark.
    QCOMPARE(FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C1").data(TreeRole_BusinessStatus).toInt(), 2);
    QVERIFY(!FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C3").data(TreeRole_BusinessStatus).isValid());
    QVERIFY(pView->isExpanded(FindByRole(m_pProxy, TreeRole_DeviceCode, "D1")));
    QVERIFY(!pView->isExpanded(FindByRole(m_pProxy, TreeRole_DeviceCode, "D2")));
    QVERIFY(pView->isExpanded(FindByRole(m_pProxy, TreeRole_DeviceCode, "D3"))); // new: the default
}

// The mark follows the count at once, without the pointer passing over the row: setting and clearing the
// status repaints the row, and the row's icon is the mark exactly while the status says previewing.
void tst_TreeWndCtrl::previewMarkRepaintsAsItsStatusChanges()
{
    DisplayShown();
    QTreeView* pView = m_pTree->GetTreeView();
    const QModelIndex channel = FindByRole(m_pProxy, TreeRole_ChannelCode, "D1C1");
    const QRect rcRow = pView->visualRect(channel);
    QVERIFY(!rcRow.isEmpty());
    // The row is grabbed before any status is set, to serve as the reference image; qWait(0) lets
    // pending events run first.
    const QImage imageBefore = pView->viewport()->grab(rcRow).toImage();
    QTest::qWait(0);

    // The first pass sets status 2 and expects a changed image. The second clears it with an
    // invalid QVariant and expects the image to match the reference again.
    for (const QVariant& status : {QVariant(2), QVariant()}) {
        // A new counter is made on each pass, so paints from the previous pass do not count.
        CPaintCounter counter(pView->viewport(), rcRow);
        QVERIFY(m_pProxy->setData(channel, status, TreeRole_BusinessStatus));
        QTRY_VERIFY2(counter.Count() > 0, "the row is not repainted");
        const QImage imageNow = pView->viewport()->grab(rcRow).toImage();
        QCOMPARE(imageNow != imageBefore, status.isValid());
    }
}

void tst_TreeWndCtrl::enterOpensTheSelectedRowLikeADoubleClick_data()
{
    QTest::addColumn<QString>("strSearch");
    QTest::addColumn<QString>("strCode");
    QTest::addColumn<int>("nKey");
    QTest::addColumn<int>("nDevice");
    QTest::addColumn<int>("nSearch");
    // Each row gives the search text, the code of the row to select (empty selects nothing), the
    // key, and the expected device and search signal counts. Space opens nothing, and Enter during
    // a search reports on the search signal.
    QTest::newRow("return") << QString() << QString("D1C1") << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("keypadEnter") << QString() << QString("D1C1") << int(Qt::Key_Enter) << 1 << 0;
    QTest::newRow("device") << QString() << QString("D2") << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("whileSearching") << QString("thermal") << QString("D2C1") << int(Qt::Key_Return) << 0 << 1;
    QTest::newRow("nothingSelected") << QString() << QString() << int(Qt::Key_Return) << 0 << 0;
    QTest::newRow("otherKey") << QString() << QString("D1C1") << int(Qt::Key_Space) << 0 << 0;
}

// The keyboard's way to open: the row is selected by a click (or the arrows), then Enter.
void tst_TreeWndCtrl::enterOpensTheSelectedRowLikeADoubleClick()
{
    QFETCH(QString, strSearch);
    QFETCH(QString, strCode);
    QFETCH(int, nKey);
    QFETCH(int, nDevice);
    QFETCH(int, nSearch);
    DisplayShown();
    m_pTree->GetSearchEdit()->setText(strSearch);
    QTreeView* pView = m_pTree->GetTreeView();
    // The code is tried as a channel code first and then as a device code; D2, for example, only
    // matches as a device.
    QModelIndex row = FindByRole(m_pProxy, TreeRole_ChannelCode, strCode);
    if (!row.isValid())
        row = FindByRole(m_pProxy, TreeRole_DeviceCode, strCode);
    if (!strCode.isEmpty()) {
        QVERIFY(row.isValid());
        // A single click selects the row without opening it. The spies are made after it, so only
        // the key press is counted.
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::NoModifier, pView->visualRect(row).center());
    }
    QSignalSpy spyDevice(m_pTree, &TreeWndCtrl::SignalDeviceTreeDblClicked);
    QSignalSpy spySearch(m_pTree, &TreeWndCtrl::SignalSearchTreeDblClicked);
    pView->setFocus();
    QTest::keyClick(pView, Qt::Key(nKey));
    QCOMPARE(spyDevice.count(), nDevice);
    QCOMPARE(spySearch.count(), nSearch);
    // Picks the spy that should have fired. When both counts are zero the search spy is picked,
    // and its count of 0 skips the comparison.
    QSignalSpy& spy = nDevice ? spyDevice : spySearch;
    if (spy.count() == 1)
        QCOMPARE(spy.at(0).at(0).toModelIndex(), QModelIndex(row));
}

void tst_TreeWndCtrl::searchWithoutMatchSaysSo()
{
    DisplayShown();
    QTreeView* pView = m_pTree->GetTreeView();
    // The note is a child of the view, found by object name, and it must start hidden while the
    // tree has rows.
    auto* pNote = pView->findChild<QLabel*>("TreeNoMatchLabel");
    QVERIFY(pNote);
    QVERIFY(!pNote->isVisible());

    // Typing "nowhere" key by key matches no name and leaves the proxy empty. The note must then
    // show with text, centred inside the viewport.
    QTest::keyClicks(m_pTree->GetSearchEdit(), "nowhere");
    QCOMPARE(m_pProxy->rowCount(), 0);
    QVERIFY(pNote->isVisible());
    QVERIFY(!pNote->text().isEmpty());
    QVERIFY(pView->viewport()->rect().contains(pNote->geometry().center()));

    // A channel of that name arrives while the search stands: the note goes.
    m_pGroupManager->AddChannel("D2", "D2C9", "Nowhere Thermal", 1, 1026, 1);
    // "Nowhere Thermal" matches the standing search, so after the reload D2 is the only top-level
    // row and the note hides.
    m_pGroupManager->NotifyFromForeignThread();
    QTRY_VERIFY(!pNote->isVisible());
    QCOMPARE(m_pProxy->rowCount(), 1);

    // A new search that matches nothing shows the note again at once. Clearing the search hides it
    // and brings the rows back.
    m_pTree->GetSearchEdit()->setText("still nowhere");
    QVERIFY(pNote->isVisible());
    m_pTree->GetSearchEdit()->clear();
    QVERIFY(!pNote->isVisible());
    QVERIFY(m_pProxy->rowCount() > 0);
}

void tst_TreeWndCtrl::destructionUnregistersObserver()
{
    m_pTree->AttachComponent(m_pRegistry);
    QCOMPARE(m_pGroupManager->ObserverCount(), size_t(1));
    // A notification still queued for the deleted tree is dropped with it.
    m_pGroupManager->NotifyFromForeignThread();
    // The tree is deleted while a notification may still be queued for it. m_pTree is set to null
    // so cleanup skips the search box and does not delete the tree twice.
    delete m_pTree;
    m_pTree = nullptr;
    QCOMPARE(m_pGroupManager->ObserverCount(), size_t(0));
    // A notification sent after deletion must reach no observer, and processEvents delivers
    // anything still queued, none of which may touch the deleted tree.
    m_pGroupManager->NotifyFromForeignThread();
    QCoreApplication::processEvents();
}

PYRANDEL_QTEST_MAIN(tst_TreeWndCtrl)
#include "tst_TreeWndCtrl.moc"
