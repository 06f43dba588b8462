#include "ui/CAlarmStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "idrel/LoginInfo.h"
#include "ui/CAlarmSubscription.h"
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
const int kPlanTimeoutSeconds = 15;
} // namespace

CAlarmStore::CAlarmStore(Velmo::CDownLoadManager* pDownLoadManager, QNetworkAccessManager* pNetworkManager,
                         QObject* pParent)
    : QObject(pParent), m_pDownLoadManager(pDownLoadManager), m_pNetworkManager(pNetworkManager)
{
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
    if (msg.nAlarmType != AlarmType_OverTemperature && msg.nAlarmType != AlarmType_UnderTemperature)
        return;
    m_vecOwnedAlarm.push_back(std::make_unique<AlarmInfo_t>());
    AlarmInfo_t* pAlarm = m_vecOwnedAlarm.back().get();
    pAlarm->strAlarmCode = msg.strAlarmCode;
    pAlarm->nAlarmType = msg.nAlarmType;
    pAlarm->strAlarmType = msg.nAlarmType == AlarmType_OverTemperature
                               ? QCoreApplication::translate("PyrandelUI::QPyrandelCtrl", "Alarm Oevr Heating")
                               : QCoreApplication::translate("PyrandelUI::QPyrandelCtrl", "Alarm Lower Heating");
    pAlarm->dAlarmTime = msg.strAlarmDate.toDouble();
    pAlarm->strAlarmTime = LocalTimeText(pAlarm->dAlarmTime);
    pAlarm->strChannelName = msg.strChannelName;
    pAlarm->strDeviceName = msg.strDeviceName;
    pAlarm->strTemperature = msg.strHighTemp;
    pAlarm->vecLinkRealMonitor = msg.vecLinkRealMonitor;
    pAlarm->vecLinkVideo = msg.vecLinkVideo;
    pAlarm->vecPlanId = msg.vecPlanId;
    m_mapAlarmInfo[pAlarm->strAlarmCode] = pAlarm;

    for (const QString& strPicture : msg.vecPicture)
        AddAlarmPicture(pAlarm, m_strImageAddress + strPicture);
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

// The download carries the session token, so it may only go to the picture server the platform named: a
// picture path such as "@other.host/x" would otherwise send the token to another host.
bool CAlarmStore::IsOnPictureServer(const QUrl& url) const
{
    const QUrl server(m_strImageAddress, QUrl::TolerantMode);
    return url.isValid() && url.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port() == server.port()
           && url.userInfo().isEmpty();
}

void CAlarmStore::AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl)
{
    if (m_strImageAddress.isEmpty() || !m_pDownLoadManager)
        return;
    const QStringList listUrl = strUrl.split(";", Qt::KeepEmptyParts);
    const QString strFolder = GetPictureFolder();
    QDir().mkpath(strFolder);
    for (const QString& strPart : listUrl) {
        const int nTaskId = m_nTaskId++;
        const QString strFile =
            strFolder + QDateTime::currentDateTime().toString("yyyymmddhhmmss") + "_" + QString::number(nTaskId);
        if (!IsOnPictureServer(QUrl(strPart, QUrl::TolerantMode))) {
            PYRANDEL_LOG(kLogFile, kFnAddPicture, LogError, "Picture address outside the picture server refused: %s",
                         strPart.toLocal8Bit().constData());
            continue;
        }
        m_pDownLoadManager->AddDownLoadTask(strPart, strFile, nTaskId, false);
        m_mapDownLoadTask[nTaskId] = pAlarm;
    }
}

void CAlarmStore::OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath)
{
    if (QFile::exists(strFilePath) && nRet == 0) {
        auto it = m_mapDownLoadTask.find(nTaskId);
        if (it == m_mapDownLoadTask.end())
            return;
        it->second->vecPicPath.append(strFilePath);
        emit sgnAddAlarmPic(it->second, strFilePath);
        return;
    }
    PYRANDEL_LOG(kLogFile, kFnDownLoad, LogError, "DownLoad error:%d, strPath:%s", nRet,
                 strFilePath.toLocal8Bit().constData());
}

bool CAlarmStore::RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId)
{
    if (!m_pUserManager || !m_pLoginManager)
        return false;
    if (!m_pNetworkManager)
        return true;
    Idrel::LoginInfo loginInfo;
    if (m_pLoginManager->GetLoginInfo(loginInfo) != 0)
        return false;
    const QByteArray token = QUrl::toPercentEncoding(QString::fromStdString(m_pUserManager->GetRestToken()));
    const QString strUrl = QString("%1%2:%3/eventManage/alarm/plans/%4")
                               .arg(CAlarmSubscription::GetUrlScheme())
                               .arg(QString::fromUtf8(loginInfo.strServerIp.c_str()))
                               .arg(loginInfo.nServerPort)
                               .arg(nPlanId);
    QNetworkRequest request(QUrl(strUrl, QUrl::TolerantMode));
    CTlsPolicy::Apply(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setRawHeader("X-Subject-Token", token);
    request.setTransferTimeout(kPlanTimeoutSeconds * 1000);
    QNetworkReply* pReply = m_pNetworkManager->get(request);
    m_mapPlanReply[pReply] = pAlarm;
    PYRANDEL_LOG(kLogFile, kFnPlan, LogDebug, "Alarm plan %d requested", nPlanId);
    WaitForAnyReply();
    return true;
}

void CAlarmStore::WaitForAnyReply()
{
    QEventLoop loop;
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
    connect(m_pNetworkManager, SIGNAL(destroyed()), &loop, SLOT(quit()));
    loop.exec();
}

bool CAlarmStore::HandlePlanReply(QNetworkReply* pReply)
{
    bool bFound = false;
    for (auto& entry : m_mapPlanReply) {
        if (entry.first != pReply)
            continue;
        bFound = true;
        if (pReply->error() != QNetworkReply::NoError) {
            PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Get LinkRecordInfo Failed!");
            return true;
        }
        const QString strBody = QString::fromUtf8(pReply->readAll());
        PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "LinkRecord Info:%s", strBody.toUtf8().constData());
        ApplyLinkRecord(LinkRecordInfoMsg(strBody), entry.second);
    }
    return bFound;
}

} // namespace PyrandelUI
