#pragma once
#include <set>

#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include "orvex/IObserver.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTreeView;

namespace Orvex {
class CInterfaceSetManager;
}
namespace Quorin {
class CGroupManagerExternal;
}

namespace Velmo {

class CGroupSortFilterProxyModel;

// The client's device tree: a search box over a tree of devices and their channels, fed by the group
// manager's directory. Items carry the roles of TreeRoles.h; offline items are drawn greyed, channels whose
// business status role holds 2 carry a "previewing" mark. Double-clicks report indexes of the view's model
// (the filter's, once Display has been called); Enter on the current row reports it the same way. A search
// that matches nothing says so over the empty tree. GUI thread only, except that the group manager reports
// directory changes on its own thread: they reach Reload queued, and a burst of them costs one reload.
// The group manager must outlive the control (the control unregisters from it when it is destroyed).
class TreeWndCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit TreeWndCtrl(QWidget* pParent = nullptr);
    ~TreeWndCtrl() override;

    // Takes the registry's group manager, builds the tree model and follows directory changes.
    void AttachComponent(Orvex::CInterfaceSetManager* pManager);
    // Types of the devices (757) and channels (760) the tree holds; an empty set takes every type. The tree
    // is rebuilt when it is attached.
    void SetUnitTypeFilter(const std::set<int>& setType);
    void SetChannelTypeFilter(const std::set<int>& setType);
    void SetSearchButtonVisible(bool bVisible);

    // Shows the tree through the given filter (which becomes the view's model over the tree's own model);
    // null shows the tree's model itself. Mode 0 shows every device expanded, other modes collapsed.
    void Display(QSortFilterProxyModel* pProxy, int nMode);

    // Rebuilds the model from the group manager's directory. Devices keep their expanded or collapsed state
    // and channels their business status (796) when they are still in the directory.
    void Reload();

    QStandardItemModel* GetSourceModel() const;
    QTreeView* GetTreeView() const;
    QLineEdit* GetSearchEdit() const;

signals:
    // A double-click on an item: the first while the search box is empty, the second while it filters.
    void SignalDeviceTreeDblClicked(const QModelIndex& index);
    void SignalSearchTreeDblClicked(const QModelIndex& index);
    // Directory change reported by the group manager on its own thread, handled on the GUI thread.
    void SignalDirectoryChanged();

private slots:
    void OnDoubleClicked(const QModelIndex& index);
    void OnSearchTextChanged(const QString& strText);
    void OnDirectoryChanged();

protected:
    // Enter on the tree's current row.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    class CDirectoryObserver;
    friend class CDirectoryObserver;

    // Expanded and collapsed devices (by device code) of the view, and its current item.
    struct ViewState
    {
        QSet<QString> setExpanded;
        QSet<QString> setCollapsed;
        QString strCurrentKey;
    };

    void BuildLayout();
    void ApplySearch(const QString& strText);
    ViewState CaptureViewState() const;
    void RestoreViewState(const ViewState& state);
    QHash<QString, QVariant> CaptureBusinessStatus() const;
    void RestoreBusinessStatus(const QHash<QString, QVariant>& hashStatus);
    // Shows the "no match" note while a search leaves the tree empty.
    void UpdateNoMatchNote();

    QLineEdit* m_pSearchEdit = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    QTreeView* m_pTreeView = nullptr;
    QLabel* m_pNoMatchLabel = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    QPointer<QSortFilterProxyModel> m_pProxy;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    CDirectoryObserver* m_pObserver = nullptr;
    std::set<int> m_setUnitType;
    std::set<int> m_setChannelType;
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    bool m_bExpandByDefault = true;
    QString m_strAppliedSearch;
    ViewState m_stateBeforeSearch;
};

} // namespace Velmo
