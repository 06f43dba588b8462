#include "ui/QPyrandelCtrl.h"

#include <boost/thread/mutex.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QUrl>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "CPyrandelSortFilterProxyModel.h"
#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "livevideo/QRealMonitorWnd.h"
#include "ui/QAlarmDetailInfoDlg.h"
#include "ui/QPyrandelAlarmPic.h"
#include "velmo/CDownLoadManager.h"
#include "idrel/LoginInfo.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvSingleton.h"
#include "ui/CRestMessageCall.h"
#include "ui/CSubscribeReplyParser.h"
#include "ui/CTlsPolicy.h"
#include "ui/PyrandelLog.h"
#include "ui/RuvenaVSLAlarmMessages.h"
#include "ui_QPyrandelCtrl.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartWndLayout.h"
#include "velmo/TreeRoles.h"
#include "velmo/TreeWndCtrl.h"
#include "velmo/VelmoSkin.h"
#include "velmo/CLocalIniFile.h"
#include "kvl/DStr.h"
#include "kvl/Json.h"

namespace PyrandelUI {

namespace {
const char kLogFile[] = "UI\\QPyrandelCtrl";
// Module code the live window reports its previews under.
const char kPreviewModuleName[] = "002001";
// A device node opens at most this many of its channels.
const int kMaxDeviceChannels = 2;
// Preview count type of the page's live previews.
const int kPreviewCountType = 1;
const int kStreamMain = 1;
} // namespace

QPyrandelCtrl::QPyrandelCtrl(QWidget* pParent)
    : QWidget(pParent)
{
    qRegisterMetaType<std::shared_ptr<Revana::CRecordDataParam>>("std::shared_ptr<Revana::CRecordDataParam>");
    m_pUi = new Ui::QPyrandelCtrl;
    m_pUi->setupUi(this);
    m_pAlarmPic = m_pUi->m_pAlarmPic;

    connect(m_pAlarmPic, SIGNAL(sgnOpenAlarmDetail(QString)), this, SLOT(OnOpenAlarmDetail(QString)));

    connect(this, SIGNAL(SignalDisconnectCms()), this, SLOT(OnDisconnectCms()));
    connect(this, SIGNAL(SignalReconnectCms()), this, SLOT(OnReconnectCms()));

    m_pDownLoadManager = new Velmo::CDownLoadManager(this);
    connect(m_pDownLoadManager, SIGNAL(SignalDownLoadFinish(int, int, QString)), this,
            SLOT(OnDownLoadFinish(int, int, QString)));

    m_pNetworkManager = new QNetworkAccessManager(this);
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(OnReplyFinished(QNetworkReply*)));

    m_pTimer = new QTimer(this);
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(OnTimeout()));

    ApplyStyleSheet();
}

QPyrandelCtrl::~QPyrandelCtrl()
{
    delete m_pUi;
    m_pUi = nullptr;
    delete m_pNetworkManager;
    m_pNetworkManager = nullptr;
    m_pSubscribeReply = nullptr;
    delete m_pAlarmDetailDlg;
    m_pAlarmDetailDlg = nullptr;
    m_mapAlarmInfo.clear();
    m_vecOwnedAlarm.clear();
    m_mapDownLoadTask.clear();
    m_mapPlanReply.clear();
}

