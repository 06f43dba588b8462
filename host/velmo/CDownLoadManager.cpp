/*
 * Queues download requests and runs at most m_nMaxParallel CDownLoadTask objects at a time on one
 * shared QNetworkAccessManager. AddDownLoadTask checks the URL and appends to the waiting deque.
 * SchedulePump then posts a single PumpQueue, which starts tasks whose deadline has not passed,
 * giving each the session token, the TLS settings and the current limits. Each task's sgnFinished
 * removes it from the running list and schedules the next pump. Every outcome, rejected URLs and
 * cancelled waiting requests included, reaches callers as a queued SignalDownLoadFinish, and the
 * pending count drops only then.
 */
#include "velmo/CDownLoadManager.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "idrel/CUserManagerExternal.h"
#include "kvl/HostLog.h"
#include "orvex/CServiceDirectory.h"
#include "rurav/KvDir.h"
#include "velmo/CDownLoadTask.h"
#include "velmo/CLocalIniFile.h"

namespace Velmo {

namespace {
bool IsDownloadableUrl(const QUrl& url)
{
    const QString strScheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (strScheme == "http" || strScheme == "https");
}

// Read once: scanning the system store costs tens of milliseconds and it does not change while we run.
const QList<QSslCertificate>& SystemCaCertificates()
{
    static const QList<QSslCertificate> s_listSystem = QSslConfiguration::systemCaCertificates();
    return s_listSystem;
}

QString ConfiguredCaFile()
{
    // A relative caFile is resolved against the KvDir current path, so "certs/ca.pem" means
    // certs/ca.pem in that folder. An empty value means no extra certificates.
    const QString strPath = CLocalIniFile::ReadValue("Https", "caFile", "Localcfg.ini").toString().trimmed();
    if (strPath.isEmpty() || QDir::isAbsolutePath(strPath))
        return strPath;
    return QDir(RuRAV::KvDir::GetCurrentPath()).filePath(strPath);
}

QByteArray SessionToken()
{
    // Without a registered user manager, the request goes out with no token header.
    Idrel::CUserManagerExternal* pUserManager = Orvex::CServiceDirectory::Instance().Get().pUserManager;
    if (pUserManager == nullptr)
        return QByteArray();
    return QByteArray::fromStdString(pUserManager->GetRestToken());
}
} // namespace

CDownLoadManager::CDownLoadManager(QObject* parent)
    : QObject(parent)
    , m_pNetworkManager(new QNetworkAccessManager(this))
{
}

CDownLoadManager::~CDownLoadManager()
{
    // Reports still queued are dropped with this object's posted events; running tasks stop quietly.
    m_dequeWaiting.clear();
    // Iterates a copy and empties the member first, so nothing else walks the list while its tasks
    // are deleted.
    const QList<CDownLoadTask*> listRunning = m_listRunning;
    m_listRunning.clear();
    for (CDownLoadTask* pTask : listRunning) {
        // Disconnected before delete, so nothing the task emits while being destroyed reaches
        // OnTaskFinished.
        disconnect(pTask, nullptr, this, nullptr);
        delete pTask;
    }
}

void CDownLoadManager::AddDownLoadTask(QString strUrl, QString strFilePath, int nTaskId, bool bOverwrite,
                                       int nDeadlineMs)
{
    // Counted before any check, so a rejected URL also counts until its queued report is
    // delivered.
    ++m_nPendingCount;
    const QUrl url(strUrl.trimmed());
    if (!IsDownloadableUrl(url)) {
        HOST_LOG_ERROR("download task %d failed (bad URL): %s", nTaskId,
                       url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toUtf8().constData());
        ReportLater(nTaskId, DownLoad_BadUrl, strFilePath);
        return;
    }
    // The deadline defaults to no expiry. A positive nDeadlineMs starts counting now, so time
    // spent waiting in the queue uses it up.
    TaskRequest_t request{strUrl.trimmed(), strFilePath, nTaskId, bOverwrite};
    if (nDeadlineMs > 0)
        request.deadline = QDeadlineTimer(nDeadlineMs, Qt::PreciseTimer);
    m_dequeWaiting.push_back(request);
    SchedulePump();
}

int CDownLoadManager::GetPendingCount() const
{
    return m_nPendingCount;
}

void CDownLoadManager::CancelAll()
{
    // Waiting tasks first, so the running ones' ends do not start them.
    std::deque<TaskRequest_t> dequeWaiting;
    dequeWaiting.swap(m_dequeWaiting);
    for (const TaskRequest_t& request : dequeWaiting)
        ReportLater(request.nTaskId, DownLoad_Cancelled, request.strFilePath);
    const QList<CDownLoadTask*> listRunning = m_listRunning;
    // Each Cancel ends its task at once through sgnFinished and OnTaskFinished, which removes it
    // from m_listRunning; that is why a copy is iterated.
    for (CDownLoadTask* pTask : listRunning)
        pTask->Cancel();
}

void CDownLoadManager::SetMaxParallel(int nCount)
{
    // At least 1. The pump runs again because a higher limit may free slots for waiting tasks.
    m_nMaxParallel = qMax(1, nCount);
    SchedulePump();
}

void CDownLoadManager::SetStallTimeoutMs(int nMs)
{
    // Timeouts and the size limit are copied into each task when it starts, so a change reaches
    // only tasks started afterwards.
    m_nStallTimeoutMs = qMax(1, nMs);
}

void CDownLoadManager::SetTotalTimeoutMs(int nMs)
{
    m_nTotalTimeoutMs = qMax(1, nMs);
}

void CDownLoadManager::SetMaxFileSize(qint64 nBytes)
{
    m_nMaxFileSize = qMax<qint64>(1, nBytes);
}

// Tasks start from the event loop, never inside AddDownLoadTask, so a caller adding many at once only
// queues them.
void CDownLoadManager::SchedulePump()
{
    // Several calls made before the event loop runs share one queued PumpQueue.
    if (m_bPumpScheduled)
        return;
    m_bPumpScheduled = true;
    QMetaObject::invokeMethod(
        this, [this]() { PumpQueue(); }, Qt::QueuedConnection);
}

void CDownLoadManager::PumpQueue()
{
    // Cleared first so that a task ending inside StartTask, which calls SchedulePump, can post the
    // next pump.
    m_bPumpScheduled = false;
    while (m_listRunning.size() < m_nMaxParallel && !m_dequeWaiting.empty()) {
        const TaskRequest_t request = m_dequeWaiting.front();
        m_dequeWaiting.pop_front();
        StartTask(request);
    }
}

void CDownLoadManager::StartTask(const TaskRequest_t& request)
{
    const qint64 nRemainingMs = request.deadline.remainingTime(); // -1: no deadline of its own
    if (nRemainingMs == 0) {
        HOST_LOG_ERROR("download task %d failed (timed out): its deadline passed while it waited in the queue",
                       request.nTaskId);
        ReportLater(request.nTaskId, DownLoad_TimedOut, request.strFilePath);
        return;
    }
    QNetworkRequest networkRequest(QUrl(request.strUrl));
    // Redirects are not followed: a 3xx answer reaches the task unchanged, and the task accepts
    // only statuses 200 to 299.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray token = SessionToken();
    // Written as it is, a line break would add headers of the platform's choosing to the request.
    if (token.contains('\r') || token.contains('\n') || token.contains('\0'))
        HOST_LOG_ERROR("download task %d: the session token holds a line break; sent without it", request.nTaskId);
    else if (!token.isEmpty())
        networkRequest.setRawHeader("X-Subject-Token", token);
    if (networkRequest.url().scheme().compare("https", Qt::CaseInsensitive) == 0) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        config.setProtocol(QSsl::TlsV1_2OrLater);
        // Trusted roots are the system store plus the PEM file named in Localcfg.ini. That file is
        // re-read only when its path or modification time changes.
        config.setCaCertificates(SystemCaCertificates() + ExtraCaCertificates());
        networkRequest.setSslConfiguration(config);
    }

