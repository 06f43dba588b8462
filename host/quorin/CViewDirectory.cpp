/*
 * Talks to the platform's saved-view service: it fetches the folder tree, fetches one view by
 * code, and posts a new view. Each call sends one request through the session, maps the reply to a
 * result code, and logs at most ten reader problems. The tree reader caps the total node count and
 * the folder depth. It skips a node without an id or a known kind, together with its children. The
 * last good tree is kept under m_mutex and handed out again when a later fetch fails.
 */
#include "quorin/CViewDirectory.h"

#include "kvl/CJsonReader.h"
#include "kvl/HostLog.h"
#include "orvex/CPlatformSession.h"
#include "orvex/PlatformError.h"

namespace Quorin {

namespace {

const char* const kTreePath = "/videoService/views/tree";
const char* const kViewsPath = "/videoService/views";
constexpr size_t kMaxProblemsLogged = 10;

using kvl::CJsonReader;

std::string Text(const Json::Value& object, const char* pName)
{
    return CJsonReader::StringOr(object, pName, std::string());
}

bool ReadInt(const Json::Value& object, const char* pName, int& nValue)
{
    return CJsonReader::MemberInt(object, pName, nValue);
}

// Walks the tree recursively with one node count and one cut report shared by every level, so the
// limits apply to the whole tree, not to each folder.
struct STreeReader
{
    std::vector<std::string>& vecProblem;
    size_t nNodes = 0;
    bool bCutReported = false;

    void ReadList(const Json::Value& nodes, int nDepth, std::vector<ViewTreeNode>& vecOut)
    {
        if (!nodes.isArray())
            return;
        for (Json::ArrayIndex n = 0; n < nodes.size(); ++n) {
            // Checked before each node, so at most kMaxNodes nodes are kept. The first node over
            // the limit ends this list, and each enclosing list stops at its own next check.
            if (nNodes >= CViewDirectory::kMaxNodes) {
                Cut("the tree holds more than " + std::to_string(CViewDirectory::kMaxNodes) + " nodes");
                return;
            }
            ViewTreeNode node;
            const Json::Value& item = nodes[n];
            node.strId = Text(item, "id");
            if (node.strId.empty()) {
                vecProblem.push_back("a node without id; skipped with its children");
                continue;
            }
            node.strName = Text(item, "name");
            if (!ReadInt(item, "kind", node.nKind) || (node.nKind != ViewNode_Folder && node.nKind != ViewNode_View)) {
                vecProblem.push_back("node " + node.strId + " has no known kind; skipped with its children");
                continue;
            }
            // Counted only after id and kind are accepted, so skipped nodes do not use up the
            // budget.
            ++nNodes;
            const Json::Value& children = CJsonReader::MemberOrNull(item, "children");
            // Children of views are ignored. Roots are depth 0, and a folder's children are read
            // only while their depth stays below kMaxDepth. At the limit the folder is kept empty,
            // and only a non-empty children list is reported as cut.
            if (node.nKind == ViewNode_Folder) {
                if (nDepth + 1 < CViewDirectory::kMaxDepth)
                    ReadList(children, nDepth + 1, node.vecChild);
                else if (children.isArray() && !children.empty())
                    Cut("the tree is deeper than " + std::to_string(CViewDirectory::kMaxDepth) + " levels");
            }
            vecOut.push_back(std::move(node));
        }
    }

