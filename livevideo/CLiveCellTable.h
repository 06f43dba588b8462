#pragma once
#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "livevideo/WndChannelInfo.h"

namespace Lvw {

// Lookups over the live window's cell records: by cell, by the handle a preview reports, by channel and by
// device. The records stay where the play window keeps them; the table reads them through the accessor it
// is given and owns nothing. Every search runs over cells 0 .. nCellCount-1 in index order, so that the
// first match is the lowest cell.
//
// Thread: GUI thread only, as the records are.
class CLiveCellTable
{
public:
    using RecordOf = std::function<WndChannel_Info_t*(int nWnd)>;
    CLiveCellTable(RecordOf recordOf, int nCellCount);

    // The record of a cell, or null (also for a cell index outside the table).
    WndChannel_Info_t* Cell(int nWnd) const;
    // The record whose preview reports this handle now, or null.
    WndChannel_Info_t* ByPreviewHandle(int nObjectHandle) const;
    // The record in use whose stored handle is this one, or null.
    WndChannel_Info_t* ByStoredHandle(int nObjectHandle) const;
    // Some cell other than nExceptWnd shows a stream of the channel.
    bool AnyOtherShows(const QString& strChannelId, int nExceptWnd) const;
    // Some cell has a stream.
    bool AnyInUse() const;
    // Cells opened by channel id alone whose device (bDevices) or channel is in listId; the channel of a cell
    // playing back is its playback channel. The device id is the one kept at opening.
    QList<int> CellsOfRemoved(const QStringList& listId, bool bDevices) const;
    // Cells with a lost stream (not opened by channel id alone) of the device strDeviceId; ownerOf gives a
    // channel's device now, and the device kept at opening stands in when it gives none.
    QList<int> LostCellsOfDevice(const QString& strDeviceId,
                                 const std::function<QString(const QString&)>& ownerOf) const;

private:
    RecordOf m_recordOf;
    int m_nCellCount;
};

} // namespace Lvw
