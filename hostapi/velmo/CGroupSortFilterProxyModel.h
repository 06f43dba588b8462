#pragma once
#include <QIcon>

#include "rurav/KvSortFilterProxyModel.h"
#include "velmo/tagTreeItemType.h"

namespace Velmo {

// Filter of the client's device tree (roles of TreeRoles.h). A channel row is shown when its device's type
// is in the unit filter and its own type in the channel filter (an empty filter takes every type),
// FilterChannelType and FilterChannelRight accept it, and the search text (if any) is part of the channel's
// or its device's name, in any letter case; a device row when its type is in the unit filter and it shows
// at least one channel. Rows of other kinds (folders) are shown when they hold a shown row.
// Device rows carry, under the statistic roles, the counts of their shown channels that are online and in
// all. setData writes through to the tree model; channels whose business status role holds 2 are decorated
// with the "previewing" icon of the skin. The hooks run on every filtering pass: they must not touch the
// model.
class CGroupSortFilterProxyModel : public RuRAV::KvSortFilterProxyModel
{
    Q_OBJECT
public:
    CGroupSortFilterProxyModel(int nTreeType, QObject* pParent, int nRole);
    ~CGroupSortFilterProxyModel() override;

    void SetBusinessStatusRole(int nRole);
    int GetBusinessStatusRole() const;
    void SetStatisticRole(int nOnlineRole, int nTotalRole);
    int GetStatisticOnlineRole() const { return m_nStatisticOnlineRole; }
    int GetStatisticTotalRole() const { return m_nStatisticTotalRole; }
    void SetUnitFilter(const tagTreeItemType& type);
    void SetChnlFilter(const tagTreeItemType& type);
    void SetSearchText(const QString& strText);
    QString GetSearchText() const { return m_strSearch; }
    int GetTreeType() const { return m_nTreeType; }
    // The role handed over at construction (the tree's grouping role).
    int GetRole() const { return m_nRole; }

    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int nRole = Qt::EditRole) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    // Hook for the channel kinds a page wants; the default accepts every channel.
    virtual bool FilterChannelType(const QModelIndex& sourceIndex) const;
    // The channel right role (766) must hold 1 when it is present.
    virtual bool FilterChannelRight(const QModelIndex& sourceIndex) const;

    bool filterAcceptsRow(int nSourceRow, const QModelIndex& sourceParent) const override;

private:
    bool AcceptChannel(const QModelIndex& sourceIndex) const;
    bool AcceptDevice(const QModelIndex& sourceIndex) const;
    bool AcceptUnitType(const QModelIndex& sourceDevice) const;
    bool MatchSearch(const QModelIndex& sourceChannel) const;
    QVariant StatisticOf(const QModelIndex& deviceIndex, int nRole) const;
    void OnRowsChanged(const QModelIndex& parent);
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    int m_nTreeType;
    int m_nRole;
    int m_nBusinessStatusRole = -1;
    int m_nStatisticOnlineRole = -1;
    int m_nStatisticTotalRole = -1;
    tagTreeItemType m_unitFilter;
    tagTreeItemType m_chnlFilter;
    QString m_strSearch;
    mutable QIcon m_iconPreviewing; // loaded on first use
};

} // namespace Velmo
