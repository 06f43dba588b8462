#pragma once
#include "velmo/CBaseSortFilterProxyModel.h"

namespace PyrandelUI {

// Device-tree filter of the monitor page: only thermal channels, with preview marks.
class CPyrandelSortFilterProxyModel : public Velmo::CBaseSortFilterProxyModel
{
    Q_OBJECT
public:
    static const unsigned int kThermalChannelKind = 1026;

    CPyrandelSortFilterProxyModel(QObject* pParent, int nRole);
    ~CPyrandelSortFilterProxyModel() override;

    // Marks (2 under the business status role) or unmarks a tree item as being previewed.
    void SetPreviewState(const QModelIndex& index, bool bPreview);

protected:
    bool FilterChannelType(const QModelIndex& index) const override;
};

} // namespace PyrandelUI
