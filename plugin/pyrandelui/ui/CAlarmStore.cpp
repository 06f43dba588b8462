/*
 * Keeps the page's temperature alarm records and fills them. AddAlarm turns each over- or
 * under-temperature message into a record owned by m_vecOwnedAlarm, indexes it by code, and starts
 * one download per picture part plus one plan request per plan id. Downloads come back to
 * OnDownLoadFinish keyed by task id, and plan replies come back to HandlePlanReply keyed by reply
 * pointer, which merges them into the linked videos. m_mapShown records per alarm whether a
 * picture, a placeholder or the handled state has been reached, which keeps each placeholder
 * single. Close sets m_bClosed first and then cancels what is in flight.
 */
#include "ui/CAlarmStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "idrel/LoginInfo.h"
#include "ui/CAlarmSubscription.h"
#include "ui/CReplyWatch.h"
#include "ui/CTlsPolicy.h"
#include "ui/PyrandelLog.h"
#include "velmo/CDownLoadManager.h"

namespace PyrandelUI {

namespace {
// The log readers know these lines as the page's.
const char kLogFile[] = "UI\\QPyrandelCtrl";
const char kFnReply[] = "PyrandelUI::QPyrandelCtrl::OnReplyFinished";
const char kFnDownLoad[] = "PyrandelUI::QPyrandelCtrl::OnDownLoadFinish";
const char kFnAddPicture[] = "PyrandelUI::QPyrandelCtrl::AddAlarmPicture";
const char kFnPlan[] = "PyrandelUI::QPyrandelCtrl::RequestAlarmPlan";
const char kContentType[] = "application/json;charset=UTF-8";
// The page's texts keep the page's translation context.
const char kTrContext[] = "QPyrandelCtrl";
} // namespace

CAlarmStore::CAlarmStore(Velmo::CDownLoadManager* pDownLoadManager, QNetworkAccessManager* pNetworkManager,
                         QObject* pParent)
    : QObject(pParent)
    , m_pDownLoadManager(pDownLoadManager)
    , m_pNetworkManager(pNetworkManager)
{
    // The download manager is given the store's overall picture deadline, so a stalled download
    // ends as a failure.
    if (m_pDownLoadManager)
        m_pDownLoadManager->SetTotalTimeoutMs(kPictureDeadlineMs);
}

CAlarmStore::~CAlarmStore() = default;

void CAlarmStore::SetServices(Idrel::CUserManagerExternal* pUserManager, Idrel::CLoginManagerExternal* pLoginManager)
{
    m_pUserManager = pUserManager;
    m_pLoginManager = pLoginManager;
}

QString CAlarmStore::GetPictureFolder()
{
    return QDir::currentPath() + "/Picture/PyrandelUI/";
}

void CAlarmStore::AddAlarm(const AlarmInfoMsg& msg)
{
    if (m_bClosed)
        return;
    // Other alarm types are dropped without a record.
    if (msg.nAlarmType != AlarmType_OverTemperature && msg.nAlarmType != AlarmType_UnderTemperature)
        return;
    // A new record is made even when the code came before. The map entry below is replaced, but
    // the older record stays owned here, so its pending downloads and plan requests still point at
    // live memory.
    m_vecOwnedAlarm.push_back(std::make_unique<AlarmInfo_t>());
    AlarmInfo_t* pAlarm = m_vecOwnedAlarm.back().get();
    pAlarm->strAlarmCode = msg.strAlarmCode;
    pAlarm->nAlarmType = msg.nAlarmType;
    // The source texts are the translation keys and must be looked up exactly as written.
    pAlarm->strAlarmType = msg.nAlarmType == AlarmType_OverTemperature
                               ? QCoreApplication::translate(kTrContext, "Alarm Oevr Heating")
                               : QCoreApplication::translate(kTrContext, "Alarm Lower Heating");
    // The date is a number of seconds; a text that does not parse as a number gives 0.
    pAlarm->dAlarmTime = msg.strAlarmDate.toDouble();
    pAlarm->strAlarmTime = LocalTimeText(pAlarm->dAlarmTime);
    pAlarm->strChannelName = msg.strChannelName;
    pAlarm->strDeviceName = msg.strDeviceName;
    pAlarm->strTemperature = msg.strHighTemp;
    pAlarm->vecLinkRealMonitor = msg.vecLinkRealMonitor;
    pAlarm->vecLinkVideo = msg.vecLinkVideo;
    pAlarm->vecPlanId = msg.vecPlanId;
    m_mapAlarmInfo[pAlarm->strAlarmCode] = pAlarm;
    m_mapShown[pAlarm] = Shown_t();

    // Comparing the task count before and after tells whether any download started. For example,
    // with no picture named, an empty image address or every part refused, the count is unchanged
    // and the alarm is shown as a placeholder.
    const size_t nTasksBefore = m_mapDownLoadTask.size();
    for (const QString& strPicture : msg.vecPicture)
        AddAlarmPicture(pAlarm, m_strImageAddress + strPicture);
    // No picture on its way: the alarm is shown all the same.
    if (m_mapDownLoadTask.size() == nTasksBefore)
        PictureUnavailable(pAlarm);
    for (int nPlanId : msg.vecPlanId)
        RequestAlarmPlan(pAlarm, nPlanId);
}

void CAlarmStore::ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm)
{
    if (!pAlarm)
        return;
    for (LinkVideoInfo_t& video : pAlarm->vecLinkVideo) {
        for (const LinkVideoInfo_t& record : rec.vecLinkVideo) {
            if (record.strChannelId != video.strChannelId)
                continue;
            // The window takes the larger of both sides' values. Example: alarm time 1000,
            // pre-record 5 and 10, record 20 and 15 give start 990 and end 1020. When several
            // records share the channel, the last one decides.
            const int nAfter = qMax(record.nRecordTime, video.nRecordTime);
            const int nBefore = qMax(record.nPreRecordTime, video.nPreRecordTime);
            video.strStartTime = LocalTimeText(pAlarm->dAlarmTime - nBefore);
            video.strEndTime = LocalTimeText(pAlarm->dAlarmTime + nAfter);
            video.nStreamType = record.nStreamType;
        }
    }
}

