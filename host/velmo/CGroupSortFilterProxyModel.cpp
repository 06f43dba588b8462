/*
 * Filters and sorts a tree of folders, devices and channels for a view. A channel passes when its
 * device's unit type, its own channel type, its right role and the search text all accept it; a
 * device passes when any channel child passes; folders are left to recursive filtering. Device
 * rows also answer two configured roles with counts of online and total shown channels, announced
 * again through dataChanged whenever a device's shown children or their online state change.
 * Channels whose business status equals kPreviewingStatus get a previewing icon from the skin.
 */
#include "velmo/CGroupSortFilterProxyModel.h"

#include "velmo/TreeRoles.h"
#include "velmo/VelmoSkin.h"

namespace Velmo {

namespace {
// Business status value that swaps a channel's icon for the previewing one.
constexpr int kPreviewingStatus = 2;

int KindOf(const QModelIndex& index)
{
    return index.data(TreeRole_NodeKind).toInt();
}
} // namespace

CGroupSortFilterProxyModel::CGroupSortFilterProxyModel(int nTreeType, QObject* pParent, int nRole)
    : RuRAV::KvSortFilterProxyModel(pParent)
    , m_nTreeType(nTreeType)
    , m_nRole(nRole)
{
    // A device's counts depend on its shown children: tell views when those change.
    connect(this, &QAbstractItemModel::dataChanged, this, &CGroupSortFilterProxyModel::OnDataChanged);
    // Only rows under a device change its counts; OnRowsChanged ignores other parents.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int, int) { OnRowsChanged(parent); });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int, int) { OnRowsChanged(parent); });
}

CGroupSortFilterProxyModel::~CGroupSortFilterProxyModel() = default;

void CGroupSortFilterProxyModel::SetBusinessStatusRole(int nRole)
{
    m_nBusinessStatusRole = nRole;
}

int CGroupSortFilterProxyModel::GetBusinessStatusRole() const
{
    return m_nBusinessStatusRole;
}

void CGroupSortFilterProxyModel::SetStatisticRole(int nOnlineRole, int nTotalRole)
{
    m_nStatisticOnlineRole = nOnlineRole;
    m_nStatisticTotalRole = nTotalRole;
}

void CGroupSortFilterProxyModel::SetUnitFilter(const tagTreeItemType& type)
{
    m_unitFilter = type;
    invalidateFilter();
}

void CGroupSortFilterProxyModel::SetChnlFilter(const tagTreeItemType& type)
{
    m_chnlFilter = type;
    invalidateFilter();
}

// Trimming first means typing "cam " after "cam" reruns no filter.
void CGroupSortFilterProxyModel::SetSearchText(const QString& strText)
{
    const QString strSearch = strText.trimmed();
    if (strSearch == m_strSearch)
        return;
    m_strSearch = strSearch;
    invalidateFilter();
}

QVariant CGroupSortFilterProxyModel::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid())
        return QVariant();
    // A negative role counts as not configured, here and in OnRowsChanged, so it never matches a
    // statistic role.
    if (nRole >= 0 && (nRole == m_nStatisticOnlineRole || nRole == m_nStatisticTotalRole))
        return StatisticOf(index, nRole);
    if (nRole == Qt::DecorationRole && m_nBusinessStatusRole >= 0 && KindOf(index) == TreeNode_Channel
        && QSortFilterProxyModel::data(index, m_nBusinessStatusRole).toInt() == kPreviewingStatus) {
        // The icon is loaded on first use and cached; if loading yields nothing, later calls try
        // again and fall back to the source's decoration.
        if (m_iconPreviewing.isNull())
            m_iconPreviewing = QIcon(
                GetSkinPath(QStringLiteral("Common"), QStringLiteral("tree_channel_previewing.png")));
        if (!m_iconPreviewing.isNull())
            return m_iconPreviewing;
    }
    return QSortFilterProxyModel::data(index, nRole);
}

bool CGroupSortFilterProxyModel::setData(const QModelIndex& index, const QVariant& value, int nRole)
{
    if (!index.isValid() || !sourceModel())
        return false;
    // Edits are written to the source row; the proxy stores none of its own.
    return sourceModel()->setData(mapToSource(index), value, nRole);
}

QVariant CGroupSortFilterProxyModel::StatisticOf(const QModelIndex& deviceIndex, int nRole) const
{
    if (KindOf(deviceIndex) != TreeNode_Device)
        return QVariant();
    int nOnline = 0;
    int nTotal = 0;
    // Counts walk the proxy's children, so filtered-out channels count in neither role: three
    // shown channels with two online give 2 and 3.
    const int nRows = rowCount(deviceIndex);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QModelIndex child = index(nRow, 0, deviceIndex);
        if (KindOf(child) != TreeNode_Channel)
            continue;
        ++nTotal;
        if (child.data(TreeRole_Online).toInt() == 1)
            ++nOnline;
    }
    return nRole == m_nStatisticOnlineRole ? nOnline : nTotal;
}

