/*
 * Starts and stops a cell's local recording, on its preview or, while an instant playback runs, on
 * that playback, and turns the recorder's later results into notices and record catalogue entries.
 * LocalRecord picks the cell and hands it to StartOrStop. StartOrStop either stops a running
 * recording through StopRunning, which also writes the operation log, or checks the right, builds
 * a path with BuildPath and asks the recorder to start. Results arrive afterwards through
 * OnPreviewResult, OnPlaybackRecordStart and OnPlaybackResult: a start result goes to
 * RecordStarted, and a finished file goes to RecordFinished for its catalogue entry and notice.
 */
#include "livevideo/CLiveLocalRecord.h"

#include <QDateTime>

#include "arkiv/CLocalDBManagerExternal.h"
#include "arkiv/CLocalRecordDBExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CLocalRecordRules.h"
#include "livevideo/CCellContext.h"
#include "livevideo/LiveCells.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewParam.h"
#include "quorin/CGroupManagerExternal.h"
#include "revana/CPlaybackExternal.h"
#include "revana/CPlaybackParam.h"
#include "rurav/KvDir.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CRecordConfigExternal.h"
#include "velmo/CErrorCode.h"
#include "velmo/CSmartVideoWnd.h"

// Forwards unchanged to LVW_LOG, so every entry of this file carries the function name given.
#define RECORD_LOG(szFunction, nLevel, ...) LVW_LOG(szFunction, nLevel, __VA_ARGS__)

namespace Lvw {

namespace {

// Levels handed to the log: 4 for progress, 6 for failures.
const int kLogInfo = 4;
const int kLogError = 6;

// The playback is used only when the cell has a playback object, its record says it plays back and
// the playback state is non-zero; in every other case the preview is the recorder.
bool IsRunningPlayback(const WndChannel_Info_t& info)
{
    return info.pPlayback != nullptr && info.IsPlayingBack() && info.pPlayback->GetPlaybackState() != 0;
}

} // namespace

int CLiveLocalRecord::LocalRecord(int nWnd)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    if (pGrid == nullptr)
        return -1;
    // Resolve turns the requested index into a cell; a negative result means no usable cell.
    nWnd = m_context.Resolve(nWnd);
    if (nWnd < 0)
        return -1;
    // The cell is marked selected even when its record then turns out to be missing.
    pGrid->SetWndVideoSelected(nWnd);
    WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;
    const int nRet = StartOrStop(nWnd, *pInfo);
    // Refreshed whatever StartOrStop returned, so the record button follows the cell's actual
    // state.
    pGrid->UpdateToolBar(nWnd);
    return nRet;
}

int CLiveLocalRecord::StartOrStop(int nWnd, WndChannel_Info_t& info)
{
    // Taken before the start request and kept in seconds; StopRunning later reads it back as the
    // start of the operation-log entry.
    const qint64 nNow = QDateTime::currentSecsSinceEpoch();
    const bool bPlayback = IsRunningPlayback(info);
    // This check comes before StopRunning, so in reverse playback a recording can be neither
    // started nor stopped here.
    if (bPlayback && info.pPlayback->IsReversePlayback()) {
        Notify(tr("can't start local record in back playback"));
        return -1;
    }
    Lumora::CPreviewExternal* pPreview = info.pPreview;
    if (!bPlayback) {
        if (pPreview == nullptr)
            return -4;
        const int nState = pPreview->GetVideoState();
        if (nState == Lumora::VideoState_Idle || nState == Lumora::VideoState_Stopped)
            return -4;
    }
    // A running recording makes this a toggle. It is stopped and 0 returned before the right
    // check, so an operator without the right can still stop one.
    if (StopRunning(info, bPlayback))
        return 0;
    // A playback records its playback channel; a preview records the code it was opened with.
    const QString strChannelId = bPlayback ? info.strPlaybackChannelId
                                           : QString::fromStdString(pPreview->GetPreviewCode());
    if (!m_bAllowed) {
        RECORD_LOG("StartOrStop", kLogError, "cell %d: the operator has no local record right", nWnd);
        Notify(tr("No local record right"));
        return -1;
    }
    Lumora::LocalRecordInfo record;
    QString strPath;
    // BuildPath also fills nRecordParam from the settings' minutes per file, which the recorder
    // receives in the same structure.
    if (!BuildPath(strChannelId, strPath, record.nRecordParam)) {
        Notify(tr("Create Record File Failed."));
        return -1;
    }
    record.strFilePath = strPath.toUtf8().toStdString();
    // A return of 0 only means the request was taken; the real start result arrives later and goes
    // to RecordStarted.
    const int nStarted = bPlayback ? info.pPlayback->StartRecord(record) : pPreview->StartRecord(record);
    if (nStarted != 0) {
        // No result follows a refused start: say so now rather than leave the operator waiting.
        RECORD_LOG("StartOrStop", kLogError, "cell %d: the recorder refused %s", nWnd, record.strFilePath.c_str());
        emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Start Record Failed"), nStarted, true, false));
        return -1;
    }
    // Stored on whichever object records, so StopRunning reads it from the same one.
    if (bPlayback)
        info.pPlayback->SetRecordStartTime(nNow);
    else
        pPreview->SetRecordStartTime(nNow);
    RECORD_LOG("StartOrStop", kLogInfo, "cell %d records %s", nWnd, record.strFilePath.c_str());
    return 0;
}