void QPyrandelCtrl::ApplyStyleSheet()
{
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath("PyrandelUI", objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

void QPyrandelCtrl::UseLiveWindow(Lvw::QRealMonitorWnd* pWnd)
{
    if (!pWnd || pWnd == m_pUi->m_pPlayerWnd)
        return;
    QLayoutItem* pOld = m_pUi->verticalLayout->replaceWidget(m_pUi->m_pPlayerWnd, pWnd);
    delete pOld;
    delete m_pUi->m_pPlayerWnd;
    pWnd->setObjectName("m_pPlayerWnd");
    m_pUi->m_pPlayerWnd = pWnd;
}

void QPyrandelCtrl::Init(Orvex::CInterfaceSetManager* pManager)
{
    if (!pManager)
        return;
    m_pInterfaceSetManager = pManager;
    m_pGroupManager = pManager->GetGroupManagerExternal();
    m_pUserManager = pManager->GetUserManagerExternal();

    if (m_pUserManager && m_pUserManager->GetLoginManager()) {
        m_pLoginManager = m_pUserManager->GetLoginManager();
        m_pLoginManager->RegisterObserver(this);
        m_strImageAddress = QString::fromStdString(m_pLoginManager->GetPictureUrl());
    }

    Velmo::TreeWndCtrl* pTree = m_pUi->m_pTreeWnd;
    pTree->AttachComponent(pManager);
    pTree->SetUnitTypeFilter({1});
    pTree->SetChannelTypeFilter({1, 3});
    pTree->SetSearchButtonVisible(false);
    connect(pTree, SIGNAL(SignalDeviceTreeDblClicked(const QModelIndex&)), this,
            SLOT(OnTreeDoubleClicked(const QModelIndex&)));
    connect(pTree, SIGNAL(SignalSearchTreeDblClicked(const QModelIndex&)), this,
            SLOT(OnTreeDoubleClicked(const QModelIndex&)));

    m_pRealMonitorWnd = m_pUi->m_pPlayerWnd;
    if (m_pRealMonitorWnd) {
        m_pRealMonitorWnd->SetUseType(7);
        m_pRealMonitorWnd->Init(2);
        connect(m_pRealMonitorWnd, SIGNAL(sgnUpdatePreviewCount(const QString&, bool)), this,
                SLOT(OnUpdatePreviewCount(const QString&, bool)), Qt::UniqueConnection);
    }

    if (!GetAlarmMessagesAddress() && m_pUserManager)
        ScheduleAddressRetry();
}

void QPyrandelCtrl::AttachLiveWindow()
{
    if (m_pRealMonitorWnd && m_pInterfaceSetManager)
        m_pRealMonitorWnd->InitLogic(m_pInterfaceSetManager);
}

void QPyrandelCtrl::SetProxyModel(CPyrandelSortFilterProxyModel* pProxyModel)
{
    if (pProxyModel)
        m_pProxyModel = pProxyModel;
}

void QPyrandelCtrl::LoadDeviceTree()
{
    if (m_pProxyModel)
        m_pUi->m_pTreeWnd->Display(m_pProxyModel, 0);
}

void QPyrandelCtrl::CloseAllVideo()
{
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->CloseAllVideo(0);
}

void QPyrandelCtrl::Uninit()
{
    m_pProxyModel = nullptr;
    m_pTimer->stop();
    if (m_pNetworkManager)
        disconnect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(OnReplyFinished(QNetworkReply*)));
    if (m_pAlarmDetailDlg)
        m_pAlarmDetailDlg->Uninit();
    QDir(GetPictureFolder()).removeRecursively();
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->Uninit();
    if (m_pLoginManager)
        m_pLoginManager->UnRegisterObserver(this);
}

void QPyrandelCtrl::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    if (!pParam)
        return;
    switch (pParam->GetBusiness()) {
    case Orvex::Business_Login:
        if (pParam->GetEventType() == 2 && pParam->GetEventResult() == 0)
            emit SignalReconnectCms();
        else if (pParam->GetEventType() == 3)
            emit SignalDisconnectCms();
        break;
    case Orvex::Business_RecordData:
        if (auto pRecord = std::dynamic_pointer_cast<Revana::CRecordDataParam>(pParam))
            emit SignalRecordDateState(pRecord);
        break;
    default:
        break;
    }
}

void QPyrandelCtrl::OnDisconnectCms()
{
    if (m_bCmsDisconnected)
        return;
    m_bCmsDisconnected = true;
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->SetCmsConnected(false);
}

void QPyrandelCtrl::OnReconnectCms()
{
    if (!m_bCmsDisconnected)
        return;
    m_bCmsDisconnected = false;
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->SetCmsConnected(true);
}

void QPyrandelCtrl::ApplySmartWndLayout()
{
    Velmo::tagSplitInfo info = Velmo::CSmartWndLayout::instance()->GetSplitInfo();
    m_pRealMonitorWnd->SetSplitInfo(&info);
}

void QPyrandelCtrl::OnTreeDoubleClicked(const QModelIndex& index)
{
    if (!m_pProxyModel || !index.isValid() || !m_pRealMonitorWnd || !m_pGroupManager)
        return;
    if (index.data(Velmo::TreeRole_Online).toInt() != 1)
        return;
    ApplySmartWndLayout();
    switch (index.data(Velmo::TreeRole_NodeKind).toInt()) {
    case Velmo::TreeNode_Channel:
        OpenChannelNode(index);
        break;
    case Velmo::TreeNode_Device:
        OpenDeviceNode(index);
        break;
    default:
        break;
    }
}

