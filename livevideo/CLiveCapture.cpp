/*
 * Snapshot requests and their answers for the live grid. CapturePicture and ContinueCapture first
 * pass Check, which resolves and selects the cell and refuses fisheye cells and streams that are
 * not running. They then ask the cell's playback through CapturePlayback, or its preview with the
 * folder and name from Destination. The answer arrives later in OnCaptureResult, which turns the
 * picture's flags into plugin events through Post or into signals. The frame time kept by
 * CapturePicture goes into the upload event's JSON.
 */
#include "livevideo/CLiveCapture.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "livevideo/CCellContext.h"
#include "livevideo/WndChannelInfo.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/PreviewTypes.h"
#include "revana/CPlaybackExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "setrix/CPicAccessConfigExternal.h"
#include "velmo/CErrorCode.h"
#include "velmo/CGlobalInfo.h"
#include "velmo/CSmartVideoWnd.h"
#include "velmo/CUIPluginMessage.h"

// Every capture message is logged at error level.
#define CAPTURE_LOG(szFunction, ...) LVW_LOG(szFunction, LiveLogError, __VA_ARGS__)

namespace Lvw {

namespace {

QString Quoted(const QString& strText)
{
    // A one-element array gives the JSON escaping of the text: strip the brackets.
    const QString strArray = QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact));
    // The compact array of a"b is ["a\"b"]; cutting its first and last character leaves the quoted
    // and escaped "a\"b".
    return strArray.mid(1, strArray.size() - 2);
}

} // namespace

int CLiveCapture::Check(int& nWnd, const QString& strFailure)
{
    Velmo::CSmartVideoWnd* pGrid = m_context.Grid();
    if (m_context.Services().Groups() == nullptr || pGrid == nullptr)
        return -1;
    // nWnd is a reference, so the callers carry on with the resolved cell index.
    nWnd = m_context.Resolve(nWnd);
    if (nWnd < 0)
        return -1;
    // The cell is selected before the remaining checks, so it stays selected even when one of them
    // refuses.
    pGrid->SetWndVideoSelected(nWnd);
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo == nullptr)
        return -4;
    QString strWhy;
    // An open fisheye correction is reported ahead of a set mount mode; either one refuses with a
    // notification.
    if (pInfo->bFishOpen)
        strWhy = tr("FishEye unsupported snapshot");
    else if (pInfo->nFishMountMode != 0)
        strWhy = tr("Install mode unsupported snapshot");
    if (!strWhy.isEmpty()) {
        // The text reads as the failure, a colon, a space, then the reason.
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(strFailure + ":" + " " + strWhy);
        return -1;
    }
    if (pInfo->IsPlayingBack()) {
        // Pictures of a cell playing a recording back are taken by its playback.
        if (pInfo->pPlayback != nullptr && pInfo->pPlayback->GetPlaybackState() != 0)
            return 0;
        CAPTURE_LOG("Check", "live cell %d plays back channel %s, which is not running: no snapshot", nWnd,
                    qPrintable(pInfo->strPlaybackChannelId));
        return -1;
    }
    // A live cell needs a preview that is in the playing state.
    if (pInfo->pPreview == nullptr || pInfo->pPreview->GetVideoState() != Lumora::VideoState_Playing)
        return -1;
    return 0;
}

void CLiveCapture::Destination(const QString& strChannelId, const QString& strChannelName, QString& strFolder,
                               QString& strName) const
{
    strFolder.clear();
    // Without picture settings the folder stays empty and the name is the channel id.
    strName = strChannelId;
    Setrix::CLocalConfigManagerExternal* pConfig = m_context.Services().LocalConfig();
    Setrix::CPicAccessConfigExternal* pPic = pConfig ? pConfig->GetPicAccessConfig() : nullptr;
    Setrix::PicAccessSettingInfo settings;
    if (pPic == nullptr || pPic->GetPicAccessSettingInfo(settings) != 0)
        return; // the preview's own picture folder
    strFolder = QString::fromStdString(settings.strPicturePath);
    if (strFolder.isEmpty())
        strFolder = QDir::currentPath() + "/Picture";
    if (!strFolder.endsWith('/') && !strFolder.endsWith('\\'))
        strFolder += '/';
    // A folder "D:/pics" becomes "D:/pics/" followed by today's yyyyMMdd and "/".
    strFolder += QDate::currentDate().toString("yyyyMMdd") + "/";
    strName = Velmo::CGlobalInfo::GetPicChannelName(strChannelId, settings.nPicNameRule, strChannelName);
}