    void Cut(const std::string& strWhy)
    {
        // Only the first cut is reported, since a node cap is hit again by every enclosing level.
        if (!bCutReported)
            vecProblem.push_back(strWhy + "; the rest is left out");
        bCutReported = true;
    }
};

void LogProblems(const char* pWhat, const std::vector<std::string>& vecProblem)
{
    for (size_t n = 0; n < vecProblem.size() && n < kMaxProblemsLogged; ++n)
        HOST_LOG_ERROR("%s: %s", pWhat, vecProblem[n].c_str());
    if (vecProblem.size() > kMaxProblemsLogged)
        HOST_LOG_ERROR("%s: %zu more problems", pWhat, vecProblem.size() - kMaxProblemsLogged);
}

} // namespace

CViewDirectory::CViewDirectory(std::shared_ptr<Orvex::CPlatformSession> pSession)
    : m_pSession(std::move(pSession))
{
}

bool CViewDirectory::TreeFromJson(const Json::Value& data, std::vector<ViewTreeNode>& vecRoot,
                                  std::vector<std::string>& vecProblem)
{
    // Cleared first, so a false result leaves no nodes from an earlier call.
    vecRoot.clear();
    const Json::Value& nodes = CJsonReader::MemberOrNull(data, "nodes");
    if (!nodes.isArray()) {
        vecProblem.push_back("the answer holds no \"nodes\" array");
        return false;
    }
    // A new reader per call, so the node count and the cut report start fresh.
    STreeReader reader{vecProblem};
    reader.ReadList(nodes, 0, vecRoot);
    return true;
}

bool CViewDirectory::ViewFromJson(const Json::Value& data, View_Node& view, std::vector<std::string>& vecProblem)
{
    View_Node result;
    result.strId = Text(data, "id");
    if (result.strId.empty()) {
        vecProblem.push_back("the view has no id");
        return false;
    }
    result.strName = Text(data, "name");
    result.strFolderId = Text(data, "folderId");
    // A missing split adds no problem to vecProblem.
    ReadInt(data, "split", result.nSplit);
    const Json::Value& cells = CJsonReader::MemberOrNull(data, "cells");
    for (Json::ArrayIndex n = 0; cells.isArray() && n < cells.size(); ++n) {
        ViewCell cell;
        // Cells are kept in the order sent. Repeated indexes are not checked, so two cells may
        // share one.
        if (!ReadInt(cells[n], "index", cell.nIndex) || cell.nIndex < 0 || cell.nIndex >= kMaxCells) {
            vecProblem.push_back("cell #" + std::to_string(n) + " has no index from 0 to 63; skipped");
            continue;
        }
        cell.strChannelId = Text(cells[n], "channel");
        if (cell.strChannelId.empty()) {
            vecProblem.push_back("cell " + std::to_string(cell.nIndex) + " names no channel; skipped");
            continue;
        }
        // A missing or out-of-range stream type becomes 1 without a problem being recorded: both 0
        // and 4 read as 1.
        if (!ReadInt(cells[n], "streamType", cell.nStreamType) || cell.nStreamType < 1 || cell.nStreamType > 3)
            cell.nStreamType = 1;
        result.vecCell.push_back(std::move(cell));
    }
    // view is written only on success, so a view without an id leaves the caller's value
    // untouched.
    view = std::move(result);
    return true;
}

// No id is sent, and the folder comes from the argument rather than view.strFolderId. AddViewNode
// reads the id from the answer.
Json::Value CViewDirectory::ViewToJson(const std::string& strFolderId, const View_Node& view)
{
    Json::Value body(Json::objectValue);
    body["folderId"] = strFolderId;
    body["name"] = view.strName;
    body["split"] = view.nSplit;
    Json::Value cells(Json::arrayValue);
    for (const ViewCell& cell : view.vecCell) {
        Json::Value item(Json::objectValue);
        item["index"] = cell.nIndex;
        item["channel"] = cell.strChannelId;
        item["streamType"] = cell.nStreamType;
        cells.append(item);
    }
    body["cells"] = cells;
    return body;
}

int CViewDirectory::GetViewTree(std::vector<ViewTreeNode>& vecRoot)
{
    // Starts as not-logged-in, so a missing session falls through to the cached tree with that
    // code.
    int nResult = Orvex::Platform_NotLoggedIn;
    if (m_pSession) {
        const Orvex::PlatformReply reply = m_pSession->Request("GET", kTreePath);
        std::vector<std::string> vecProblem;
        std::vector<ViewTreeNode> vecTree;
        if (!reply.HasAnswer()) {
            HOST_LOG_ERROR("view tree not fetched: %s", reply.strMessage.c_str());
            nResult = reply.nError;
        } else if (!reply.IsSuccess()) {
            HOST_LOG_ERROR("view tree refused: HTTP %d, code %d, %s", reply.nHttpStatus, reply.GetApiCode(),
                           reply.GetApiDesc().c_str());
            nResult = reply.nHttpStatus == 401 ? Orvex::Platform_NotLoggedIn : Orvex::Platform_BadReply;
        } else if (!TreeFromJson(reply.GetData(), vecTree, vecProblem)) {
            LogProblems("view tree", vecProblem);
            nResult = Orvex::Platform_BadReply;
        } else {
            LogProblems("view tree", vecProblem);
            std::lock_guard<std::mutex> lock(m_mutex);
            // The cache gets a copy, and the caller gets the moved original.
            m_vecLastTree = vecTree;
            vecRoot = std::move(vecTree);
            return Orvex::Platform_Ok;
        }
    }
    // Every failure path hands back the last good tree (empty before the first success) together
    // with the error code.
    std::lock_guard<std::mutex> lock(m_mutex);
    vecRoot = m_vecLastTree;
    return nResult;
}

bool CViewDirectory::GetViewInfoByCode(const std::string& strCode, View_Node& view)
{
    // An empty code is rejected without a request.
    if (!m_pSession || strCode.empty())
        return false;
    // The code travels as one path segment: encoded, so no code can reach another path.
    const std::string strPath = std::string(kViewsPath) + "/" + Orvex::CPlatformSession::PercentEncode(strCode);
    const Orvex::PlatformReply reply = m_pSession->Request("GET", strPath);
    if (!reply.HasAnswer()) {
        HOST_LOG_ERROR("view %s not fetched: %s", strCode.c_str(), reply.strMessage.c_str());
        return false;
    }
    if (!reply.IsSuccess()) {
        // A refusal is logged as info, and any refusal reads as false, just like a missing view.
        HOST_LOG_INFO("view %s not found: HTTP %d, code %d, %s", strCode.c_str(), reply.nHttpStatus, reply.GetApiCode(),
                      reply.GetApiDesc().c_str());
        return false;
    }
    std::vector<std::string> vecProblem;
    // ViewFromJson writes view only when it returns true, so an answer without an id leaves view
    // as the caller passed it.
    const bool bRead = ViewFromJson(reply.GetData(), view, vecProblem);
    LogProblems("view", vecProblem);
    return bRead;
}

int CViewDirectory::AddViewNode(const std::string& strModule, const std::string& strFolderId, View_Node& view)
{
    if (!m_pSession)
        return Orvex::Platform_NotLoggedIn;
    Json::StreamWriterBuilder writer;
    // Empty indentation makes the writer emit compact JSON for the request body.
    writer["indentation"] = "";
    const std::string strBody = Json::writeString(writer, ViewToJson(strFolderId, view));
    const Orvex::PlatformReply reply = m_pSession->Request("POST", kViewsPath, {}, strBody);
    if (!reply.HasAnswer()) {
        HOST_LOG_ERROR("view not saved for module %s: %s", strModule.c_str(), reply.strMessage.c_str());
        return reply.nError;
    }
    if (!reply.IsSuccess()) {
        HOST_LOG_ERROR("view not saved for module %s: HTTP %d, code %d, %s", strModule.c_str(), reply.nHttpStatus,
                       reply.GetApiCode(), reply.GetApiDesc().c_str());
        // The HTTP status, not the API code, picks the result. A 200 with an API code other than
        // 1000 falls to the default as a bad reply.
        switch (reply.nHttpStatus) {
        case 409: return View_NameExists;
        case 404: return View_UnknownFolder;
        case 400: return View_Refused;
        case 401: return Orvex::Platform_NotLoggedIn;
        default: return Orvex::Platform_BadReply;
        }
    }
    const std::string strId = Text(reply.GetData(), "id");
    if (strId.empty()) {
        HOST_LOG_ERROR("view saved for module %s, but the answer names no id", strModule.c_str());
        return Orvex::Platform_BadReply;
    }
    // The ids are set only after the answer names one, so on any failure the caller's view keeps
    // its old values.
    view.strId = strId;
    view.strFolderId = strFolderId;
    HOST_LOG_INFO("view %s saved in folder %s for module %s", strId.c_str(), strFolderId.c_str(), strModule.c_str());
    return Orvex::Platform_Ok;
}

} // namespace Quorin
