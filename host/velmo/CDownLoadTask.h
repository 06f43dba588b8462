#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTemporaryFile;
class QTimer;

namespace Velmo {

// One transfer of CDownLoadManager: streams the reply's body into a temporary file beside the target and
// renames it to the target once the whole body is there. Lives on the manager's thread.
// sgnFinished comes exactly once per started task; it may come from inside Start() or Cancel() (the manager
// queues its own signal, so no outside caller sees that). Deleting the task stops it quietly.
class CDownLoadTask : public QObject
{
    Q_OBJECT
public:
    struct Limits_t
    {
        int nStallTimeoutMs = 0;
        int nTotalTimeoutMs = 0;
        qint64 nMaxFileSize = 0;
    };

    CDownLoadTask(int nTaskId, const QString& strFilePath, bool bOverwrite, const Limits_t& limits, QObject* parent);
    ~CDownLoadTask() override;

    int GetTaskId() const { return m_nTaskId; }
    const QString& GetFilePath() const { return m_strFilePath; }

    void Start(QNetworkAccessManager* pNetworkManager, const QNetworkRequest& request);
    // Ends the task with CDownLoadManager::DownLoad_Cancelled (no-op once it has ended).
    void Cancel();

signals:
    void sgnFinished(Velmo::CDownLoadTask* pTask, int nRet);

private slots:
    void OnMetaDataChanged();
    void OnReadyRead();
    void OnReplyFinished();
    void OnStallTimeout();
    void OnTotalTimeout();

private:
    bool OpenTemporaryFile();
    // false (and the task ended) when the answer's status or announced size rules the body out.
    bool CheckHeaders();
    bool DrainReply();
    int Commit();
    int ReplyErrorCode(QString& strDetail) const;
    void DetachReply(bool bAbort);
    void Succeed();
    void Fail(int nRet, const QString& strDetail);
    void End(int nRet);

    const int m_nTaskId;
    const QString m_strFilePath;
    const bool m_bOverwrite;
    const Limits_t m_limits;

    QUrl m_url;
    QNetworkReply* m_pReply = nullptr;
    std::unique_ptr<QTemporaryFile> m_pTempFile;
    QTimer* m_pStallTimer = nullptr;
    QTimer* m_pTotalTimer = nullptr;
    qint64 m_nWritten = 0;
    qint64 m_nAnnouncedSize = -1;
    bool m_bHeadersChecked = false;
    bool m_bEnded = false;
};

} // namespace Velmo
