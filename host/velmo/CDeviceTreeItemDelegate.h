#pragma once
#include <QStyledItemDelegate>

namespace Velmo {

// Draws device rows of a CGroupSortFilterProxyModel with their "online/total" channel counts after the name.
class CDeviceTreeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CDeviceTreeItemDelegate(QObject* pParent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override;
};

} // namespace Velmo
