/*
 * Loads a UI plugin through QPluginLoader, casts its root object to the client UI plugin interface
 * and drives it through Initialize, CreateUI, GetUI, CreateWidget and GetWidget, storing each
 * resulting pointer as state shared with GetPage and Release. Release undoes this in reverse
 * order, and the destructor calls it before deleting the loader.
 */
#include "CModuleHost.h"

#include <QPluginLoader>

#include "kvpluginapi/IAbstractUI.h"
#include "kvpluginapi/IAbstractWidget.h"
#include "kvpluginapi/IClientUIPluginAPI.h"

namespace PyrandelClient {

namespace {
const char kModuleName[] = "PyrandelUI";
}

CModuleHost::CModuleHost() = default;

CModuleHost::~CModuleHost()
{
    Release();
    delete m_pLoader;
}

bool CModuleHost::Load(const QString& strPath)
{
    m_pLoader = new QPluginLoader(strPath);
    m_pInstance = m_pLoader->instance();
    if (!m_pInstance) {
        m_strError = m_pLoader->errorString();
        return false;
    }
    m_pPlugin = qobject_cast<KvPluginAPI::IClientUIPluginAPI*>(m_pInstance);
    if (!m_pPlugin) {
        m_strError = QString("%1 is not a client UI module").arg(strPath);
        return false;
    }
    // Initialize runs before CreateUI, and GetUI is asked only after CreateUI, matching the order
    // the module expects.
    m_pPlugin->Initialize();
    m_pPlugin->CreateUI();
    KvPluginAPI::IAbstractUI* pUi = m_pPlugin->GetUI();
    if (!pUi) {
        m_strError = "the module created no UI";
        return false;
    }
    pUi->CreateWidget();
    // The page is looked up by the fixed name kModuleName.
    m_pWidget = pUi->GetWidget(kModuleName);
    if (!m_pWidget) {
        m_strError = "the module offers no page named PyrandelUI";
        return false;
    }
    return true;
}

QWidget* CModuleHost::GetPage()
{
    return m_pWidget ? m_pWidget->GetWidget() : nullptr;
}

void CModuleHost::Release()
{
    // Release does nothing when no plugin was cast, so the explicit call and the destructor's call
    // can both happen.
    if (!m_pPlugin)
        return;
    // The widget belongs to the UI torn down next, so its pointer is dropped first.
    m_pWidget = nullptr;
    m_pPlugin->ReleaseUI();
    m_pPlugin->Uninitialize();
    m_pPlugin = nullptr;
    // The plugin object is the module's; deleting it lets the module finish before the services go away.
    delete m_pInstance;
    m_pInstance = nullptr;
}

} // namespace PyrandelClient
