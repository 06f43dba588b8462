/*
 * Tracks the video locks of the live cells. ToggleLockVideo asks a cell's preview to lock or
 * unlock its channel. The platform's answers arrive through OnLockResult or OnVideoLockResult and
 * set bLocked on every cell showing that channel. A lock notice closes those cells through the
 * close callback supplied at construction. The stream-listener hooks release the platform lock
 * when the departing cell is the only one still marked locked for its channel. Cells are found
 * through the shared cell context, either by index from 0 to kLiveCellCount-1 or by object handle.
 */
#include "livevideo/CCellVideoLock.h"

#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/LiveLog.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "quorin/DeviceInfo.h"
#include "velmo/CErrorCode.h"
#include "velmo/CSmartVideoWnd.h"

#define LOCK_LOG(nLevel, ...) LVW_LOG("Lvw::CCellVideoLock", nLevel, __VA_ARGS__)

namespace Lvw {

namespace {
const int kLogInfo = LiveLogInfo;
} // namespace

CCellVideoLock::CCellVideoLock(const CCellContext& context, CloseCell fnCloseCell, QObject* pParent)
    : QObject(pParent)
    , m_context(context)
    , m_fnCloseCell(std::move(fnCloseCell))
{
}

void CCellVideoLock::OnStreamLost(WndChannel_Info_t& info)
{
    UnlockVideoIfLast(info.strChannelId);
}

void CCellVideoLock::OnCellClosing(WndChannel_Info_t& info)
{
    // The channel's lock goes with the last cell that holds it.
    if (info.bLocked)
        UnlockVideoIfLast(info.strChannelId);
}

int CCellVideoLock::ToggleLockVideo(int nWnd)
{
    // -1 resolves to the cell under the pointer; a negative result means there is no such cell.
    nWnd = m_context.ResolvePointed(nWnd);
    if (nWnd < 0)
        return -1;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -1;
    const int nState = pInfo->pPreview->GetVideoState();
    // A lock request is sent only for a stream that is neither idle nor stopped.
    if (nState == Lumora::VideoState_Idle || nState == Lumora::VideoState_Stopped)
        return -1;
    // The request is the opposite of the cell's current mark. bLocked itself changes only when a
    // successful answer arrives.
    return pInfo->pPreview->LockVideo(!pInfo->bLocked);
}

void CCellVideoLock::UnlockVideoIfLast(const QString& strChannelId)
{
    if (strChannelId.isEmpty())
        return;
    WndChannel_Info_t* pLast = nullptr;
    int nLocked = 0;
    // The count includes the cell that is closing or lost, so 1 means it is the last. With two
    // cells showing the channel locked, nothing is released.
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        if (pInfo != nullptr && pInfo->bLocked && pInfo->strChannelId == strChannelId) {
            ++nLocked;
            pLast = pInfo;
        }
    }
    if (nLocked == 1 && pLast->pPreview != nullptr)
        pLast->pPreview->LockVideo(false);
}

void CCellVideoLock::OnLockResult(int nResult, int nObjectHandle, const QString& strCodeId, int nParam)
{
    if (nResult == 0) {
        // On success every cell showing the channel is marked, not only the one that asked,
        // because the lock belongs to the channel.
        MarkCells(strCodeId, nParam == Param_Lock);
        return;
    }
    // A failure is reported only while some cell still holds this handle and a preview; otherwise
    // it is only logged.
    const WndChannel_Info_t* pInfo = m_context.ByHandle(nObjectHandle);
    if (pInfo == nullptr || pInfo->pPreview == nullptr) {
        LOCK_LOG(kLogInfo, "lock result %d of channel %s for handle %d, which no cell has", nResult,
                 strCodeId.toUtf8().constData(), nObjectHandle);
        return;
    }
    const QString strName = ChannelName(pInfo->strChannelId);
    QString strText;
    if (nParam == Param_Lock)
        strText = tr("Camera [%1] Lock video failed").arg(strName);
    else if (nParam == Param_Unlock)
        strText = tr("Camera [%1] Unlock video failed").arg(strName);
    // Any nParam other than 1 or 2 yields no text and therefore no notification.
    if (strText.isEmpty())
        return;
    strText = Velmo::CErrorCode::GetErrorCodeInfo(strText, nResult);
    // An empty text returned by the error-code lookup means nothing is shown.
    if (!strText.isEmpty())
        emit sgnshowNotify(strText);
}

void CCellVideoLock::OnLockedNotify(int nObjectHandle, const QString& strCodeId, int nParam)
{
    if (nParam != Param_Lock) {
        LOCK_LOG(kLogInfo, "locked notice of channel %s (handle %d) with parameter %d ignored",
                 strCodeId.toUtf8().constData(), nObjectHandle, nParam);
        return;
    }
    // The notice appears only if at least one closed cell had a stream; cells without a preview
    // are closed silently.
    if (CloseCells(strCodeId) > 0)
        emit sgnshowNotify(tr("Camera [%1] has been locked!").arg(ChannelName(strCodeId)));
}

void CCellVideoLock::OnVideoLockResult(int nResult, const QString& strCameraId, bool bLock)
{
    if (nResult != 0) {
        emit sgnLockVideoFailed(strCameraId);
        return;
    }
    if (bLock)
        MarkCells(strCameraId, true);
}

void CCellVideoLock::OnVideoLockedNotify(const QString& strCameraId, bool bLock)
{
    if (bLock)
        emit sgnLockVideoNotify(strCameraId);
    // Cells are closed whether bLock is true or false; only the signal depends on it.
    CloseCells(strCameraId);
}

void CCellVideoLock::MarkCells(const QString& strChannelId, bool bLocked)
{
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        if (pInfo != nullptr && pInfo->strChannelId == strChannelId)
            pInfo->bLocked = bLocked;
    }
}

int CCellVideoLock::CloseCells(const QString& strChannelId)
{
    int nClosed = 0;
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        // An empty channel id matches no cell, so a call with an empty id closes nothing and
        // returns 0.
        if (pInfo == nullptr || strChannelId.isEmpty() || pInfo->strChannelId != strChannelId)
            continue;
        // The count is taken before closing, and it is returned even when no close callback is
        // set.
        if (pInfo->pPreview != nullptr)
            ++nClosed;
        if (m_fnCloseCell)
            m_fnCloseCell(nWnd);
    }
    return nClosed;
}

QString CCellVideoLock::ChannelName(const QString& strChannelId) const
{
    Quorin::ChannelInfo channel;
    // An unknown channel gives an empty name, so the notice reads "Camera []".
    return m_context.Services().FindChannel(strChannelId, channel) ? QString::fromStdString(channel.strName)
                                                                   : QString();
}

} // namespace Lvw
