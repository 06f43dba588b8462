#pragma once
#include <string>

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "ui/CBackoff.h"

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QUrl;

namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
} // namespace Idrel

namespace PyrandelUI {

class AlarmInfoMsg;

// The page's subscription to the platform's event center: fetches where to subscribe (through the REST
// pass-through), then, driven by the page's tick, long-polls one request at a time and hands every alarm
// message of an answer, in order, to sgnAlarmMessage.
//
// Kept promises: a poll that has not completely arrived after its wait plus a margin is abandoned and the
// next one asks again from the same message id; an answer larger than kMaxPollAnswerBytes is a failed poll;
// failed polls back off from 0.5 s doubling to 30 s, the log says once when polling starts failing and once
// when it recovers, and sgnAlarmFlow tells when no poll has succeeded for kStallNoticeMs and when one
// succeeds again; after five failed polls in a row, and on request (the platform connection came back), the
// address is fetched anew with the same back-off as at start. The message cursor is kept in the working
// folder (CAlarmCursor) and resumed at start when it is recent and for the same platform and user.
//
// GUI thread only. The network manager and the timer are the page's (borrowed); the page forwards its
// timer's ticks to OnTick and every finished reply of the manager to HandleReply. A poll waits for a reply
// in a local event loop, inside which other slots of the page run (so the tick can fall due again: it then
// starts nothing).
class CAlarmSubscription : public QObject
{
    Q_OBJECT
public:
    static const int kTickMs = 500;
    static const int kPollWaitSeconds = 3;
    // Time a poll may take beyond the wait it asks the event center for.
    static const int kPollMarginSeconds = 7;
    static const qint64 kMaxPollAnswerBytes = 32LL * 1024 * 1024;
    static const int kFirstBackoffMs = 500;
    static const int kMaxBackoffMs = 30 * 1000;
    static const int kFailedPollsBeforeNewAddress = 5;
    static const int kStallNoticeMs = 30 * 1000;

    CAlarmSubscription(QNetworkAccessManager* pNetworkManager, QTimer* pTimer, QObject* pParent = nullptr);
    ~CAlarmSubscription() override;

    void SetServices(Idrel::CUserManagerExternal* pUserManager, Idrel::CLoginManagerExternal* pLoginManager);
    // Where the message cursor is kept; empty keeps none. Before Start.
    void SetCursorPath(const QString& strPath) { m_strCursorPath = strPath; }
    // How long polls may fail before sgnAlarmFlow(false) (kStallNoticeMs unless set).
    void SetStallNoticeMs(int nMs) { m_nStallNoticeMs = nMs; }

    // Resumes the kept cursor, fetches the address and starts the tick; a failed fetch is tried again from
    // the tick with back-off.
    void Start();
    // Stops the tick and abandons the poll in flight. Nothing is sent afterwards.
    void Stop();
    // The event center may have moved (the platform connection came back): fetch its address again.
    void RefetchAddress();

    // One tick of the page's timer: fetches the address when it is due, else polls when due.
    void OnTick();
    // The page's finished replies: true when pReply was the poll's (then it has been handled).
    bool HandleReply(QNetworkReply* pReply);

    // One poll answer's body, as HandleReply takes it once the exchange succeeded: the message id moves on,
    // every alarm goes to sgnAlarmMessage in order, the cursor is kept. false when the body is not an answer.
    bool HandleAnswer(const QByteArray& body);

    bool GetAlarmMessagesAddress();
    bool SubscribeAlarmMessages();
    static QString GetUrlScheme();

    // "HOST:PORT" split at its first colon (a leading "scheme://" is dropped: the local setting chooses the
    // scheme). false for no colon or an empty host; an empty or non-numeric port gives 0.
    static bool SplitSubscribeAddress(const std::string& strAddress, std::string& strHost, int& nPort);
    // The poll URL; invalid when the host is not a valid host name or address.
    static QUrl PollUrl(const QString& strScheme, const std::string& strHost, int nPort, int nMsgId,
                        const QString& strUserCode);

    int GetMsgId() const { return m_nMsgId; }
    std::string GetSubscribeIp() const { return m_strSubscribeIp; }
    int GetSubscribePort() const { return m_nSubscribePort; }
    bool IsFailing() const { return m_pollBackoff.GetFailures() > 0; }

signals:
    // One decoded alarm message of a poll answer, in the answer's order (direct connection).
    void sgnAlarmMessage(const PyrandelUI::AlarmInfoMsg& msg);
    // The platform named a (new) picture server.
    void sgnImageAddressChanged(const QString& strImageAddress);
    // false once no poll has succeeded for kStallNoticeMs, true when one succeeds after that.
    void sgnAlarmFlow(bool bArriving);

private:
    void HandleSubscribeReply(QNetworkReply* pReply);
    void PollSucceeded();
    void PollFailed(const QString& strReason);
    void ScheduleAddressRetry();
    void WaitForAnyReply();
    void CheckStall();
    QString PlatformKey() const;
    void ResumeCursor();
    void SaveCursor();

    QNetworkAccessManager* m_pNetworkManager;
    QTimer* m_pTimer;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    std::string m_strSubscribeIp;
    int m_nSubscribePort = -1;
    int m_nMsgId = -1;
    QNetworkReply* m_pSubscribeReply = nullptr;
    QEventLoop* m_pWaitLoop = nullptr;
    bool m_bStopped = false;

    bool m_bAddressKnown = false;
    CBackoff m_addressBackoff{kFirstBackoffMs, kMaxBackoffMs};
    CBackoff m_pollBackoff{kFirstBackoffMs, kMaxBackoffMs};
    int m_nFailedSinceAddress = 0; // failed polls since the address was last fetched
    QElapsedTimer m_notBefore;     // runs from the last failure
    int m_nWaitMs = 0;             // nothing is tried before m_notBefore has run this long
    QElapsedTimer m_sinceSuccess;  // runs from Start or the last good poll
    bool m_bStallNoticed = false;
    int m_nStallNoticeMs = kStallNoticeMs;

    QString m_strCursorPath;
    int m_nSavedMsgId = -2;
    QElapsedTimer m_sinceSave;
};

} // namespace PyrandelUI