AlarmInfo_t* CAlarmStore::FindAlarm(const QString& strAlarmCode) const
{
    auto it = m_mapAlarmInfo.find(strAlarmCode);
    return it == m_mapAlarmInfo.end() ? nullptr : it->second;
}

QUrl CAlarmStore::PictureUrl(const QString& strImageAddress, const QString& strPart, const QString& strScheme)
{
    const QString strLocalScheme = QString(strScheme).remove("://");
    QUrl server(strImageAddress, QUrl::TolerantMode);
    QUrl url(strPart, QUrl::TolerantMode);
    // The server address must have a host, or no part can be matched against it.
    if (!server.isValid() || server.host().isEmpty() || !url.isValid())
        return QUrl();
    // The token must not travel in the clear because the platform wrote "http://": the local setting decides.
    const bool bSameServer = url.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0
                             && url.host().compare(server.host(), Qt::CaseInsensitive) == 0
                             && url.port() == server.port() && url.userInfo().isEmpty();
    // QUrl::port is -1 when no port is written, so "host" and "host:80" count as different servers
    // and the part is refused.
    if (!bSameServer)
        return QUrl();
    url.setScheme(strLocalScheme);
    return url;
}

void CAlarmStore::AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl)
{
    if (m_bClosed || m_strImageAddress.isEmpty() || !m_pDownLoadManager)
        return;
    // Parts are separated by ";". An empty part, such as one after a trailing ";", is not a valid
    // URL, so it is refused and counts as a picture that cannot be had.
    const QStringList listUrl = strUrl.split(";", Qt::KeepEmptyParts);
    const QString strFolder = GetPictureFolder();
    const QString strScheme = CAlarmSubscription::GetUrlScheme();
    for (const QString& strPart : listUrl) {
        // Each part takes a task id, even a refused one; ids are never reused, so a late finish
        // cannot land on another alarm's entry.
        const int nTaskId = m_nTaskId++;
        const QUrl url = PictureUrl(m_strImageAddress, strPart, strScheme);
        if (!url.isValid()) {
            PYRANDEL_LOG(kLogFile, kFnAddPicture, LogError, "Picture address outside the picture server refused: %s",
                         LogText(strPart).constData());
            PictureUnavailable(pAlarm);
            continue;
        }
        // Made only when a download actually starts.
        QDir().mkpath(strFolder);
        // Year, month, day, hours, minutes, seconds; the task id keeps names unique.
        const QString strFile = strFolder + QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "_"
                                + QString::number(nTaskId);
        // The task is recorded before it is started, so a finish reported during AddDownLoadTask
        // still finds its alarm.
        m_mapDownLoadTask[nTaskId] = pAlarm;
        m_pDownLoadManager->AddDownLoadTask(url.toString(QUrl::FullyEncoded), strFile, nTaskId, false);
    }
}

