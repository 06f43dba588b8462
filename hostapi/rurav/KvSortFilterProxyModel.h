#pragma once
#include <QSortFilterProxyModel>

namespace RuRAV {

// Base of the client's filter models: case-insensitive, recursive filtering on the display text.
class KvSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit KvSortFilterProxyModel(QObject* pParent = nullptr);
    ~KvSortFilterProxyModel() override;
};

} // namespace RuRAV
