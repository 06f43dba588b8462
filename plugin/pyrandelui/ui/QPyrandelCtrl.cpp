/*
 * Runs the alarm monitoring page: a device tree, a live video window and the strip of alarm
 * pictures. The constructor wires the data path: the subscription's alarm messages go to the
 * store, and the store's picture and placeholder signals go to the strip. One network manager
 * serves both: each finished reply is offered to the subscription first and to the store only if
 * the subscription does not take it. Init must run with a manager before the subscription starts.
 * Uninit stops the subscription, closes the store and then removes the picture folder. Login
 * notices reach the page through NotifyObserver, which turns them into signals handled by the
 * page's own slots.
 */
#include "ui/QPyrandelCtrl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QUrl>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "CPyrandelSortFilterProxyModel.h"
#include "idrel/CLoginManagerExternal.h"
#include "idrel/CUserManagerExternal.h"
#include "livevideo/CPtzPrePointAction.h"
#include "livevideo/CTourCellFiller.h"
#include "livevideo/QRealMonitorWnd.h"
#include "ui/QAlarmDetailInfoDlg.h"
#include "ui/QPyrandelAlarmPic.h"
#include "velmo/CDownLoadManager.h"
#include "idrel/LoginInfo.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvSingleton.h"
#include "rurav/KvMessageNotify.h"
#include "ui/CAlarmCursor.h"
#include "ui/CAlarmStore.h"
#include "ui/CAlarmSubscription.h"
#include "ui/CTreeTourMenu.h"
#include "ui/PyrandelLog.h"
#include "ui_QPyrandelCtrl.h"
#include "velmo/CGlobalPlayInfo.h"
#include "velmo/CSmartWndLayout.h"
#include "velmo/TreeRoles.h"
#include "ui/CPageMenuActions.h"
#include "velmo/TreeWndCtrl.h"
#include "velmo/VelmoSkin.h"
#include "velmo/CLocalIniFile.h"
#include "kvl/DStr.h"
#include "kvl/Json.h"

namespace PyrandelUI {

namespace {
// Log target passed to PYRANDEL_LOG by OnReplyFinished.
const char kLogFile[] = "UI\\QPyrandelCtrl";
// Translation context of the page's texts, as the catalogues know it.
const char kTrContext[] = "QPyrandelCtrl";
// Module code the live window reports its previews under.
const char kPreviewModuleName[] = "002001";
// A device node opens at most this many of its channels.
const int kMaxDeviceChannels = 2;
// Preview count type of the page's live previews.
const int kPreviewCountType = 1;
// Stream argument that OpenChannelInCell passes to OpenVideo for every cell.
const int kStreamMain = 1;
} // namespace

// The order matters: setupUi must run before m_pAlarmPic is read and connected, and the network
// manager and timer must exist before the subscription and store receive them.
QPyrandelCtrl::QPyrandelCtrl(QWidget* pParent)
    : QWidget(pParent)
{
    // Registers the shared_ptr type under this exact name so that SignalRecordDateState can carry
    // it through queued and string-based connections; the string must match the signal's spelling.
    qRegisterMetaType<std::shared_ptr<Revana::CRecordDataParam>>("std::shared_ptr<Revana::CRecordDataParam>");
    m_pUi = new Ui::QPyrandelCtrl;
    m_pUi->setupUi(this);
    m_pAlarmPic = m_pUi->m_pAlarmPic;

    // This is a string-based connection, so a misspelt signature shows up only as a runtime
    // warning and the double-click then does nothing.
    connect(m_pAlarmPic, SIGNAL(sgnOpenAlarmDetail(QString)), this, SLOT(OnOpenAlarmDetail(QString)));

    // NotifyObserver emits these signals instead of calling the slots directly; if it is called
    // from another thread, the default connection queues the slot to the widget's thread.
    connect(this, SIGNAL(SignalDisconnectCms()), this, SLOT(OnDisconnectCms()));
    connect(this, SIGNAL(SignalReconnectCms()), this, SLOT(OnReconnectCms()));

    m_pDownLoadManager = new Velmo::CDownLoadManager(this);
    connect(m_pDownLoadManager, SIGNAL(SignalDownLoadFinish(int, int, QString)), this,
            SLOT(OnDownLoadFinish(int, int, QString)));

    // The only finished signal the page listens to; OnReplyFinished routes each reply to the
    // subscription or the store.
    m_pNetworkManager = new QNetworkAccessManager(this);
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(OnReplyFinished(QNetworkReply*)));

