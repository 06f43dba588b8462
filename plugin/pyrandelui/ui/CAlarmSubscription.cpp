/*
 * Runs the page's alarm subscription as a small state machine driven by OnTick. Without an address
 * it fetches one through CRestMessageCall; with one it sends a single long-poll GET and spins a
 * nested event loop until any reply of the shared network manager finishes. HandleReply passes
 * only the poll's own reply to HandleSubscribeReply and HandleAnswer, which move m_nMsgId, emit
 * each alarm and save the cursor. Outcomes meet in PollSucceeded and PollFailed, which drive
 * m_pollBackoff, the m_notBefore/m_nWaitMs gate that OnTick checks, the count that drops the
 * address, and the stall flag CheckStall reports. SetServices and SetCursorPath must come before
 * Start, which uses them to resume the cursor and fetch the address.
 */
#include "ui/CAlarmSubscription.h"

#include <boost/thread/mutex.hpp>

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "idrel/LoginInfo.h"
#include "kvl/DStr.h"
#include "ui/CAlarmCursor.h"
#include "ui/CReplyWatch.h"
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
const char kFnSubscribe[] = "PyrandelUI::QPyrandelCtrl::SubscribeAlarmMessages";
const char kFnReply[] = "PyrandelUI::QPyrandelCtrl::OnReplyFinished";
const char kFnTimeout[] = "PyrandelUI::QPyrandelCtrl::OnTimeout";
const char kContentType[] = "application/json;charset=UTF-8";
// Sent as msgNum: the most messages one answer is asked to carry.
const int kPollMaxMessages = 64;
// The kept cursor is rewritten when the message id moves, and at least this often while polls succeed, so
// its time says the client was listening until then.
const int kCursorRefreshMs = 60 * 1000;

// The creation of REST message records is serialised per calling class.
boost::mutex g_restMutex;

// A value that holds a line break (or any control character) would write further header lines.
bool IsHeaderSafe(const QByteArray& value)
{
    for (char c : value) {
        // The cast makes bytes 0x80 and above count as unsigned, so UTF-8 text passes; only the C0
        // controls (tab, CR, LF and the rest) and DEL are refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}
} // namespace

CAlarmSubscription::CAlarmSubscription(QNetworkAccessManager* pNetworkManager, QTimer* pTimer, QObject* pParent)
    : QObject(pParent)
    , m_pNetworkManager(pNetworkManager)
    , m_pTimer(pTimer)
{
}

CAlarmSubscription::~CAlarmSubscription()
{
    // A nested wait still running is told to quit, as Stop does.
    if (m_pWaitLoop)
        m_pWaitLoop->quit();
}

void CAlarmSubscription::SetServices(Idrel::CUserManagerExternal* pUserManager,
                                     Idrel::CLoginManagerExternal* pLoginManager)
{
    m_pUserManager = pUserManager;
    m_pLoginManager = pLoginManager;
}

void CAlarmSubscription::Start()
{
    m_bStopped = false;
    // Stall timing starts here, so with no good poll sgnAlarmFlow(false) can follow 30 s after
    // Start.
    m_sinceSuccess.start();
    ResumeCursor();
    // Without a user manager the fetch fails and no retry is scheduled, so the tick never starts;
    // with one, a failed fetch starts the tick with the first 500 ms back-off.
    if (!GetAlarmMessagesAddress() && m_pUserManager)
        ScheduleAddressRetry();
}

void CAlarmSubscription::Stop()
{
    m_bStopped = true;
    if (m_pTimer)
        m_pTimer->stop();
    // The member is cleared before abort so that, when the aborted reply reaches HandleReply, it
    // no longer matches and is not counted as a failed poll.
    if (QNetworkReply* pReply = m_pSubscribeReply) {
        // Whoever still listens sees the reply finish; the wait below ends with it.
        m_pSubscribeReply = nullptr;
        pReply->abort();
        pReply->deleteLater();
    }
    if (m_pWaitLoop)
        m_pWaitLoop->quit();
}

void CAlarmSubscription::RefetchAddress()
{
    // With no address known a fetch is already pending from the tick, so nothing changes.
    if (m_bStopped || !m_bAddressKnown)
        return;
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogInfo, "Platform connection back: fetching the subscription address again");
    m_bAddressKnown = false;
    // Clearing the back-off and the wait lets the very next tick fetch the address, even if a poll
    // back-off was still running.
    m_addressBackoff.Reset();
    m_nWaitMs = 0;
}

