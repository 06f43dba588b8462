/*
 * Keeps folders and views in one flat vector, each node naming its parent by id, and rebuilds the
 * tree from those links on every request. Public methods lock m_mutex once and then call the
 * private helpers, which never lock, so the helpers can call each other and recurse without
 * deadlocking on the non-recursive mutex.
 */
#include "CSimViewBook.h"

namespace PyrandelSim {

CSimViewBook::CSimViewBook()
{
    AddFolder("F1", "All views", "");
    AddFolder("F2", "Gates", "F1");
    AddFolder("F3", "Lobby", "F1");
    AddFolder("F4", "Night shift", "F2");
    // Goes through Add, so built-in views pass the same folder and name checks as saved ones and
    // take the ids V1 and V2; views saved later continue from V3.
    AddBuiltInView("F2", "Gate A and B", 4, {{0, "1000001$1$0$0", 1}, {1, "1000002$1$0$0", 1}});
    AddBuiltInView("F1", "Hall overview", 4,
                   {{0, "1000003$1$0$0", 1}, {1, "1000003$1$0$1", 2}, {2, "1000003$1$0$2", 1}});
}

void CSimViewBook::AddFolder(const std::string& strId, const std::string& strName, const std::string& strParentId)
{
    SNode node;
    node.m_strId = strId;
    node.m_strName = strName;
    node.m_nKind = 0;
    node.m_strParentId = strParentId;
    m_vecNode.push_back(node);
}

void CSimViewBook::AddBuiltInView(const std::string& strFolderId, const std::string& strName, int nSplit,
                                  const std::vector<SCell>& vecCell)
{
    // The seeded folders exist and the names differ, so the result is not checked.
    std::string strId;
    Add(strFolderId, strName, nSplit, vecCell, strId);
}

// Linear scan returning the first node with the id; callers hold m_mutex, and the pointer is good
// only until m_vecNode next grows.
const CSimViewBook::SNode* CSimViewBook::Find(const std::string& strId) const
{
    for (const SNode& node : m_vecNode) {
        if (node.m_strId == strId)
            return &node;
    }
    return nullptr;
}

// Builds each folder's subtree in stored order; "" yields the top level, so with the built-in
// nodes F1 holds F2, F3 and V2, and F2 holds F4 and V1.
Json::Value CSimViewBook::ChildrenJson(const std::string& strParentId) const
{
    Json::Value nodes(Json::arrayValue);
    for (const SNode& node : m_vecNode) {
        if (node.m_strParentId != strParentId)
            continue;
        Json::Value item(Json::objectValue);
        item["id"] = node.m_strId;
        item["name"] = node.m_strName;
        item["kind"] = node.m_nKind;
        // Views are leaves and get an empty children array without a search.
        item["children"] = node.m_nKind == 0 ? ChildrenJson(node.m_strId) : Json::Value(Json::arrayValue);
        nodes.append(item);
    }
    return nodes;
}

Json::Value CSimViewBook::ViewJson(const SNode& node)
{
    Json::Value view(Json::objectValue);
    view["id"] = node.m_strId;
    view["name"] = node.m_strName;
    view["folderId"] = node.m_strParentId;
    view["split"] = node.m_nSplit;
    Json::Value cells(Json::arrayValue);
    for (const SCell& cell : node.m_vecCell) {
        Json::Value item(Json::objectValue);
        item["index"] = cell.m_nIndex;
        item["channel"] = cell.m_strChannel;
        item["streamType"] = cell.m_nStreamType;
        cells.append(item);
    }
    view["cells"] = cells;
    return view;
}

Json::Value CSimViewBook::TreeJson() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value tree(Json::objectValue);
    tree["nodes"] = ChildrenJson("");
    return tree;
}

bool CSimViewBook::FindView(const std::string& strId, Json::Value& view) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SNode* pNode = Find(strId);
    if (pNode == nullptr || pNode->m_nKind != 1)
        return false;
    view = ViewJson(*pNode);
    return true;
}

CSimViewBook::AddResult CSimViewBook::Add(const std::string& strFolderId, const std::string& strName, int nSplit,
                                          const std::vector<SCell>& vecCell, std::string& strId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SNode* pFolder = Find(strFolderId);
    if (pFolder == nullptr || pFolder->m_nKind != 0)
        return UnknownFolder;
    // Only views of the same folder clash; a folder with that name, or a view of that name in
    // another folder, is allowed.
    for (const SNode& node : m_vecNode) {
        if (node.m_nKind == 1 && node.m_strParentId == strFolderId && node.m_strName == strName)
            return NameExists;
    }
    SNode view;
    // The counter moves only on success, so refused adds leave no gaps in the V numbers.
    view.m_strId = "V" + std::to_string(m_nNextView++);
    view.m_strName = strName;
    view.m_nKind = 1;
    view.m_strParentId = strFolderId;
    view.m_nSplit = nSplit;
    view.m_vecCell = vecCell;
    m_vecNode.push_back(view);
    strId = view.m_strId;
    return Added;
}

Json::Value CSimViewBook::ViewsJson() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value views(Json::arrayValue);
    for (const SNode& node : m_vecNode) {
        if (node.m_nKind == 1)
            views.append(ViewJson(node));
    }
    Json::Value result(Json::objectValue);
    result["views"] = views;
    return result;
}

} // namespace PyrandelSim