    // Each timeout is passed to the subscription's OnTick, and the subscription is also given the
    // timer itself.
    m_pTimer = new QTimer(this);
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(OnTimeout()));

    m_pSubscription = new CAlarmSubscription(m_pNetworkManager, m_pTimer, this);
    m_pSubscription->SetCursorPath(CAlarmCursor::DefaultPath());
    m_pStore = new CAlarmStore(m_pDownLoadManager, m_pNetworkManager, this);
    // This and the next connection carry event-center data into the store: new alarms and changes
    // of the picture server's address.
    connect(m_pSubscription, &CAlarmSubscription::sgnAlarmMessage, m_pStore, &CAlarmStore::AddAlarm);
    connect(m_pSubscription, &CAlarmSubscription::sgnImageAddressChanged, m_pStore, &CAlarmStore::SetImageAddress);
    // Tells the operator whether alarms are flowing again or have stopped, because the event
    // center no longer answers.
    connect(m_pSubscription, &CAlarmSubscription::sgnAlarmFlow, this, [](bool bArriving) {
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(
            bArriving
                ? QCoreApplication::translate(kTrContext, "Alarms are arriving again.")
                : QCoreApplication::translate(kTrContext, "No alarms are arriving: the event center does not answer."));
    });
    // The store decides which alarms become tiles; the strip only receives a picture or a
    // placeholder.
    connect(m_pStore, &CAlarmStore::sgnAddAlarmPic, m_pAlarmPic, &QPyrandelAlarmPic::OnAddAlarmPic);
    connect(m_pStore, &CAlarmStore::sgnAddAlarmPlaceholder, m_pAlarmPic, &QPyrandelAlarmPic::OnAddAlarmPlaceholder);

    ApplyStyleSheet();
}

// The explicit deletes run before QWidget's destructor deletes the remaining children. Qt removes
// an object from its parent's child list when that object is deleted, so the objects deleted here
// are not deleted a second time.
QPyrandelCtrl::~QPyrandelCtrl()
{
    // Frees only the generated Ui struct; the widgets it points to are children of this page.
    delete m_pUi;
    m_pUi = nullptr;
    // The subscription and the store refer to the network manager: they go first.
    delete m_pSubscription;
    m_pSubscription = nullptr;
    delete m_pNetworkManager;
    m_pNetworkManager = nullptr;
    delete m_pAlarmDetailDlg;
    m_pAlarmDetailDlg = nullptr;
    delete m_pStore;
    m_pStore = nullptr;
}

// Loads the skin file named after the page's object name; if loading fails, the current style
// sheet stays as it is.
void QPyrandelCtrl::ApplyStyleSheet()
{
    QString strStyle;
    if (Velmo::loadStyleSheet(Velmo::GetSkinPath("PyrandelUI", objectName() + ".qss"), strStyle))
        setStyleSheet(strStyle);
}

// Puts pWnd into the layout in place of the designer's live window and deletes the old one. Call
// it before Init, because Init takes m_pPlayerWnd as the window it sets up. A null window, or the
// window already in use, does nothing.
void QPyrandelCtrl::UseLiveWindow(Lvw::QRealMonitorWnd* pWnd)
{
    if (!pWnd || pWnd == m_pUi->m_pPlayerWnd)
        return;
    // replaceWidget hands back the old layout item, or null if the widget was not found; deleting
    // null is harmless.
    QLayoutItem* pOld = m_pUi->verticalLayout->replaceWidget(m_pUi->m_pPlayerWnd, pWnd);
    delete pOld;
    delete m_pUi->m_pPlayerWnd;
    // Keeps style-sheet selectors that target m_pPlayerWnd matching the new window.
    pWnd->setObjectName("m_pPlayerWnd");
    m_pUi->m_pPlayerWnd = pWnd;
}

