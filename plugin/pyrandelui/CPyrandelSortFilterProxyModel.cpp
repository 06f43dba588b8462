/*
 * Lets the monitor page's device tree show only channels whose channel-kind role equals
 * kThermalChannelKind. It also tells the base proxy model to read preview marks from the business
 * status role, which SetPreviewState writes.
 */
#include "CPyrandelSortFilterProxyModel.h"

#include "velmo/TreeRoles.h"

namespace PyrandelUI {

CPyrandelSortFilterProxyModel::CPyrandelSortFilterProxyModel(QObject* pParent, int nRole)
    : Velmo::CBaseSortFilterProxyModel(1, pParent, nRole)
{
    SetBusinessStatusRole(Velmo::TreeRole_BusinessStatus);
}

CPyrandelSortFilterProxyModel::~CPyrandelSortFilterProxyModel() = default;

void CPyrandelSortFilterProxyModel::SetPreviewState(const QModelIndex& index, bool bPreview)
{
    if (!index.isValid())
        return;
    // An invalid QVariant clears the mark rather than storing a second value, so "not previewed"
    // is the role's empty state.
    setData(index, bPreview ? QVariant(2) : QVariant(), Velmo::TreeRole_BusinessStatus);
}

bool CPyrandelSortFilterProxyModel::FilterChannelType(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    return index.data(Velmo::TreeRole_ChannelKind).toUInt() == kThermalChannelKind;
}

} // namespace PyrandelUI
