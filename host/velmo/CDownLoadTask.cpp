#include "velmo/CDownLoadTask.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTemporaryFile>
#include <QTimer>

#include "kvl/HostLog.h"
#include "velmo/CDownLoadManager.h"

namespace Velmo {

namespace {
// Qt keeps at most this much of a body in memory before it stops reading from the socket.
constexpr qint64 kReadBufferSize = 1024 * 1024;
constexpr qint64 kChunkSize = 256 * 1024;

// What may appear in the log: no user name or password, no query (it may carry secrets of its own).
QByteArray LoggableUrl(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toUtf8();
}

const char* RetText(int nRet)
{
    switch (nRet) {
    case CDownLoadManager::DownLoad_BadUrl: return "bad URL";
    case CDownLoadManager::DownLoad_HttpError: return "HTTP error";
    case CDownLoadManager::DownLoad_NetworkError: return "network error";
    case CDownLoadManager::DownLoad_TimedOut: return "timed out";
    case CDownLoadManager::DownLoad_WriteFailed: return "write failed";
    case CDownLoadManager::DownLoad_TooLarge: return "too large";
    case CDownLoadManager::DownLoad_FileExists: return "file exists";
    case CDownLoadManager::DownLoad_Cancelled: return "cancelled";
    default: return "failed";
    }
}
} // namespace

CDownLoadTask::CDownLoadTask(int nTaskId, const QString& strFilePath, bool bOverwrite, const Limits_t& limits,
                             QObject* parent)
    : QObject(parent)
    , m_nTaskId(nTaskId)
    , m_strFilePath(strFilePath)
    , m_bOverwrite(bOverwrite)
    , m_limits(limits)
{
    m_pStallTimer = new QTimer(this);
    m_pStallTimer->setSingleShot(true);
    connect(m_pStallTimer, &QTimer::timeout, this, &CDownLoadTask::OnStallTimeout);
    m_pTotalTimer = new QTimer(this);
    m_pTotalTimer->setSingleShot(true);
    connect(m_pTotalTimer, &QTimer::timeout, this, &CDownLoadTask::OnTotalTimeout);
}

CDownLoadTask::~CDownLoadTask()
{
    // Quiet stop: no signal; the temporary file goes with m_pTempFile (auto-remove).
    m_bEnded = true;
    DetachReply(true);
}

void CDownLoadTask::Start(QNetworkAccessManager* pNetworkManager, const QNetworkRequest& request)
{
    m_url = request.url();
    if (!m_bOverwrite && QFileInfo::exists(m_strFilePath)) {
        Fail(CDownLoadManager::DownLoad_FileExists, QString());
        return;
    }
    if (!OpenTemporaryFile())
        return;

    m_pReply = pNetworkManager->get(request);
    m_pReply->setReadBufferSize(kReadBufferSize);
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &CDownLoadTask::OnMetaDataChanged);
    connect(m_pReply, &QIODevice::readyRead, this, &CDownLoadTask::OnReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CDownLoadTask::OnReplyFinished);
    // Logged only: the peer check stays on, so the reply then ends with a network error.
    connect(m_pReply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& listErrors) {
        for (const QSslError& error : listErrors)
            HOST_LOG_ERROR("download task %d: TLS check of %s failed: %s", m_nTaskId, LoggableUrl(m_url).constData(),
                           error.errorString().toUtf8().constData());
    });
    m_pStallTimer->start(m_limits.nStallTimeoutMs);
    m_pTotalTimer->start(m_limits.nTotalTimeoutMs);
}

void CDownLoadTask::Cancel()
{
    Fail(CDownLoadManager::DownLoad_Cancelled, QString());
}

