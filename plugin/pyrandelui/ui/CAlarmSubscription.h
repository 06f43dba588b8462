#pragma once
#include <string>

#include <QObject>
#include <QString>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
}

namespace PyrandelUI {

class AlarmInfoMsg;

// The page's subscription to the platform's event center: fetches where to subscribe (through the REST
// pass-through), then, driven by the page's tick, long-polls one request at a time and hands every alarm
// message of an answer, in order, to sgnAlarmMessage. Keeps the message cursor (the id sent with the next
// poll) and the picture server address the platform names.
//
// GUI thread only. The network manager and the timer are the page's (borrowed); the page forwards its
// timer's ticks to OnTick and every finished reply of the manager to HandleReply. A poll waits for a reply
// in a local event loop, inside which other slots of the page run (so the tick can fall due again: it then
// starts nothing).
class CAlarmSubscription : public QObject
{
    Q_OBJECT
public:
    CAlarmSubscription(QNetworkAccessManager* pNetworkManager, QTimer* pTimer, QObject* pParent = nullptr);
    ~CAlarmSubscription() override;

    void SetServices(Idrel::CUserManagerExternal* pUserManager, Idrel::CLoginManagerExternal* pLoginManager);

    // Fetches the address and starts the tick; a failed fetch is tried again from the tick with back-off.
    void Start();
    // Stops the tick and abandons the poll in flight. Nothing is sent afterwards.
    void Stop();

    // One tick of the page's timer: fetches the address when it is due, else polls.
    void OnTick();
    // The page's finished replies: true when pReply was the poll's (then it has been handled).
    bool HandleReply(QNetworkReply* pReply);

    bool GetAlarmMessagesAddress();
    bool SubscribeAlarmMessages();
    static QString GetUrlScheme();

    int GetMsgId() const { return m_nMsgId; }
    std::string GetSubscribeIp() const { return m_strSubscribeIp; }
    int GetSubscribePort() const { return m_nSubscribePort; }
    QString GetImageAddress() const { return m_strImageAddress; }
    void SetImageAddress(const QString& strImageAddress) { m_strImageAddress = strImageAddress; }

signals:
    // One decoded alarm message of a poll answer, in the answer's order (direct connection).
    void sgnAlarmMessage(const PyrandelUI::AlarmInfoMsg& msg);
    // The platform named a (new) picture server.
    void sgnImageAddressChanged(const QString& strImageAddress);

private:
    void HandleSubscribeReply(QNetworkReply* pReply);
    void WaitForAnyReply();
    void ScheduleAddressRetry();

    QNetworkAccessManager* m_pNetworkManager;
    QTimer* m_pTimer;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    QString m_strImageAddress;
    std::string m_strSubscribeIp;
    int m_nSubscribePort = -1;
    int m_nMsgId = -1;
    QNetworkReply* m_pSubscribeReply = nullptr;
    QEventLoop* m_pWaitLoop = nullptr;
    bool m_bStopped = false;
    // Retry of a failed subscription-address fetch: ticks to skip before the next try, and the back-off.
    bool m_bAddressKnown = false;
    int m_nAddressRetryTicks = 0;
    int m_nAddressBackoffTicks = 1;
};

} // namespace PyrandelUI
