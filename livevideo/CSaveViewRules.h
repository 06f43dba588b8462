#pragma once
#include <functional>
#include <vector>

#include <QString>

#include "quorin/ViewInfo.h"

class QAbstractItemModel;

namespace Lvw {

struct WndChannel_Info_t;

// The rules of saving the live window as a view, without widgets: what the window's cells make of a view,
// the folder list the dialog offers from the view tree model (roles 756 kind, 757 id), the checks of the
// entered name, and line breaks in a typed or pasted name.
// Thread: any (the model functions on the model's thread).
class CSaveViewRules
{
public:
    // The first failing check of the dialog, in the order they are made.
    enum Check
    {
        Check_Ok = 0,
        Check_NameEmpty,
        Check_FolderEmpty,
        Check_Forbidden,
        Check_NotUnique,
        Check_TooLong,
    };
    static constexpr int kMaxNameLength = 20; // UTF-16 code units, after trimming

    // What FillView made of the window.
    enum Fill
    {
        Fill_Ok = 0,
        Fill_Held, // a cell shows something a view cannot hold (a recording played back)
        Fill_Empty // no cell shows a live stream: there is nothing to save
    };

    struct FolderEntry
    {
        QString strText; // the folder's name after two blanks per depth level
        QString strId;
    };

    using RecordOf = std::function<const WndChannel_Info_t*(int nWnd)>;
    // The view of the cells 0 .. nDivision-1 that show a live stream: index, channel and stream type (a
    // type outside 1 to 3 is saved as the main stream); nSplit is the division. The name is left alone.
    static Fill FillView(const RecordOf& recordOf, int nDivision, Quorin::View_Node& view);

    // The folders under the model's first top-level item (that item included), depth first, in model order.
    // Items of other kinds are not listed but their children are. Null or empty model: none.
    static std::vector<FolderEntry> FolderEntries(const QAbstractItemModel* pModel);
    // The folder strFolderId of the model holds a saved view named strName (exact match).
    static bool NameExistsInFolder(const QAbstractItemModel* pModel, const QString& strFolderId,
                                   const QString& strName);

    // strName is the trimmed name; bUnique whether no view of the folder bears it.
    static Check CheckInput(const QString& strName, const QString& strFolderId, bool bUnique);
    // The operator's message for a failed check (empty for Check_Ok), translated in the dialog's context.
    static QString MessageOf(Check eCheck);
    // Every line break (CR LF, LF or CR) replaced by one blank.
    static QString WithoutLineBreaks(const QString& strText);
};

} // namespace Lvw
