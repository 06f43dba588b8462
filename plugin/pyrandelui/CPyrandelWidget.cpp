/*
 * The client's handle on the monitor page. The constructor subscribes to base-configuration
 * changes; NotifyObserver passes them through a queued signal to OnUpdateBaseConfigState on the
 * GUI thread. The page and the thermal-channel proxy model are created on the first GetWidget and
 * wired together in InitPage, which also registers the page with the group manager. ReleasePage
 * tears all three down together, and the destructor calls it as well. Texts come from tr and icons
 * from the module's skin folder.
 */
#include "CPyrandelWidget.h"

#include <QMetaType>

#include "CPyrandelSortFilterProxyModel.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "setrix/CBaseConfigExternal.h"
#include "setrix/CLocalConfigManagerExternal.h"
#include "ui/QPyrandelCtrl.h"
#include "velmo/TreeRoles.h"
#include "velmo/VelmoSkin.h"
#include "velmo/tagTreeItemType.h"

Q_DECLARE_METATYPE(std::shared_ptr<Setrix::CGeneralConfigParam>)

namespace PyrandelUI {

namespace {
const char kModuleName[] = "PyrandelUI";

// Walks manager, local config, base config in turn and gives null when any link is missing, so
// callers make a single test.
Setrix::CBaseConfigExternal* BaseConfigOf(Orvex::CInterfaceSetManager* pManager)
{
    if (!pManager)
        return nullptr;
    Setrix::CLocalConfigManagerExternal* pLocalConfig = pManager->GetLocalConfigManagerExternal();
    return pLocalConfig ? pLocalConfig->GetBaseConfig() : nullptr;
}

// The file name is appended to the module's skin folder path.
QIcon SkinIcon(const char* szFile)
{
    return QIcon(Velmo::GetSkinPath(kModuleName, "") + szFile);
}
} // namespace

CPyrandelWidget::CPyrandelWidget(Orvex::CInterfaceSetManager* pManager)
    : QObject(nullptr)
    , m_pInterfaceSetManager(pManager)
{
    // Queued connections copy their arguments through the meta-type system, so the shared_ptr type
    // is registered under both spellings it may be looked up by.
    qRegisterMetaType<std::shared_ptr<Setrix::CGeneralConfigParam>>("Setrix::IGeneralConfigObserver::Param");
    qRegisterMetaType<std::shared_ptr<Setrix::CGeneralConfigParam>>("std::shared_ptr<Setrix::CGeneralConfigParam>");
    // Notifications arrive on a host thread; the work happens on the GUI thread.
    connect(this, &CPyrandelWidget::SignalUpdateBaseConfigState, this, &CPyrandelWidget::OnUpdateBaseConfigState,
            Qt::QueuedConnection);
    // The destructor unregisters under the same test, so registration and removal stay paired.
    if (Setrix::CBaseConfigExternal* pBaseConfig = BaseConfigOf(m_pInterfaceSetManager))
        pBaseConfig->RegisterObserver(this);
}

CPyrandelWidget::~CPyrandelWidget()
{
    if (m_pInterfaceSetManager) {
        if (Setrix::CBaseConfigExternal* pBaseConfig = BaseConfigOf(m_pInterfaceSetManager))
            pBaseConfig->UnRegisterObserver(this);
        UnregisterPageFromGroupManager();
    }
    // Normally ReleasePage has run; a client that skipped it must not leave the page behind.
    ReleasePage();
}

QPyrandelCtrl* CPyrandelWidget::GetPage() const
{
    return m_pPyrandelCtrl;
}

std::string CPyrandelWidget::GetName() const
{
    return kModuleName;
}

QWidget* CPyrandelWidget::GetWidget()
{
    if (!m_pPyrandelCtrl) {
        m_pPyrandelCtrl = new QPyrandelCtrl(nullptr);
        if (!m_pInterfaceSetManager || !m_pInterfaceSetManager->GetDeviceFunctionManagerExternal())
            return nullptr;
        InitPage();
    }
    // Runs the configuration handler directly on every request, so the page reads the current base
    // settings whenever it is asked for, not only after a notification.
    OnUpdateBaseConfigState(std::make_shared<Setrix::CGeneralConfigParam>(2, 0));
    return m_pPyrandelCtrl;
}

void CPyrandelWidget::InitPage()
{
    // The page is registered with the group manager as an observer here, which is why ReleasePage
    // must leave the group manager before deleting it.
    m_pPyrandelCtrl->Init(m_pInterfaceSetManager);
    if (Quorin::CGroupManagerExternal* pGroupManager = m_pInterfaceSetManager->GetGroupManagerExternal())
        pGroupManager->RegisterObserver(m_pPyrandelCtrl);
    m_pPyrandelCtrl->AttachLiveWindow();
    // The model lives until ReleasePage; a page created again after that gets a new one.
    if (!m_pProxyModel)
        CreateProxyModel();
    // The proxy model is handed to the page before LoadDeviceTree.
    m_pPyrandelCtrl->SetProxyModel(m_pProxyModel);
    m_pPyrandelCtrl->LoadDeviceTree();
}

void CPyrandelWidget::CreateProxyModel()
{
    // Parentless: it is owned by this object and deleted in ReleasePage.
    m_pProxyModel = new CPyrandelSortFilterProxyModel(nullptr, Velmo::TreeRole_Group);
    m_pProxyModel->SetStatisticRole(Velmo::TreeRole_StatisticOnline, Velmo::TreeRole_StatisticTotal);
    m_pProxyModel->SetUnitFilter(Velmo::tagTreeItemType(1));
    m_pProxyModel->SetChnlFilter(Velmo::tagTreeItemType(1) | Velmo::tagTreeItemType(4));
}

QString CPyrandelWidget::GetTitle()
{
    return tr("Pyrandel");
}

QIcon CPyrandelWidget::GetIcon()
{
    return SkinIcon("Pyrandel.png");
}

QString CPyrandelWidget::GetDescription()
{
    return tr("PyrandelDetail");
}

QString CPyrandelWidget::GetMenuText()
{
    return tr("Pyrandel");
}

QIcon CPyrandelWidget::GetMenuIcon()
{
    return SkinIcon("Pyrandel_01.png");
}

QString CPyrandelWidget::GetToolBarText()
{
    return tr("Pyrandel");
}

QIcon CPyrandelWidget::GetToolBarIcon()
{
    return SkinIcon("BTN_TOOLBAR_PYRANDEL_MENU.png");
}

QVariant CPyrandelWidget::GetProperty(int /*nKey*/)
{
    return QVariant();
}

bool CPyrandelWidget::OnNotify(int nType, const QVariant& value, ...)
{
    // Only notifications whose value names this module (GetName) concern it; false is returned
    // either way.
    const bool bThisModule = value.toString() == QString::fromStdString(GetName());
    // Type 0: the client hides the module's page; its videos stop so they do not play unseen.
    if (nType == 0 && bThisModule && m_pPyrandelCtrl)
        m_pPyrandelCtrl->CloseAllVideo();
    return false;
}

void CPyrandelWidget::NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam)
{
    if (!pParam || pParam->GetBusiness() != Orvex::Business_GeneralConfig)
        return;
    // A parameter of another class under this business is not ours to read.
    auto pConfigParam = std::dynamic_pointer_cast<Setrix::CGeneralConfigParam>(pParam);
    if (pConfigParam)
        emit SignalUpdateBaseConfigState(pConfigParam);
}

