#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;
class QSslError;
class QTimer;

namespace PyrandelUI {

// Bounds one network reply of the page: aborts it once it has taken nDeadlineMs as a whole (a server that
// trickles its answer a byte at a time cannot hold it longer), or as soon as its body is, or announces to be,
// larger than nMaxBytes (the body is never read whole into memory beyond that); and keeps the reasons of TLS
// failures, which the reply's own error text leaves out. The watch is a child of the reply and dies with it.
// GUI thread (the reply's).
class CReplyWatch : public QObject
{
    Q_OBJECT
public:
    static CReplyWatch* Watch(QNetworkReply* pReply, int nDeadlineMs, qint64 nMaxBytes);
    // The watch of pReply, or null.
    static CReplyWatch* Of(const QNetworkReply* pReply);

    // Why the watch aborted the reply ("no answer within 10000 ms", "answer larger than ... bytes"), else empty.
    QString GetAbortReason() const { return m_strAbortReason; }
    // The TLS errors the reply met, as text ("The certificate is self-signed, and untrusted"), else empty.
    QStringList GetTlsErrors() const { return m_listTlsError; }
    // The abort reason, else the TLS errors, else the reply's error text: what a failure line should say.
    static QString FailureText(const QNetworkReply* pReply);

private slots:
    void OnDeadline();
    void OnProgress(qint64 nReceived, qint64 nTotal);
    void OnSslErrors(const QList<QSslError>& listError);

private:
    CReplyWatch(QNetworkReply* pReply, int nDeadlineMs, qint64 nMaxBytes);
    void Abort(const QString& strReason);

    QNetworkReply* m_pReply;
    qint64 m_nMaxBytes;
    int m_nDeadlineMs;
    QTimer* m_pDeadline;
    QString m_strAbortReason;
    QStringList m_listTlsError;
};

} // namespace PyrandelUI
