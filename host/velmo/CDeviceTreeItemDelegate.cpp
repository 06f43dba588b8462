/*
 * Appends the proxy's online and total channel counts to the text of device rows. Rows of other
 * kinds, other models, and proxies without statistic roles keep the standard text.
 */
#include "velmo/CDeviceTreeItemDelegate.h"

#include "velmo/CGroupSortFilterProxyModel.h"
#include "velmo/TreeRoles.h"

namespace Velmo {

CDeviceTreeItemDelegate::CDeviceTreeItemDelegate(QObject* pParent)
    : QStyledItemDelegate(pParent)
{
}

void CDeviceTreeItemDelegate::initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(pOption, index);
    // Only device rows get counts. The proxy reports a negative role when it carries no
    // statistics.
    if (index.data(TreeRole_NodeKind).toInt() != TreeNode_Device)
        return;
    const auto* pProxy = qobject_cast<const CGroupSortFilterProxyModel*>(index.model());
    if (!pProxy || pProxy->GetStatisticOnlineRole() < 0 || pProxy->GetStatisticTotalRole() < 0)
        return;
    const QVariant online = index.data(pProxy->GetStatisticOnlineRole());
    const QVariant total = index.data(pProxy->GetStatisticTotalRole());
    // Example: online 3 and total 5 turn "Camera" into "Camera (3/5)". A row missing either value
    // keeps its plain name.
    if (online.isValid() && total.isValid())
        pOption->text += QStringLiteral(" (%1/%2)").arg(online.toInt()).arg(total.toInt());
}

} // namespace Velmo
