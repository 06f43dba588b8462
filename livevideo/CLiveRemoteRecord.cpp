/*
 * Starts or stops recording on the device of a cell's channel through the device-function service,
 * and keeps the process-wide play bookkeeping in step with those requests and their results.
 * RemoteRecord reads the channel's recording mark to decide between a start and a stop, sends the
 * request and adds a matching pending mark. OnResult later removes that pending mark and sets or
 * clears the recording mark from the service's answer. The cell listener hooks send closing, lost
 * and replaced streams to StopIfNoLongerWatched, which stops a device recording once no other
 * preview of the channel is counted.
 */
#include "livevideo/CLiveRemoteRecord.h"

#include <QCoreApplication>

#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "lumora/CPreviewExternal.h"
#include "mekan/CDeviceFunctionExternal.h"
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "mekan/CDeviceFunctionParam.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartVideoWnd.h"

// Every message of this file is logged at the error level.
#define REMOTE_LOG(szFunction, ...) LVW_LOG(szFunction, LiveLogError, __VA_ARGS__)

namespace Lvw {

namespace {

// Pending marks go through the same stream-type argument of the bookkeeping as real stream types,
// so a channel's outstanding start or stop is counted next to them.
const int kStartPending = Velmo::CGlobalPlayInfo::kRemoteRecordStartPending;
const int kStopPending = Velmo::CGlobalPlayInfo::kRemoteRecordStopPending;

// One shared instance, so cells of other windows see the same recording and pending marks.
Velmo::CGlobalPlayInfo& PlayInfo()
{
    return RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
}

} // namespace

int CLiveRemoteRecord::RemoteRecord(int nWnd, int nDuration, const QString& strText)
{
    if (m_context.Grid() == nullptr)
        return -1;
    // A negative result means no usable cell, and the call is rejected with -1.
    nWnd = m_context.Resolve(nWnd);
    if (nWnd < 0)
        return -1;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr || pInfo->pPreview == nullptr)
        return -4;
    const int nState = pInfo->pPreview->GetVideoState();
    // A stream that is idle or stopped cannot start or stop a device recording.
    if (nState == Lumora::VideoState_Idle || nState == Lumora::VideoState_Stopped)
        return -1;
    Mekan::CDeviceFunctionManagerExternal* pManager = m_context.Services().DeviceFunction();
    Mekan::CDeviceFunctionExternal* pFunction = pManager ? pManager->GetDeviceFunctionExternal() : nullptr;
    // Without the service nothing is sent, and 0 is still returned after the log line.
    if (pFunction == nullptr) {
        REMOTE_LOG("RemoteRecord", "cell %d: no device-function service", nWnd);
        return 0;
    }
    const QString& strChannel = pInfo->strChannelId;
    const std::string strModule = m_context.ModuleName().toStdString();
    // The recording mark decides the direction, so repeated calls toggle: an unmarked stream type
    // gets a start, a marked one gets a stop. The pending mark added right after the request lets
    // OnResult match the answer.
    if (!PlayInfo().IsRemoteRecord(strChannel, pInfo->nStreamType)) {
        pFunction->StartRecord(strChannel.toStdString(), pInfo->nStreamType, nDuration, strText.toStdString(),
                               strModule);
        PlayInfo().IncreaseRemoteRecord(strChannel, kStartPending);
    } else {
        pFunction->StopRecord(strChannel.toStdString(), pInfo->nStreamType, false, strModule);
        PlayInfo().IncreaseRemoteRecord(strChannel, kStopPending);
    }
    return 0;
}

// Runs after the cell's preview count was given back, so IsRunningPreview answers only for other
// cells that still preview the counted name.
void CLiveRemoteRecord::StopIfNoLongerWatched(const WndChannel_Info_t& info, const QString& strCountedName)
{
    // Nothing is done for an empty channel, a channel still previewed elsewhere, or a stream type
    // the device does not record.
    if (info.strChannelId.isEmpty() || PlayInfo().IsRunningPreview(strCountedName, 0)
        || !PlayInfo().IsRemoteRecord(info.strChannelId, info.nStreamType))
        return;
    Mekan::CDeviceFunctionManagerExternal* pManager = m_context.Services().DeviceFunction();
    Mekan::CDeviceFunctionExternal* pFunction = pManager ? pManager->GetDeviceFunctionExternal() : nullptr;
    if (pFunction == nullptr)
        return;
    pFunction->StopRecord(m_context.ModuleName().toStdString(), info.strChannelId.toStdString(), info.nStreamType, 0);
    // Marked pending like a stop from RemoteRecord, so OnResult clears it when the answer comes.
    PlayInfo().IncreaseRemoteRecord(info.strChannelId, kStopPending);
}

void CLiveRemoteRecord::OnResult(const Mekan::CDeviceFunctionParam& param)
{
    const QString strChannel = QString::fromStdString(param.GetChannelId());
    const int nResult = param.GetEventResult();
    const int nStreamType = param.GetStreamType();
    if (param.GetEventType() == Mekan::CDeviceFunctionParam::kEventRecordStart) {
        // The pending mark is dropped only when one is present; the outcome below is applied
        // either way.
        if (PlayInfo().IsRemoteRecord(strChannel, kStartPending))
            PlayInfo().DecreaseRemoteRecord(strChannel, kStartPending);
        // A failed start leaves the stream type unmarked, so the next RemoteRecord call tries a
        // start again.
        if (nResult != 0) {
            Notify(Velmo::CErrorCode::GetErrorCodeInfo(
                QCoreApplication::translate("Lvw::CLiveRemoteRecord", "Start Remote Record Failed"), nResult, true,
                false));
            return;
        }
        PlayInfo().IncreaseRemoteRecord(strChannel, nStreamType);
        Notify(QCoreApplication::translate("Lvw::CLiveRemoteRecord", "Start Remote Record"));
    } else if (param.GetEventType() == Mekan::CDeviceFunctionParam::kEventRecordStop) {
        if (PlayInfo().IsRemoteRecord(strChannel, kStopPending))
            PlayInfo().DecreaseRemoteRecord(strChannel, kStopPending);
        if (nResult != 0) {
            Notify(Velmo::CErrorCode::GetErrorCodeInfo(
                QCoreApplication::translate("Lvw::CLiveRemoteRecord", "Stop Remote Record Failed"), nResult, true,
                false));
            // A stop refused because the device is not recording still clears the recording mark,
            // so the bookkeeping follows the device and the next call sends a start.
            if (nResult == Mekan::CDeviceFunctionParam::kResultNotRecording)
                PlayInfo().DecreaseRemoteRecord(strChannel, nStreamType);
            return;
        }
        PlayInfo().DecreaseRemoteRecord(strChannel, nStreamType);
        Notify(QCoreApplication::translate("Lvw::CLiveRemoteRecord", "Stop Remote Record"));
    }
}

void CLiveRemoteRecord::Notify(const QString& strText) const
{
    m_context.Notice(strText);
}

void CLiveRemoteRecord::OnCellClosing(WndChannel_Info_t& info)
{
    // A cell without a preview showed no stream, so there is nothing to stop.
    if (info.pPreview != nullptr)
        StopIfNoLongerWatched(info, info.NameForCount());
}

} // namespace Lvw