bool CAlarmStore::IsDecodable(const QString& strPath)
{
    // The header only: a JPEG that ends without its end-of-image marker is still a picture.
    QImageReader reader(strPath);
    return reader.canRead() && reader.size().isValid();
}

void CAlarmStore::OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath)
{
    if (m_bClosed) {
        // Cancelled at Uninit: the picture folder is gone and stays gone.
        m_mapDownLoadTask.erase(nTaskId);
        return;
    }
    // An unknown task id leaves pAlarm null: a failure is then only logged, and a file that did
    // arrive is left untouched.
    AlarmInfo_t* pAlarm = nullptr;
    auto it = m_mapDownLoadTask.find(nTaskId);
    if (it != m_mapDownLoadTask.end()) {
        pAlarm = it->second;
        m_mapDownLoadTask.erase(it);
    }
    if (QFile::exists(strFilePath) && nRet == 0) {
        if (!pAlarm)
            return;
        // The operator already handled this alarm, so a late picture is thrown away and no tile
        // comes back.
        if (IsHandled(pAlarm)) {
            QFile::remove(strFilePath);
            return;
        }
        if (!IsDecodable(strFilePath)) {
            PYRANDEL_LOG(kLogFile, kFnDownLoad, LogError, "Picture %s of alarm %s does not decode",
                         LogText(strFilePath).constData(), LogText(pAlarm->strAlarmCode).constData());
            QFile::remove(strFilePath);
            PictureUnavailable(pAlarm);
            return;
        }
        pAlarm->vecPicPath.append(strFilePath);
        // With bPicture set, later failures of this alarm's other parts no longer produce a
        // placeholder.
        m_mapShown[pAlarm].bPicture = true;
        emit sgnAddAlarmPic(pAlarm, strFilePath);
        return;
    }
    // Reached on a non-zero result or a missing file. The alarm gets at most one placeholder
    // however many parts fail.
    PYRANDEL_LOG(kLogFile, kFnDownLoad, LogError, "DownLoad error:%d, strPath:%s", nRet,
                 LogText(strFilePath).constData());
    if (pAlarm)
        PictureUnavailable(pAlarm);
}

void CAlarmStore::PictureUnavailable(AlarmInfo_t* pAlarm)
{
    // operator[] creates the state for an alarm not seen before, with all flags false.
    Shown_t& shown = m_mapShown[pAlarm];
    if (m_bClosed || shown.bHandled || shown.bPicture || shown.bPlaceholder)
        return;
    shown.bPlaceholder = true;
    emit sgnAddAlarmPlaceholder(pAlarm);
}

void CAlarmStore::MarkHandled(const QString& strAlarmId)
{
    // An unknown code is ignored. A repeated code marks its newest record, because the map holds
    // the latest one.
    if (AlarmInfo_t* pAlarm = FindAlarm(strAlarmId))
        m_mapShown[pAlarm].bHandled = true;
}

bool CAlarmStore::IsHandled(const AlarmInfo_t* pAlarm) const
{
    auto it = m_mapShown.find(pAlarm);
    return it != m_mapShown.end() && it->second.bHandled;
}

