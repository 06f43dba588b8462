#pragma once
#include <memory>
#include <string>

#include <QModelIndex>
#include <QWidget>

#include "orvex/IObserver.h"
#include "revana/CRecordDataParam.h"
#include "ui/QPyrandelDefine.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Orvex {
class CInterfaceSetManager;
}
namespace Quorin {
class CGroupManagerExternal;
}
namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
} // namespace Idrel
namespace Lvw {
class QRealMonitorWnd;
}
namespace Velmo {
class CDownLoadManager;
}
namespace Ui {
class QPyrandelCtrl;
}

namespace PyrandelUI {

class CAlarmStore;
class CAlarmSubscription;
class CPyrandelSortFilterProxyModel;
class QAlarmDetailInfoDlg;
class QPyrandelAlarmPic;

// The body-temperature monitoring page: device tree, live-video window and alarm strip. Owns the alarm
// records and the machinery that fetches them: the event-center subscription (CAlarmSubscription) and the
// alarm store with its downloads and plan requests (CAlarmStore); its slots forward to them. GUI thread only,
// except NotifyObserver (see there).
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

    // Event-center subscription (CAlarmSubscription).
    bool GetAlarmMessagesAddress();
    bool SubscribeAlarmMessages();
    static QString GetUrlScheme();
    // Folder of the downloaded alarm pictures: <working folder>/Picture/PyrandelUI/.
    static QString GetPictureFolder();
    int GetMsgId() const;
    std::string GetSubscribeIp() const;
    int GetSubscribePort() const;
    QString GetImageAddress() const;

    // Alarm records (CAlarmStore; owned by the page for its whole life).
    void AddAlarm(const AlarmInfoMsg& msg);
    void ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm);
    const AlarmInfo_t* FindAlarm(const QString& strAlarmCode) const;
    int GetAlarmCount() const;
    CAlarmSubscription* GetSubscription() const { return m_pSubscription; }
    CAlarmStore* GetAlarmStore() const { return m_pStore; }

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

    Ui::QPyrandelCtrl* m_pUi = nullptr;
    bool m_bCmsDisconnected = false;
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    CPyrandelSortFilterProxyModel* m_pProxyModel = nullptr;
    Lvw::QRealMonitorWnd* m_pRealMonitorWnd = nullptr;
    QPyrandelAlarmPic* m_pAlarmPic = nullptr;
    QAlarmDetailInfoDlg* m_pAlarmDetailDlg = nullptr; // made on the first double-click on a tile
    Velmo::CDownLoadManager* m_pDownLoadManager = nullptr;
    QNetworkAccessManager* m_pNetworkManager = nullptr;
    QTimer* m_pTimer = nullptr;
    CAlarmSubscription* m_pSubscription = nullptr; // child object
    CAlarmStore* m_pStore = nullptr;               // child object
};

} // namespace PyrandelUI

Q_DECLARE_METATYPE(std::shared_ptr<Revana::CRecordDataParam>)
