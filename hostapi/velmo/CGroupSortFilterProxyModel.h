#pragma once
#include "rurav/KvSortFilterProxyModel.h"
#include "velmo/tagTreeItemType.h"

namespace Velmo {

// Filter of the client's device tree. A channel row is shown when its type is in the channel filter (when
// one is set), FilterChannelType and FilterChannelRight accept it, and the search text (if any) matches; a
// device row when its type is in the unit filter (when one is set) and it shows at least one channel.
// Device rows carry, under the statistic roles, "online/total" counts of their shown channels.
class CGroupSortFilterProxyModel : public RuRAV::KvSortFilterProxyModel
{
    Q_OBJECT
public:
    CGroupSortFilterProxyModel(int nTreeType, QObject* pParent, int nRole);
    ~CGroupSortFilterProxyModel() override;

    void SetBusinessStatusRole(int nRole);
    int GetBusinessStatusRole() const;
    void SetStatisticRole(int nOnlineRole, int nTotalRole);
    void SetUnitFilter(const tagTreeItemType& type);
    void SetChnlFilter(const tagTreeItemType& type);
    void SetSearchText(const QString& strText);
    int GetTreeType() const { return m_nTreeType; }

    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int nRole = Qt::EditRole) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    // Hook for the channel kinds a page wants; the default accepts every channel.
    virtual bool FilterChannelType(const QModelIndex& sourceIndex) const;
    virtual bool FilterChannelRight(const QModelIndex& sourceIndex) const;

    bool filterAcceptsRow(int nSourceRow, const QModelIndex& sourceParent) const override;

private:
    bool AcceptChannel(const QModelIndex& sourceIndex) const;
    bool AcceptDevice(const QModelIndex& sourceIndex) const;

    int m_nTreeType;
    int m_nRole;
    int m_nBusinessStatusRole = -1;
    int m_nStatisticOnlineRole = -1;
    int m_nStatisticTotalRole = -1;
    tagTreeItemType m_unitFilter;
    tagTreeItemType m_chnlFilter;
    QString m_strSearch;
};

} // namespace Velmo