// A channel node opens every channel of its device, channel j in cell j, up to the first offline one.
void QPyrandelCtrl::OpenChannelNode(const QModelIndex& index)
{
    const std::string strCode = index.data(Velmo::TreeRole_ChannelCode).toString().toStdString();
    Quorin::ChannelInfo channel;
    m_pGroupManager->GetChannelInfoByCode(strCode, channel);
    Quorin::DeviceInfo device;
    Quorin::DeviceInfoAll deviceAll;
    if (!m_pGroupManager->GetDevInfoByCode(channel.strDevCode, device)
        || !m_pGroupManager->GetDevInfoAllByCode(channel.strDevCode, deviceAll))
        return;
    int nWnd = 0;
    for (const std::string& strChannelCode : deviceAll.vecChannelCode) {
        Quorin::ChannelInfo cellChannel;
        m_pGroupManager->GetChannelInfoByCode(strChannelCode, cellChannel);
        if (cellChannel.nOnline != 1) {
            ShowChannelOffline(nWnd, QString::fromStdString(cellChannel.strName));
            return;
        }
        OpenChannelInCell(QString::fromStdString(strChannelCode), device.nParam, nWnd);
        ++nWnd;
    }
}

// A device node opens its first two channels; one that is offline in the tree is skipped.
void QPyrandelCtrl::OpenDeviceNode(const QModelIndex& index)
{
    const std::string strCode = index.data(Velmo::TreeRole_DeviceCode).toString().toStdString();
    Quorin::DeviceInfo device;
    if (!m_pGroupManager->GetDevInfoByCode(strCode, device) || m_pProxyModel->rowCount(index) <= 0)
        return;
    const QModelIndexList listHit = m_pProxyModel->match(m_pProxyModel->index(0, 0, index), Velmo::TreeRole_NodeKind,
                                                         Velmo::TreeNode_Channel, -1, Qt::MatchRecursive);
    for (int nWnd = 0; nWnd < listHit.size() && nWnd < kMaxDeviceChannels; ++nWnd) {
        const QModelIndex& hit = listHit.at(nWnd);
        const QString strChannelCode = hit.data(Velmo::TreeRole_ChannelCode).toString();
        Quorin::ChannelInfo channel;
        const bool bFound = m_pGroupManager->GetChannelInfoByCode(strChannelCode.toStdString(), channel)
                            || m_pGroupManager->GetChannelInfoByChannelID(strChannelCode.toStdString(), channel) == 0;
        if (bFound && channel.nOnline != 1) {
            ShowChannelOffline(nWnd, QString::fromStdString(channel.strName));
            return;
        }
        if (hit.isValid() && hit.data(Velmo::TreeRole_Online).toInt() == 1)
            OpenChannelInCell(strChannelCode, device.nParam, nWnd);
    }
}

void QPyrandelCtrl::OpenChannelInCell(const QString& strChannelId, int nParam, int nWnd)
{
    m_pRealMonitorWnd->SetModuleName(kPreviewModuleName);
    m_pRealMonitorWnd->OpenVideo(strChannelId, kStreamMain, nParam, nWnd, true, false, QString(), false, QString(),
                                 QString(), QString(), false);
}

void QPyrandelCtrl::ShowChannelOffline(int nWnd, const QString& strChannelName)
{
    m_pRealMonitorWnd->ShowWndText(nWnd, tr("Channel %1 is offline!").arg(strChannelName));
    m_pRealMonitorWnd->SetWndBackground(nWnd, true);
}

void QPyrandelCtrl::OnUpdatePreviewCount(const QString& strChannelId, bool bAdd)
{
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    if (bAdd)
        playInfo.IncreasePreviewCount(strChannelId, kPreviewCountType);
    else
        playInfo.DecreasePreviewCount(strChannelId, kPreviewCountType);
    if (!m_pProxyModel)
        return;
    const bool bPreview = playInfo.IsRunningPreview(strChannelId, kPreviewCountType);
    const QModelIndexList listHit = m_pProxyModel->match(m_pProxyModel->index(0, 0), Velmo::TreeRole_ChannelCode,
                                                         strChannelId, -1, Qt::MatchRecursive | Qt::MatchFixedString);
    for (const QModelIndex& hit : listHit) {
        if (hit.isValid())
            m_pProxyModel->SetPreviewState(hit, bPreview);
    }
}

