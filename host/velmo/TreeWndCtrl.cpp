/*
 * A device tree widget made of a search box above a tree view. The view shows a QStandardItemModel
 * that CDeviceTreeBuilder fills from the group manager, either directly or through a sort/filter
 * proxy supplied by the caller. AttachComponent registers an observer whose directory notices are
 * merged and queued to the GUI thread, where they trigger Reload. Reload keeps expanded devices,
 * the current item and each channel's business status across the rebuild by matching keys. Search
 * text drives the proxy filter and expands everything; clearing it restores the view as it was
 * before the search. Double-click or Enter emits one of two signals depending on whether a search
 * is active.
 */
#include "velmo/TreeWndCtrl.h"

#include <atomic>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "velmo/CDeviceTreeBuilder.h"
#include "velmo/CDeviceTreeItemDelegate.h"
#include "velmo/CGroupSortFilterProxyModel.h"
#include "velmo/TreeRoles.h"

namespace Velmo {

// Registered with the group manager; runs on the manager's thread and only hands the news over.
class TreeWndCtrl::CDirectoryObserver : public Orvex::IObserver
{
public:
    // The owner pointer is not owned; the owner deletes this observer after unregistering it.
    explicit CDirectoryObserver(TreeWndCtrl* pOwner)
        : m_pOwner(pOwner)
    {
    }

    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        // Notices about any other business are ignored.
        if (!pParam || pParam->GetBusiness() != Orvex::Business_GroupDirectory)
            return;
        // One queued reload answers every change that arrives before it runs.
        if (m_bReloadPending.exchange(true))
            return;
        // This signal is emitted on the manager's thread, and the queued connection made in the
        // constructor delivers it to OnDirectoryChanged on the GUI thread.
        emit m_pOwner->SignalDirectoryChanged();
    }

    // Called on the GUI thread just before the reload reads the directory.
    void ClearPending() { m_bReloadPending = false; }

private:
    TreeWndCtrl* m_pOwner;
    // Set by the first notice and cleared by OnDirectoryChanged; while it is set, later notices
    // add no more queued reloads.
    std::atomic_bool m_bReloadPending{false};
};

namespace {
// Only device nodes get a key, so expansion state is tracked for devices and nothing else.
QString DeviceKey(const QModelIndex& index)
{
    if (index.data(TreeRole_NodeKind).toInt() != TreeNode_Device)
        return QString();
    return index.data(TreeRole_DeviceCode).toString();
}

// The prefixes keep a device and a channel with the same code apart, for example "D|12" versus
// "C|12".
QString ItemKey(const QModelIndex& index)
{
    switch (index.data(TreeRole_NodeKind).toInt()) {
    case TreeNode_Device: return QStringLiteral("D|") + index.data(TreeRole_DeviceCode).toString();
    case TreeNode_Channel: return QStringLiteral("C|") + index.data(TreeRole_ChannelCode).toString();
    default: return QString();
    }
}

// Walks column 0 depth-first, visiting each parent before its children; the recursion goes as deep
// as the tree.
template <class Visit>
void ForEachIndex(const QAbstractItemModel* pModel, const QModelIndex& parent, const Visit& visit)
{
    if (!pModel)
        return;
    const int nRows = pModel->rowCount(parent);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QModelIndex index = pModel->index(nRow, 0, parent);
        visit(index);
        ForEachIndex(pModel, index, visit);
    }
}
} // namespace

TreeWndCtrl::TreeWndCtrl(QWidget* pParent)
    : QWidget(pParent)
{
    setObjectName(QStringLiteral("TreeWndCtrl"));
    // The widget owns the model, and the model has a single column.
    m_pModel = new QStandardItemModel(this);
    m_pModel->setColumnCount(1);
    BuildLayout();

    connect(m_pTreeView, &QTreeView::doubleClicked, this, &TreeWndCtrl::OnDoubleClicked);
    connect(m_pSearchEdit, &QLineEdit::textChanged, this, &TreeWndCtrl::OnSearchTextChanged);
    // textChanged already applies each edit, so the button and Return simply apply the current
    // text again.
    connect(m_pSearchButton, &QPushButton::clicked, this, [this]() { ApplySearch(m_pSearchEdit->text()); });
    connect(m_pSearchEdit, &QLineEdit::returnPressed, this, [this]() { ApplySearch(m_pSearchEdit->text()); });
    // Emitted on the group manager's thread.
    connect(this, &TreeWndCtrl::SignalDirectoryChanged, this, &TreeWndCtrl::OnDirectoryChanged, Qt::QueuedConnection);
}

