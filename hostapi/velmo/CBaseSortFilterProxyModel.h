#pragma once
#include "velmo/CGroupSortFilterProxyModel.h"

namespace Velmo {

// Base the pages derive their tree filters from.
class CBaseSortFilterProxyModel : public CGroupSortFilterProxyModel
{
    Q_OBJECT
public:
    CBaseSortFilterProxyModel(int nTreeType, QObject* pParent, int nRole);
    ~CBaseSortFilterProxyModel() override;
};

} // namespace Velmo
