// The channel directory's saved views against the simulated platform.
#include <gtest/gtest.h>

#include "CPlatformFixture.h"
#include "orvex/PlatformError.h"
#include "quorin/CGroupManager.h"
#include "velmo/CViewTreeSortFilterProxyModel.h"

#include <QSignalSpy>

namespace {

using PyrandelTest::CPlatformFixture;

// Each test gets a new manager on a freshly logged-in simulator session.
class GroupManagerViews : public CPlatformFixture
{
protected:
    void SetUp() override
    {
        CPlatformFixture::SetUp();
        StartSim();
        TrustSimCertificate();
        m_pManager.reset(new Quorin::CGroupManager(LoggedInSession()));
    }
    void TearDown() override
    {
        m_pManager.reset();
        CPlatformFixture::TearDown();
    }

    // Depth-first search through the children of every node, returning the first node with a
    // matching id, or null. The pointer stays valid only while the vector passed in is alive and
    // unchanged.
    static const Quorin::ViewTreeNode* Find(const std::vector<Quorin::ViewTreeNode>& vecNode, const std::string& strId)
    {
        for (const Quorin::ViewTreeNode& node : vecNode) {
            if (node.strId == strId)
                return &node;
            if (const Quorin::ViewTreeNode* pFound = Find(node.vecChild, strId))
                return pFound;
        }
        return nullptr;
    }
    // A view with a split of 4 and two cell entries, used as a reusable valid request with only
    // the name varying.
    static Quorin::View_Node GateView(const std::string& strName)
    {
        Quorin::View_Node view;
        view.strName = strName;
        view.nSplit = 4;
        view.vecCell = {{0, "1000001$1$0$0", 1}, {3, "1000003$1$0$1", 2}};
        return view;
    }

    std::unique_ptr<Quorin::CGroupManager> m_pManager;
};

TEST_F(GroupManagerViews, SavedViewComesBackInItsFolderAndByCode)
{
    Quorin::View_Node view = GateView("Night gates \xE5\x8C\x97");
    // On success, AddViewNode writes the new id and the folder into the view passed in.
    ASSERT_EQ(m_pManager->AddViewNode("002001", "F4", view), Orvex::Platform_Ok);
    ASSERT_FALSE(view.strId.empty());
    EXPECT_EQ(view.strFolderId, "F4");

    std::vector<Quorin::ViewTreeNode> vecTree;
    ASSERT_EQ(m_pManager->GetViewTree(vecTree), Orvex::Platform_Ok);
    const Quorin::ViewTreeNode* pFolder = Find(vecTree, "F4");
    ASSERT_NE(pFolder, nullptr);
    EXPECT_EQ(pFolder->nKind, Quorin::ViewNode_Folder);
    // The test expects F4 to hold only the view just saved.
    ASSERT_EQ(pFolder->vecChild.size(), 1u);
    EXPECT_EQ(pFolder->vecChild[0].strId, view.strId);
    EXPECT_EQ(pFolder->vecChild[0].strName, view.strName);
    EXPECT_EQ(pFolder->vecChild[0].nKind, Quorin::ViewNode_View);

    Quorin::View_Node back;
    ASSERT_TRUE(m_pManager->GetViewInfoByCode(view.strId, back));
    EXPECT_EQ(back.strName, view.strName);
    EXPECT_EQ(back.strFolderId, "F4");
    EXPECT_EQ(back.nSplit, 4);
    // The cell entries must come back exactly as saved.
    EXPECT_EQ(back.vecCell, view.vecCell);
}

TEST_F(GroupManagerViews, RefusalsAreToldApart)
{
    Quorin::View_Node view = GateView("Twice");
    ASSERT_EQ(m_pManager->AddViewNode("002001", "F3", view), Orvex::Platform_Ok);
    Quorin::View_Node again = GateView("Twice");
    // Each refusal has its own code. A second view with the same name in the same folder gives
    // View_NameExists and leaves the id empty.
    EXPECT_EQ(m_pManager->AddViewNode("002001", "F3", again), Quorin::View_NameExists);
    EXPECT_TRUE(again.strId.empty());
    Quorin::View_Node lost = GateView("Lost");
    EXPECT_EQ(m_pManager->AddViewNode("002001", "no-such-folder", lost), Quorin::View_UnknownFolder);
    Quorin::View_Node bad = GateView("Bad");
    // A split of 5 is refused with View_Refused.
    bad.nSplit = 5;
    EXPECT_EQ(m_pManager->AddViewNode("002001", "F3", bad), Quorin::View_Refused);
}

TEST_F(GroupManagerViews, ViewCodeStaysOneSegmentOfThePath)
{
    // A code that carries a query or looks like a path must not reach another view or endpoint.
    Quorin::View_Node builtIn;
    // V1 exists, so the failures below come from the text around it, not from a missing view.
    ASSERT_TRUE(m_pManager->GetViewInfoByCode("V1", builtIn));
    EXPECT_EQ(builtIn.strName, "Gate A and B");
    Quorin::View_Node view;
    view.strName = "untouched";
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("V1?x=1", view));
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("V1#x", view));
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("../views/tree", view));
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("tree", view));
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("", view));
    EXPECT_FALSE(m_pManager->GetViewInfoByCode("V999", view));
    // None of the failed lookups may write into the view.
    EXPECT_EQ(view.strName, "untouched");
}