TreeWndCtrl::~TreeWndCtrl()
{
    // Unregistering waits for a notification in flight, so the observer can go right after.
    if (m_pGroupManager && m_pObserver)
        m_pGroupManager->UnRegisterObserver(m_pObserver);
    // Deleting here is only done after UnRegisterObserver, so the manager no longer holds the
    // pointer.
    delete m_pObserver;
    m_pObserver = nullptr;
}

void TreeWndCtrl::BuildLayout()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(6);

    auto* pSearchRow = new QHBoxLayout;
    pSearchRow->setSpacing(4);
    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setObjectName(QStringLiteral("TreeSearchEdit"));
    m_pSearchEdit->setPlaceholderText(tr("Search"));
    m_pSearchEdit->setClearButtonEnabled(true);
    pSearchRow->addWidget(m_pSearchEdit, 1);
    m_pSearchButton = new QPushButton(this);
    m_pSearchButton->setObjectName(QStringLiteral("TreeSearchButton"));
    m_pSearchButton->setToolTip(tr("Search"));
    m_pSearchButton->setFixedSize(24, 24);
    pSearchRow->addWidget(m_pSearchButton);
    pLayout->addLayout(pSearchRow);

    m_pTreeView = new QTreeView(this);
    m_pTreeView->setObjectName(QStringLiteral("DeviceTreeView"));
    m_pTreeView->setHeaderHidden(true);
    m_pTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeView->setUniformRowHeights(true);
    // A double-click opens video; it must not also fold the device away.
    m_pTreeView->setExpandsOnDoubleClick(false);
    // The delegate is parented to the view and dies with it.
    m_pTreeView->setItemDelegate(new CDeviceTreeItemDelegate(m_pTreeView));
    m_pTreeView->setModel(m_pModel);
    // The filter on the view catches Enter/Return to open the current item.
    m_pTreeView->installEventFilter(this);
    pLayout->addWidget(m_pTreeView, 1);

    // The label is a child of the viewport so that it overlays the rows. Because it ignores the
    // mouse, clicks still reach the tree.
    m_pNoMatchLabel = new QLabel(tr("No device or channel matches the search"), m_pTreeView->viewport());
    m_pNoMatchLabel->setObjectName(QStringLiteral("TreeNoMatchLabel"));
    m_pNoMatchLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pNoMatchLabel->setWordWrap(true);
    m_pNoMatchLabel->setContentsMargins(8, 16, 8, 8);
    m_pNoMatchLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pNoMatchLabel->hide();
    // The filter on the viewport resizes the label to match the viewport.
    m_pTreeView->viewport()->installEventFilter(this);
}

