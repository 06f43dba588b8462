/*
 * Attaches a watch as a child QObject of a QNetworkReply. A single-shot timer started at
 * construction and the reply's downloadProgress both lead to Abort, which records one reason and
 * aborts the reply, while sslErrors texts are only collected. FailureText finds the watch through
 * Of and picks the most telling text for a failed reply.
 */
#include "ui/CReplyWatch.h"

#include <QNetworkReply>
#include <QSslError>
#include <QTimer>

namespace PyrandelUI {

CReplyWatch* CReplyWatch::Watch(QNetworkReply* pReply, int nDeadlineMs, qint64 nMaxBytes)
{
    return pReply ? new CReplyWatch(pReply, nDeadlineMs, nMaxBytes) : nullptr;
}

CReplyWatch* CReplyWatch::Of(const QNetworkReply* pReply)
{
    // Only a direct child of the reply counts, which is where Watch puts the watch.
    return pReply ? pReply->findChild<CReplyWatch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CReplyWatch::CReplyWatch(QNetworkReply* pReply, int nDeadlineMs, qint64 nMaxBytes)
    : QObject(pReply)
    , m_pReply(pReply)
    , m_nMaxBytes(nMaxBytes)
    , m_nDeadlineMs(nDeadlineMs)
    , m_pDeadline(new QTimer(this))
{
    m_pDeadline->setSingleShot(true);
    connect(m_pDeadline, &QTimer::timeout, this, &CReplyWatch::OnDeadline);
    m_pDeadline->start(nDeadlineMs);
    connect(pReply, &QNetworkReply::downloadProgress, this, &CReplyWatch::OnProgress);
    connect(pReply, &QNetworkReply::sslErrors, this, &CReplyWatch::OnSslErrors);
    // The deadline ends with the reply, also when the reply is kept a while after it finished.
    connect(pReply, &QNetworkReply::finished, m_pDeadline, &QTimer::stop);
}

QString CReplyWatch::FailureText(const QNetworkReply* pReply)
{
    if (!pReply)
        return QString();
    if (const CReplyWatch* pWatch = Of(pReply)) {
        if (!pWatch->m_strAbortReason.isEmpty())
            return pWatch->m_strAbortReason;
        if (!pWatch->m_listTlsError.isEmpty())
            return "TLS: " + pWatch->m_listTlsError.join("; ");
    }
    return pReply->errorString();
}

void CReplyWatch::OnDeadline()
{
    Abort(QString("no complete answer within %1 ms").arg(m_nDeadlineMs));
}

void CReplyWatch::OnProgress(qint64 nReceived, qint64 nTotal)
{
    // nTotal is -1 while the length is unknown, so only a declared length over the bound aborts
    // early; otherwise the received count does once it passes.
    if (nReceived > m_nMaxBytes || nTotal > m_nMaxBytes)
        Abort(QString("answer larger than %1 bytes").arg(m_nMaxBytes));
}

void CReplyWatch::OnSslErrors(const QList<QSslError>& listError)
{
    for (const QSslError& error : listError)
        m_listTlsError.append(error.errorString());
}

void CReplyWatch::Abort(const QString& strReason)
{
    // The first reason wins: a deadline firing after a size abort, or any abort after the reply
    // finished, leaves the text as it was.
    if (!m_strAbortReason.isEmpty() || m_pReply->isFinished())
        return;
    // Set before abort() so that slots on finished, run inside that call, already read this reason
    // through FailureText.
    m_strAbortReason = strReason;
    m_pDeadline->stop();
    // Emits finished (with OperationCanceledError) before it returns.
    m_pReply->abort();
}

} // namespace PyrandelUI
