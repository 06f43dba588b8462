/*
 * Searches over the grid's cell records, which the RecordOf callback supplies by index, walking
 * cells 0 up to the count. The single lookups return the first matching cell, and the list
 * searches collect every match in index order. The handle lookups and the in-use checks count a
 * cell only when it has a preview, while the two list searches go by the ids stored in the record.
 */
#include "livevideo/CLiveCellTable.h"

#include <utility>

#include "lumora/CPreviewExternal.h"

namespace Lvw {

namespace {
// Stream state of a cell whose stream was lost.
const int kStreamStateLost = 2;
} // namespace

CLiveCellTable::CLiveCellTable(RecordOf recordOf, int nCellCount)
    : m_recordOf(std::move(recordOf))
    , m_nCellCount(nCellCount)
{
}

WndChannel_Info_t* CLiveCellTable::Cell(int nWnd) const
{
    // An index out of range or a missing callback gives null, which is why every loop below skips
    // null records.
    if (nWnd < 0 || nWnd >= m_nCellCount || !m_recordOf)
        return nullptr;
    return m_recordOf(nWnd);
}

WndChannel_Info_t* CLiveCellTable::ByPreviewHandle(int nObjectHandle) const
{
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = Cell(nWnd);
        // Matches the preview's current handle, while ByStoredHandle matches the handle kept in
        // the record.
        if (pInfo && pInfo->pPreview && pInfo->pPreview->GetObjectHandle() == nObjectHandle)
            return pInfo;
    }
    return nullptr;
}

WndChannel_Info_t* CLiveCellTable::ByStoredHandle(int nObjectHandle) const
{
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = Cell(nWnd);
        if (pInfo && pInfo->pPreview && pInfo->nObjectHandle == nObjectHandle)
            return pInfo;
    }
    return nullptr;
}

bool CLiveCellTable::AnyOtherShows(const QString& strChannelId, int nExceptWnd) const
{
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = Cell(nWnd);
        // The cell nExceptWnd is left out; an index outside the grid leaves no cell out.
        if (nWnd != nExceptWnd && pInfo && pInfo->pPreview && pInfo->strChannelId == strChannelId)
            return true;
    }
    return false;
}

bool CLiveCellTable::AnyInUse() const
{
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = Cell(nWnd);
        if (pInfo && pInfo->pPreview)
            return true;
    }
    return false;
}

QList<int> CLiveCellTable::CellsOfRemoved(const QStringList& listId, bool bDevices) const
{
    QList<int> listCells;
    if (listId.isEmpty())
        return listCells;
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = Cell(nWnd);
        if (pInfo == nullptr || !pInfo->bByChannelId)
            continue;
        // An empty live channel id falls back to the playback channel id.
        const QString strChannelId = pInfo->strChannelId.isEmpty() ? pInfo->strPlaybackChannelId : pInfo->strChannelId;
        // A removed device may already be gone from the directory: its id was kept at opening.
        const QString strId = bDevices ? pInfo->strDeviceId : strChannelId;
        // Cells not opened by channel id, and those whose chosen id is empty, never match.
        if (!strId.isEmpty() && listId.contains(strId))
            listCells.append(nWnd);
    }
    return listCells;
}

QList<int> CLiveCellTable::LostCellsOfDevice(const QString& strDeviceId,
                                             const std::function<QString(const QString&)>& ownerOf) const
{
    QList<int> listCells;
    for (int nWnd = 0; nWnd < m_nCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = Cell(nWnd);
        // Only lost cells that have a live channel id and were not opened by channel id count
        // here.
        if (pInfo == nullptr || pInfo->strChannelId.isEmpty() || pInfo->nStreamState != kStreamStateLost
            || pInfo->bByChannelId)
            continue;
        const QString strOwner = ownerOf ? ownerOf(pInfo->strChannelId) : QString();
        // The owner reported by ownerOf wins; when it is empty or there is no callback, the device
        // id stored in the record decides.
        if ((strOwner.isEmpty() ? pInfo->strDeviceId : strOwner) == strDeviceId)
            listCells.append(nWnd);
    }
    return listCells;
}

} // namespace Lvw
