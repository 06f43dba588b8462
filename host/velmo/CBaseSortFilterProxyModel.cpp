/*
 * Passes the tree type, parent and role straight to CGroupSortFilterProxyModel and adds no
 * behaviour of its own.
 */
#include "velmo/CBaseSortFilterProxyModel.h"

namespace Velmo {

CBaseSortFilterProxyModel::CBaseSortFilterProxyModel(int nTreeType, QObject* pParent, int nRole)
    : CGroupSortFilterProxyModel(nTreeType, pParent, nRole)
{
}

CBaseSortFilterProxyModel::~CBaseSortFilterProxyModel() = default;

} // namespace Velmo
