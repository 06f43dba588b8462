// The device tree's context menu for preview tours: a device's channels start a channel tour of the live
// window, and while it runs the same menu stops it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include "RecordingServices.h"
#include "livevideo/QRealMonitorWnd.h"
#include "lumora/CPreviewTourExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/CObserverList.h"
#include "ui/CTreeTourMenu.h"
#include "velmo/TreeRoles.h"

namespace {

// A host tour that keeps the group it was given.
class CGroupTour : public Lumora::CPreviewTourExternal
{
public:
    // Observers go to a real observer list, while the rest of the interface only records what the
    // menu asks for.
    bool RegisterObserver(Orvex::IObserver* p) override { return m_observers.Register(p); }
    bool UnRegisterObserver(Orvex::IObserver* p) override { return m_observers.UnRegister(p); }
    // Keeps the group so the test can check the channels, windows and values the menu passed in.
    int SetVideoGroup(const Lumora::VideoGroup& group) override
    {
        m_group = group;
        return 0;
    }
    int SetViewGroup(const Lumora::ViewGroup&) override { return 0; }
    // Starting and stopping only flip the state that GetState reports; no video is played.
    int StartTour() override
    {
        m_nState = State_Running;
        return 0;
    }
    int StopTour() override
    {
        m_nState = State_Idle;
        return 0;
    }
    int GetState() const override { return m_nState; }
    int GetObjectHandle() const override { return 4242; }

    Orvex::CObserverList m_observers;
    Lumora::VideoGroup m_group;
    int m_nState = State_Idle;
};

// Device nodes store their code under the device-code role and all other kinds under the
// channel-code role; every node is marked online.
QStandardItem* Item(const QString& strText, int nKind, const QString& strCode)
{
    auto* pItem = new QStandardItem(strText);
    pItem->setData(nKind, Velmo::TreeRole_NodeKind);
    pItem->setData(strCode, nKind == Velmo::TreeNode_Device ? Velmo::TreeRole_DeviceCode : Velmo::TreeRole_ChannelCode);
    pItem->setData(1, Velmo::TreeRole_Online);
    return pItem;
}

// A null menu gives a null action, so a check on a menu that was not built fails instead of
// crashing.
QAction* Action(QMenu* pMenu, const char* szName)
{
    return pMenu ? pMenu->findChild<QAction*>(szName) : nullptr;
}

TEST(TreeTourMenu, StartsAndStopsAChannelTourOfADevice)
{
    Fakes::CFakeServices services;
    services.m_preview.m_vecAutoPlay.clear();
    std::vector<std::unique_ptr<CGroupTour>> vecTour;
    // vecTour owns every tour the window creates and is declared before the window, so the tours
    // outlive it and stay inspectable.
    services.m_preview.m_fnCreateTour = [&]() -> Lumora::CPreviewTourExternal* {
        vecTour.push_back(std::make_unique<CGroupTour>());
        return vecTour.back().get();
    };
    Orvex::CInterfaceSetManager registry;
    Lvw::QRealMonitorWnd wnd(nullptr, 1);
    wnd.Init(16);
    // A four-pane split is why the started tour's group below holds four windows.
    wnd.SetSplit(4);
    wnd.InitLogic(&registry);

    QStandardItemModel model;
    QStandardItem* pDevice = Item("Lobby", Velmo::TreeNode_Device, "D1");
    pDevice->appendRow(Item("Lobby 1", Velmo::TreeNode_Channel, "D1$0"));
    pDevice->appendRow(Item("Lobby 2", Velmo::TreeNode_Channel, "D1$1"));
    QStandardItem* pLone = Item("Lone channel", Velmo::TreeNode_Channel, "X$0");
    model.appendRow(pDevice);
    model.appendRow(pLone);
    QTreeView tree;
    tree.setModel(&model);
    PyrandelUI::CTreeTourMenu menu(&tree, &wnd);
    // These two values come back as nValueA and nValueB in the tour's group.
    menu.SetTourValues(3, 2);

    // Without a running tour, a lone channel or the empty area gets no menu at all.
    EXPECT_EQ(menu.BuildMenu(pLone->index()), nullptr) << "a channel offers no tour while none runs";
    EXPECT_EQ(menu.BuildMenu(QModelIndex()), nullptr);

    // The caller owns the returned menu; the unique_ptr deletes it, and reset replaces it later.
    std::unique_ptr<QMenu> pMenu(menu.BuildMenu(pDevice->index()));
    ASSERT_NE(Action(pMenu.get(), "m_actionStartTour"), nullptr);
    EXPECT_EQ(Action(pMenu.get(), "m_actionStopTour"), nullptr);
    Action(pMenu.get(), "m_actionStartTour")->trigger();
    ASSERT_EQ(vecTour.size(), 1u);
    // The device's channel codes are passed in the order of its child rows.
    EXPECT_EQ(vecTour[0]->m_group.vecChannelId, (std::vector<std::string>{"D1$0", "D1$1"}));
    EXPECT_EQ(vecTour[0]->m_group.vecWnd.size(), 4u);
    EXPECT_EQ(vecTour[0]->m_group.nValueA, 3);
    EXPECT_EQ(vecTour[0]->m_group.nValueB, 2);
    EXPECT_TRUE(wnd.IsTourRunning());

    // While it runs, any item's menu (and the tree's empty area) can stop it.
    pMenu.reset(menu.BuildMenu(QModelIndex()));
    // While a tour runs, even the empty area's menu offers stop.
    ASSERT_NE(Action(pMenu.get(), "m_actionStopTour"), nullptr);
    Action(pMenu.get(), "m_actionStopTour")->trigger();
    EXPECT_FALSE(wnd.IsTourRunning());
    // Stopping also drops the window's pointer to the tour.
    EXPECT_EQ(wnd.GetTour(), nullptr);
    wnd.Uninit();
}

} // namespace