void CGroupSortFilterProxyModel::OnRowsChanged(const QModelIndex& parent)
{
    if (m_nStatisticOnlineRole < 0 || !parent.isValid() || KindOf(parent) != TreeNode_Device)
        return;
    emit dataChanged(parent, parent, {m_nStatisticOnlineRole, m_nStatisticTotalRole});
}

void CGroupSortFilterProxyModel::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                               const QVector<int>& roles)
{
    if (m_nStatisticOnlineRole < 0 || !topLeft.isValid())
        return;
    // This exact pair is what OnRowsChanged emits, and it comes back through the connection to
    // this slot; without this return each announcement would trigger another.
    if (roles.size() == 2 && roles.contains(m_nStatisticOnlineRole) && roles.contains(m_nStatisticTotalRole))
        return; // our own announcement below
    // An empty role list means every role changed; otherwise only online changes alter the counts.
    if (!roles.isEmpty() && !roles.contains(TreeRole_Online))
        return;
    Q_UNUSED(bottomRight);
    // A changed range shares one parent, so the first index is enough to find the device to
    // refresh.
    OnRowsChanged(topLeft.parent());
}

bool CGroupSortFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Channels keep their order within the device; everything else sorts by name.
    if (KindOf(left) == TreeNode_Channel && KindOf(right) == TreeNode_Channel)
        return left.row() < right.row();
    // Folders and devices compare by display text in the user's locale.
    return QString::localeAwareCompare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString())
           < 0;
}

bool CGroupSortFilterProxyModel::FilterChannelType(const QModelIndex& sourceIndex) const
{
    Q_UNUSED(sourceIndex);
    return true;
}

bool CGroupSortFilterProxyModel::FilterChannelRight(const QModelIndex& sourceIndex) const
{
    const QVariant right = sourceIndex.data(TreeRole_ChannelRight);
    // A channel with no right role is shown; one with a value passes only at 1.
    return !right.isValid() || right.toInt() == 1;
}

bool CGroupSortFilterProxyModel::filterAcceptsRow(int nSourceRow, const QModelIndex& sourceParent) const
{
    if (!sourceModel())
        return false;
    const QModelIndex sourceIndex = sourceModel()->index(nSourceRow, 0, sourceParent);
    switch (KindOf(sourceIndex)) {
    case TreeNode_Channel: return AcceptChannel(sourceIndex);
    case TreeNode_Device: return AcceptDevice(sourceIndex);
    default:
        // Folders: recursive filtering shows them when one of their rows is shown.
        return false;
    }
}

bool CGroupSortFilterProxyModel::AcceptUnitType(const QModelIndex& sourceDevice) const
{
    // An empty unit filter admits every device type.
    return m_unitFilter.IsEmpty() || m_unitFilter.HasType(sourceDevice.data(TreeRole_DeviceType).toInt());
}

bool CGroupSortFilterProxyModel::MatchSearch(const QModelIndex& sourceChannel) const
{
    if (m_strSearch.isEmpty())
        return true;
    // Case-insensitive substring match on the channel's text, then its device's: searching "gate"
    // shows every channel of a device named "North Gate".
    if (sourceChannel.data(Qt::DisplayRole).toString().contains(m_strSearch, Qt::CaseInsensitive))
        return true;
    const QModelIndex device = sourceChannel.parent();
    return device.isValid() && device.data(Qt::DisplayRole).toString().contains(m_strSearch, Qt::CaseInsensitive);
}

bool CGroupSortFilterProxyModel::AcceptChannel(const QModelIndex& sourceIndex) const
{
    // Recursive filtering would show a rejected device through an accepted channel: the channel carries
    // its device's verdict.
    const QModelIndex device = sourceIndex.parent();
    // Unit type is checked first, so a rejected device hides all its channels whatever else they
    // match.
    if (device.isValid() && KindOf(device) == TreeNode_Device && !AcceptUnitType(device))
        return false;
    if (!m_chnlFilter.IsEmpty() && !m_chnlFilter.HasType(sourceIndex.data(TreeRole_ChannelType).toInt()))
        return false;
    return FilterChannelType(sourceIndex) && FilterChannelRight(sourceIndex) && MatchSearch(sourceIndex);
}

bool CGroupSortFilterProxyModel::AcceptDevice(const QModelIndex& sourceIndex) const
{
    if (!AcceptUnitType(sourceIndex))
        return false;
    const QAbstractItemModel* pModel = sourceIndex.model();
    // A device whose channels all fail, or that has none, is hidden even when its own name matches
    // the search.
    const int nRows = pModel->rowCount(sourceIndex);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QModelIndex child = pModel->index(nRow, 0, sourceIndex);
        if (KindOf(child) == TreeNode_Channel && AcceptChannel(child))
            return true;
    }
    return false;
}

} // namespace Velmo
