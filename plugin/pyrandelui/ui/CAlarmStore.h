#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>

#include "ui/QPyrandelDefine.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
} // namespace Idrel
namespace Velmo {
class CDownLoadManager;
}

namespace PyrandelUI {

// The page's alarm records and what fills them: every kept alarm becomes an AlarmInfo_t owned here for the
// store's whole life (deleted exactly once, also when its code came again), its snapshots are downloaded into
// the picture folder and reported through sgnAddAlarmPic, and its alarm plans are asked for, without waiting,
// and merged into its linked videos when they answer.
//
// Kept promises: every alarm reaches the strip, with its picture or, when no picture can be had (none named,
// no picture server, refused, failed, undecodable), once as a placeholder (sgnAddAlarmPlaceholder) that a
// later picture replaces; an alarm marked handled gets no tile again, however late its pictures arrive;
// downloads and plan replies are forgotten once done, and each has an overall deadline; after Close nothing
// is started, reported or written, and the picture folder is not made again.
//
// GUI thread only. The download and network managers are the page's (borrowed); the page forwards the
// download manager's SignalDownLoadFinish to OnDownLoadFinish and every reply that is not the poll's to
// HandlePlanReply.
class CAlarmStore : public QObject
{
    Q_OBJECT
public:
    // A picture download or plan request that has not completely arrived by then has failed.
    static const int kPictureDeadlineMs = 30 * 1000;
    static const int kPlanDeadlineMs = 10 * 1000;
    static const qint64 kMaxPlanAnswerBytes = 4LL * 1024 * 1024;

    CAlarmStore(Velmo::CDownLoadManager* pDownLoadManager, QNetworkAccessManager* pNetworkManager,
                QObject* pParent = nullptr);
    ~CAlarmStore() override;

    void SetServices(Idrel::CUserManagerExternal* pUserManager, Idrel::CLoginManagerExternal* pLoginManager);
    void SetImageAddress(const QString& strImageAddress) { m_strImageAddress = strImageAddress; }
    QString GetImageAddress() const { return m_strImageAddress; }

    // Folder of the downloaded alarm pictures: <working folder>/Picture/PyrandelUI/.
    static QString GetPictureFolder();
    // Where a picture part is fetched from: on the picture server only (same host and port, no user info: the
    // download carries the session token), and with the scheme of the local setting (strScheme, "https://"
    // or "http://") whatever the platform wrote. Invalid for a part that is refused.
    static QUrl PictureUrl(const QString& strImageAddress, const QString& strPart, const QString& strScheme);

    void AddAlarm(const AlarmInfoMsg& msg);
    void ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm);
    AlarmInfo_t* FindAlarm(const QString& strAlarmCode) const;
    int GetAlarmCount() const { return static_cast<int>(m_mapAlarmInfo.size()); }

    void AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl);
    bool RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId);
    void OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath);
    // true when pReply was a plan request's (then it has been handled and forgotten).
    bool HandlePlanReply(QNetworkReply* pReply);
    // The operator's handling of the alarm was confirmed: its tile is gone for good.
    void MarkHandled(const QString& strAlarmId);
    bool IsHandled(const AlarmInfo_t* pAlarm) const;
    // Cancels downloads and plan requests in flight; nothing is started or reported afterwards.
    void Close();

    int GetPendingDownloads() const { return static_cast<int>(m_mapDownLoadTask.size()); }
    int GetPendingPlans() const { return static_cast<int>(m_mapPlanReply.size()); }

signals:
    // A downloaded picture of a kept alarm, for the strip.
    void sgnAddAlarmPic(PyrandelUI::AlarmInfo_t* pAlarmInfo, QString strPicPath);
    // A kept alarm of which no picture could be had (yet), for the strip.
    void sgnAddAlarmPlaceholder(PyrandelUI::AlarmInfo_t* pAlarmInfo);

private:
    struct Shown_t
    {
        bool bPicture = false;
        bool bPlaceholder = false;
        bool bHandled = false;
    };
    struct PlanRequest_t
    {
        AlarmInfo_t* pAlarm = nullptr;
        int nPlanId = 0;
    };

    void PictureUnavailable(AlarmInfo_t* pAlarm);
    static bool IsDecodable(const QString& strPath);

    Velmo::CDownLoadManager* m_pDownLoadManager;
    QNetworkAccessManager* m_pNetworkManager;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    QString m_strImageAddress;
    std::atomic<int> m_nTaskId{0}; // next download task id; never reused
    bool m_bClosed = false;
    std::map<QString, AlarmInfo_t*> m_mapAlarmInfo;
    std::map<int, AlarmInfo_t*> m_mapDownLoadTask;
    std::map<QNetworkReply*, PlanRequest_t> m_mapPlanReply;
    std::map<const AlarmInfo_t*, Shown_t> m_mapShown;
    // Every record made, so replaced map entries are still deleted exactly once.
    std::vector<std::unique_ptr<AlarmInfo_t>> m_vecOwnedAlarm;
};

} // namespace PyrandelUI