// A null manager leaves the page uninitialised, and the subscription never starts. The findChild
// guards and Qt::UniqueConnection let Init run again without adding duplicate helpers or
// connections.
void QPyrandelCtrl::Init(Orvex::CInterfaceSetManager* pManager)
{
    if (!pManager)
        return;
    m_pInterfaceSetManager = pManager;
    m_pGroupManager = pManager->GetGroupManagerExternal();
    m_pUserManager = pManager->GetUserManagerExternal();

    if (m_pUserManager && m_pUserManager->GetLoginManager()) {
        m_pLoginManager = m_pUserManager->GetLoginManager();
        m_pLoginManager->RegisterObserver(this);
        // Seeds the store with the login's picture address; the subscription's
        // sgnImageAddressChanged can later replace it.
        m_pStore->SetImageAddress(QString::fromStdString(m_pLoginManager->GetPictureUrl()));
    }
    // The managers may still be null here if the login manager was not available.
    m_pSubscription->SetServices(m_pUserManager, m_pLoginManager);
    m_pStore->SetServices(m_pUserManager, m_pLoginManager);

    Velmo::TreeWndCtrl* pTree = m_pUi->m_pTreeWnd;
    pTree->AttachComponent(pManager);
    // Only the listed unit types and channel types appear in the tree.
    pTree->SetUnitTypeFilter({1});
    pTree->SetChannelTypeFilter({1, 3});
    pTree->SetSearchButtonVisible(false);
    connect(pTree, SIGNAL(SignalDeviceTreeDblClicked(const QModelIndex&)), this,
            SLOT(OnTreeDoubleClicked(const QModelIndex&)));
    connect(pTree, SIGNAL(SignalSearchTreeDblClicked(const QModelIndex&)), this,
            SLOT(OnTreeDoubleClicked(const QModelIndex&)));

    m_pRealMonitorWnd = m_pUi->m_pPlayerWnd;
    if (m_pRealMonitorWnd) {
        m_pRealMonitorWnd->SetUseType(7);
        m_pRealMonitorWnd->Init(2);
        connect(m_pRealMonitorWnd, SIGNAL(sgnUpdatePreviewCount(const QString&, bool)), this,
                SLOT(OnUpdatePreviewCount(const QString&, bool)), Qt::UniqueConnection);
        // The live window's notices (a failed snapshot, a saved recording, a locked channel, ...) reach the
        // operator as the client's notifications; unconnected they would only be emitted into the void.
        RuRAV::KvMessageNotify* pNotify = &RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance();
        connect(m_pRealMonitorWnd, &Lvw::QRealMonitorWnd::sgnshowNotify, pNotify,
                &RuRAV::KvMessageNotify::AddTextNotification, Qt::UniqueConnection);
        connect(m_pRealMonitorWnd, &Lvw::QRealMonitorWnd::sgnShowPictureNotify, pNotify,
                &RuRAV::KvMessageNotify::AddPictureNotification, Qt::UniqueConnection);
        connect(m_pRealMonitorWnd, &Lvw::QRealMonitorWnd::sgnShowRecordNotify, pNotify,
                &RuRAV::KvMessageNotify::AddRecordNotification, Qt::UniqueConnection);
        // PTZ: direction buttons over the hovered cell; the preset menu's choice moves the camera.
        m_pRealMonitorWnd->CreatePtzBtnMgr();
        // A helper is created only once per live window; it is parented to that window, which owns
        // it.
        if (!m_pRealMonitorWnd->findChild<Lvw::CPtzPrePointAction*>())
            new Lvw::CPtzPrePointAction(m_pRealMonitorWnd, m_pRealMonitorWnd);
        // Preview tours: the tree's context menu starts and stops them; the cells follow the tour's steps.
        if (!m_pRealMonitorWnd->findChild<Lvw::CTourCellFiller*>())
            new Lvw::CTourCellFiller(m_pRealMonitorWnd, kPreviewModuleName, m_pRealMonitorWnd);
        if (!pTree->findChild<CTreeTourMenu*>())
            new CTreeTourMenu(pTree->GetTreeView(), m_pRealMonitorWnd, pTree);
        // Right-click menu: the window's own; locating in the tree and full screen are the page's.
        m_pRealMonitorWnd->InitRClickMenu(true, nullptr);
        if (!findChild<CPageMenuActions*>())
            new CPageMenuActions(this, m_pRealMonitorWnd, pTree, m_pUi->m_pTreeTopBox, m_pUi->m_pAlarmPic);
    }

    // Started last, after the subscription has its services.
    m_pSubscription->Start();
}

