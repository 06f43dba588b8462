// Saved views of the simulated platform: the built-in tree, saving, and what a save refuses.
#include "CSimTestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using PyrandelSimTest::CSimTestHarness;

namespace {

// The fixture shares one harness and one login token across every test in the suite. Views saved
// by one test stay on the server for the tests after it, so each test relies only on folders and
// names the others leave alone.
class SimViewsTest : public ::testing::Test
{
public:
    // Runs once before the suite's first test. If Start fails, ASSERT_TRUE returns early, so Login
    // is never tried against a server that did not come up.
    static void SetUpTestSuite()
    {
        s_pHarness = std::make_unique<CSimTestHarness>();
        ASSERT_TRUE(s_pHarness->Start()) << s_pHarness->LastError();
        s_strToken = s_pHarness->Login();
    }
    static void TearDownTestSuite() { s_pHarness.reset(); }

protected:
    static Json::Value Body(const httplib::Result& res)
    {
        // A request that got no answer yields a null value, so chained lookups such as
        // ["data"]["id"] give empty results instead of touching a missing response.
        return res ? CSimTestHarness::ParseJson(res->body) : Json::Value();
    }
    // Builds a body the server accepts: split 4 with one cell at index 1 on a fixed channel with
    // stream type 2. Each refusal case changes exactly one field of it.
    static Json::Value View(const std::string& strFolder, const std::string& strName)
    {
        Json::Value view(Json::objectValue);
        view["folderId"] = strFolder;
        view["name"] = strName;
        view["split"] = 4;
        Json::Value cell(Json::objectValue);
        cell["index"] = 1;
        cell["channel"] = "1000002$1$0$0";
        cell["streamType"] = 2;
        view["cells"].append(cell);
        return view;
    }
    static httplib::Result Save(const Json::Value& view)
    {
        return s_pHarness->Post("/videoService/views", CSimTestHarness::Compact(view), s_strToken);
    }
    // Names of the nodes directly under the node with id strId (anywhere in nodes), "|"-separated.
    static bool ChildNames(const Json::Value& nodes, const std::string& strId, std::string& strNames)
    {
        // Depth-first search that stops at the first node whose id matches. For children A and B
        // it appends "A|B|". strNames is appended to, never cleared, so callers pass an empty
        // string. A found node with no children returns true and leaves strNames unchanged.
        for (const Json::Value& node : nodes) {
            if (node["id"].asString() == strId) {
                for (const Json::Value& child : node["children"])
                    strNames += child["name"].asString() + "|";
                return true;
            }
            if (ChildNames(node["children"], strId, strNames))
                return true;
        }
        return false;
    }

