// Filter rules, statistics and the business-status write-through of the device-tree filter.
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include "QtTestMain.h"
#include "velmo/CBaseSortFilterProxyModel.h"
#include "velmo/TreeRoles.h"

using namespace Velmo;

namespace {

// What a page does: keep only the thermal channel kind when asked to.
class CThermalProxy : public CBaseSortFilterProxyModel
{
public:
    // Registers the roles the base reads for the business-status write-through and for the online
    // and total counts that the statistics tests query on device rows.
    CThermalProxy()
        : CBaseSortFilterProxyModel(1, nullptr, TreeRole_Group)
    {
        SetBusinessStatusRole(TreeRole_BusinessStatus);
        SetStatisticRole(TreeRole_StatisticOnline, TreeRole_StatisticTotal);
    }
    void SetThermalOnly(bool bOn)
    {
        m_bThermalOnly = bOn;
        // Without this the proxy keeps the rows it accepted under the old flag; invalidateFilter
        // makes it check every row again.
        invalidateFilter();
    }

protected:
    bool FilterChannelType(const QModelIndex& sourceIndex) const override
    {
        // With the flag off, every channel passes; with it on, only kind 1026 passes, the kind of
        // every channel named Thermal in the test data, while NG Alarm In (kind 1) is dropped.
        return !m_bThermalOnly || sourceIndex.data(TreeRole_ChannelKind).toUInt() == 1026;
    }

private:
    bool m_bThermalOnly = false;
};

// A top-level device row whose code is its name; the model takes ownership of the item.
QStandardItem* AddDevice(QStandardItemModel& model, const QString& strName, int nType, int nOnline)
{
    auto* pItem = new QStandardItem(strName);
    pItem->setData(TreeNode_Device, TreeRole_NodeKind);
    pItem->setData(nType, TreeRole_DeviceType);
    pItem->setData(strName, TreeRole_DeviceCode);
    pItem->setData(nOnline, TreeRole_Online);
    model.appendRow(pItem);
    return pItem;
}

// nRight 0 marks a channel the operator has no right to, such as Dock Cam, which the proxy hides
// together with its device when that device is left with no other channel.
QStandardItem* AddChannel(QStandardItem* pDevice, const QString& strName, int nType, int nKind, int nOnline,
                          int nRight = 1)
{
    auto* pItem = new QStandardItem(strName);
    pItem->setData(TreeNode_Channel, TreeRole_NodeKind);
    pItem->setData(strName, TreeRole_ChannelCode);
    pItem->setData(nType, TreeRole_ChannelType);
    pItem->setData(nKind, TreeRole_ChannelKind);
    pItem->setData(nOnline, TreeRole_Online);
    pItem->setData(nRight, TreeRole_ChannelRight);
    pDevice->appendRow(pItem);
    return pItem;
}

// Depth-first, each parent before its children, so the expected lists follow the tree order set up
// in init.
QStringList VisibleRows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList list;
    for (int nRow = 0; nRow < model.rowCount(parent); ++nRow) {
        const QModelIndex index = model.index(nRow, 0, parent);
        list << index.data().toString();
        list << VisibleRows(model, index);
    }
    return list;
}

QModelIndex FindRow(const QAbstractItemModel& model, const QString& strName)
{
    // Matches the exact display text at any depth and keeps the first hit; with no hit, value(0)
    // gives an invalid index.
    const QModelIndexList hits = model.match(model.index(0, 0), Qt::DisplayRole, strName, 1,
                                             Qt::MatchExactly | Qt::MatchRecursive);
    return hits.value(0);
}

} // namespace

class tst_CGroupSortFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filterRules_data();
    void filterRules();
    void statisticsCountShownChannels();
    void statisticsFollowOnlineChanges();
    void businessStatusReachesSourceAndView();
    void otherRolesWriteThrough();

private:
    QStandardItemModel* m_pModel = nullptr;
    CThermalProxy* m_pProxy = nullptr;
    // Kept so that statisticsFollowOnlineChanges can flip this channel's online flag in the
    // source.
    QStandardItem* m_pBackup = nullptr;
};

// North Gate (unit 1): a thermal channel, an offline thermal channel of type 3, an alarm input (type 2).
// Lobby (unit 2): one thermal channel. Dock (unit 1): a channel the operator has no right to. Empty: none.
void tst_CGroupSortFilterProxyModel::init()
{
    // Qt runs init before each test function, so every test starts from the same fresh tree and
    // proxy; neither object has a parent, so cleanup deletes both.
    m_pModel = new QStandardItemModel;
    QStandardItem* pGate = AddDevice(*m_pModel, "North Gate", 1, 1);
    AddChannel(pGate, "NG Thermal", 1, 1026, 1);
    m_pBackup = AddChannel(pGate, "NG Backup", 3, 1026, 0);
    AddChannel(pGate, "NG Alarm In", 2, 1, 1);
    AddChannel(AddDevice(*m_pModel, "Lobby", 2, 1), "Lobby Thermal", 1, 1026, 1);
    AddChannel(AddDevice(*m_pModel, "Dock", 1, 0), "Dock Cam", 1, 1, 1, 0);
    AddDevice(*m_pModel, "Empty", 1, 1);

    m_pProxy = new CThermalProxy;
    m_pProxy->setSourceModel(m_pModel);
}

