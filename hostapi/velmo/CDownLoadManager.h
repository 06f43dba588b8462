#pragma once
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QtGlobal>

#include <deque>

class QNetworkAccessManager;

namespace Velmo {

class CDownLoadTask;

// Downloads files over HTTP(S) for the client's modules (alarm snapshots and the like).
//
// Threading: create, use and delete the manager on one thread (the GUI thread in the client); every
// transfer runs asynchronously on that thread's event loop and nothing here blocks it. Signals are
// emitted on that thread, always from the event loop, never from inside a call of the caller.
//
// Each task ends with exactly one SignalDownLoadFinish. A file only ever appears under its final name
// complete: the body is streamed into a temporary file next to it (removed again on failure) and renamed
// once the whole body has arrived. Requests carry the logged-in session's X-Subject-Token when there is
// one. HTTPS peers are verified against the system CAs plus the PEM file named by Localcfg.ini
// [Https] caFile (relative to the working folder unless absolute); only TLS 1.2 or newer is spoken.
// Redirects are not followed (the token must not travel to an address the caller did not name).
class CDownLoadManager : public QObject
{
    Q_OBJECT
public:
    // nRet of SignalDownLoadFinish.
    enum DownLoadRet_e
    {
        DownLoad_Ok = 0,
        DownLoad_BadUrl = 1,       // empty or malformed URL, or a scheme other than http/https
        DownLoad_HttpError = 2,    // the server answered with a status other than 2xx (the status is logged)
        DownLoad_NetworkError = 3, // connection refused or lost, host not found, TLS handshake or peer check failed
        DownLoad_TimedOut = 4,     // no progress within the stall time-out, or the total time-out ran out
        DownLoad_WriteFailed = 5,  // folder missing, disk full, temporary file or rename failed
        DownLoad_TooLarge = 6,     // the body is (or announces to be) larger than the size cap
        DownLoad_FileExists = 7,   // strFilePath exists and bOverwrite is false
        DownLoad_Cancelled = 8,    // CancelAll() before the task ended
    };
    Q_ENUM(DownLoadRet_e)

    static constexpr int kDefaultMaxParallel = 4;
    static constexpr int kDefaultStallTimeoutMs = 30 * 1000;
    static constexpr int kDefaultTotalTimeoutMs = 10 * 60 * 1000;
    static constexpr qint64 kDefaultMaxFileSize = 64LL * 1024 * 1024;

    explicit CDownLoadManager(QObject* parent = nullptr);
    // Cancels what is still running or queued without any signal and removes the temporary files.
    ~CDownLoadManager() override;

    // Queues the download of strUrl into strFilePath and returns at once; nTaskId comes back in the
    // signal (the manager does not require ids to be unique). With bOverwrite false an existing file is
    // left alone and the task fails with DownLoad_FileExists; with true it is replaced in one step.
    // nDeadlineMs > 0 is this task's overall deadline, counted from this call (time spent queued included):
    // a task not done by then fails with DownLoad_TimedOut, however steadily its bytes arrive. The
    // manager's total time-out applies as well; 0 leaves only that.
    void AddDownLoadTask(QString strUrl, QString strFilePath, int nTaskId, bool bOverwrite, int nDeadlineMs = 0);

    // Tasks added whose SignalDownLoadFinish has not been emitted yet (queued, running or about to report).
    int GetPendingCount() const;
    // Stops every queued and running task; each still reports once, with DownLoad_Cancelled, later from
    // the event loop. Tasks added afterwards run normally.
    void CancelAll();

    // Settings; they apply to tasks started after the call. Values below 1 are raised to 1.
    void SetMaxParallel(int nCount);
    int GetMaxParallel() const { return m_nMaxParallel; }
    // Fails a task when no byte arrives for this long (connecting included).
    void SetStallTimeoutMs(int nMs);
    int GetStallTimeoutMs() const { return m_nStallTimeoutMs; }
    // Fails a task that takes longer than this as a whole.
    void SetTotalTimeoutMs(int nMs);
    int GetTotalTimeoutMs() const { return m_nTotalTimeoutMs; }
    // Largest body accepted, in bytes; a larger one is stopped as soon as it is known to be too large.
    void SetMaxFileSize(qint64 nBytes);
    qint64 GetMaxFileSize() const { return m_nMaxFileSize; }

signals:
    void SignalDownLoadFinish(int nTaskId, int nRet, QString strFilePath);

private:
    struct TaskRequest_t
    {
        QString strUrl;
        QString strFilePath;
        int nTaskId = 0;
        bool bOverwrite = false;
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
    };

    void SchedulePump();
    void PumpQueue();
    void StartTask(const TaskRequest_t& request);
    void OnTaskFinished(CDownLoadTask* pTask, int nRet);
    // Emits the signal later from the event loop, so no caller ever sees it re-entrantly.
    void ReportLater(int nTaskId, int nRet, const QString& strFilePath);
    QList<QSslCertificate> ExtraCaCertificates();

    QNetworkAccessManager* m_pNetworkManager = nullptr;
    std::deque<TaskRequest_t> m_dequeWaiting;
    QList<CDownLoadTask*> m_listRunning;
    int m_nPendingCount = 0;
    bool m_bPumpScheduled = false;

    int m_nMaxParallel = kDefaultMaxParallel;
    int m_nStallTimeoutMs = kDefaultStallTimeoutMs;
    int m_nTotalTimeoutMs = kDefaultTotalTimeoutMs;
    qint64 m_nMaxFileSize = kDefaultMaxFileSize;

    // caFile certificates, read again only when the configured file changes (path or time stamp).
    QString m_strCaFileKey;
    QList<QSslCertificate> m_listExtraCa;
};

} // namespace Velmo
