#pragma once
#include <set>

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include "orvex/IObserver.h"

class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

namespace Orvex { class CInterfaceSetManager; }

namespace Velmo {

class CGroupSortFilterProxyModel;

// The client's device tree: a search box over a tree of devices and their channels, fed by the group
// manager's directory. Items carry the roles of TreeRoles.h; offline items are drawn greyed, channels whose
// business status role holds 2 carry a "previewing" mark. Double-clicks report proxy indexes.
class TreeWndCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit TreeWndCtrl(QWidget* pParent = nullptr);
    ~TreeWndCtrl() override;

    // Takes the registry's group manager, builds the tree model and follows directory changes.
    void AttachComponent(Orvex::CInterfaceSetManager* pManager);
    void SetUnitTypeFilter(const std::set<int>& setType);
    void SetChannelTypeFilter(const std::set<int>& setType);
    void SetSearchButtonVisible(bool bVisible);

    // Shows the tree through the given filter (which becomes the view's model over the tree's own model).
    void Display(QSortFilterProxyModel* pProxy, int nMode);

    // Rebuilds the model from the group manager's directory.
    void Reload();

    QStandardItemModel* GetSourceModel() const;
    QTreeView* GetTreeView() const;
    QLineEdit* GetSearchEdit() const;

signals:
    void SignalDeviceTreeDblClicked(const QModelIndex& index);
    void SignalSearchTreeDblClicked(const QModelIndex& index);
    // Directory change reported by the group manager on its own thread, handled on the GUI thread.
    void SignalDirectoryChanged();

private slots:
    void OnDoubleClicked(const QModelIndex& index);
    void OnSearchTextChanged(const QString& strText);
    void OnDirectoryChanged();

private:
    class CDirectoryObserver;
    friend class CDirectoryObserver;

    QLineEdit* m_pSearchEdit = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    QTreeView* m_pTreeView = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    QPointer<QSortFilterProxyModel> m_pProxy;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    CDirectoryObserver* m_pObserver = nullptr;
    std::set<int> m_setUnitType;
    std::set<int> m_setChannelType;
};

} // namespace Velmo