void QPyrandelCtrl::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
}

// ---- Event-center subscription -------------------------------------------------------------------------

namespace {
const char kFnGetAddress[] = "PyrandelUI::QPyrandelCtrl::GetAlarmMessagesAddress";
const char kFnReply[] = "PyrandelUI::QPyrandelCtrl::OnReplyFinished";
const char kFnTimeout[] = "PyrandelUI::QPyrandelCtrl::OnTimeout";
const char kContentType[] = "application/json;charset=UTF-8";
const int kTickMs = 500;
// A failed address fetch is retried from the tick, backing off up to this many ticks (30 s).
const int kMaxAddressBackoffTicks = 60;
const int kPollWaitSeconds = 3;
const int kPollMaxMessages = 64;
const int kPollGraceSeconds = 12;

// The creation of REST message records is serialised per calling class.
boost::mutex g_restMutex;

QString ToQString(Orvex::const_string str)
{
    return QString::fromUtf8(Orvex::const_string_data(str));
}
} // namespace

QString QPyrandelCtrl::GetUrlScheme()
{
    const QVariant value = Velmo::CLocalIniFile::ReadValue("Https", "enable", "Localcfg.ini");
    const int nEnable = value.isValid() ? value.toInt() : 1;
    return nEnable == 1 ? "https://" : "http://";
}

bool QPyrandelCtrl::GetAlarmMessagesAddress()
{
    if (!m_pUserManager)
        return false;
    std::string strAddress;
    std::string strImageAddress;
    CRestMessageCall::Message message;
    message.newRequest = &NewGetAlarmMessagesAddressRequest;
    message.newResponse = &NewGetAlarmMessagesAddressResponse;
    message.fillRequest = [](Orvex::PSDKRequest* pRequest) {
        pRequest->strUri = Orvex::const_string_new("/videoService/eventCenter/messages/subscribeAddress");
    };
    message.readResponse = [&](Orvex::PSDKResponse* pResponse) {
        auto* pRecord = reinterpret_cast<GetAlarmMessagesAddressResponse_t*>(pResponse);
        strAddress = Orvex::const_string_data(pRecord->body.subscribeAddress);
        strImageAddress = Orvex::const_string_data(pRecord->body.imageAddress);
    };
    if (CRestMessageCall(kLogFile, kFnGetAddress).Run(m_pUserManager, g_restMutex, message) != 0)
        return false;

    const size_t nColon = strAddress.find(':');
    if (nColon == std::string::npos || nColon == 0) {
        PYRANDEL_LOG(kLogFile, kFnGetAddress, LogError, "Invalid param. CHttpEventThread::Init.strMQConfig is NULL");
        return false;
    }
    PYRANDEL_LOG(kLogFile, kFnGetAddress, LogInfo, "subscribeAddress:%s", strAddress.c_str());
    m_strSubscribeIp = strAddress.substr(0, nColon);
    m_nSubscribePort = kvl::DStr::atoi(strAddress.substr(nColon + 1));
    m_strImageAddress = QString::fromStdString(strImageAddress);
    m_bAddressKnown = true;
    if (m_pTimer && !m_pTimer->isActive())
        m_pTimer->start(kTickMs);
    return true;
}

// Keeps the tick running after a failed address fetch so the page subscribes once the platform answers,
// instead of never receiving an alarm.
void QPyrandelCtrl::ScheduleAddressRetry()
{
    m_nAddressRetryTicks = m_nAddressBackoffTicks;
    m_nAddressBackoffTicks = qMin(m_nAddressBackoffTicks * 2, kMaxAddressBackoffTicks);
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogError, "Subscription address unavailable, next try in %d ms",
                 m_nAddressRetryTicks * kTickMs);
    if (m_pTimer && !m_pTimer->isActive())
        m_pTimer->start(kTickMs);
}

void QPyrandelCtrl::OnTimeout()
{
    if (!m_bAddressKnown) {
        if (--m_nAddressRetryTicks > 0)
            return;
        if (!GetAlarmMessagesAddress())
            ScheduleAddressRetry();
        return;
    }
    SubscribeAlarmMessages();
}

