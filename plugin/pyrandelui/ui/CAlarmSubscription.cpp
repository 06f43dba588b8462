#include "ui/CAlarmSubscription.h"

#include <boost/thread/mutex.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "idrel/CUserManagerExternal.h"
#include "kvl/DStr.h"
#include "ui/CRestMessageCall.h"
#include "ui/CSubscribeReplyParser.h"
#include "ui/CTlsPolicy.h"
#include "ui/PyrandelLog.h"
#include "ui/QPyrandelDefine.h"
#include "ui/RuvenaVSLAlarmMessages.h"
#include "velmo/CLocalIniFile.h"

namespace PyrandelUI {

namespace {
// The log readers know these lines as the page's.
const char kLogFile[] = "UI\\QPyrandelCtrl";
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
} // namespace

CAlarmSubscription::CAlarmSubscription(QNetworkAccessManager* pNetworkManager, QTimer* pTimer, QObject* pParent)
    : QObject(pParent), m_pNetworkManager(pNetworkManager), m_pTimer(pTimer)
{
}

CAlarmSubscription::~CAlarmSubscription() = default;

void CAlarmSubscription::SetServices(Idrel::CUserManagerExternal* pUserManager,
                                     Idrel::CLoginManagerExternal* pLoginManager)
{
    m_pUserManager = pUserManager;
    m_pLoginManager = pLoginManager;
}

void CAlarmSubscription::Start()
{
    if (!GetAlarmMessagesAddress() && m_pUserManager)
        ScheduleAddressRetry();
}

void CAlarmSubscription::Stop()
{
    m_bStopped = true;
    if (m_pTimer)
        m_pTimer->stop();
}

QString CAlarmSubscription::GetUrlScheme()
{
    const QVariant value = Velmo::CLocalIniFile::ReadValue("Https", "enable", "Localcfg.ini");
    const int nEnable = value.isValid() ? value.toInt() : 1;
    return nEnable == 1 ? "https://" : "http://";
}

bool CAlarmSubscription::GetAlarmMessagesAddress()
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
    emit sgnImageAddressChanged(m_strImageAddress);
    m_bAddressKnown = true;
    if (m_pTimer && !m_pTimer->isActive() && !m_bStopped)
        m_pTimer->start(kTickMs);
    return true;
}

// Keeps the tick running after a failed address fetch so the page subscribes once the platform answers,
// instead of never receiving an alarm.
void CAlarmSubscription::ScheduleAddressRetry()
{
    m_nAddressRetryTicks = m_nAddressBackoffTicks;
    m_nAddressBackoffTicks = qMin(m_nAddressBackoffTicks * 2, kMaxAddressBackoffTicks);
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogError, "Subscription address unavailable, next try in %d ms",
                 m_nAddressRetryTicks * kTickMs);
    if (m_pTimer && !m_pTimer->isActive() && !m_bStopped)
        m_pTimer->start(kTickMs);
}

void CAlarmSubscription::OnTick()
{
    if (m_bStopped)
        return;
    if (!m_bAddressKnown) {
        if (--m_nAddressRetryTicks > 0)
            return;
        if (!GetAlarmMessagesAddress())
            ScheduleAddressRetry();
        return;
    }
    SubscribeAlarmMessages();
}

bool CAlarmSubscription::SubscribeAlarmMessages()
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

void CAlarmSubscription::WaitForAnyReply()
{
    QEventLoop loop;
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
    // A manager destroyed while we wait would never report a reply.
    connect(m_pNetworkManager, SIGNAL(destroyed()), &loop, SLOT(quit()));
    m_pWaitLoop = &loop;
    loop.exec();
    m_pWaitLoop = nullptr;
}

bool CAlarmSubscription::HandleReply(QNetworkReply* pReply)
{
    if (!pReply || pReply != m_pSubscribeReply)
        return false;
    m_pSubscribeReply = nullptr;
    HandleSubscribeReply(pReply);
    return true;
}

void CAlarmSubscription::HandleSubscribeReply(QNetworkReply* pReply)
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
        emit sgnAlarmMessage(msg);
    }
}

} // namespace PyrandelUI