// Does nothing until Init has set both the live window and the manager.
void QPyrandelCtrl::AttachLiveWindow()
{
    if (m_pRealMonitorWnd && m_pInterfaceSetManager)
        m_pRealMonitorWnd->InitLogic(m_pInterfaceSetManager);
}

void QPyrandelCtrl::SetProxyModel(CPyrandelSortFilterProxyModel* pProxyModel)
{
    if (pProxyModel)
        m_pProxyModel = pProxyModel;
}

// Needs SetProxyModel to have been called first; otherwise the tree stays empty.
void QPyrandelCtrl::LoadDeviceTree()
{
    if (m_pProxyModel)
        m_pUi->m_pTreeWnd->Display(m_pProxyModel, 0);
}

void QPyrandelCtrl::CloseAllVideo()
{
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->CloseAllVideo(0);
}

// Order of teardown: stop the subscription, then disconnect replies so late ones reach neither
// handler, then close the store before its folder is removed, and unregister from login notices
// last.
void QPyrandelCtrl::Uninit()
{
    m_pProxyModel = nullptr;
    m_pSubscription->Stop();
    if (m_pNetworkManager)
        disconnect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(OnReplyFinished(QNetworkReply*)));
    if (m_pAlarmDetailDlg)
        m_pAlarmDetailDlg->Uninit();
    // Downloads in flight would otherwise write into the folder removed next.
    m_pStore->Close();
    // Deletes every downloaded picture, including the ones the strip still shows.
    QDir(GetPictureFolder()).removeRecursively();
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->Uninit();
    if (m_pLoginManager)
        m_pLoginManager->UnRegisterObserver(this);
}

// Only login and record-data notices are handled. A login notice with event type 2 and result 0
// asks for a reconnect, and type 3 signals a disconnect. A record-data parameter of any other
// class is dropped by the cast.
void QPyrandelCtrl::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    if (!pParam)
        return;
    switch (pParam->GetBusiness()) {
    case Orvex::Business_Login:
        if (pParam->GetEventType() == 2 && pParam->GetEventResult() == 0)
            emit SignalReconnectCms();
        else if (pParam->GetEventType() == 3)
            emit SignalDisconnectCms();
        break;
    case Orvex::Business_RecordData:
        if (auto pRecord = std::dynamic_pointer_cast<Revana::CRecordDataParam>(pParam))
            emit SignalRecordDateState(pRecord);
        break;
    default: break;
    }
}

// The flag makes repeated disconnect notices do nothing after the first one.
void QPyrandelCtrl::OnDisconnectCms()
{
    if (m_bCmsDisconnected)
        return;
    m_bCmsDisconnected = true;
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->SetCmsConnected(false);
}