QString CAlarmSubscription::GetUrlScheme()
{
    const QVariant value = Velmo::CLocalIniFile::ReadValue("Https", "enable", "Localcfg.ini");
    const int nEnable = value.isValid() ? value.toInt() : 1;
    return nEnable == 1 ? "https://" : "http://";
}

bool CAlarmSubscription::SplitSubscribeAddress(const std::string& strAddress, std::string& strHost, int& nPort)
{
    std::string strRest = strAddress;
    const size_t nSchemeEnd = strRest.find("://");
    if (nSchemeEnd != std::string::npos)
        strRest = strRest.substr(nSchemeEnd + 3);
    const size_t nColon = strRest.find(':');
    if (nColon == std::string::npos || nColon == 0)
        return false;
    strHost = strRest.substr(0, nColon);
    nPort = kvl::DStr::atoi(strRest.substr(nColon + 1));
    return true;
}

QUrl CAlarmSubscription::PollUrl(const QString& strScheme, const std::string& strHost, int nPort, int nMsgId,
                                 const QString& strUserCode)
{
    QUrl url;
    url.setScheme(QString(strScheme).remove("://"));
    // StrictMode leaves the URL invalid or the host empty for an unparsable host, which the next
    // check turns into an empty QUrl.
    url.setHost(QString::fromUtf8(strHost.c_str()), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    url.setPort(nPort);
    url.setPath("/videoService/eventCenter/messages/subscribe");
    // Every value percent-encoded from its UTF-8 bytes and put in by one substitution, so a value such as
    // "ops%2Bgate" or "a&b=c" can neither be taken for a placeholder nor split the query.
    const QString strQuery = QString("type=%1&msgId=%2&userCode=%3&waitSec=%4&msgNum=%5")
                                 .arg(QString("1"), QString::number(nMsgId),
                                      QString::fromLatin1(QUrl::toPercentEncoding(strUserCode)),
                                      QString::number(kPollWaitSeconds), QString::number(kPollMaxMessages));
    // For msgId 12 and user "a&b": type=1&msgId=12&userCode=a%26b&waitSec=3&msgNum=64. A first
    // poll without a resumed cursor sends msgId=-1.
    url.setQuery(strQuery, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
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
    // Captures the locals by reference, so it is only usable while this call runs; the response
    // strings are copied into them here.
    message.readResponse = [&](Orvex::PSDKResponse* pResponse) {
        auto* pRecord = reinterpret_cast<GetAlarmMessagesAddressResponse_t*>(pResponse);
        strAddress = Orvex::const_string_data(pRecord->body.subscribeAddress);
        strImageAddress = Orvex::const_string_data(pRecord->body.imageAddress);
    };
    // Run returns 0 on success; any other value leaves the address unknown, and Start or OnTick
    // then schedules the retry.
    if (CRestMessageCall(kLogFile, kFnGetAddress).Run(m_pUserManager, g_restMutex, message) != 0)
        return false;

    std::string strHost;
    int nPort = 0;
    if (!SplitSubscribeAddress(strAddress, strHost, nPort)) {
        PYRANDEL_LOG(kLogFile, kFnGetAddress, LogError, "Invalid param. CHttpEventThread::Init.strMQConfig is NULL");
        return false;
    }
    PYRANDEL_LOG(kLogFile, kFnGetAddress, LogInfo, "subscribeAddress:%s", LogText(strAddress).constData());
    m_strSubscribeIp = strHost;
    m_nSubscribePort = nPort;
    // Emitted on every successful fetch, whether or not the picture server changed.
    emit sgnImageAddressChanged(QString::fromStdString(strImageAddress));
    m_bAddressKnown = true;
    // These clear the five-failure count and the address back-off, so a later loss starts again
    // from 500 ms.
    m_nFailedSinceAddress = 0;
    m_addressBackoff.Reset();
    // Starts the tick only when it is not already running and Stop has not been called.
    if (m_pTimer && !m_pTimer->isActive() && !m_bStopped)
        m_pTimer->start(kTickMs);
    return true;
}

// Keeps the tick running after a failed address fetch so the page subscribes once the platform answers,
// instead of never receiving an alarm.
void CAlarmSubscription::ScheduleAddressRetry()
{
    // With CBackoff(500, 30000), successive failed fetches wait 500, 1000, 2000, 4000, 8000 and
    // 16000 ms, then 30000 ms each.
    m_nWaitMs = m_addressBackoff.Fail();
    // The wait is measured from now; OnTick compares m_notBefore against m_nWaitMs.
    m_notBefore.start();
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogError, "Subscription address unavailable, next try in %d ms", m_nWaitMs);
    if (m_pTimer && !m_pTimer->isActive() && !m_bStopped)
        m_pTimer->start(kTickMs);
}

void CAlarmSubscription::OnTick()
{
    if (m_bStopped)
        return;
    // Runs before the one-poll guard, so a stall is reported even while a poll is outstanding or a
    // back-off is running.
    CheckStall();
    // One poll at a time: a tick that falls due inside the poll's wait, or while the poll's reply is still
    // outstanding after another reply ended the wait, starts nothing.
    if (m_pSubscribeReply)
        return;
    // m_notBefore is invalid until the first failure, so nothing is held back before then; with a
    // 2000 ms wait, the ticks of the next 2000 ms pass without action.
    if (m_nWaitMs > 0 && m_notBefore.isValid() && m_notBefore.elapsed() < m_nWaitMs)
        return;
    // Once due, the wait is dropped so later ticks do not test it again.
    m_nWaitMs = 0;
    if (!m_bAddressKnown) {
        // A fetch and a poll never share a tick: the first poll goes out on the tick after a
        // successful fetch.
        if (!GetAlarmMessagesAddress())
            ScheduleAddressRetry();
        return;
    }
    SubscribeAlarmMessages();
}

bool CAlarmSubscription::SubscribeAlarmMessages()
{
    // Returns false for a missing user manager or a poll that could not be built, and true when
    // nothing needed sending (stopped, no network manager, a poll outstanding) or the poll went
    // out and its wait ended.
    if (!m_pUserManager)
        return false;
    if (!m_pNetworkManager || m_bStopped)
        return true;
    if (m_pSubscribeReply)
        return true;

    const QByteArray token = QByteArray::fromStdString(m_pUserManager->GetRestToken());
    if (!IsHeaderSafe(token)) {
        PYRANDEL_LOG(kLogFile, kFnSubscribe, LogError, "The session token holds control characters: poll not sent");
        // A bad token counts as a failed poll, so it backs off and, after five in a row, the
        // address is fetched again.
        PollFailed("unusable session token");
        return false;
    }
    const QUrl url = PollUrl(GetUrlScheme(), m_strSubscribeIp, m_nSubscribePort, m_nMsgId,
                             QString::fromStdString(m_pUserManager->GetUserID()));
    if (!url.isValid()) {
        PYRANDEL_LOG(kLogFile, kFnSubscribe, LogError, "Event center address %s:%d is not usable: poll not sent",
                     LogText(m_strSubscribeIp).constData(), m_nSubscribePort);
        PollFailed("unusable event center address");
        return false;
    }

    QNetworkRequest request(url);
    CTlsPolicy::Apply(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kContentType);
    request.setRawHeader("X-Subject-Token", token);
    // From here until HandleReply or Stop clears it, this member blocks every further poll.
    m_pSubscribeReply = m_pNetworkManager->get(request);
    // The transfer time-out only counts silence; an answer trickled a byte at a time must end too.
    CReplyWatch::Watch(m_pSubscribeReply, (kPollWaitSeconds + kPollMarginSeconds) * 1000, kMaxPollAnswerBytes);
    // Blocks in a nested loop in which the tick and the page's reply handler run, so HandleReply
    // may already have handled this poll when this returns.
    WaitForAnyReply();
    return true;
}

void CAlarmSubscription::WaitForAnyReply()
{
    QEventLoop loop;
    // Quits on any finished reply of the shared manager, the poll's or another request's;
    // HandleReply tells them apart.
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), &loop, SLOT(quit()));
    // A manager destroyed while we wait would never report a reply.
    connect(m_pNetworkManager, SIGNAL(destroyed()), &loop, SLOT(quit()));
    // Published so Stop and the destructor can quit this stack-owned loop; cleared once exec
    // returns.
    m_pWaitLoop = &loop;
    loop.exec();
    m_pWaitLoop = nullptr;
}