// Returns false when the chosen object is missing or not recording. Otherwise it reads the channel
// and the start time before StopRecord, then logs the span from that start to now.
bool CLiveLocalRecord::StopRunning(WndChannel_Info_t& info, bool bPlayback)
{
    Lumora::CPreviewExternal* pPreview = info.pPreview;
    if (bPlayback ? info.pPlayback == nullptr : pPreview == nullptr)
        return false;
    const bool bRecording = bPlayback ? info.pPlayback->IsRecord() : pPreview->IsRecord();
    if (!bRecording)
        return false;
    const QString strChannelId = bPlayback ? info.strPlaybackChannelId
                                           : QString::fromStdString(pPreview->GetPreviewCode());
    const qint64 nStart = bPlayback ? info.pPlayback->GetRecordStartTime() : pPreview->GetRecordStartTime();
    if (bPlayback)
        info.pPlayback->StopRecord();
    else
        pPreview->StopRecord();
    WriteOperationLog(strChannelId, nStart, QDateTime::currentSecsSinceEpoch());
    return true;
}

// Each kind is checked on its own, so a cell recording both ways has both stopped, the playback
// first.
void CLiveLocalRecord::OnCellClosing(WndChannel_Info_t& info)
{
    // Both can run: a recording of the live stream goes on while the cell shows its recent past.
    if (StopRunning(info, true))
        RECORD_LOG("OnCellClosing", kLogInfo, "cell %d closes: its playback recording is completed", info.nWndIndex);
    if (StopRunning(info, false))
        RECORD_LOG("OnCellClosing", kLogInfo, "cell %d closes: its recording is completed", info.nWndIndex);
}

// When the settings cannot be read, settings keeps its defaults and the path is still built from
// them. Only an empty path fails, and nRecordParam is set even then.
bool CLiveLocalRecord::BuildPath(const QString& strChannelId, QString& strPath, int& nRecordParam) const
{
    Setrix::RecordSettingInfo settings;
    Setrix::CLocalConfigManagerExternal* pConfig = m_context.Services().LocalConfig();
    Setrix::CRecordConfigExternal* pRecordConfig = pConfig ? pConfig->GetRecordConfig() : nullptr;
    if (pRecordConfig == nullptr || pRecordConfig->GetRecordSettingInfo(settings) != 0)
        RECORD_LOG("BuildPath", kLogError, "no record settings: the default folder and naming rule are used");
    const QString strFolder = CLocalRecordRules::DateFolder(QString::fromUtf8(settings.strRecordPath.c_str()),
                                                            RuRAV::KvDir::GetCurrentPath(),
                                                            QDateTime::currentDateTimeUtc().date());
    const QString strName = CLocalRecordRules::FileName(settings.nNameRule, QDateTime::currentDateTime(), strChannelId,
                                                        ChannelName(strChannelId));
    strPath = CLocalRecordRules::FilePath(strFolder, strName);
    nRecordParam = settings.nRecordFileMinutes;
    if (strPath.isEmpty()) {
        RECORD_LOG("BuildPath", kLogError, "no record file inside %s for %s", qPrintable(strFolder),
                   qPrintable(strChannelId));
        return false;
    }
    return true;
}

