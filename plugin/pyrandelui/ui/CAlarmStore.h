#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "ui/QPyrandelDefine.h"

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
}
namespace Velmo { class CDownLoadManager; }

namespace PyrandelUI {

// The page's alarm records and what fills them: every kept alarm becomes an AlarmInfo_t owned here for the
// store's whole life (deleted exactly once, also when its code came again), its snapshots are downloaded into
// the picture folder and reported through sgnAddAlarmPic, and its alarm plans are asked for and merged into
// its linked videos.
//
// GUI thread only. The download and network managers are the page's (borrowed); the page forwards the
// download manager's SignalDownLoadFinish to OnDownLoadFinish and every reply that is not the poll's to
// HandlePlanReply.
class CAlarmStore : public QObject
{
    Q_OBJECT
public:
    CAlarmStore(Velmo::CDownLoadManager* pDownLoadManager, QNetworkAccessManager* pNetworkManager,
                QObject* pParent = nullptr);
    ~CAlarmStore() override;

    void SetServices(Idrel::CUserManagerExternal* pUserManager, Idrel::CLoginManagerExternal* pLoginManager);
    void SetImageAddress(const QString& strImageAddress) { m_strImageAddress = strImageAddress; }
    QString GetImageAddress() const { return m_strImageAddress; }

    // Folder of the downloaded alarm pictures: <working folder>/Picture/PyrandelUI/.
    static QString GetPictureFolder();

    void AddAlarm(const AlarmInfoMsg& msg);
    void ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm);
    AlarmInfo_t* FindAlarm(const QString& strAlarmCode) const;
    int GetAlarmCount() const { return static_cast<int>(m_mapAlarmInfo.size()); }

    void AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl);
    bool RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId);
    void OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath);
    // true when pReply was a plan request's (then it has been handled).
    bool HandlePlanReply(QNetworkReply* pReply);

signals:
    // A downloaded picture of a kept alarm, for the strip.
    void sgnAddAlarmPic(PyrandelUI::AlarmInfo_t* pAlarmInfo, QString strPicPath);

private:
    bool IsOnPictureServer(const QUrl& url) const;
    void WaitForAnyReply();

    Velmo::CDownLoadManager* m_pDownLoadManager;
    QNetworkAccessManager* m_pNetworkManager;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    QString m_strImageAddress;
    std::atomic<int> m_nTaskId{0};
    std::map<QString, AlarmInfo_t*> m_mapAlarmInfo;
    std::map<int, AlarmInfo_t*> m_mapDownLoadTask;
    std::map<QNetworkReply*, AlarmInfo_t*> m_mapPlanReply;
    // Every record made, so replaced map entries are still deleted exactly once.
    std::vector<std::unique_ptr<AlarmInfo_t>> m_vecOwnedAlarm;
};

} // namespace PyrandelUI
