/*
 * Gives a QTreeView a context menu for a QRealMonitorWnd's tours: customContextMenuRequested
 * reaches OnContextMenu, which has BuildMenu offer a start action for a device with channel
 * children and a stop action while a tour runs. The start action reads the SetTourValues values
 * when it fires.
 */
#include "ui/CTreeTourMenu.h"

#include <QAbstractItemModel>
#include <QTreeView>

#include "livevideo/QRealMonitorWnd.h"
#include "rurav/KvMenu.h"
#include "velmo/TreeRoles.h"

namespace PyrandelUI {

CTreeTourMenu::CTreeTourMenu(QTreeView* pTree, Lvw::QRealMonitorWnd* pWnd, QObject* pParent)
    : QObject(pParent)
    , m_pTree(pTree)
    , m_pWnd(pWnd)
{
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pTree, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(OnContextMenu(QPoint)));
}

void CTreeTourMenu::SetTourValues(int nIntervalSec, int nStreamType)
{
    m_nIntervalSec = nIntervalSec;
    m_nStreamType = nStreamType;
}

QStringList CTreeTourMenu::DeviceChannels(const QModelIndex& index)
{
    QStringList listChannel;
    const QAbstractItemModel* pModel = index.model();
    // An invalid index from the empty area or any item other than a device gives an empty list;
    // only direct children of kind channel are collected.
    if (pModel == nullptr || index.data(Velmo::TreeRole_NodeKind).toInt() != Velmo::TreeNode_Device)
        return listChannel;
    for (int nRow = 0; nRow < pModel->rowCount(index); ++nRow) {
        const QModelIndex child = pModel->index(nRow, 0, index);
        if (child.data(Velmo::TreeRole_NodeKind).toInt() == Velmo::TreeNode_Channel)
            listChannel << child.data(Velmo::TreeRole_ChannelCode).toString();
    }
    return listChannel;
}

QMenu* CTreeTourMenu::BuildMenu(const QModelIndex& index)
{
    const QStringList listChannel = DeviceChannels(index);
    const bool bRunning = m_pWnd->IsTourRunning();
    if (listChannel.isEmpty() && !bRunning)
        return nullptr;
    // Parented to the tree, so it goes with the tree even if never shown.
    auto* pMenu = new RuRAV::KvMenu(m_pTree);
    pMenu->setObjectName("m_pTourMenu");
    if (!listChannel.isEmpty()) {
        QAction* pStart = pMenu->addAction(tr("Start channel tour"));
        pStart->setObjectName("m_actionStartTour");
        connect(pStart, &QAction::triggered, this,
                [this, listChannel] { m_pWnd->StartChannelTour(listChannel, m_nIntervalSec, m_nStreamType); });
    }
    if (bRunning) {
        QAction* pStop = pMenu->addAction(tr("Stop tour"));
        pStop->setObjectName("m_actionStopTour");
        // With the window as context object, the connection is dropped if the window is destroyed
        // before the action fires.
        connect(pStop, &QAction::triggered, m_pWnd, [this] { m_pWnd->StopTour(); });
    }
    return pMenu;
}

void CTreeTourMenu::OnContextMenu(const QPoint& pos)
{
    // The position comes in viewport coordinates, which indexAt expects and the viewport's
    // mapToGlobal turns into a screen point.
    QMenu* pMenu = BuildMenu(m_pTree->indexAt(pos));
    if (pMenu == nullptr)
        return;
    // popup() does not block, so the menu deletes itself when it closes instead of being deleted
    // here.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->popup(m_pTree->viewport()->mapToGlobal(pos));
}

} // namespace PyrandelUI