// Tries a channel with this id first, then a device with the same code. It returns an empty name
// when neither is found.
QString CLiveLocalRecord::ChannelName(const QString& strChannelId) const
{
    Quorin::ChannelInfo channel;
    if (m_context.Services().FindChannel(strChannelId, channel))
        return QString::fromStdString(channel.strName);
    Quorin::DeviceInfo device;
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pGroups && pGroups->GetDevInfoByCode(strChannelId.toStdString(), device))
        return QString::fromStdString(device.strName);
    return QString();
}

// The cell is found by the event's object handle and may be null. A start result is then dropped
// by RecordStarted, and a stop failure is not shown.
void CLiveLocalRecord::OnPreviewResult(const Lumora::CPreviewParam& param)
{
    const int nResult = param.GetEventResult();
    WndChannel_Info_t* pInfo = m_context.ByHandle(param.GetObjectHandle());
    switch (param.GetEventType()) {
    case Lumora::CPreviewParam::Event_RecordStart: RecordStarted(pInfo, nResult); break;
    case Lumora::CPreviewParam::Event_RecordStop:
        if (pInfo != nullptr && nResult != 0)
            emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Stop Record Failed"), nResult, true, false));
        break;
    // A file that cannot be written stops the preview's recording, so the cell does not stay
    // marked as recording.
    case Lumora::CPreviewParam::Event_RecordFileFailed:
        if (pInfo == nullptr)
            break;
        if (pInfo->pPreview)
            pInfo->pPreview->StopRecord();
        emit sgnshowNotify(tr("Create Record File Failed."));
        break;
    // A finished file is catalogued even when no cell matches the handle any more, because its
    // path and channel come from the event itself.
    case Lumora::CPreviewParam::Event_RecordInfo: {
        const Lumora::CPreviewParam::RecordInfo_t& info = param.GetRecordInfo();
        RecordFinished(QString::fromStdString(param.GetCodeId()), QString::fromUtf8(info.strFilePath.c_str()),
                       info.nStartTimeMs, info.nEndTimeMs);
        break;
    }
    // Other events return here, skipping the toolbar refresh below.
    default: return;
    }
    if (pInfo != nullptr && m_context.Grid())
        m_context.Grid()->UpdateToolBar(pInfo->nWndIndex);
}

// The first cell whose playback reports this handle takes the result. A handle that no cell
// matches is ignored.
void CLiveLocalRecord::OnPlaybackRecordStart(int nObjectHandle, int nResult)
{
    for (int nWnd = 0; nWnd < kLiveCellCount; ++nWnd) {
        WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
        if (pInfo && pInfo->pPlayback && pInfo->pPlayback->GetObjectHandle() == nObjectHandle) {
            RecordStarted(pInfo, nResult);
            m_context.Grid()->UpdateToolBar(nWnd);
            return;
        }
    }
}

// Unlike the preview's events, stop and file failures are shown without looking up a cell, and
// nothing is stopped here.
void CLiveLocalRecord::OnPlaybackResult(const Revana::CPlaybackParam& param)
{
    switch (param.GetEventType()) {
    case Revana::CPlaybackParam::Event_RecordStart:
        OnPlaybackRecordStart(param.GetObjectHandle(), param.GetEventResult());
        break;
    case Revana::CPlaybackParam::Event_RecordStop:
        if (param.GetEventResult() != 0)
            emit sgnshowNotify(
                Velmo::CErrorCode::GetErrorCodeInfo(tr("Stop Record Failed"), param.GetEventResult(), true, false));
        break;
    case Revana::CPlaybackParam::Event_RecordFileFailed: emit sgnshowNotify(tr("Create Record File Failed.")); break;
    case Revana::CPlaybackParam::Event_RecordFinish: {
        const Revana::CPlaybackParam::RecordInfo_t& info = param.GetRecordInfo();
        RecordFinished(QString::fromStdString(param.GetChannelId()), QString::fromUtf8(info.strFilePath.c_str()),
                       info.nStartTimeMs, info.nEndTimeMs);
        break;
    }
    default: break;
    }
}

// A null record (no matching cell) drops the result silently. A non-zero result becomes the error
// notice.
void CLiveLocalRecord::RecordStarted(WndChannel_Info_t* pInfo, int nResult)
{
    if (pInfo == nullptr)
        return;
    if (nResult != 0) {
        emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(tr("Start Record Failed"), nResult, true, false));
        return;
    }
    // Kept as local date-time on the record, apart from the recorder's own start time in seconds.
    pInfo->recordStartTime = QDateTime::currentDateTime();
    QString strPlayer;
    if (CLocalRecordRules::DedicatedPlayer(pInfo->nStreamManufacture, strPlayer))
        emit sgnshowNotify(tr("Please use dedicated player of %1 to play!").arg(strPlayer));
}