// Acts only after a disconnect has been seen, so a successful login notice while still connected
// changes nothing.
void QPyrandelCtrl::OnReconnectCms()
{
    if (!m_bCmsDisconnected)
        return;
    m_bCmsDisconnected = false;
    if (m_pRealMonitorWnd)
        m_pRealMonitorWnd->SetCmsConnected(true);
    // The event center may have moved while the platform was away.
    m_pSubscription->RefetchAddress();
}

// Copies the current split layout into the live window before each open. The caller must have
// checked that m_pRealMonitorWnd is not null.
void QPyrandelCtrl::ApplySmartWndLayout()
{
    Velmo::tagSplitInfo info = Velmo::CSmartWndLayout::instance()->GetSplitInfo();
    m_pRealMonitorWnd->SetSplitInfo(&info);
}

// Ignores nodes whose online role is not 1, and node kinds other than channel and device.
void QPyrandelCtrl::OnTreeDoubleClicked(const QModelIndex& index)
{
    if (!m_pProxyModel || !index.isValid() || !m_pRealMonitorWnd || !m_pGroupManager)
        return;
    if (index.data(Velmo::TreeRole_Online).toInt() != 1)
        return;
    ApplySmartWndLayout();
    switch (index.data(Velmo::TreeRole_NodeKind).toInt()) {
    case Velmo::TreeNode_Channel: OpenChannelNode(index); break;
    case Velmo::TreeNode_Device: OpenDeviceNode(index); break;
    default: break;
    }
}

// A channel node opens every channel of its device, channel j in cell j, up to the first offline one.
void QPyrandelCtrl::OpenChannelNode(const QModelIndex& index)
{
    const std::string strCode = index.data(Velmo::TreeRole_ChannelCode).toString().toStdString();
    Quorin::ChannelInfo channel;
    // The result of this lookup is not checked; the device lookups below decide whether the open
    // goes ahead.
    m_pGroupManager->GetChannelInfoByCode(strCode, channel);
    Quorin::DeviceInfo device;
    Quorin::DeviceInfoAll deviceAll;
    if (!m_pGroupManager->GetDevInfoByCode(channel.strDevCode, device)
        || !m_pGroupManager->GetDevInfoAllByCode(channel.strDevCode, deviceAll))
        return;
    // Example: a device with channels A (online), B (offline) and C opens A in cell 0, writes
    // "Channel B is offline!" into cell 1, and never opens C.
    int nWnd = 0;
    for (const std::string& strChannelCode : deviceAll.vecChannelCode) {
        Quorin::ChannelInfo cellChannel;
        m_pGroupManager->GetChannelInfoByCode(strChannelCode, cellChannel);
        if (cellChannel.nOnline != 1) {
            ShowChannelOffline(nWnd, QString::fromStdString(cellChannel.strName));
            return;
        }
        OpenChannelInCell(QString::fromStdString(strChannelCode), device.nParam, nWnd);
        ++nWnd;
    }
}

// A device node opens its first two channels; one that is offline in the tree is skipped.
void QPyrandelCtrl::OpenDeviceNode(const QModelIndex& index)
{
    const std::string strCode = index.data(Velmo::TreeRole_DeviceCode).toString().toStdString();
    Quorin::DeviceInfo device;
    // An unknown device, or one without child rows, opens nothing.
    if (!m_pGroupManager->GetDevInfoByCode(strCode, device) || m_pProxyModel->rowCount(index) <= 0)
        return;
    // A hit count of -1 returns every channel below the device, searched recursively from its
    // first child; the loop uses only the first kMaxDeviceChannels of them.
    const QModelIndexList listHit = m_pProxyModel->match(m_pProxyModel->index(0, 0, index), Velmo::TreeRole_NodeKind,
                                                         Velmo::TreeNode_Channel, -1, Qt::MatchRecursive);
    for (int nWnd = 0; nWnd < listHit.size() && nWnd < kMaxDeviceChannels; ++nWnd) {
        const QModelIndex& hit = listHit.at(nWnd);
        const QString strChannelCode = hit.data(Velmo::TreeRole_ChannelCode).toString();
        Quorin::ChannelInfo channel;
        // Falls back to looking up the code as a channel ID, which reports success as 0.
        const bool bFound = m_pGroupManager->GetChannelInfoByCode(strChannelCode.toStdString(), channel)
                            || m_pGroupManager->GetChannelInfoByChannelID(strChannelCode.toStdString(), channel) == 0;
        // A channel that the group manager reports offline stops the loop; a channel found by
        // neither lookup is judged only by its tree role.
        if (bFound && channel.nOnline != 1) {
            ShowChannelOffline(nWnd, QString::fromStdString(channel.strName));
            return;
        }
        // Example: if the first hit is marked offline in the tree and unknown to the group
        // manager, cell 0 stays as it was and the second hit still opens in cell 1.
        if (hit.isValid() && hit.data(Velmo::TreeRole_Online).toInt() == 1)
            OpenChannelInCell(strChannelCode, device.nParam, nWnd);
    }
}

