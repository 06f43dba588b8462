/*
 * Entry object the client loads. It makes the interface set manager at construction, passes
 * logical plugins on to it, and builds the UI factory on CreateUI. ReleaseUI tears down in a fixed
 * order: widgets release their pages, the factory is deleted, and then the manager. The destructor
 * repeats that teardown only when a factory still exists, and then deletes the manager if
 * ReleaseUI has not.
 */
#include "CPyrandelUIPlugin.h"

#include "CPyrandelUi.h"
#include "orvex/CInterfaceSetManager.h"

namespace PyrandelUI {

CPyrandelUIPlugin::CPyrandelUIPlugin()
    : QObject(nullptr)
    , m_pInterfaceSetManager(new Orvex::CInterfaceSetManager())
{
}

CPyrandelUIPlugin::~CPyrandelUIPlugin()
{
    // The client calls ReleaseUI first; this only covers a client that does not.
    if (m_pUI)
        ReleaseUI();
    delete m_pInterfaceSetManager;
    m_pInterfaceSetManager = nullptr;
}

std::string CPyrandelUIPlugin::GetPluginName() const
{
    return "PyrandelUI";
}

std::string CPyrandelUIPlugin::GetRightCode() const
{
    return "400006";
}

bool CPyrandelUIPlugin::AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    // The result is true whether or not a manager is there to take the plugin.
    if (m_pInterfaceSetManager)
        m_pInterfaceSetManager->AddLogicalPlugin(pPlugin);
    return true;
}

bool CPyrandelUIPlugin::RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    if (!m_pInterfaceSetManager)
        return false;
    return m_pInterfaceSetManager->RemoveLogicalPlugin(pPlugin);
}

bool CPyrandelUIPlugin::Initialize()
{
    return true;
}

void CPyrandelUIPlugin::Uninitialize() {}

void CPyrandelUIPlugin::CreateUI()
{
    // A second CreateUI replaces the factory; the old one must not leak its widgets.
    delete m_pUI;
    // The manager is lent, not given: the factory and its widgets keep the pointer, but it is
    // deleted only here, in ReleaseUI or the destructor.
    m_pUI = new CPyrandelUi(m_pInterfaceSetManager);
}

void CPyrandelUIPlugin::ReleaseUI()
{
    if (m_pUI)
        m_pUI->ReleaseWidgets();
    delete m_pUI;
    m_pUI = nullptr;
    // The manager goes last, after the factory's widgets have left the services they reached
    // through it.
    delete m_pInterfaceSetManager;
    m_pInterfaceSetManager = nullptr;
}

KvPluginAPI::IAbstractUI* CPyrandelUIPlugin::GetUI()
{
    return m_pUI;
}

} // namespace PyrandelUI