bool TreeWndCtrl::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pTreeView && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        const QModelIndex current = m_pTreeView->currentIndex();
        // Enter acts only when the current item is also selected. Returning true consumes the key
        // so that the view does not handle it as well.
        if ((nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && current.isValid()
            && m_pTreeView->selectionModel()->isSelected(current)) {
            OnDoubleClicked(current);
            return true;
        }
    } else if (pWatched == m_pTreeView->viewport() && pEvent->type() == QEvent::Resize) {
        m_pNoMatchLabel->setGeometry(m_pTreeView->viewport()->rect());
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void TreeWndCtrl::UpdateNoMatchNote()
{
    const QAbstractItemModel* pModel = m_pTreeView->model();
    // The note shows only while a search is applied and the displayed model (the proxy when one is
    // set) has no top-level rows left.
    const bool bNoMatch = !m_strAppliedSearch.isEmpty() && pModel && pModel->rowCount() == 0;
    m_pNoMatchLabel->setGeometry(m_pTreeView->viewport()->rect());
    m_pNoMatchLabel->setVisible(bNoMatch);
}

void TreeWndCtrl::AttachComponent(Orvex::CInterfaceSetManager* pManager)
{
    Quorin::CGroupManagerExternal* pGroupManager = pManager ? pManager->GetGroupManagerExternal() : nullptr;
    // When the manager changes, including to null, the observer is taken off the old one first.
    if (m_pGroupManager && m_pObserver && m_pGroupManager != pGroupManager)
        m_pGroupManager->UnRegisterObserver(m_pObserver);

    m_pInterfaceSetManager = pManager;
    // Registration happens only on a change, so attaching the same manager twice does not register
    // the observer twice; one observer is reused for every manager.
    const bool bNewManager = m_pGroupManager != pGroupManager;
    m_pGroupManager = pGroupManager;
    if (m_pGroupManager && bNewManager) {
        if (!m_pObserver)
            m_pObserver = new CDirectoryObserver(this);
        m_pGroupManager->RegisterObserver(m_pObserver);
    }
    // The tree is rebuilt even when the manager did not change.
    Reload();
}

void TreeWndCtrl::SetUnitTypeFilter(const std::set<int>& setType)
{
    // An equal set changes nothing. Without a manager the new filter waits until the next
    // AttachComponent reloads.
    if (m_setUnitType == setType)
        return;
    m_setUnitType = setType;
    if (m_pGroupManager)
        Reload();
}

void TreeWndCtrl::SetChannelTypeFilter(const std::set<int>& setType)
{
    if (m_setChannelType == setType)
        return;
    m_setChannelType = setType;
    if (m_pGroupManager)
        Reload();
}

void TreeWndCtrl::SetSearchButtonVisible(bool bVisible)
{
    m_pSearchButton->setVisible(bVisible);
}

void TreeWndCtrl::Display(QSortFilterProxyModel* pProxy, int nMode)
{
    m_pProxy = pProxy;
    // Mode 0 expands devices by default; any other mode collapses them.
    m_bExpandByDefault = nMode == 0;

    // The old selection model is taken before setModel replaces it.
    QItemSelectionModel* pOldSelection = m_pTreeView->selectionModel();
    if (pProxy) {
        // The source is set only when it differs, which avoids resetting a proxy that already
        // wraps this model.
        if (pProxy->sourceModel() != m_pModel)
            pProxy->setSourceModel(m_pModel);
        m_pTreeView->setModel(pProxy);
    } else {
        m_pTreeView->setModel(m_pModel);
    }
    // The view makes a new selection model per model and leaves the old one to us.
    if (pOldSelection && pOldSelection != m_pTreeView->selectionModel())
        delete pOldSelection;

    // Clearing the applied search makes ApplySearch treat any existing text as a new search. It
    // then captures the pre-search state from the newly shown model.
    m_strAppliedSearch.clear();
    ApplySearch(m_pSearchEdit->text());
    if (m_bExpandByDefault)
        m_pTreeView->expandAll();
    else
        m_pTreeView->collapseAll();
}

void TreeWndCtrl::Reload()
{
    // Both snapshots must be taken before the rows are removed, because they are read from the
    // items that are about to go.
    const ViewState state = CaptureViewState();
    const QHash<QString, QVariant> hashStatus = CaptureBusinessStatus();

    // Clears the tree even without a manager; in that case it stays empty.
    m_pModel->removeRows(0, m_pModel->rowCount());
    if (m_pGroupManager) {
        const CDeviceTreeBuilder::Icons icons = CDeviceTreeBuilder::Icons::FromSkin();
        const QList<QStandardItem*> listDevice =
            CDeviceTreeBuilder(*m_pGroupManager, m_setUnitType, m_setChannelType, icons).Build();
        // Row by row: inserting a list of rows gives their channels no model, and a channel without its model
        // reports no change (the view would repaint a changed preview mark only when the pointer passes).
        for (QStandardItem* pDevice : listDevice)
            m_pModel->invisibleRootItem()->appendRow(pDevice);
    }

    // Status is matched back to channel code; channels missing from the new tree lose theirs.
    RestoreBusinessStatus(hashStatus);
    RestoreViewState(state);
    // A rebuild can empty or refill a filtered view, so the no-match note is checked again.
    UpdateNoMatchNote();
}

QStandardItemModel* TreeWndCtrl::GetSourceModel() const
{
    return m_pModel;
}

QTreeView* TreeWndCtrl::GetTreeView() const
{
    return m_pTreeView;
}

QLineEdit* TreeWndCtrl::GetSearchEdit() const
{
    return m_pSearchEdit;
}

void TreeWndCtrl::OnDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Trimmed like in ApplySearch, so whitespace-only text counts as no search.
    if (m_pSearchEdit->text().trimmed().isEmpty())
        emit SignalDeviceTreeDblClicked(index);
    else
        emit SignalSearchTreeDblClicked(index);
}

void TreeWndCtrl::OnSearchTextChanged(const QString& strText)
{
    ApplySearch(strText);
}

void TreeWndCtrl::OnDirectoryChanged()
{
    // After this point the next notice queues a fresh reload, so a change that arrives during this
    // Reload is not lost.
    if (m_pObserver)
        m_pObserver->ClearPending();
    Reload();
}

