/*
 * Checks how CViewDirectory reads the platform's view tree and single views from JSON, and how it
 * builds the body for saving a view. The tree tests flatten the whole result through Shape and
 * count the problem strings each reader appends, so any change in what is kept, dropped or
 * reported shows up as a changed shape or count. The readers keep what is usable and report the
 * rest; a missing nodes array, data that is not an object, or a view without an id makes the whole
 * read fail. A deep tree checks that reading is cut at kMaxDepth.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/json.h>

#include "quorin/CViewDirectory.h"

namespace {

using Quorin::CViewDirectory;
using Quorin::ViewTreeNode;

// Parses with jsoncpp. A parse failure marks the test failed but still returns the value, which is
// null then, so the caller goes on.
Json::Value Parse(const std::string& strText)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string strError;
    std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
    EXPECT_TRUE(pReader->parse(strText.data(), strText.data() + strText.size(), &value, &strError)) << strError;
    return value;
}

// "id(child,child)" for each node, so a whole tree compares in one line.
std::string Shape(const std::vector<ViewTreeNode>& vecNode)
{
    std::string strShape;
    for (const ViewTreeNode& node : vecNode) {
        if (!strShape.empty())
            strShape += ",";
        // Views carry "*" after their id, so a folder and a view with the same id look different
        // in the shape.
        strShape += node.strId + (node.nKind == Quorin::ViewNode_View ? "*" : "");
        if (!node.vecChild.empty())
            strShape += "(" + Shape(node.vecChild) + ")";
    }
    return strShape;
}

// Each row gives the JSON, whether TreeFromJson should return true, the expected shape and how
// many problems it reports. A node without an id is dropped with its whole subtree and counted
// once, not once per child. A wrong or unknown kind costs one problem per node. Children on a
// view, or children that are not an array, are ignored without a problem.
TEST(ViewDirectory, TreeKeepsUsableNodesAndSaysWhatItDropped)
{
    struct SCase
    {
        const char* szName;
        const char* szData;
        bool bRead;
        const char* szShape;
        size_t nProblems;
    };
    const SCase aCase[] = {
        {"folders and views in order",
         R"({"nodes":[{"id":"F1","name":"All","kind":0,"children":[{"id":"F2","name":"G","kind":0,"children":[
             {"id":"V1","name":"v","kind":1}]},{"id":"V2","name":"w","kind":1,"children":[]}]}]})",
         true, "F1(F2(V1*),V2*)", 0},
        {"empty tree", R"({"nodes":[]})", true, "", 0},
        {"no nodes array", R"({"tree":[]})", false, "", 1},
        {"data is no object", R"([1,2])", false, "", 1},
        {"node without id dropped with its children",
         R"({"nodes":[{"name":"x","kind":0,"children":[{"id":"V9","kind":1}]},{"id":"F1","kind":0}]})", true, "F1", 1},
        {"unknown kind and kind of wrong type",
         R"({"nodes":[{"id":"A","kind":7},{"id":"B","kind":"0"},{"id":"C","kind":1}]})", true, "C*", 2},
        {"a view's children are ignored", R"({"nodes":[{"id":"V1","kind":1,"children":[{"id":"V2","kind":1}]}]})", true,
         "V1*", 0},
        {"children of the wrong type read as none", R"({"nodes":[{"id":"F1","kind":0,"children":{"id":"V2"}}]})", true,
         "F1", 0},
    };
    for (const SCase& c : aCase) {
        std::vector<ViewTreeNode> vecRoot;
        std::vector<std::string> vecProblem;
        // Fresh vectors for each row, so the shape and the problem count belong to that row alone.
        EXPECT_EQ(CViewDirectory::TreeFromJson(Parse(c.szData), vecRoot, vecProblem), c.bRead) << c.szName;
        EXPECT_EQ(Shape(vecRoot), c.szShape) << c.szName;
        EXPECT_EQ(vecProblem.size(), c.nProblems) << c.szName;
    }
}

TEST(ViewDirectory, DeepTreeIsCutNotFollowedToTheEnd)
{
    // A hostile platform nests folders far deeper than any real tree: reading must stay bounded.
    Json::Value root(Json::objectValue);
    Json::Value* pLevel = &root["nodes"];
    // Each level is one folder whose children array holds the next folder. The 2000 levels lie far
    // past kMaxDepth.
    for (int n = 0; n < 2000; ++n) {
        Json::Value folder(Json::objectValue);
        folder["id"] = "F" + std::to_string(n);
        folder["kind"] = 0;
        folder["children"] = Json::Value(Json::arrayValue);
        pLevel->append(folder);
        // The pointer moves into the children array of the folder just appended, so the next pass
        // nests one level deeper.
        pLevel = &(*pLevel)[0]["children"];
    }
    std::vector<ViewTreeNode> vecRoot;
    std::vector<std::string> vecProblem;
    // The read still succeeds: a tree that is too deep is cut, not refused.
    ASSERT_TRUE(CViewDirectory::TreeFromJson(root, vecRoot, vecProblem));
    int nDepth = 0;
    // Follows the first child down to an empty list, counting the kept levels. The cut is reported
    // as one problem, not one per dropped level.
    for (const std::vector<ViewTreeNode>* pList = &vecRoot; !pList->empty(); pList = &(*pList)[0].vecChild)
        ++nDepth;
    EXPECT_EQ(nDepth, CViewDirectory::kMaxDepth);
    EXPECT_EQ(vecProblem.size(), 1u);
}

// With split 4, the cells at index 0 and 3 are kept. Index 64 and index -1 lie outside the window,
// and the empty channel and the index given as a string are dropped. That leaves two cells and
// four problems.
TEST(ViewDirectory, ViewCellsOutsideTheWindowAreSkipped)
{
    Quorin::View_Node view;
    std::vector<std::string> vecProblem;
    ASSERT_TRUE(CViewDirectory::ViewFromJson(Parse(R"({"id":"V1","name":"Gate","folderId":"F2","split":4,"cells":[
        {"index":0,"channel":"c0","streamType":2},{"index":64,"channel":"c64"},{"index":-1,"channel":"cm"},
        {"index":2,"channel":""},{"index":3,"channel":"c3","streamType":9},{"index":"1","channel":"c1"}]})"),
                                             view, vecProblem));
    EXPECT_EQ(view.strName, "Gate");
    EXPECT_EQ(view.strFolderId, "F2");
    EXPECT_EQ(view.nSplit, 4);
    ASSERT_EQ(view.vecCell.size(), 2u);
    EXPECT_EQ(view.vecCell[0], (Quorin::ViewCell{0, "c0", 2}));
    // The unknown streamType 9 of cell 3 reads back as 1, while cell 0 keeps its 2.
    EXPECT_EQ(view.vecCell[1], (Quorin::ViewCell{3, "c3", 1}));
    EXPECT_EQ(vecProblem.size(), 4u);

    // Without an id nothing is taken over.
    Quorin::View_Node untouched;
    untouched.strName = "kept";
    // vecProblem still holds the problems from above, so its count is not checked here; only the
    // return value and the untouched name are.
    EXPECT_FALSE(CViewDirectory::ViewFromJson(Parse(R"({"name":"x","cells":[]})"), untouched, vecProblem));
    EXPECT_EQ(untouched.strName, "kept");
}

TEST(ViewDirectory, RequestBodyCarriesFolderNameSplitAndCells)
{
    Quorin::View_Node view;
    view.strName = "Gate \xE5\x8C\x97";
    view.nSplit = 9;
    view.vecCell = {{0, "c0", 1}, {5, "c5", 3}};
    // The folder id comes from the first argument, not from the view, whose strFolderId is left
    // empty here.
    const Json::Value body = CViewDirectory::ViewToJson("F2", view);
    EXPECT_EQ(body["folderId"].asString(), "F2");
    // The name holds UTF-8 bytes and must come back byte for byte.
    EXPECT_EQ(body["name"].asString(), view.strName);
    EXPECT_EQ(body["split"].asInt(), 9);
    ASSERT_EQ(body["cells"].size(), 2u);
    EXPECT_EQ(body["cells"][1]["index"].asInt(), 5);
    EXPECT_EQ(body["cells"][1]["channel"].asString(), "c5");
    EXPECT_EQ(body["cells"][1]["streamType"].asInt(), 3);
}

} // namespace
