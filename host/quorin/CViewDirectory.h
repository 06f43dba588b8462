#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "quorin/ViewInfo.h"

namespace Orvex {
class CPlatformSession;
}

namespace Quorin {

// The platform's saved views: GET /videoService/views/tree, GET /videoService/views/ID and
// POST /videoService/views. Every operation blocks its caller until the platform answers; any thread may
// call, calls run in parallel. The last tree fetched is kept for the times the platform cannot be asked.
class CViewDirectory
{
public:
    // Deeper trees are cut there (a real tree is a few levels deep; the cut keeps recursion bounded).
    static constexpr int kMaxDepth = 16;
    static constexpr size_t kMaxNodes = 20000;
    static constexpr int kMaxCells = 64;

    explicit CViewDirectory(std::shared_ptr<Orvex::CPlatformSession> pSession);

    // See CGroupManagerExternal::GetViewTree, GetViewInfoByCode and AddViewNode.
    int GetViewTree(std::vector<ViewTreeNode>& vecRoot);
    bool GetViewInfoByCode(const std::string& strCode, View_Node& view);
    int AddViewNode(const std::string& strModule, const std::string& strFolderId, View_Node& view);

    // The "data" member of the tree answer. Nodes without an id or of an unknown kind are skipped with
    // their children; a view's children are ignored; the tree is cut at kMaxDepth levels and kMaxNodes
    // nodes. Each problem is added to vecProblem. false when data holds no "nodes" array.
    static bool TreeFromJson(const Json::Value& data, std::vector<ViewTreeNode>& vecRoot,
                             std::vector<std::string>& vecProblem);
    // The "data" member of a view answer. Cells with an index outside 0 to 63 or without a channel are
    // skipped; a stream type outside 1 to 3 reads as 1. false without an id.
    static bool ViewFromJson(const Json::Value& data, View_Node& view, std::vector<std::string>& vecProblem);
    // The request body of POST /videoService/views for view in strFolderId.
    static Json::Value ViewToJson(const std::string& strFolderId, const View_Node& view);

private:
    std::shared_ptr<Orvex::CPlatformSession> m_pSession;
    std::mutex m_mutex; // guards m_vecLastTree
    std::vector<ViewTreeNode> m_vecLastTree;
};

} // namespace Quorin