void tst_CGroupSortFilterProxyModel::cleanup()
{
    delete m_pProxy;
    delete m_pModel;
}

void tst_CGroupSortFilterProxyModel::filterRules_data()
{
    // The masks are bit sets over the types and 0 means no filter: channel mask 5 = 1 | 4 keeps
    // types 1 and 3 and drops NG Alarm In (type 2), and unit mask 4 matches neither device type 1
    // nor 2, so no row is left.
    QTest::addColumn<int>("nUnitMask");
    QTest::addColumn<int>("nChnlMask");
    QTest::addColumn<bool>("bThermalOnly");
    QTest::addColumn<QString>("strSearch");
    QTest::addColumn<QStringList>("listVisible");

    QTest::newRow("no filter hides channels without right and empty devices")
        << 0 << 0 << false << QString()
        << QStringList{"North Gate", "NG Thermal", "NG Backup", "NG Alarm In", "Lobby", "Lobby Thermal"};
    QTest::newRow("unit type 1 only") << 1 << 0 << false << QString()
                                      << QStringList{"North Gate", "NG Thermal", "NG Backup", "NG Alarm In"};
    QTest::newRow("channel types 1 and 3")
        << 0 << 5 << false << QString()
        << QStringList{"North Gate", "NG Thermal", "NG Backup", "Lobby", "Lobby Thermal"};
    QTest::newRow("page hook keeps thermal kind")
        << 0 << 0 << true << QString()
        << QStringList{"North Gate", "NG Thermal", "NG Backup", "Lobby", "Lobby Thermal"};
    QTest::newRow("monitor page filters")
        << 1 << 5 << true << QString() << QStringList{"North Gate", "NG Thermal", "NG Backup"};
    // The search ignores case; a matching channel keeps its device row, and a matching device
    // shows its channels.
    QTest::newRow("search channel name, any case")
        << 0 << 0 << false << QString("ng backup") << QStringList{"North Gate", "NG Backup"};
    QTest::newRow("search device name shows its channels")
        << 0 << 0 << false << QString("LOBBY") << QStringList{"Lobby", "Lobby Thermal"};
    // NG Backup has the thermal kind, but its name does not contain "thermal"; North Gate stays
    // only as the parent of NG Thermal.
    QTest::newRow("search with page hook")
        << 0 << 0 << true << QString("thermal") << QStringList{"North Gate", "NG Thermal", "Lobby", "Lobby Thermal"};
    QTest::newRow("search without match") << 0 << 0 << false << QString("garage") << QStringList{};
    // Lobby matches the search but is a type-2 device, which unit mask 1 rejects, and the search
    // cannot show it again.
    QTest::newRow("search cannot bring back a rejected device") << 1 << 0 << false << QString("lobby") << QStringList{};
    QTest::newRow("unit type without devices") << 4 << 0 << false << QString() << QStringList{};
}

void tst_CGroupSortFilterProxyModel::filterRules()
{
    QFETCH(int, nUnitMask);
    QFETCH(int, nChnlMask);
    QFETCH(bool, bThermalOnly);
    QFETCH(QString, strSearch);
    QFETCH(QStringList, listVisible);

    // All four filters are set before any rows are read, so the expected list is the result of
    // them all together.
    m_pProxy->SetUnitFilter(tagTreeItemType(nUnitMask));
    m_pProxy->SetChnlFilter(tagTreeItemType(nChnlMask));
    m_pProxy->SetThermalOnly(bThermalOnly);
    m_pProxy->SetSearchText(strSearch);

    QCOMPARE(VisibleRows(*m_pProxy), listVisible);
}

void tst_CGroupSortFilterProxyModel::statisticsCountShownChannels()
{
    const QModelIndex gate = FindRow(*m_pProxy, "North Gate");
    // NG Thermal and NG Alarm In are online and NG Backup is not: 2 of 3 channels online.
    QCOMPARE(m_pProxy->data(gate, TreeRole_StatisticOnline).toInt(), 2);
    QCOMPARE(m_pProxy->data(gate, TreeRole_StatisticTotal).toInt(), 3);

    // Dropping type 2 removes NG Alarm In, leaving 1 online of 2, so the counts cover only shown
    // channels; the row is looked up again because the filter change may have moved it.
    m_pProxy->SetChnlFilter(tagTreeItemType(1) | tagTreeItemType(4));
    const QModelIndex filtered = FindRow(*m_pProxy, "North Gate");
    QCOMPARE(m_pProxy->data(filtered, TreeRole_StatisticOnline).toInt(), 1);
    QCOMPARE(m_pProxy->data(filtered, TreeRole_StatisticTotal).toInt(), 2);

    // Channels carry no statistics.
    QVERIFY(!m_pProxy->data(FindRow(*m_pProxy, "NG Thermal"), TreeRole_StatisticTotal).isValid());
}

