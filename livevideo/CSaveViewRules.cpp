/*
 * Holds the widget-free rules behind saving the live window as a view. FillView turns per-cell
 * records, read through a callback, into view cells. FolderEntries and NameExistsInFolder walk the
 * view tree model recursively, recognising folders by the node-kind role and ids by the node-id
 * role. CheckInput applies the dialog's checks in a fixed order, and MessageOf gives each
 * verdict's text.
 */
#include "livevideo/CSaveViewRules.h"

#include "livevideo/LiveCells.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QRegularExpression>

#include "livevideo/WndChannelInfo.h"
#include "velmo/CViewTreeSortFilterProxyModel.h"

namespace Lvw {

namespace {

const int kMaxCells = kLiveCellCount;

bool IsFolder(const QModelIndex& index)
{
    return index.data(Velmo::ViewTreeRole_NodeKind).toInt() == Quorin::ViewNode_Folder;
}

// Depth-first pre-order: a folder is listed before its children, and non-folder nodes still
// recurse. Each depth level adds two blanks, so depth 2 gives four.
void CollectFolders(const QAbstractItemModel* pModel, const QModelIndex& index, int nDepth,
                    std::vector<CSaveViewRules::FolderEntry>& vecEntry)
{
    if (IsFolder(index))
        vecEntry.push_back({QString(nDepth * 2, QLatin1Char(' ')) + index.data(Qt::DisplayRole).toString(),
                            index.data(Velmo::ViewTreeRole_NodeId).toString()});
    const int nRows = pModel->rowCount(index);
    for (int nRow = 0; nRow < nRows; ++nRow)
        CollectFolders(pModel, pModel->index(nRow, 0, index), nDepth + 1, vecEntry);
}

// Searches every subtree depth first and returns the first folder with the id, or an invalid
// index.
QModelIndex FindFolder(const QAbstractItemModel* pModel, const QModelIndex& parent, const QString& strFolderId)
{
    const int nRows = pModel->rowCount(parent);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QModelIndex index = pModel->index(nRow, 0, parent);
        if (IsFolder(index) && index.data(Velmo::ViewTreeRole_NodeId).toString() == strFolderId)
            return index;
        const QModelIndex found = FindFolder(pModel, index, strFolderId);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

} // namespace

CSaveViewRules::Fill CSaveViewRules::FillView(const RecordOf& recordOf, int nDivision, Quorin::View_Node& view)
{
    view.nSplit = nDivision;
    view.vecCell.clear();
    // The walk stops at the division or at kMaxCells, whichever is smaller.
    for (int nWnd = 0; nWnd < nDivision && nWnd < kMaxCells; ++nWnd) {
        const WndChannel_Info_t* pInfo = recordOf(nWnd);
        // Cells without a record, a preview or a channel are skipped, not treated as failures.
        if (pInfo == nullptr || pInfo->pPreview == nullptr || pInfo->strChannelId.isEmpty())
            continue;
        // The first cell playing a recording ends the fill with Fill_Held; cells collected before
        // it stay in vecCell.
        if (!pInfo->strPlaybackChannelId.isEmpty())
            return Fill_Held;
        Quorin::ViewCell cell;
        cell.nIndex = nWnd;
        cell.strChannelId = pInfo->strChannelId.toStdString();
        // For example, type 0 or 4 becomes 1, while type 2 is kept.
        cell.nStreamType = pInfo->nStreamType >= 1 && pInfo->nStreamType <= 3 ? pInfo->nStreamType : 1;
        view.vecCell.push_back(cell);
    }
    // A fill with no cell reports Fill_Empty even though nSplit was already set.
    return view.vecCell.empty() ? Fill_Empty : Fill_Ok;
}

std::vector<CSaveViewRules::FolderEntry> CSaveViewRules::FolderEntries(const QAbstractItemModel* pModel)
{
    std::vector<FolderEntry> vecEntry;
    // Only the first top-level row is walked; any other top-level rows are never listed.
    if (pModel == nullptr || pModel->rowCount() == 0)
        return vecEntry;
    CollectFolders(pModel, pModel->index(0, 0), 0, vecEntry);
    return vecEntry;
}

bool CSaveViewRules::NameExistsInFolder(const QAbstractItemModel* pModel, const QString& strFolderId,
                                        const QString& strName)
{
    if (pModel == nullptr || strFolderId.isEmpty())
        return false;
    // The folder may lie anywhere in the tree, but only its direct children are compared, so views
    // in its subfolders do not clash.
    const QModelIndex folder = FindFolder(pModel, QModelIndex(), strFolderId);
    if (!folder.isValid())
        return false;
    const int nRows = pModel->rowCount(folder);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QModelIndex child = pModel->index(nRow, 0, folder);
        // Only view nodes count, and QString comparison is case-sensitive, so "View" and "view" do
        // not clash.
        if (child.data(Velmo::ViewTreeRole_NodeKind).toInt() == Quorin::ViewNode_View
            && child.data(Qt::DisplayRole).toString() == strName)
            return true;
    }
    return false;
}

CSaveViewRules::Check CSaveViewRules::CheckInput(const QString& strName, const QString& strFolderId, bool bUnique)
{
    // Built once; it matches any single backslash, percent sign, double quote, ampersand,
    // less-than sign, greater-than sign or apostrophe.
    static const QRegularExpression reForbidden(QStringLiteral("[\\\\%\"&<>']"));
    if (strName.isEmpty())
        return Check_NameEmpty;
    if (strFolderId.isEmpty())
        return Check_FolderEmpty;
    if (strName.contains(reForbidden))
        return Check_Forbidden;
    if (!bUnique)
        return Check_NotUnique;
    // size counts UTF-16 code units: 20 Latin letters pass and 21 fail.
    if (strName.size() > kMaxNameLength)
        return Check_TooLong;
    return Check_Ok;
}

QString CSaveViewRules::MessageOf(Check eCheck)
{
    switch (eCheck) {
    case Check_Ok: return QString();
    case Check_NameEmpty: return QCoreApplication::translate("CSaveTaskDlg", "The view name can not be null.");
    case Check_FolderEmpty: return QCoreApplication::translate("CSaveTaskDlg", "The folder can not be null!");
    case Check_Forbidden: return QCoreApplication::translate("CSaveTaskDlg", "\"&<>' is forbidden!");
    case Check_NotUnique: return QCoreApplication::translate("CSaveTaskDlg", "The view name has been exist.");
    case Check_TooLong: return QCoreApplication::translate("CSaveTaskDlg", "View name can not longer than 20!");
    }
    return QString();
}

QString CSaveViewRules::WithoutLineBreaks(const QString& strText)
{
    QString strOut = strText;
    // CR LF is replaced first so it becomes one blank, not two; for example "a\r\nb" gives "a b".
    strOut.replace(QLatin1String("\r\n"), QLatin1String(" "));
    strOut.replace(QLatin1Char('\n'), QLatin1Char(' '));
    strOut.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return strOut;
}

} // namespace Lvw