void CPyrandelWidget::OnUpdateBaseConfigState(std::shared_ptr<Setrix::CGeneralConfigParam> pParam)
{
    // A notification after ReleasePage, or a queued one delivered late, finds no page and does
    // nothing.
    if (!m_pPyrandelCtrl || !pParam)
        return;
    Setrix::CBaseConfigExternal* pBaseConfig = BaseConfigOf(m_pInterfaceSetManager);
    if (!pBaseConfig)
        return;
    // No setting of the page depends on the base configuration yet; reading it keeps the contract.
    Setrix::BaseSettingInfo info;
    pBaseConfig->GetBaseSettingInfo(info);
    (void)pParam->GetEventType();
}

void CPyrandelWidget::ReleasePage()
{
    // The group manager must drop the page before the page is deleted, because InitPage registered
    // the page there.
    if (m_pInterfaceSetManager)
        UnregisterPageFromGroupManager();
    if (m_pPyrandelCtrl) {
        m_pPyrandelCtrl->Uninit();
        // QPointer::data yields the raw pointer to delete; the QPointer is then cleared
        // explicitly.
        delete m_pPyrandelCtrl.data();
        m_pPyrandelCtrl = nullptr;
    }
    // Deleted after the page that was given it in InitPage.
    delete m_pProxyModel;
    m_pProxyModel = nullptr;
}

void CPyrandelWidget::UnregisterPageFromGroupManager()
{
    // Without a page there is no registration to undo.
    if (!m_pPyrandelCtrl)
        return;
    if (Quorin::CGroupManagerExternal* pGroupManager = m_pInterfaceSetManager->GetGroupManagerExternal())
        pGroupManager->UnRegisterObserver(m_pPyrandelCtrl);
}

} // namespace PyrandelUI