int CLiveCapture::CapturePicture(int nWnd, const bool (&options)[Opt_Count])
{
    const int nCheck = Check(nWnd, tr("Capture Picture Failed"));
    if (nCheck != 0)
        return nCheck;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    if (pInfo->IsPlayingBack())
        return CapturePlayback(*pInfo, false, options[Opt_LinkCase], options[Opt_Second]);
    QString strFolder, strName;
    Destination(pInfo->strChannelId, pInfo->strChannelName, strFolder, strName);
    Lumora::CPreviewExternal* pPreview = pInfo->pPreview;
    // A refused request is only logged, and the result stays 0.
    if (pPreview->CapturePicture(options[Opt_LinkCase], options[Opt_Second], false, strName.toStdString(),
                                 strFolder.toStdString(), options[Opt_UploadDesk], options[Opt_UploadView],
                                 options[Opt_Supervise])
        != 0)
        CAPTURE_LOG("CapturePicture", "live cell %d: the preview took no snapshot", nWnd);
    // The time is kept even when the request was refused; OnCaptureResult later puts it into the
    // upload JSON.
    m_nLastCaptureTime = pPreview->GetFrameTime();
    return 0;
}

int CLiveCapture::ContinueCapture(int nWnd)
{
    const int nCheck = Check(nWnd, tr("Continue Capture Picture Failed"));
    if (nCheck != 0)
        return nCheck;
    const WndChannel_Info_t* pInfo = m_context.Cell(nWnd);
    // A burst taken from a playback carries neither flag.
    if (pInfo->IsPlayingBack())
        return CapturePlayback(*pInfo, true, false, false);
    QString strFolder, strName;
    Destination(pInfo->strChannelId, pInfo->strChannelName, strFolder, strName);
    if (pInfo->pPreview->MultiCapturePicture(strName.toStdString(), strFolder.toStdString()) != 0)
        CAPTURE_LOG("ContinueCapture", "live cell %d: the preview took no snapshots", nWnd);
    return 0;
}

int CLiveCapture::CapturePlayback(const WndChannel_Info_t& info, bool bContinuous, bool bFlag1, bool bFlag2)
{
    Setrix::CLocalConfigManagerExternal* pConfig = m_context.Services().LocalConfig();
    Setrix::CPicAccessConfigExternal* pPic = pConfig ? pConfig->GetPicAccessConfig() : nullptr;
    Setrix::PicAccessSettingInfo settings;
    if (pPic == nullptr || pPic->GetPicAccessSettingInfo(settings) != 0)
        return -1;
    // Unlike Destination, the playback gets only a relative date folder "yyyyMMdd/" and no base
    // folder.
    const QDate today = QDate::currentDate();
    const std::string strDate =
        QString::asprintf("%04d%02d%02d/", today.year(), today.month(), today.day()).toStdString();
    // The picture is named after the playback's channel id, with no channel name.
    const std::string strName = Velmo::CGlobalInfo::GetPicChannelName(info.strPlaybackChannelId, settings.nPicNameRule,
                                                                      QString())
                                    .toStdString();
    // Check already required a playing-back cell to have a playback, so pPlayback is not null
    // here.
    const int nRet = bContinuous ? info.pPlayback->MultiCapturePicture(strDate, strName, settings.nPicNameRule)
                                 : info.pPlayback->CapturePicture(strDate, strName, settings.nPicNameRule, bFlag1,
                                                                  bFlag2, false, false, false, false);
    if (nRet != 0)
        CAPTURE_LOG("CapturePlayback", "cell %d: the playback took no snapshot", info.nWndIndex);
    // The result is 0 even when the playback refused; only missing picture settings give -1.
    return 0;
}

