#pragma once
#include <map>
#include <string>
#include <vector>

namespace Lvw {

// One cell of a tour step that changes its channel (tour event 1): the cell, the channel it showed and
// the channel it shows now with its stream type.
struct Change_WndInfo_t
{
    int nWnd = -1;
    std::string strOldChannelId;
    std::string strNewChannelId;
    int nStreamType = 1;
};

} // namespace Lvw

namespace Lumora {

// The channel a tour puts into one cell.
struct TourCell_t
{
    std::string strChannelId;
    int nStreamType = 1; // 1 main, 2 sub stream 1, 3 sub stream 2
};

// A channel tour: the cells to fill, the channels to rotate through them, and the two values of
// CPreviewTourExternal::SetVideoGroup.
struct VideoGroup
{
    std::vector<int> vecWnd;
    std::vector<std::string> vecChannelId;
    int nValueA = 0;
    int nValueB = 0;
};

// One saved view as a view tour shows it: its code, its division and the channel of each cell.
struct TourView_t
{
    std::string strCode;
    std::string strName;
    int nSplit = 1;
    std::map<int, TourCell_t> mapCell;
};

// A view tour: the views in the order they are shown and the value of CPreviewTourExternal::SetViewGroup.
struct ViewGroup
{
    std::vector<TourView_t> vecView;
    int nValue = 0;
};

} // namespace Lumora