    static std::unique_ptr<CSimTestHarness> s_pHarness;
    static std::string s_strToken;
};
std::unique_ptr<CSimTestHarness> SimViewsTest::s_pHarness;
std::string SimViewsTest::s_strToken;

TEST_F(SimViewsTest, SavedViewJoinsItsFolderAndReadsBack)
{
    const httplib::Result saved = Save(View("F3", "Lobby door"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    // The new view's id comes from data.id of the save answer. It is needed below to read the view
    // back.
    const std::string strId = Body(saved)["data"]["id"].asString();
    ASSERT_FALSE(strId.empty());

    const Json::Value tree = Body(s_pHarness->Get("/videoService/views/tree", s_strToken));
    ASSERT_EQ(tree["code"].asInt(), 1000);
    std::string strNames;
    ASSERT_TRUE(ChildNames(tree["data"]["nodes"], "F3", strNames));
    // Exact equality means F3 must hold no other child before this save, so the built-in tree has
    // to leave F3 empty.
    EXPECT_EQ(strNames, "Lobby door|");

    const Json::Value view = Body(s_pHarness->Get("/videoService/views/" + strId, s_strToken))["data"];
    EXPECT_EQ(view["name"].asString(), "Lobby door");
    EXPECT_EQ(view["folderId"].asString(), "F3");
    EXPECT_EQ(view["split"].asInt(), 4);
    ASSERT_EQ(view["cells"].size(), 1u);
    EXPECT_EQ(view["cells"][0]["index"].asInt(), 1);
    EXPECT_EQ(view["cells"][0]["channel"].asString(), "1000002$1$0$0");
    EXPECT_EQ(view["cells"][0]["streamType"].asInt(), 2);

    // The same name in the same folder is refused; in another folder it is a new view.
    const httplib::Result again = Save(View("F3", "Lobby door"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(Body(again)["code"].asInt(), 1409);
    // This save succeeds after the refusal in F3, which shows the name must be unique only within
    // one folder.
    const httplib::Result elsewhere = Save(View("F4", "Lobby door"));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 200);
}

TEST_F(SimViewsTest, BuiltInTreeNestsFoldersAndViews)
{
    const Json::Value nodes = Body(s_pHarness->Get("/videoService/views/tree", s_strToken))["data"]["nodes"];
    std::string strTop;
    ASSERT_TRUE(ChildNames(nodes, "F1", strTop));
    // rfind(prefix, 0) == 0 checks only the start of the list. The built-in children must come
    // first and in this order, while views added to F1 later do not break the check.
    EXPECT_EQ(strTop.rfind("Gates|Lobby|Hall overview|", 0), 0u) << strTop;
    std::string strGates;
    ASSERT_TRUE(ChildNames(nodes, "F2", strGates));
    EXPECT_EQ(strGates.rfind("Night shift|Gate A and B|", 0), 0u) << strGates;
}

TEST_F(SimViewsTest, RefusesWhatIsNoView)
{
    struct SCase
    {
        const char* szName;
        Json::Value body;
        int nStatus;
        int nCode;
    };
    // V1 is the id of a view, not a folder, and it is refused with the same 404 as the unknown F9.
    Json::Value noFolder = View("F9", "x");
    Json::Value viewAsFolder = View("V1", "x");
    Json::Value lineBreak = View("F3", "two\nlines");
    Json::Value blanks = View("F3", "   ");
    Json::Value badSplit = View("F3", "x");
    badSplit["split"] = 5;
    Json::Value cellOutside = View("F3", "x");
    // With split 4, index 4 is refused while index 1 is accepted, so valid cell indices stay below
    // the split.
    cellOutside["cells"][0]["index"] = 4;
    Json::Value twice = View("F3", "x");
    // The cell is copied first, so append receives a value that is not stored inside the array it
    // is growing.
    const Json::Value firstCell = twice["cells"][0];
    twice["cells"].append(firstCell);
    Json::Value badStream = View("F3", "x");
    badStream["cells"][0]["streamType"] = 7;
    const SCase aCase[] = {
        {"unknown folder", noFolder, 404, 1404},
        {"a view is no folder", viewAsFolder, 404, 1404},
        {"line break in the name", lineBreak, 400, 1400},
        {"name of blanks", blanks, 400, 1400},
        {"split that is no division", badSplit, 400, 1400},
        {"cell beyond the split", cellOutside, 400, 1400},
        {"cell index twice", twice, 400, 1400},
        {"stream type 7", badStream, 400, 1400},
    };
    // Each case's name is streamed into its failure messages, so the failing case can be
    // identified.
    for (const SCase& c : aCase) {
        const httplib::Result res = Save(c.body);
        ASSERT_TRUE(res) << c.szName;
        EXPECT_EQ(res->status, c.nStatus) << c.szName;
        EXPECT_EQ(Body(res)["code"].asInt(), c.nCode) << c.szName;
    }
    // A truncated JSON body. Only the HTTP status is checked here, not the body code.
    const httplib::Result notJson = s_pHarness->Post("/videoService/views", "{\"folderId\":", s_strToken);
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
    const httplib::Result noToken = s_pHarness->Post("/videoService/views", CSimTestHarness::Compact(View("F3", "y")));
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
    const httplib::Result unknown = s_pHarness->Get("/videoService/views/V999", s_strToken);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    // F1 exists as a folder, yet reading it by id answers 404 just like the unknown V999. This
    // endpoint only finds views.
    const httplib::Result folder = s_pHarness->Get("/videoService/views/F1", s_strToken);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->status, 404);
}

} // namespace
