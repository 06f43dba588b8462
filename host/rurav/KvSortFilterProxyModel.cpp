#include "rurav/KvSortFilterProxyModel.h"

namespace RuRAV {

KvSortFilterProxyModel::KvSortFilterProxyModel(QObject* pParent)
    : QSortFilterProxyModel(pParent)
{
    // A match deep in the tree must keep its ancestors visible, whatever the letter case the operator types.
    setRecursiveFilteringEnabled(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

KvSortFilterProxyModel::~KvSortFilterProxyModel() = default;

} // namespace RuRAV