void CLiveCapture::OnCaptureResult(const Lumora::CPreviewParam& param)
{
    const Lumora::CPreviewParam::PictureInfo_t& info = param.GetPictureInfo();
    // Any non-zero result becomes an error notification, and no event is posted.
    if (param.GetEventResult() != 0) {
        const QString strText = info.bContinuous ? tr("Continue Capture Picture Failed") : tr("Capture Picture Failed");
        emit sgnshowNotify(Velmo::CErrorCode::GetErrorCodeInfo(strText, param.GetEventResult(), true, false));
        return;
    }
    const QString strPath = QString::fromStdString(info.strPicturePath);
    const QVariant grid = QVariant::fromValue(static_cast<QObject*>(m_context.Grid()));
    // The flags are tried in a fixed order and the first one set decides: second, then either
    // upload flag, then supervision, then a plain picture.
    if (info.bFlag2) {
        Post(Event_Second, grid, strPath);
        return;
    }
    if (info.bFlag4 || info.bFlag5) {
        const WndChannel_Info_t* pInfo = m_context.ByHandle(param.GetObjectHandle());
        // When no cell has the object handle, the code id stands in for the channel and the name
        // is left empty.
        const QString strChannelId = pInfo ? pInfo->strChannelId : QString::fromStdString(param.GetCodeId());
        const QString strName = pInfo ? pInfo->strChannelName : QString();
        // The capture time is the one kept by the last single live CapturePicture, not a time
        // taken from this picture.
        Post(Event_Upload, grid, UploadJson(strChannelId, m_nLastCaptureTime, strPath, info.bFlag5, strName));
        return;
    }
    if (info.bFlag6) {
        emit sgnSupCapSuccessNotify(strPath);
        return;
    }
    // Only a plain picture is announced to the operator, and only it may add the link-case event.
    emit sgnShowPictureNotify(tr("Capture Picture Succeed"), strPath);
    Post(Event_Picture, grid, strPath);
    if (info.bFlag1)
        Post(Event_LinkCase, QVariant(), strPath);
    // A burst announces its success only when cLeading is non-zero.
    if (info.bContinuous && info.cLeading != 0)
        emit sgnshowNotify(tr("Continue Capture Picture Succeed."));
}

QString CLiveCapture::UploadJson(const QString& strChannelId, unsigned long long nCapTime, const QString& strPicPath,
                                 bool bViewOperation, const QString& strChannelName)
{
    QStringList listMember;
    // The keys go in a fixed order and upLoadDesk is always 1; the view key is added only for a
    // view upload.
    listMember << "\"channelId\" : " + Quoted(strChannelId) << "\"capTime\" : " + QString::number(nCapTime)
               << "\"picPath\" : " + Quoted(strPicPath) << "\"upLoadDesk\" : 1";
    if (bViewOperation)
        listMember << "\"upLoadViewOperation\" : 1";
    listMember << "\"channelName\" : " + Quoted(strChannelName);
    // Each member goes on its own line, indented three spaces and ending in a comma except the
    // last, e.g. "channelId" : "c1", and the object closes with a brace and a line break.
    return "{\n   " + listMember.join(",\n   ") + "\n}\n";
}

void CLiveCapture::Post(int nType, const QVariant& first, const QVariant& second) const
{
    Velmo::PluginMsg_Param param;
    param.nMsgType = nType;
    param.value = first;
    param.value2 = second;
    // The event and both of its values are handed to the plugin message singleton.
    RuRAV::KvSingleton<Velmo::CUIPluginMessage>::Instance().PostEvent(param);
}

} // namespace Lvw
