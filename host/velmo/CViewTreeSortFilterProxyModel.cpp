/*
 * Wraps a QStandardItemModel holding a group directory's view tree in a sort/filter proxy. Refresh
 * fetches the tree on a worker thread. When the fetch ends, OnFetched builds a new item model in
 * the GUI thread, swaps it in as the source and emits sgnRefreshed with the fetch result. Each
 * node becomes a read-only item that carries its kind and id in custom roles.
 */
#include "velmo/CViewTreeSortFilterProxyModel.h"

#include <QStandardItemModel>
#include <QtConcurrent/QtConcurrentRun>

#include "kvl/DPrintLog.h"
#include "quorin/CGroupManagerExternal.h"

namespace Velmo {

namespace {
const int kLogWarn = 3;
}

CViewTreeSortFilterProxyModel::CViewTreeSortFilterProxyModel(Quorin::CGroupManagerExternal* pGroups, QObject* pParent)
    : RuRAV::KvSortFilterProxyModel(pParent)
    , m_pGroups(pGroups)
    , m_pTree(new QStandardItemModel(this))
{
    setSourceModel(m_pTree);
    connect(&m_watcher, SIGNAL(finished()), this, SLOT(OnFetched()));
}

CViewTreeSortFilterProxyModel::~CViewTreeSortFilterProxyModel()
{
    // The fetch uses the directory, which the caller may destroy right after the model.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

void CViewTreeSortFilterProxyModel::Refresh()
{
    // With no directory, or with a fetch already running, the call is dropped, not queued.
    if (m_pGroups == nullptr || m_watcher.isRunning())
        return;
    // Only the directory pointer is captured, so the worker never touches this model.
    Quorin::CGroupManagerExternal* pGroups = m_pGroups;
    m_watcher.setFuture(QtConcurrent::run([pGroups]() {
        Fetched fetched;
        fetched.nResult = pGroups->GetViewTree(fetched.vecRoot);
        return fetched;
    }));
}

void CViewTreeSortFilterProxyModel::OnFetched()
{
    const Fetched fetched = m_watcher.result();
    // A nonzero result is logged and still passed on through sgnRefreshed.
    if (fetched.nResult != 0)
        kvl::DPrintLog::instance()->Log("VelmoViewTree", __LINE__, "Velmo::CViewTreeSortFilterProxyModel", "OnFetched",
                                        kLogWarn, "the view tree could not be fetched (%d); the last known tree stays",
                                        fetched.nResult);
    SetTree(fetched.vecRoot);
    emit sgnRefreshed(fetched.nResult);
}

void CViewTreeSortFilterProxyModel::SetTree(const std::vector<Quorin::ViewTreeNode>& vecRoot)
{
    // The new tree is built aside and swapped in: views of the model see one reset with the whole tree.
    auto* pTree = new QStandardItemModel(this);
    AppendNodes(pTree->invisibleRootItem(), vecRoot);
    // The proxy moves to the new source before the old one is deleted, so it never points at a
    // freed model.
    setSourceModel(pTree);
    delete m_pTree;
    m_pTree = pTree;
}

void CViewTreeSortFilterProxyModel::AppendNodes(QStandardItem* pParent,
                                                const std::vector<Quorin::ViewTreeNode>& vecNode)
{
    for (const Quorin::ViewTreeNode& node : vecNode) {
        auto* pItem = new QStandardItem(QString::fromStdString(node.strName));
        pItem->setEditable(false);
        pItem->setData(node.nKind, ViewTreeRole_NodeKind);
        pItem->setData(QString::fromStdString(node.strId), ViewTreeRole_NodeId);
        pParent->appendRow(pItem);
        // Children are added depth-first, so the recursion goes as deep as the tree.
        AppendNodes(pItem, node.vecChild);
    }
}

} // namespace Velmo
