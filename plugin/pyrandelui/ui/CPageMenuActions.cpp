/*
 * Wires the live window's locate and full-screen signals, and a page-wide Ctrl+S shortcut, to
 * actions on the device tree, the side widgets and the top-level window. Full screen is a toggle
 * kept in m_bFullScreen: the window state is saved on entry and restored on leaving. All widget
 * pointers are QPointers and are checked before use.
 */
#include "ui/CPageMenuActions.h"

#include <QShortcut>
#include <QTreeView>

#include "kvl/DPrintLog.h"
#include "livevideo/QRealMonitorWnd.h"
#include "velmo/TreeRoles.h"
#include "velmo/TreeWndCtrl.h"

namespace PyrandelUI {

CPageMenuActions::CPageMenuActions(QObject* pParent, Lvw::QRealMonitorWnd* pWnd, Velmo::TreeWndCtrl* pTree,
                                   QWidget* pTreeBox, QWidget* pAlarmStrip)
    : QObject(pParent)
    , m_pWnd(pWnd)
    , m_pTree(pTree)
    , m_pTreeBox(pTreeBox)
    , m_pAlarmStrip(pAlarmStrip)
{
    setObjectName("CPageMenuActions");
    // Without a live window nothing is connected and no shortcut is made.
    if (pWnd == nullptr)
        return;
    // UniqueConnection stops a repeated connect of the same signal and slot between these two
    // objects from doubling the call.
    connect(pWnd, SIGNAL(SignalRCLocatingToTree(int)), this, SLOT(OnLocatingToTree(int)), Qt::UniqueConnection);
    connect(pWnd, SIGNAL(sgnChangeVideoScreen()), this, SLOT(OnChangeVideoScreen()), Qt::UniqueConnection);
    if (auto* pPage = qobject_cast<QWidget*>(pParent)) {
        auto* pSaveView = new QShortcut(QKeySequence(kSaveViewKeys), pPage);
        pSaveView->setObjectName("SaveViewShortcut");
        // Fires while focus is anywhere inside the page widget, not elsewhere in the application.
        pSaveView->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pSaveView, SIGNAL(activated()), this, SLOT(OnSaveView()));
    }
}

void CPageMenuActions::OnSaveView()
{
    if (m_pWnd != nullptr)
        m_pWnd->SaveView();
}

void CPageMenuActions::OnLocatingToTree(int nWnd)
{
    LocateToTree(nWnd);
}

bool CPageMenuActions::LocateToTree(int nWnd)
{
    const Lvw::WndChannel_Info_t* pInfo = m_pWnd ? m_pWnd->GetLiveWndInfo(nWnd) : nullptr;
    QTreeView* pView = m_pTree ? m_pTree->GetTreeView() : nullptr;
    QAbstractItemModel* pModel = pView ? pView->model() : nullptr;
    if (pInfo == nullptr || pInfo->strChannelId.isEmpty() || pModel == nullptr)
        return false;
    // Searches the whole tree from the first top-level row for the first row whose channel code
    // equals the id, compared as a fixed string without regard to case.
    const QModelIndexList listHit = pModel->match(pModel->index(0, 0), Velmo::TreeRole_ChannelCode, pInfo->strChannelId,
                                                  1, Qt::MatchRecursive | Qt::MatchFixedString);
    if (listHit.isEmpty() || !listHit.first().isValid()) {
        kvl::DPrintLog::instance()->Log("UI\\QPyrandelCtrl", __LINE__, "PyrandelUI::CPageMenuActions::LocateToTree", "",
                                        4, "channel %s of cell %d is not in the device tree",
                                        pInfo->strChannelId.toUtf8().constData(), nWnd);
        return false;
    }
    const QModelIndex index = listHit.first();
    // Every ancestor is expanded so the row can be scrolled to.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        pView->expand(parent);
    pView->setCurrentIndex(index);
    pView->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

void CPageMenuActions::OnChangeVideoScreen()
{
    if (m_pWnd == nullptr)
        return;
    QWidget* pTop = m_pWnd->window();
    m_bFullScreen = !m_bFullScreen;
    // Either widget may be null or already destroyed; the other still toggles.
    for (QWidget* pWidget : {m_pTreeBox.data(), m_pAlarmStrip.data()})
        if (pWidget != nullptr)
            pWidget->setVisible(!m_bFullScreen);
    if (m_bFullScreen) {
        // The state on entry is kept so leaving restores it: a maximized window becomes maximized
        // plus full screen and comes back maximized.
        m_eWindowStateBefore = pTop->windowState();
        pTop->setWindowState(m_eWindowStateBefore | Qt::WindowFullScreen);
    } else {
        pTop->setWindowState(m_eWindowStateBefore & ~Qt::WindowFullScreen);
    }
    m_pWnd->SetFullScreenFlag(m_bFullScreen);
}

} // namespace PyrandelUI