bool CAlarmSubscription::HandleReply(QNetworkReply* pReply)
{
    // Replies of the page's other requests, and the poll that Stop abandoned, do not match and are
    // left to the caller.
    if (!pReply || pReply != m_pSubscribeReply)
        return false;
    // Cleared before handling so the next tick may send a new poll.
    m_pSubscribeReply = nullptr;
    HandleSubscribeReply(pReply);
    return true;
}

void CAlarmSubscription::HandleSubscribeReply(QNetworkReply* pReply)
{
    if (pReply->error() != QNetworkReply::NoError) {
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Get Alarm Messages Failed!");
        const CReplyWatch* pWatch = CReplyWatch::Of(pReply);
        // An abort reason comes from the watch armed in SubscribeAlarmMessages; m_nMsgId is not
        // moved, so the same messages are asked for again.
        if (pWatch && !pWatch->GetAbortReason().isEmpty())
            PYRANDEL_LOG(kLogFile, kFnReply, LogError,
                         "Alarm poll abandoned (%s); the next poll asks from message %d again",
                         LogText(pWatch->GetAbortReason()).constData(), m_nMsgId);
        if (pWatch && !pWatch->GetTlsErrors().isEmpty())
            PYRANDEL_LOG(kLogFile, kFnReply, LogError, "TLS failure on the event center: %s",
                         LogText(pWatch->GetTlsErrors().join("; ")).constData());
        PollFailed(CReplyWatch::FailureText(pReply));
        return;
    }
    HandleAnswer(pReply->readAll());
}