bool QPyrandelCtrl::SubscribeAlarmMessages()
{
    if (!m_pUserManager)
        return false;
    if (!m_pNetworkManager)
        return true;
    // One poll at a time: a tick that falls due inside the wait below, or while the poll's reply is still
    // outstanding after another reply ended the wait, starts nothing.
    if (m_pSubscribeReply)
        return true;

    const QByteArray token = QByteArray::fromStdString(m_pUserManager->GetRestToken());
    const QString strUserCode = QString::fromUtf8(
        QUrl::toPercentEncoding(QString::fromStdString(m_pUserManager->GetUserID())));
    const QString strUrl =
        QString("%1%2:%3/videoService/eventCenter/messages/subscribe?type=%4&msgId=%5&userCode=%6&waitSec=%7&msgNum=%8")
            .arg(GetUrlScheme())
            .arg(QString::fromUtf8(m_strSubscribeIp.c_str()))
            .arg(m_nSubscribePort)
            .arg("1")
            .arg(m_nMsgId)
            .arg(strUserCode)
            .arg(kPollWaitSeconds)
            .arg(kPollMaxMessages);

    QNetworkRequest request(QUrl(strUrl, QUrl::TolerantMode));
    CTlsPolicy::Apply(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setRawHeader("X-Subject-Token", token);
    // A platform that accepts the poll and then never answers must not stall the subscription for good.
    request.setTransferTimeout((kPollWaitSeconds + kPollGraceSeconds) * 1000);
    m_pSubscribeReply = m_pNetworkManager->get(request);
    WaitForAnyReply();
    return true;
}

void QPyrandelCtrl::WaitForAnyReply()
{
    QEventLoop loop;
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
    // A manager destroyed while we wait would never report a reply.
    connect(m_pNetworkManager, SIGNAL(destroyed()), &loop, SLOT(quit()));
    loop.exec();
}

void QPyrandelCtrl::OnReplyFinished(QNetworkReply* pNetWorkReplay)
{
    if (!pNetWorkReplay)
        return;
    if (pNetWorkReplay->error() != QNetworkReply::NoError)
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Request failed with %s",
                     pNetWorkReplay->errorString().toLocal8Bit().constData());
    if (pNetWorkReplay == m_pSubscribeReply) {
        m_pSubscribeReply = nullptr;
        HandleSubscribeReply(pNetWorkReplay);
        pNetWorkReplay->deleteLater();
        return;
    }
    HandlePlanReply(pNetWorkReplay);
    pNetWorkReplay->deleteLater();
}

void QPyrandelCtrl::HandleSubscribeReply(QNetworkReply* pReply)
{
    if (pReply->error() != QNetworkReply::NoError) {
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Get Alarm Messages Failed!");
        return;
    }
    CSubscribeReplyParser parser;
    switch (parser.Parse(pReply->readAll())) {
    case CSubscribeReplyParser::Result_NotJson:
    case CSubscribeReplyParser::Result_WrongTypes:
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "GetAlarmMessages parse error");
        return;
    case CSubscribeReplyParser::Result_MissingMembers:
        return;
    case CSubscribeReplyParser::Result_Ok:
        break;
    }
    m_nMsgId = parser.GetNextMsgId();
    for (int nIndex : parser.GetSkippedElements())
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Alarm info:element %d is not a string", nIndex);
    if (parser.IsTruncated())
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "GetAlarmMessages totalCount %d exceeds its results",
                     parser.GetTotalCount());
    for (const std::string& strAlarm : parser.GetAlarmTexts()) {
        PYRANDEL_LOG(kLogFile, kFnReply, LogDebug, "Alarm info:%s", strAlarm.c_str());
        AlarmInfoMsg msg(QString::fromStdString(strAlarm));
        if (msg.nAlarmType == AlarmType_OverTemperature || msg.nAlarmType == AlarmType_UnderTemperature)
            PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "Alarm info:%s", strAlarm.c_str());
        AddAlarm(msg);
    }
}

void QPyrandelCtrl::HandlePlanReply(QNetworkReply* pReply)
{
    for (auto& entry : m_mapPlanReply) {
        if (entry.first != pReply)
            continue;
        if (pReply->error() != QNetworkReply::NoError) {
            PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Get LinkRecordInfo Failed!");
            return;
        }
        const QString strBody = QString::fromUtf8(pReply->readAll());
        PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "LinkRecord Info:%s", strBody.toUtf8().constData());
        ApplyLinkRecord(LinkRecordInfoMsg(strBody), entry.second);
    }
}

