#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QModelIndex>
#include <QWidget>

#include "orvex/IObserver.h"
#include "revana/CRecordDataParam.h"
#include "ui/QPyrandelDefine.h"

class QNetworkAccessManager;
class QUrl;
class QNetworkReply;
class QTimer;

namespace Orvex { class CInterfaceSetManager; }
namespace Quorin { class CGroupManagerExternal; }
namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
}
namespace Lvw { class QRealMonitorWnd; }
namespace Velmo { class CDownLoadManager; }
namespace Ui { class QPyrandelCtrl; }

namespace PyrandelUI {

class CPyrandelSortFilterProxyModel;
class QAlarmDetailInfoDlg;
class QPyrandelAlarmPic;

// The body-temperature monitoring page: device tree, live-video window and alarm strip. Owns the alarm
// records and the machinery that fetches them. GUI thread only, except NotifyObserver (see there).
class QPyrandelCtrl : public QWidget, public Orvex::IObserver
{
    Q_OBJECT
public:
    explicit QPyrandelCtrl(QWidget* pParent = nullptr);
    ~QPyrandelCtrl() override;

    // Replaces the form's live window with pWnd (the page takes ownership). Only before Init; lets a host or
    // a test hand the page another implementation of the window.
    void UseLiveWindow(Lvw::QRealMonitorWnd* pWnd);

    void Init(Orvex::CInterfaceSetManager* pManager);
    void AttachLiveWindow();
    void SetProxyModel(CPyrandelSortFilterProxyModel* pProxyModel);
    virtual void LoadDeviceTree();
    void CloseAllVideo();
    void Uninit();

    // Host notifications; may run on a host thread, so it only emits queued signals.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override;

    bool IsCmsDisconnected() const { return m_bCmsDisconnected; }
    Lvw::QRealMonitorWnd* GetRealMonitorWnd() const { return m_pRealMonitorWnd; }
    QPyrandelAlarmPic* GetAlarmPic() const { return m_pAlarmPic; }

    // Event-center subscription.
    bool GetAlarmMessagesAddress();
    bool SubscribeAlarmMessages();
    static QString GetUrlScheme();
    // Folder of the downloaded alarm pictures: <working folder>/Picture/PyrandelUI/.
    static QString GetPictureFolder();
    int GetMsgId() const { return m_nMsgId; }
    std::string GetSubscribeIp() const { return m_strSubscribeIp; }
    int GetSubscribePort() const { return m_nSubscribePort; }
    QString GetImageAddress() const { return m_strImageAddress; }

    // Alarm records (owned by the page for its whole life).
    void AddAlarm(const AlarmInfoMsg& msg);
    void ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm);
    const AlarmInfo_t* FindAlarm(const QString& strAlarmCode) const;
    int GetAlarmCount() const { return static_cast<int>(m_mapAlarmInfo.size()); }

signals:
    void SignalReconnectCms();
    void SignalDisconnectCms();
    void SignalRecordDateState(std::shared_ptr<Revana::CRecordDataParam> pParam);

public slots:
    void OnDisconnectCms();
    void OnReconnectCms();
    void OnTreeDoubleClicked(const QModelIndex& index);
    void OnUpdatePreviewCount(const QString& strChannelId, bool bAdd);
    void OnReplyFinished(QNetworkReply* pNetWorkReplay);
    void OnTimeout();
    void OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath);
    void OnOpenAlarmDetail(QString strAlarmCode);
    void OnDealWithBtnOkClicked(QString strAlarmId, PyrandelUI::Alarm_DealWith_e nState, QString strIdea);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void ApplyStyleSheet();
    void ApplySmartWndLayout();
    void OpenChannelNode(const QModelIndex& index);
    void OpenDeviceNode(const QModelIndex& index);
    void OpenChannelInCell(const QString& strChannelId, int nParam, int nWnd);
    void ShowChannelOffline(int nWnd, const QString& strChannelName);
    void AddAlarmPicture(AlarmInfo_t* pAlarm, QString strUrl);
    bool IsOnPictureServer(const QUrl& url) const;
    bool RequestAlarmPlan(AlarmInfo_t* pAlarm, int nPlanId);
    void HandleSubscribeReply(QNetworkReply* pReply);
    void HandlePlanReply(QNetworkReply* pReply);
    void WaitForAnyReply();
    void ScheduleAddressRetry();

    Ui::QPyrandelCtrl* m_pUi = nullptr;
    bool m_bCmsDisconnected = false;
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    CPyrandelSortFilterProxyModel* m_pProxyModel = nullptr;
    Lvw::QRealMonitorWnd* m_pRealMonitorWnd = nullptr;
    QPyrandelAlarmPic* m_pAlarmPic = nullptr;
    QAlarmDetailInfoDlg* m_pAlarmDetailDlg = nullptr;   // made on the first double-click on a tile
    QString m_strImageAddress;
    Velmo::CDownLoadManager* m_pDownLoadManager = nullptr;
    std::atomic<int> m_nTaskId{0};
    std::map<QString, AlarmInfo_t*> m_mapAlarmInfo;
    std::map<int, AlarmInfo_t*> m_mapDownLoadTask;
    std::string m_strSubscribeIp;
    int m_nSubscribePort = -1;
    int m_nMsgId = -1;
    QNetworkAccessManager* m_pNetworkManager = nullptr;
    QNetworkReply* m_pSubscribeReply = nullptr;
    std::map<QNetworkReply*, AlarmInfo_t*> m_mapPlanReply;
    QTimer* m_pTimer = nullptr;
    // Every record the page created, so replaced map entries are still deleted exactly once.
    std::vector<std::unique_ptr<AlarmInfo_t>> m_vecOwnedAlarm;
    // Retry of a failed subscription-address fetch: ticks to skip before the next try, and the back-off.
    bool m_bAddressKnown = false;
    int m_nAddressRetryTicks = 0;
    int m_nAddressBackoffTicks = 1;
};

} // namespace PyrandelUI

Q_DECLARE_METATYPE(std::shared_ptr<Revana::CRecordDataParam>)