bool CDownLoadTask::OpenTemporaryFile()
{
    // Same folder as the target, so the final rename never crosses file systems.
    const QFileInfo target(m_strFilePath);
    if (m_strFilePath.isEmpty() || target.fileName().isEmpty()) {
        Fail(CDownLoadManager::DownLoad_WriteFailed, QStringLiteral("no file name"));
        return false;
    }
    m_pTempFile = std::make_unique<QTemporaryFile>(target.dir().filePath(target.fileName() + ".XXXXXX.part"));
    m_pTempFile->setAutoRemove(true);
    if (!m_pTempFile->open()) {
        const QString strDetail = QStringLiteral("cannot create a temporary file in %1: %2")
                                      .arg(target.dir().path(), m_pTempFile->errorString());
        m_pTempFile.reset();
        Fail(CDownLoadManager::DownLoad_WriteFailed, strDetail);
        return false;
    }
    return true;
}

void CDownLoadTask::OnMetaDataChanged()
{
    m_pStallTimer->start(m_limits.nStallTimeoutMs);
    CheckHeaders();
}

void CDownLoadTask::OnReadyRead()
{
    m_pStallTimer->start(m_limits.nStallTimeoutMs);
    if (CheckHeaders())
        DrainReply();
}

bool CDownLoadTask::CheckHeaders()
{
    if (m_bEnded)
        return false;
    if (m_bHeadersChecked)
        return true;
    const QVariant status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true; // headers not there yet
    m_bHeadersChecked = true;
    const int nStatus = status.toInt();
    if (nStatus < 200 || nStatus > 299) {
        Fail(CDownLoadManager::DownLoad_HttpError, QStringLiteral("HTTP status %1").arg(nStatus));
        return false;
    }
    const QVariant length = m_pReply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        m_nAnnouncedSize = length.toLongLong();
        if (m_nAnnouncedSize > m_limits.nMaxFileSize) {
            Fail(CDownLoadManager::DownLoad_TooLarge, QStringLiteral("%1 bytes announced, at most %2 accepted")
                                                          .arg(m_nAnnouncedSize)
                                                          .arg(m_limits.nMaxFileSize));
            return false;
        }
    }
    return true;
}

// Moves what the reply holds into the temporary file; false when the task ended on the way.
bool CDownLoadTask::DrainReply()
{
    while (!m_bEnded && m_pReply->bytesAvailable() > 0) {
        const QByteArray chunk = m_pReply->read(qMin(m_pReply->bytesAvailable(), kChunkSize));
        if (m_nWritten + chunk.size() > m_limits.nMaxFileSize) {
            Fail(CDownLoadManager::DownLoad_TooLarge,
                 QStringLiteral("body exceeds %1 bytes").arg(m_limits.nMaxFileSize));
            return false;
        }
        if (m_pTempFile->write(chunk) != chunk.size()) {
            Fail(CDownLoadManager::DownLoad_WriteFailed, m_pTempFile->errorString());
            return false;
        }
        m_nWritten += chunk.size();
    }
    return !m_bEnded;
}

void CDownLoadTask::OnReplyFinished()
{
    if (m_bEnded)
        return;
    if (m_pReply->error() != QNetworkReply::NoError) {
        QString strDetail;
        const int nRet = ReplyErrorCode(strDetail);
        Fail(nRet, strDetail);
        return;
    }
    if (!CheckHeaders() || !DrainReply())
        return;
    if (!m_bHeadersChecked) {
        Fail(CDownLoadManager::DownLoad_NetworkError, QStringLiteral("answer without HTTP status"));
        return;
    }
    if (m_nAnnouncedSize >= 0 && m_nWritten != m_nAnnouncedSize) {
        Fail(CDownLoadManager::DownLoad_NetworkError,
             QStringLiteral("body ended after %1 of %2 bytes").arg(m_nWritten).arg(m_nAnnouncedSize));
        return;
    }
    Succeed();
}

int CDownLoadTask::ReplyErrorCode(QString& strDetail) const
{
    const QVariant status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        strDetail = QStringLiteral("HTTP status %1").arg(status.toInt());
        return CDownLoadManager::DownLoad_HttpError;
    }
    strDetail = m_pReply->errorString();
    return CDownLoadManager::DownLoad_NetworkError;
}

void CDownLoadTask::OnStallTimeout()
{
    Fail(CDownLoadManager::DownLoad_TimedOut,
         QStringLiteral("no data for %1 ms after %2 bytes").arg(m_limits.nStallTimeoutMs).arg(m_nWritten));
}