bool CAlarmSubscription::HandleAnswer(const QByteArray& body)
{
    CSubscribeReplyParser parser;
    switch (parser.Parse(body)) {
    // Unreadable JSON and wrongly typed members log a parse error; missing members only count as a
    // failure.
    case CSubscribeReplyParser::Result_NotJson:
    case CSubscribeReplyParser::Result_WrongTypes:
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "GetAlarmMessages parse error");
        PollFailed("answer not understood");
        return false;
    case CSubscribeReplyParser::Result_MissingMembers:
        PollFailed("answer without nextMsgId, totalCount or results");
        return false;
    case CSubscribeReplyParser::Result_Ok: break;
    }
    // Counted as a good poll before the id check, so an answer whose negative nextMsgId is refused
    // still resets the back-off.
    PollSucceeded();
    // A negative nextMsgId keeps the old id: with m_nMsgId 40 and nextMsgId -1, the next poll asks
    // from 40 again.
    if (parser.GetNextMsgId() < 0)
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "GetAlarmMessages nextMsgId %d refused; the next poll asks from %d",
                     parser.GetNextMsgId(), m_nMsgId);
    else
        m_nMsgId = parser.GetNextMsgId();
    for (int nIndex : parser.GetSkippedElements())
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Alarm info:element %d is not a string", nIndex);
    // A mismatch is only logged; the parsed results are emitted anyway.
    if (parser.GetTotalCount() != parser.GetResultCount())
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "GetAlarmMessages totalCount %d differs from its %d results",
                     parser.GetTotalCount(), parser.GetResultCount());
    for (const std::string& strAlarm : parser.GetAlarmTexts()) {
        const QByteArray logged = LogText(strAlarm);
        PYRANDEL_LOG(kLogFile, kFnReply, LogDebug, "Alarm info:%s", logged.constData());
        AlarmInfoMsg msg(QString::fromStdString(strAlarm));
        // Over- and under-temperature alarms are also logged at Info level; the rest only at
        // Debug.
        if (msg.nAlarmType == AlarmType_OverTemperature || msg.nAlarmType == AlarmType_UnderTemperature)
            PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "Alarm info:%s", logged.constData());
        // Receivers run before the loop continues, so alarms reach them in answer order.
        emit sgnAlarmMessage(msg);
    }
    // Saved after all alarms were emitted, so a kept cursor points past messages already handed
    // on.
    SaveCursor();
    return true;
}

void CAlarmSubscription::PollSucceeded()
{
    // The recovery line appears once per failing run, since Reset below zeroes the count.
    if (m_pollBackoff.GetFailures() > 0)
        PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "Alarm subscription recovered after %d failed polls",
                     m_pollBackoff.GetFailures());
    m_pollBackoff.Reset();
    m_nWaitMs = 0;
    m_nFailedSinceAddress = 0;
    m_sinceSuccess.start();
    // sgnAlarmFlow(true) only follows a false sent by CheckStall.
    if (m_bStallNoticed) {
        m_bStallNoticed = false;
        emit sgnAlarmFlow(true);
    }
}