bool CAlarmStore::RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId)
{
    // false means "could not ask" (no services, no login info, unusable address). true also covers
    // "nothing to do" after Close or without a network manager. AddAlarm ignores the result.
    if (!m_pUserManager || !m_pLoginManager)
        return false;
    if (!m_pNetworkManager || m_bClosed)
        return true;
    Idrel::LoginInfo loginInfo;
    if (m_pLoginManager->GetLoginInfo(loginInfo) != 0)
        return false;
    // Percent-encoded, so no byte of it can end the header line.
    const QByteArray token = QUrl::toPercentEncoding(QString::fromStdString(m_pUserManager->GetRestToken()));
    QUrl url;
    url.setScheme(CAlarmSubscription::GetUrlScheme().remove("://"));
    // StrictMode rejects a malformed host and leaves it empty, which the test below catches.
    url.setHost(QString::fromUtf8(loginInfo.strServerIp.c_str()), QUrl::StrictMode);
    url.setPort(loginInfo.nServerPort);
    url.setPath(QString("/eventManage/alarm/plans/%1").arg(nPlanId));
    if (!url.isValid() || url.host().isEmpty()) {
        PYRANDEL_LOG(kLogFile, kFnPlan, LogError, "Alarm plan %d not requested: platform address %s is not usable",
                     nPlanId, LogText(loginInfo.strServerIp).constData());
        return false;
    }
    QNetworkRequest request(url);
    CTlsPolicy::Apply(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setRawHeader("X-Subject-Token", token);
    QNetworkReply* pReply = m_pNetworkManager->get(request);
    // The reply gets the plan deadline and the answer size limit.
    CReplyWatch::Watch(pReply, kPlanDeadlineMs, kMaxPlanAnswerBytes);
    // HandlePlanReply recognises replies only by this entry; a reply not found there is the
    // caller's to handle.
    m_mapPlanReply[pReply] = PlanRequest_t{pAlarm, nPlanId};
    PYRANDEL_LOG(kLogFile, kFnPlan, LogDebug, "Alarm plan %d requested", nPlanId);
    // The answer comes to HandlePlanReply; nothing waits for it here, so the alarms of one poll answer are
    // handled in their order and a slow plan server delays no tile.
    return true;
}

bool CAlarmStore::HandlePlanReply(QNetworkReply* pReply)
{
    auto it = m_mapPlanReply.find(pReply);
    if (it == m_mapPlanReply.end())
        return false;
    // Copied before the erase, because the iterator becomes invalid with it.
    const PlanRequest_t plan = it->second;
    m_mapPlanReply.erase(it);
    if (pReply->error() != QNetworkReply::NoError) {
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Get LinkRecordInfo Failed!");
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Alarm plan %d of alarm %s: %s", plan.nPlanId,
                     LogText(plan.pAlarm->strAlarmCode).constData(),
                     LogText(CReplyWatch::FailureText(pReply)).constData());
        // A failed reply is still reported as ours (true), so the caller does not treat it as
        // another request's.
        return true;
    }
    const QString strBody = QString::fromUtf8(pReply->readAll());
    PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "LinkRecord Info:%s", LogText(strBody).constData());
    // The body is parsed by LinkRecordInfoMsg and merged into the alarm's linked videos.
    ApplyLinkRecord(LinkRecordInfoMsg(strBody), plan.pAlarm);
    return true;
}

void CAlarmStore::Close()
{
    // Set first, so downloads that finish while being cancelled are dropped in OnDownLoadFinish.
    m_bClosed = true;
    if (m_pDownLoadManager)
        m_pDownLoadManager->CancelAll();
    std::map<QNetworkReply*, PlanRequest_t> mapPlan;
    // The map is emptied before aborting. A reply that reports finishing during abort is then not
    // found by HandlePlanReply, and the loop walks a map that nothing else changes.
    mapPlan.swap(m_mapPlanReply);
    for (auto& entry : mapPlan) {
        entry.first->abort();
        // deleteLater, because the reply may still be inside its own signal emission.
        entry.first->deleteLater();
    }
}

} // namespace PyrandelUI