// The module name is set before every open, so that each preview is reported under it.
void QPyrandelCtrl::OpenChannelInCell(const QString& strChannelId, int nParam, int nWnd)
{
    m_pRealMonitorWnd->SetModuleName(kPreviewModuleName);
    m_pRealMonitorWnd->OpenVideo(strChannelId, kStreamMain, nParam, nWnd, true, false, QString(), false, QString(),
                                 QString(), QString(), false);
}

void QPyrandelCtrl::ShowChannelOffline(int nWnd, const QString& strChannelName)
{
    m_pRealMonitorWnd->ShowWndText(
        nWnd, QCoreApplication::translate(kTrContext, "Channel %1 is offline!").arg(strChannelName));
    m_pRealMonitorWnd->SetWndBackground(nWnd, true);
}

// The count is kept even when no tree model is set. The mark uses the global running state, so a
// preview of the same channel elsewhere keeps the mark on after this page closes its own.
void QPyrandelCtrl::OnUpdatePreviewCount(const QString& strChannelId, bool bAdd)
{
    Velmo::CGlobalPlayInfo& playInfo = RuRAV::KvSingleton<Velmo::CGlobalPlayInfo>::Instance();
    if (bAdd)
        playInfo.IncreasePreviewCount(strChannelId, kPreviewCountType);
    else
        playInfo.DecreasePreviewCount(strChannelId, kPreviewCountType);
    if (!m_pProxyModel)
        return;
    const bool bPreview = playInfo.IsRunningPreview(strChannelId, kPreviewCountType);
    // A channel can appear under several tree nodes, so every match is updated. MatchFixedString
    // compares the code without regard to case.
    const QModelIndexList listHit = m_pProxyModel->match(m_pProxyModel->index(0, 0), Velmo::TreeRole_ChannelCode,
                                                         strChannelId, -1, Qt::MatchRecursive | Qt::MatchFixedString);
    for (const QModelIndex& hit : listHit) {
        if (hit.isValid())
            m_pProxyModel->SetPreviewState(hit, bPreview);
    }
}

void QPyrandelCtrl::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
}

// ---- Event-center subscription and alarm records: CAlarmSubscription and CAlarmStore -------------------

QString QPyrandelCtrl::GetUrlScheme()
{
    return CAlarmSubscription::GetUrlScheme();
}

QString QPyrandelCtrl::GetPictureFolder()
{
    return CAlarmStore::GetPictureFolder();
}

bool QPyrandelCtrl::GetAlarmMessagesAddress()
{
    return m_pSubscription->GetAlarmMessagesAddress();
}

bool QPyrandelCtrl::SubscribeAlarmMessages()
{
    return m_pSubscription->SubscribeAlarmMessages();
}

int QPyrandelCtrl::GetMsgId() const
{
    return m_pSubscription->GetMsgId();
}

std::string QPyrandelCtrl::GetSubscribeIp() const
{
    return m_pSubscription->GetSubscribeIp();
}