    CDownLoadTask::Limits_t limits;
    limits.nStallTimeoutMs = m_nStallTimeoutMs;
    // The task's total limit is the smaller of the setting and what remains of the request's
    // deadline: 60000 ms configured with 15000 ms left gives 15000.
    limits.nTotalTimeoutMs = nRemainingMs > 0 ? static_cast<int>(qMin<qint64>(m_nTotalTimeoutMs, nRemainingMs))
                                              : m_nTotalTimeoutMs;
    limits.nMaxFileSize = m_nMaxFileSize;
    auto* pTask = new CDownLoadTask(request.nTaskId, request.strFilePath, request.bOverwrite, limits, this);
    // Both objects share a thread, so the connection is direct and OnTaskFinished may run inside
    // Start or Cancel.
    connect(pTask, &CDownLoadTask::sgnFinished, this, &CDownLoadManager::OnTaskFinished);
    m_listRunning.append(pTask);
    pTask->Start(m_pNetworkManager, networkRequest);
}

void CDownLoadManager::OnTaskFinished(CDownLoadTask* pTask, int nRet)
{
    // Removed before the report and the pump, so the pump sees the freed slot.
    m_listRunning.removeOne(pTask);
    // Later: this runs inside the task's own call chain.
    pTask->deleteLater();
    // The task is still valid here, because deleteLater frees it only after control returns to the
    // event loop.
    ReportLater(pTask->GetTaskId(), nRet, pTask->GetFilePath());
    SchedulePump();
}

void CDownLoadManager::ReportLater(int nTaskId, int nRet, const QString& strFilePath)
{
    // Queued so a caller never receives SignalDownLoadFinish from inside its own call, even for a
    // bad URL. GetPendingCount still includes reports not yet delivered.
    QMetaObject::invokeMethod(
        this,
        [this, nTaskId, nRet, strFilePath]() {
            --m_nPendingCount;
            emit SignalDownLoadFinish(nTaskId, nRet, strFilePath);
        },
        Qt::QueuedConnection);
}

QList<QSslCertificate> CDownLoadManager::ExtraCaCertificates()
{
    const QString strPath = ConfiguredCaFile();
    const QFileInfo info(strPath);
    // The key joins the path and the modification time, so editing or replacing the file forces a
    // re-read. An empty path gives an empty key and no extra certificates.
    const QString strKey = strPath.isEmpty() ? QString()
                                             : strPath + '|' + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (strKey == m_strCaFileKey)
        return m_listExtraCa;
    m_strCaFileKey = strKey;
    m_listExtraCa.clear();
    if (strPath.isEmpty())
        return m_listExtraCa;
    // Every PEM certificate in the file is read, not only the first.
    m_listExtraCa = QSslCertificate::fromPath(strPath, QSsl::Pem);
    if (m_listExtraCa.isEmpty())
        HOST_LOG_ERROR("no certificate could be read from %s (Localcfg.ini [Https] caFile); only the system CAs "
                       "are trusted",
                       strPath.toUtf8().constData());
    return m_listExtraCa;
}

} // namespace Velmo