// ---- Alarm records ---------------------------------------------------------------------------------------

void QPyrandelCtrl::AddAlarm(const AlarmInfoMsg& msg)
{
    if (msg.nAlarmType != AlarmType_OverTemperature && msg.nAlarmType != AlarmType_UnderTemperature)
        return;
    m_vecOwnedAlarm.push_back(std::make_unique<AlarmInfo_t>());
    AlarmInfo_t* pAlarm = m_vecOwnedAlarm.back().get();
    pAlarm->strAlarmCode = msg.strAlarmCode;
    pAlarm->nAlarmType = msg.nAlarmType;
    pAlarm->strAlarmType = msg.nAlarmType == AlarmType_OverTemperature ? tr("Alarm Oevr Heating")
                                                                       : tr("Alarm Lower Heating");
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

void QPyrandelCtrl::ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm)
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

const AlarmInfo_t* QPyrandelCtrl::FindAlarm(const QString& strAlarmCode) const
{
    auto it = m_mapAlarmInfo.find(strAlarmCode);
    return it == m_mapAlarmInfo.end() ? nullptr : it->second;
}

// ---- Pictures, plans and the detail dialog ---------------------------------------------------------------

namespace {
const char kFnDownLoad[] = "PyrandelUI::QPyrandelCtrl::OnDownLoadFinish";
const char kFnAddPicture[] = "PyrandelUI::QPyrandelCtrl::AddAlarmPicture";
const char kFnPlan[] = "PyrandelUI::QPyrandelCtrl::RequestAlarmPlan";
const int kPlanTimeoutSeconds = 15;
} // namespace

QString QPyrandelCtrl::GetPictureFolder()
{
    return QDir::currentPath() + "/Picture/PyrandelUI/";
}

// The download carries the session token, so it may only go to the picture server the platform named: a
// picture path such as "@other.host/x" would otherwise send the token to another host.
bool QPyrandelCtrl::IsOnPictureServer(const QUrl& url) const
{
    const QUrl server(m_strImageAddress, QUrl::TolerantMode);
    return url.isValid() && url.scheme().compare(server.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(server.host(), Qt::CaseInsensitive) == 0 && url.port() == server.port()
           && url.userInfo().isEmpty();
}

void QPyrandelCtrl::AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl)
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

void QPyrandelCtrl::OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath)
{
    if (QFile::exists(strFilePath) && nRet == 0) {
        auto it = m_mapDownLoadTask.find(nTaskId);
        if (it == m_mapDownLoadTask.end())
            return;
        it->second->vecPicPath.append(strFilePath);
        if (m_pAlarmPic)
            m_pAlarmPic->OnAddAlarmPic(it->second, strFilePath);
        return;
    }
    PYRANDEL_LOG(kLogFile, kFnDownLoad, LogError, "DownLoad error:%d, strPath:%s", nRet,
                 strFilePath.toLocal8Bit().constData());
}

bool QPyrandelCtrl::RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId)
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
                               .arg(GetUrlScheme())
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

void QPyrandelCtrl::OnOpenAlarmDetail(QString strAlarmCode)
{
    if (!m_pAlarmDetailDlg && m_pInterfaceSetManager) {
        m_pAlarmDetailDlg = new QAlarmDetailInfoDlg(this);
        m_pAlarmDetailDlg->Init(m_pInterfaceSetManager);
        connect(m_pAlarmDetailDlg, &QAlarmDetailInfoDlg::sgnDealWithBtnOkClicked, this,
                &QPyrandelCtrl::OnDealWithBtnOkClicked);
    }
    if (!m_pAlarmDetailDlg)
        return;
    const auto found = m_mapAlarmInfo.find(strAlarmCode);
    if (found == m_mapAlarmInfo.end())
        return;
    m_pAlarmDetailDlg->SetAlarmInfo(found->second);
    m_pAlarmDetailDlg->show();
}

void QPyrandelCtrl::OnDealWithBtnOkClicked(QString strAlarmId, Alarm_DealWith_e nState, QString /*strIdea*/)
{
    if (nState != Alarm_DealWith_UnProcess && m_pAlarmPic)
        m_pAlarmPic->OnDeleteAlarmPic(strAlarmId);
}

} // namespace PyrandelUI
