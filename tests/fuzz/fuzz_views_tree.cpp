// The platform's views tree and one view, as an answer body on arbitrary input: never an exception, and the
// tree kept is cut at its depth and node limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orvex/PlatformReply.h"
#include "quorin/CViewDirectory.h"

using Quorin::CViewDirectory;
using Quorin::View_Node;
using Quorin::ViewCell;
using Quorin::ViewTreeNode;

namespace {

size_t CountNodes(const std::vector<ViewTreeNode>& vecNode, int nDepth)
{
    if (nDepth > CViewDirectory::kMaxDepth)
        __builtin_trap();
    size_t nCount = vecNode.size();
    for (const ViewTreeNode& node : vecNode)
        nCount += CountNodes(node.vecChild, nDepth + 1);
    return nCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Orvex::PlatformReply reply;
    reply.nHttpStatus = 200;
    reply.strBody.assign(reinterpret_cast<const char*>(pData), nSize);
    reply.ReadBody();
    std::vector<ViewTreeNode> vecRoot;
    std::vector<std::string> vecProblem;
    CViewDirectory::TreeFromJson(reply.GetData(), vecRoot, vecProblem);
    if (CountNodes(vecRoot, 1) > CViewDirectory::kMaxNodes)
        __builtin_trap();
    View_Node view;
    if (CViewDirectory::ViewFromJson(reply.GetData(), view, vecProblem)) {
        for (const ViewCell& cell : view.vecCell) {
            if (cell.nIndex < 0 || cell.nIndex >= CViewDirectory::kMaxCells || cell.nStreamType < 1
                || cell.nStreamType > 3)
                __builtin_trap();
        }
    }
    return 0;
}
