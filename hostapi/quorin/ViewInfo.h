#pragma once
#include <string>
#include <vector>

namespace Quorin {

// Kinds of the nodes of the platform's view tree.
enum ViewNodeKind
{
    ViewNode_Folder = 0,
    ViewNode_View = 1
};

// One node of the view tree: a folder with its children in platform order, or a saved view (no children).
struct ViewTreeNode
{
    std::string strId;
    std::string strName;
    int nKind = ViewNode_Folder;
    std::vector<ViewTreeNode> vecChild;

    bool operator==(const ViewTreeNode& other) const
    {
        return strId == other.strId && strName == other.strName && nKind == other.nKind && vecChild == other.vecChild;
    }
};

// One cell of a saved view: the cell index, the channel it shows and the stream type (1 main, 2 sub 1, 3 sub 2).
struct ViewCell
{
    int nIndex = 0;
    std::string strChannelId;
    int nStreamType = 1;

    bool operator==(const ViewCell& other) const
    {
        return nIndex == other.nIndex && strChannelId == other.strChannelId && nStreamType == other.nStreamType;
    }
};

// A saved view: the division of the window and the channel of each cell. strId is empty until the
// platform has stored the view.
struct View_Node
{
    std::string strId;
    std::string strName; // UTF-8
    std::string strFolderId;
    int nSplit = 0; // the window's division
    std::vector<ViewCell> vecCell;
};

// Results of the view operations of the channel directory beyond Orvex::PlatformError.
enum ViewResult
{
    View_NameExists = 1409,    // the folder already holds a view of that name
    View_UnknownFolder = 1404, // the folder is not (or no longer) in the view tree
    View_Refused = 1400        // the platform refused the view as malformed
};

} // namespace Quorin

namespace Lvw {
// The live window speaks of the channel directory's view description under its own namespace.
using View_Node = Quorin::View_Node;
} // namespace Lvw