int QPyrandelCtrl::GetSubscribePort() const
{
    return m_pSubscription->GetSubscribePort();
}

QString QPyrandelCtrl::GetImageAddress() const
{
    return m_pStore->GetImageAddress();
}

// The page's timer drives all of the subscription's periodic work.
void QPyrandelCtrl::OnTimeout()
{
    m_pSubscription->OnTick();
}

// A failed reply is logged and still offered to the handlers, so that they can react to the
// failure. deleteLater, rather than delete, leaves the reply valid until control returns to the
// event loop.
void QPyrandelCtrl::OnReplyFinished(QNetworkReply* pNetWorkReplay)
{
    if (!pNetWorkReplay)
        return;
    if (pNetWorkReplay->error() != QNetworkReply::NoError)
        PYRANDEL_LOG(kLogFile, "PyrandelUI::QPyrandelCtrl::OnReplyFinished", LogError, "Request failed with %s",
                     LogText(pNetWorkReplay->errorString()).constData());
    // HandleReply returning false means the reply is not the subscription's, so the store's plan
    // handling gets it.
    if (!m_pSubscription->HandleReply(pNetWorkReplay))
        m_pStore->HandlePlanReply(pNetWorkReplay);
    pNetWorkReplay->deleteLater();
}

void QPyrandelCtrl::AddAlarm(const AlarmInfoMsg& msg)
{
    m_pStore->AddAlarm(msg);
}

void QPyrandelCtrl::ApplyLinkRecord(const LinkRecordInfoMsg& rec, AlarmInfo_t* pAlarm)
{
    m_pStore->ApplyLinkRecord(rec, pAlarm);
}

const AlarmInfo_t* QPyrandelCtrl::FindAlarm(const QString& strAlarmCode) const
{
    return m_pStore->FindAlarm(strAlarmCode);
}

int QPyrandelCtrl::GetAlarmCount() const
{
    return m_pStore->GetAlarmCount();
}

// The store matches nTaskId to its pending downloads.
void QPyrandelCtrl::OnDownLoadFinish(int nTaskId, int nRet, QString strFilePath)
{
    m_pStore->OnDownLoadFinish(nTaskId, nRet, strFilePath);
}

// ---- The detail dialog -------------------------------------------------------------------------------------

void QPyrandelCtrl::OnOpenAlarmDetail(QString strAlarmCode)
{
    // The dialog is created on the first open and reused after that; before Init no dialog can be
    // made and the request is dropped.
    if (!m_pAlarmDetailDlg && m_pInterfaceSetManager) {
        m_pAlarmDetailDlg = new QAlarmDetailInfoDlg(this);
        m_pAlarmDetailDlg->Init(m_pInterfaceSetManager);
        connect(m_pAlarmDetailDlg, &QAlarmDetailInfoDlg::sgnDealWithBtnOkClicked, this,
                &QPyrandelCtrl::OnDealWithBtnOkClicked);
    }
    if (!m_pAlarmDetailDlg)
        return;
    AlarmInfo_t* pAlarm = m_pStore->FindAlarm(strAlarmCode);
    // An alarm code the store no longer knows leaves the dialog hidden.
    if (!pAlarm)
        return;
    m_pAlarmDetailDlg->SetAlarmInfo(pAlarm);
    m_pAlarmDetailDlg->show();
}

// Choosing unprocessed keeps the tile; any other state marks the alarm as handled and removes all
// of its pictures from the strip.
void QPyrandelCtrl::OnDealWithBtnOkClicked(QString strAlarmId, Alarm_DealWith_e nState, QString /*strIdea*/)
{
    if (nState == Alarm_DealWith_UnProcess)
        return;
    // Pictures of the alarm that arrive later must not bring the tile back.
    m_pStore->MarkHandled(strAlarmId);
    if (m_pAlarmPic)
        m_pAlarmPic->OnDeleteAlarmPic(strAlarmId);
}

} // namespace PyrandelUI
