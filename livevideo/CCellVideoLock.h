#pragma once
#include <functional>

#include <QObject>
#include <QString>

#include "livevideo/ICellStreamListener.h"

namespace Lvw {

class CCellContext;

// The video lock of the live window's channels: this client locks a channel's video on the platform (so
// that other users cannot watch it) through a cell's preview, keeps the lock while any of its cells shows
// the channel locked and releases it with the last of them; the platform's answers and its notice that
// another user locked a channel arrive as preview events 17 and 18 and become cell marks, closed cells and
// the window's notifications.
//
// A lock goes with the last cell that shows it: a closing cell and a lost stream release it when no other
// cell shows the channel locked.
//
// GUI thread only (the events reach it queued).
class CCellVideoLock : public QObject, public ICellStreamListener
{
    Q_OBJECT
public:
    // Parameter of the lock events.
    enum Param_e
    {
        Param_Lock = 1,
        Param_Unlock = 2
    };

    // fnCloseCell closes a cell as the window's close does.
    using CloseCell = std::function<void(int nWnd)>;
    CCellVideoLock(const CCellContext& context, CloseCell fnCloseCell, QObject* pParent = nullptr);

    // Locks the channel of cell nWnd (-1: the cell under the pointer), or unlocks it when the cell shows it
    // locked. The host's result (0: the request is on its way, its answer follows as event 17); -1 for a
    // cell outside 0 to 63, without a record or without an open stream.
    int ToggleLockVideo(int nWnd);
    // Releases the channel's lock when exactly one cell shows it locked (the one about to close or lost).
    void UnlockVideoIfLast(const QString& strChannelId);

    // Event 17: the platform's answer to a lock (nParam 1) or unlock (2) of the channel strCodeId.
    void OnLockResult(int nResult, int nObjectHandle, const QString& strCodeId, int nParam);
    // Event 18: another user locked the channel strCodeId (nParam 1): every cell showing it is closed, with
    // one notification.
    void OnLockedNotify(int nObjectHandle, const QString& strCodeId, int nParam);

    // The same for callers that report by channel: a lock result marks the cells or reports the failure
    // (sgnLockVideoFailed); a locked channel is reported (sgnLockVideoNotify) and its cells closed.
    void OnVideoLockResult(int nResult, const QString& strCameraId, bool bLock);
    void OnVideoLockedNotify(const QString& strCameraId, bool bLock);

    void OnStreamLost(WndChannel_Info_t& info) override;
    void OnCellClosing(WndChannel_Info_t& info) override;

signals:
    void sgnshowNotify(QString strText);
    void sgnLockVideoFailed(QString strCameraID);
    void sgnLockVideoNotify(QString strCameraID);

private:
    // Sets bLocked of every cell that shows the channel.
    void MarkCells(const QString& strChannelId, bool bLocked);
    // Closes every cell that shows the channel; how many of them had a stream.
    int CloseCells(const QString& strChannelId);
    QString ChannelName(const QString& strChannelId) const;

    const CCellContext& m_context;
    CloseCell m_fnCloseCell;
};

} // namespace Lvw
