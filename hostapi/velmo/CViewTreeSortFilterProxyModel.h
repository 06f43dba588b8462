#pragma once
#include <vector>

#include <QFutureWatcher>

#include "quorin/ViewInfo.h"
#include "rurav/KvSortFilterProxyModel.h"

class QStandardItem;
class QStandardItemModel;

namespace Quorin {
class CGroupManagerExternal;
}

namespace Velmo {

// Item roles of the view tree model.
enum ViewTreeRole
{
    ViewTreeRole_NodeKind = 756, // Quorin::ViewNodeKind: 0 folder, 1 saved view
    ViewTreeRole_NodeId = 757,   // the node's id on the platform, a text
};

// The platform's view tree as an item model: folders and saved views in platform order, the node's name as
// display text, its kind and id under the roles above. The tree is fetched from the channel directory
// (GetViewTree, which blocks while the platform answers) on a worker thread, so the GUI never waits for the
// platform; the answer replaces the model's rows in one reset and sgnRefreshed reports the directory's
// result. When the platform cannot be asked, the directory's last tree (possibly empty) is shown.
// Thread: GUI thread; the fetch alone runs on the global thread pool.
class CViewTreeSortFilterProxyModel : public RuRAV::KvSortFilterProxyModel
{
    Q_OBJECT
public:
    // pGroups may be null (the model stays empty); it is not owned and must outlive the model. The destructor
    // waits for a running fetch (bounded by the platform session's time-outs).
    explicit CViewTreeSortFilterProxyModel(Quorin::CGroupManagerExternal* pGroups, QObject* pParent = nullptr);
    ~CViewTreeSortFilterProxyModel() override;

    // Starts fetching the tree unless a fetch runs already (its answer is the fresh one then).
    void Refresh();
    bool IsRefreshing() const { return m_watcher.isRunning(); }
    // Replaces the rows by vecRoot at once (what a finished fetch does).
    void SetTree(const std::vector<Quorin::ViewTreeNode>& vecRoot);

signals:
    // A fetch ended; nResult is the directory's Orvex::PlatformError (0 when the platform answered).
    void sgnRefreshed(int nResult);

private slots:
    void OnFetched();

private:
    struct Fetched
    {
        int nResult = -1;
        std::vector<Quorin::ViewTreeNode> vecRoot;
    };
    static void AppendNodes(QStandardItem* pParent, const std::vector<Quorin::ViewTreeNode>& vecNode);

    Quorin::CGroupManagerExternal* m_pGroups = nullptr;
    QStandardItemModel* m_pTree = nullptr;
    QFutureWatcher<Fetched> m_watcher;
};

} // namespace Velmo