// Without the database manager, the group manager or a file path, nothing is catalogued and no
// notice is shown.
void CLiveLocalRecord::RecordFinished(const QString& strChannelId, const QString& strFilePath,
                                      unsigned long long nStartMs, unsigned long long nEndMs)
{
    Arkiv::CLocalDBManagerExternal* pDBManager = m_context.Services().LocalDB();
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pDBManager == nullptr || pGroups == nullptr || strFilePath.isEmpty())
        return;
    Arkiv::LocalRecordInfo_t entry;
    Quorin::ChannelInfo channel;
    // An unknown channel is catalogued under its id as code, with no channel name.
    if (m_context.Services().FindChannel(strChannelId, channel)) {
        entry.strChannelCode = channel.strCode;
        entry.strChannelName = channel.strName;
    } else {
        entry.strChannelCode = strChannelId.toStdString();
    }
    Quorin::DeviceInfo device;
    // The device is found by channel id first (true on success). Failing that, it is looked up by
    // the channel's device code (0 on success); that code is empty when the channel was not found.
    if (pGroups->GetDevInfoByChnID(strChannelId.toStdString(), device)
        || pGroups->GetDeviceInfoByDeviceID(channel.strDevCode, device) == 0) {
        entry.strDeviceCode = device.strCode;
        entry.strDeviceName = device.strName;
    }
    QString strDir, strFileName;
    CLocalRecordRules::SplitPath(strFilePath, strDir, strFileName);
    entry.strFileDir = strDir.toUtf8().toStdString();
    entry.strFileName = strFileName.toUtf8().toStdString();
    // Milliseconds are truncated to whole seconds, for example 1500999 ms becomes 1500.
    entry.llStartTime = static_cast<int64_t>(nStartMs / 1000);
    entry.llEndTime = static_cast<int64_t>(nEndMs / 1000);

    Arkiv::CLocalRecordDBExternal* pDB = pDBManager->CreateLocalRecordDB();
    // A failed catalogue entry is only logged; the catalogue object is handed back to the manager
    // in either case.
    if (pDB == nullptr || pDB->AddRecord(entry) != 0)
        RECORD_LOG("RecordFinished", kLogError, "%s is not in the record catalogue", qPrintable(strFilePath));
    pDBManager->DestroyLocalRecordDB(pDB);
    emit sgnShowRecordNotify(tr("Save Record Succeed"), strDir + "/" + strFileName);
}

// The two lookups' results are not checked, so a missing channel or device leaves its part of the
// text empty.
void CLiveLocalRecord::WriteOperationLog(const QString& strChannelId, qint64 nStart, qint64 nEnd) const
{
    Idrel::CUserManagerExternal* pUsers = m_context.Services().Users();
    Quorin::CGroupManagerExternal* pGroups = m_context.Services().Groups();
    if (pUsers == nullptr || pGroups == nullptr)
        return;
    Quorin::ChannelInfo channel;
    m_context.Services().FindChannel(strChannelId, channel);
    Quorin::DeviceInfo device;
    pGroups->GetDevInfoByChnID(strChannelId.toStdString(), device);
    // Joined piece by piece: names from the platform are not scanned for placeholders.
    const QString strText = tr("local record") + "(" + QString::fromStdString(device.strName) + "/"
                            + QString::fromStdString(channel.strName) + ")" + "," + tr("Start Time:")
                            + CLocalRecordRules::LogTime(nStart) + "," + tr("End Time:")
                            + CLocalRecordRules::LogTime(nEnd);
    // The entry goes to the platform's log as type kOperationLogType (17), tagged with the
    // context's module name; a refusal is only logged here.
    if (pUsers->UpdateExternalLog(strText.toUtf8().constData(), kOperationLogType, m_context.ModuleName().toStdString())
        != 0)
        RECORD_LOG("WriteOperationLog", kLogError, "the operation log takes no entry for %s", qPrintable(strChannelId));
}

// Notices of this class go through the cell context; recorder failures go out through
// sgnshowNotify instead.
void CLiveLocalRecord::Notify(const QString& strText) const
{
    m_context.Notice(strText);
}

} // namespace Lvw