void CAlarmSubscription::PollFailed(const QString& strReason)
{
    // Logged only for the first failure of a run; later ones stay silent until PollSucceeded.
    if (m_pollBackoff.GetFailures() == 0)
        PYRANDEL_LOG(kLogFile, kFnReply, LogError, "Alarm subscription failing (%s); polls back off up to %d s",
                     LogText(strReason).constData(), kMaxBackoffMs / 1000);
    m_nWaitMs = m_pollBackoff.Fail();
    m_notBefore.start();
    // Example: the fifth failure in a row waits 8000 ms, then the next due tick fetches the
    // address. The poll back-off is not reset, so further failed polls wait 16000 and then 30000
    // ms.
    if (++m_nFailedSinceAddress >= kFailedPollsBeforeNewAddress) {
        PYRANDEL_LOG(kLogFile, kFnReply, LogInfo, "%d polls failed in a row: fetching the subscription address again",
                     m_nFailedSinceAddress);
        m_nFailedSinceAddress = 0;
        m_bAddressKnown = false;
    }
}

void CAlarmSubscription::CheckStall()
{
    // Fires at most once per stall, since m_bStallNoticed holds until a good poll; m_sinceSuccess
    // is invalid before Start.
    if (m_bStallNoticed || !m_sinceSuccess.isValid() || m_sinceSuccess.elapsed() < m_nStallNoticeMs)
        return;
    // Polls that succeed with the address known never count as a stall, however long no alarm
    // arrives.
    if (!IsFailing() && m_bAddressKnown)
        return;
    m_bStallNoticed = true;
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogError,
                 "No alarm has reached the page for %d s: the event center does not answer",
                 static_cast<int>(m_sinceSuccess.elapsed() / 1000));
    emit sgnAlarmFlow(false);
}

QString CAlarmSubscription::PlatformKey() const
{
    Idrel::LoginInfo info;
    if (!m_pLoginManager || m_pLoginManager->GetLoginInfo(info) != 0 || info.strServerIp.empty())
        return QString();
    return QString("%1:%2").arg(QString::fromStdString(info.strServerIp)).arg(info.nServerPort);
}

void CAlarmSubscription::ResumeCursor()
{
    // Without a path, a user manager or a readable cursor, m_nMsgId stays as it was, -1 on a first
    // start.
    if (m_strCursorPath.isEmpty() || !m_pUserManager)
        return;
    CAlarmCursor::Cursor_t kept;
    if (!CAlarmCursor(m_strCursorPath).Load(kept))
        return;
    // ResumeFrom weighs the kept platform, user and save time against the current ones; a negative
    // result refuses the cursor.
    const int nResume = CAlarmCursor::ResumeFrom(
        kept, PlatformKey(), QString::fromStdString(m_pUserManager->GetUserID()), QDateTime::currentSecsSinceEpoch());
    if (nResume < 0) {
        PYRANDEL_LOG(kLogFile, kFnTimeout, LogInfo,
                     "Kept alarm cursor is old or of another platform or user: alarms from now on");
        return;
    }
    m_nMsgId = nResume;
    PYRANDEL_LOG(kLogFile, kFnTimeout, LogInfo, "Alarms resume from message %d", nResume);
}

void CAlarmSubscription::SaveCursor()
{
    // Negative ids, meaning none received yet, are never written.
    if (m_strCursorPath.isEmpty() || !m_pUserManager || m_nMsgId < 0)
        return;
    // An unchanged id is rewritten at most once per minute; a new id is written after every
    // answer.
    if (m_nMsgId == m_nSavedMsgId && m_sinceSave.isValid() && m_sinceSave.elapsed() < kCursorRefreshMs)
        return;
    CAlarmCursor::Cursor_t cursor;
    cursor.strPlatform = PlatformKey();
    // Without a platform key nothing is saved.
    if (cursor.strPlatform.isEmpty())
        return;
    cursor.strUser = QString::fromStdString(m_pUserManager->GetUserID());
    cursor.nMsgId = m_nMsgId;
    cursor.nSavedAt = QDateTime::currentSecsSinceEpoch();
    // Only a successful save records the id and restarts the minute, so a failed write is tried
    // again with the next answer.
    if (CAlarmCursor(m_strCursorPath).Save(cursor)) {
        m_nSavedMsgId = m_nMsgId;
        m_sinceSave.start();
    }
}

} // namespace PyrandelUI