void TreeWndCtrl::ApplySearch(const QString& strText)
{
    const QString strSearch = strText.trimmed();
    const bool bWasSearching = !m_strAppliedSearch.isEmpty();
    const bool bSearching = !strSearch.isEmpty();
    // The state is captured only on the step from not searching to searching: typing "c", "ca" and
    // then "cam" captures once, at "c".
    if (bSearching && !bWasSearching)
        m_stateBeforeSearch = CaptureViewState();

    // A CGroupSortFilterProxyModel gets its own search. Any other proxy uses a fixed-string
    // filter, and with no proxy nothing is filtered, although the tree is still expanded.
    if (auto* pGroupProxy = qobject_cast<CGroupSortFilterProxyModel*>(m_pProxy.data()))
        pGroupProxy->SetSearchText(strSearch);
    else if (m_pProxy)
        m_pProxy->setFilterFixedString(strSearch);
    m_strAppliedSearch = strSearch;

    // Moving from one search to another restores nothing; only clearing the search brings back the
    // saved state.
    if (bSearching)
        m_pTreeView->expandAll(); // every match in sight
    else if (bWasSearching)
        RestoreViewState(m_stateBeforeSearch);
    UpdateNoMatchNote();
}

TreeWndCtrl::ViewState TreeWndCtrl::CaptureViewState() const
{
    ViewState state;
    const QAbstractItemModel* pModel = m_pTreeView->model();
    // This walks the displayed model, so during a search only the devices that pass the filter are
    // recorded.
    ForEachIndex(pModel, QModelIndex(), [this, &state](const QModelIndex& index) {
        const QString strKey = DeviceKey(index);
        if (strKey.isEmpty())
            return;
        if (m_pTreeView->isExpanded(index))
            state.setExpanded.insert(strKey);
        else
            state.setCollapsed.insert(strKey);
    });
    // The key is empty when there is no current item or the current item is neither a device nor a
    // channel.
    state.strCurrentKey = ItemKey(m_pTreeView->currentIndex());
    return state;
}

void TreeWndCtrl::RestoreViewState(const ViewState& state)
{
    const QAbstractItemModel* pModel = m_pTreeView->model();
    ForEachIndex(pModel, QModelIndex(), [this, &state](const QModelIndex& index) {
        const QString strKey = DeviceKey(index);
        if (!strKey.isEmpty()) {
            // An explicit expand wins. Otherwise a device is expanded by default unless it was
            // recorded as collapsed. With default expansion on, device A collapsed earlier stays
            // collapsed, while a newly added device B opens.
            const bool bExpand = state.setExpanded.contains(strKey)
                                 || (m_bExpandByDefault && !state.setCollapsed.contains(strKey));
            m_pTreeView->setExpanded(index, bExpand);
        }
        // If several items share a key, the last one visited becomes current.
        if (!state.strCurrentKey.isEmpty() && ItemKey(index) == state.strCurrentKey)
            m_pTreeView->setCurrentIndex(index);
    });
}

QHash<QString, QVariant> TreeWndCtrl::CaptureBusinessStatus() const
{
    QHash<QString, QVariant> hashStatus;
    // This walks the source model, not the proxy, so channels hidden by a search keep their status
    // too. With duplicate channel codes, the last value seen wins.
    ForEachIndex(m_pModel, QModelIndex(), [&hashStatus](const QModelIndex& index) {
        if (index.data(TreeRole_NodeKind).toInt() != TreeNode_Channel)
            return;
        const QVariant status = index.data(TreeRole_BusinessStatus);
        if (status.isValid())
            hashStatus.insert(index.data(TreeRole_ChannelCode).toString(), status);
    });
    return hashStatus;
}

void TreeWndCtrl::RestoreBusinessStatus(const QHash<QString, QVariant>& hashStatus)
{
    // With nothing saved, the walk is skipped.
    if (hashStatus.isEmpty())
        return;
    ForEachIndex(m_pModel, QModelIndex(), [this, &hashStatus](const QModelIndex& index) {
        if (index.data(TreeRole_NodeKind).toInt() != TreeNode_Channel)
            return;
        const auto it = hashStatus.constFind(index.data(TreeRole_ChannelCode).toString());
        if (it != hashStatus.constEnd())
            m_pModel->setData(index, it.value(), TreeRole_BusinessStatus);
    });
}

} // namespace Velmo