void CDownLoadTask::OnTotalTimeout()
{
    Fail(CDownLoadManager::DownLoad_TimedOut,
         QStringLiteral("not done within %1 ms (%2 bytes so far)").arg(m_limits.nTotalTimeoutMs).arg(m_nWritten));
}

void CDownLoadTask::Succeed()
{
    DetachReply(false);
    const int nRet = Commit();
    if (nRet != CDownLoadManager::DownLoad_Ok) {
        Fail(nRet, QString());
        return;
    }
    End(CDownLoadManager::DownLoad_Ok);
}

// Gives the complete temporary file its final name in one step.
int CDownLoadTask::Commit()
{
    if (!m_pTempFile->flush()) {
        HOST_LOG_ERROR("download task %d: cannot write %s: %s", m_nTaskId, m_pTempFile->fileName().toUtf8().constData(),
                       m_pTempFile->errorString().toUtf8().constData());
        return CDownLoadManager::DownLoad_WriteFailed;
    }
    if (m_bOverwrite) {
        // rename(2) replaces an existing file atomically, so readers see the old file or the new one.
        if (std::rename(QFile::encodeName(m_pTempFile->fileName()).constData(),
                        QFile::encodeName(m_strFilePath).constData())
            != 0) {
            HOST_LOG_ERROR("download task %d: cannot rename to %s: %s", m_nTaskId, m_strFilePath.toUtf8().constData(),
                           std::strerror(errno));
            return CDownLoadManager::DownLoad_WriteFailed;
        }
        m_pTempFile->setAutoRemove(false);
        return CDownLoadManager::DownLoad_Ok;
    }
    // QTemporaryFile::rename never replaces an existing file, so a file that appeared meanwhile survives.
    if (!m_pTempFile->rename(m_strFilePath)) {
        if (QFileInfo::exists(m_strFilePath))
            return CDownLoadManager::DownLoad_FileExists;
        HOST_LOG_ERROR("download task %d: cannot rename to %s: %s", m_nTaskId, m_strFilePath.toUtf8().constData(),
                       m_pTempFile->errorString().toUtf8().constData());
        return CDownLoadManager::DownLoad_WriteFailed;
    }
    // After a rename the object names the final file: it must not remove it.
    m_pTempFile->setAutoRemove(false);
    return CDownLoadManager::DownLoad_Ok;
}

void CDownLoadTask::DetachReply(bool bAbort)
{
    m_pStallTimer->stop();
    m_pTotalTimer->stop();
    if (m_pReply == nullptr)
        return;
    // Disconnect first: abort() reports finished() at once, and this task has already decided.
    disconnect(m_pReply, nullptr, this, nullptr);
    // Deleting a reply stops its transfer too. After an HTTP error status Qt has an error of its own on the
    // way, and an abort() would be a second one (Qt warns), so such a reply is only deleted.
    if (bAbort && m_pReply->error() == QNetworkReply::NoError)
        m_pReply->abort();
    m_pReply->deleteLater();
    m_pReply = nullptr;
}

void CDownLoadTask::Fail(int nRet, const QString& strDetail)
{
    if (m_bEnded)
        return;
    DetachReply(nRet != CDownLoadManager::DownLoad_HttpError);
    m_pTempFile.reset(); // removes the partial file
    if (nRet == CDownLoadManager::DownLoad_Cancelled) {
        HOST_LOG_INFO("download task %d cancelled: %s", m_nTaskId, LoggableUrl(m_url).constData());
    } else {
        HOST_LOG_ERROR("download task %d failed (%s%s%s): %s -> %s", m_nTaskId, RetText(nRet),
                       strDetail.isEmpty() ? "" : ", ", strDetail.toUtf8().constData(), LoggableUrl(m_url).constData(),
                       m_strFilePath.toUtf8().constData());
    }
    End(nRet);
}

void CDownLoadTask::End(int nRet)
{
    m_bEnded = true;
    emit sgnFinished(this, nRet);
}

} // namespace Velmo