void tst_CGroupSortFilterProxyModel::statisticsFollowOnlineChanges()
{
    // A persistent index, so it still points at North Gate after the proxy reacts to the source
    // change.
    const QPersistentModelIndex gate = FindRow(*m_pProxy, "North Gate");
    QSignalSpy spyChanged(m_pProxy, &QAbstractItemModel::dataChanged);

    // NG Backup comes online, so North Gate goes from 2 to 3 online of 3.
    m_pBackup->setData(1, TreeRole_Online);

    QCOMPARE(m_pProxy->data(gate, TreeRole_StatisticOnline).toInt(), 3);
    bool bDeviceAnnounced = false;
    for (const QList<QVariant>& args : spyChanged) {
        // Argument 0 is the top-left index and argument 2 is the changed roles; the device's count
        // must be announced on its own row, or views keep the old number.
        const QVector<int> roles = args.at(2).value<QVector<int>>();
        if (args.at(0).toModelIndex() == gate && roles.contains(TreeRole_StatisticOnline))
            bDeviceAnnounced = true;
    }
    QVERIFY(bDeviceAnnounced);
}

void tst_CGroupSortFilterProxyModel::businessStatusReachesSourceAndView()
{
    QTreeView view;
    view.setModel(m_pProxy);
    view.expandAll();
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex proxyChannel = FindRow(*m_pProxy, "NG Thermal");
    const QModelIndex sourceChannel = m_pProxy->mapToSource(proxyChannel);
    // The icon before any business status, kept so its cacheKey can be compared after the status
    // is set and after it is cleared.
    const QIcon iconBefore = qvariant_cast<QIcon>(m_pProxy->data(proxyChannel, Qt::DecorationRole));

    int nPaints = 0;
    struct CPaintCounter : QObject
    {
        int* pCount;
        explicit CPaintCounter(int* p)
            : pCount(p)
        {
        }
        bool eventFilter(QObject*, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                ++*pCount;
            // Returning false lets the paint go through; the filter only counts it.
            return false;
        }
    } counter(&nPaints);
    view.viewport()->installEventFilter(&counter);
    view.viewport()->update();
    // Waits for the paint caused by showing the view and by update(), so that after the reset the
    // count holds only paints caused by setData.
    QTRY_VERIFY(nPaints > 0); // the first paint is behind us before counting
    nPaints = 0;

    // Status 2 must reach the source item, change the decoration icon, and make the view paint
    // again.
    QVERIFY(m_pProxy->setData(proxyChannel, 2, TreeRole_BusinessStatus));
    QCOMPARE(sourceChannel.data(TreeRole_BusinessStatus).toInt(), 2);
    const QIcon iconPreviewing = qvariant_cast<QIcon>(m_pProxy->data(proxyChannel, Qt::DecorationRole));
    QVERIFY(!iconPreviewing.isNull());
    QVERIFY(iconPreviewing.cacheKey() != iconBefore.cacheKey());
    QTRY_VERIFY(nPaints > 0);

    // An invalid QVariant clears the role in the source, and the icon goes back to the one the
    // channel had before.
    QVERIFY(m_pProxy->setData(proxyChannel, QVariant(), TreeRole_BusinessStatus));
    QVERIFY(!sourceChannel.data(TreeRole_BusinessStatus).isValid());
    QCOMPARE(qvariant_cast<QIcon>(m_pProxy->data(proxyChannel, Qt::DecorationRole)).cacheKey(), iconBefore.cacheKey());
    view.viewport()->removeEventFilter(&counter);
}

void tst_CGroupSortFilterProxyModel::otherRolesWriteThrough()
{
    const QModelIndex proxyChannel = FindRow(*m_pProxy, "NG Alarm In");
    // Roles other than the business status also pass through to the source; a write on an invalid
    // index returns false.
    QVERIFY(m_pProxy->setData(proxyChannel, "Side Door", Qt::EditRole));
    QCOMPARE(m_pProxy->mapToSource(proxyChannel).data().toString(), QString("Side Door"));
    QVERIFY(!m_pProxy->setData(QModelIndex(), 2, TreeRole_BusinessStatus));
}

PYRANDEL_QTEST_MAIN(tst_CGroupSortFilterProxyModel)
#include "tst_CGroupSortFilterProxyModel.moc"