TEST_F(GroupManagerViews, TreeOfTheLastAnswerWhenThePlatformIsGone)
{
    std::vector<Quorin::ViewTreeNode> vecTree;
    ASSERT_EQ(m_pManager->GetViewTree(vecTree), Orvex::Platform_Ok);
    ASSERT_FALSE(vecTree.empty());
    // With the simulator stopped, GetViewTree reports failure but still returns the tree from its
    // last successful answer, and saving a view fails.
    m_sim.Stop();
    std::vector<Quorin::ViewTreeNode> vecLater;
    EXPECT_NE(m_pManager->GetViewTree(vecLater), Orvex::Platform_Ok);
    EXPECT_EQ(vecLater, vecTree);
    Quorin::View_Node view = GateView("Offline");
    EXPECT_NE(m_pManager->AddViewNode("002001", "F3", view), Orvex::Platform_Ok);
}

// The model the save-view dialog lists folders from: the platform's tree with kind and id roles, fetched
// off the GUI thread; a view saved in a folder comes back under it after the next fetch.
QModelIndex FindNode(const QAbstractItemModel& model, const QString& strId)
{
    // match starts at the first top-level row. With MatchRecursive it walks the whole tree and
    // stops at the first hit, and an invalid index means not found.
    const QModelIndexList listHit = model.match(model.index(0, 0), Velmo::ViewTreeRole_NodeId, strId, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    return listHit.isEmpty() ? QModelIndex() : listHit.first();
}

TEST_F(GroupManagerViews, TheViewTreeModelShowsTheTreeAndASavedViewComesBack)
{
    Velmo::CViewTreeSortFilterProxyModel model(m_pManager.get());
    // Refresh returns before the fetch ends. The spy waits up to 60000 ms for sgnRefreshed, whose
    // argument is the platform result.
    QSignalSpy spyRefreshed(&model, SIGNAL(sgnRefreshed(int)));
    model.Refresh();
    ASSERT_TRUE(spyRefreshed.wait(60000));
    EXPECT_EQ(spyRefreshed.at(0).at(0).toInt(), Orvex::Platform_Ok);

    const QModelIndex gates = FindNode(model, "F2");
    ASSERT_TRUE(gates.isValid());
    EXPECT_EQ(gates.data(Qt::DisplayRole).toString(), "Gates");
    EXPECT_EQ(gates.data(Velmo::ViewTreeRole_NodeKind).toInt(), Quorin::ViewNode_Folder);
    // F2 lies under F1, and the built-in view V1 lies under F2.
    EXPECT_EQ(gates.parent().data(Velmo::ViewTreeRole_NodeId).toString(), "F1");
    const QModelIndex builtIn = FindNode(model, "V1");
    ASSERT_TRUE(builtIn.isValid());
    EXPECT_EQ(builtIn.data(Velmo::ViewTreeRole_NodeKind).toInt(), Quorin::ViewNode_View);
    EXPECT_EQ(builtIn.parent(), gates);

    Quorin::View_Node view = GateView("Evening lobby");
    ASSERT_EQ(m_pManager->AddViewNode("002001", "F3", view), Orvex::Platform_Ok);
    // The saved view appears only after another Refresh completes.
    model.Refresh();
    ASSERT_TRUE(spyRefreshed.wait(60000));
    const QModelIndex saved = FindNode(model, QString::fromStdString(view.strId));
    ASSERT_TRUE(saved.isValid());
    EXPECT_EQ(saved.data(Qt::DisplayRole).toString(), "Evening lobby");
    EXPECT_EQ(saved.parent().data(Velmo::ViewTreeRole_NodeId).toString(), "F3");

    // The platform goes: the last tree stays listed.
    m_sim.Stop();
    model.Refresh();
    ASSERT_TRUE(spyRefreshed.wait(60000));
    // The last signal carries the failure, while the view saved earlier is still found in the
    // model.
    EXPECT_NE(spyRefreshed.last().at(0).toInt(), Orvex::Platform_Ok);
    EXPECT_TRUE(FindNode(model, QString::fromStdString(view.strId)).isValid());
}

} // namespace
