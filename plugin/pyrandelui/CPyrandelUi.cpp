/*
 * Factory for the module's single CPyrandelWidget, handing it the borrowed interface set manager,
 * and lookup by name. ReleaseWidgets releases each widget's page before deleting the widget. The
 * destructor deletes whatever is left without that step.
 */
#include "CPyrandelUi.h"

#include "CPyrandelWidget.h"

namespace PyrandelUI {

CPyrandelUi::CPyrandelUi(Orvex::CInterfaceSetManager* pManager)
    : m_pInterfaceSetManager(pManager)
{
}

CPyrandelUi::~CPyrandelUi()
{
    // Empty after ReleaseWidgets, so widgets are not deleted twice.
    qDeleteAll(m_listWidget);
    m_listWidget.clear();
    m_pInterfaceSetManager = nullptr;
}

KvPluginAPI::IAbstractWidget* CPyrandelUi::CreateWidget()
{
    if (!m_listWidget.isEmpty())
        return nullptr;
    CPyrandelWidget* pWidget = new CPyrandelWidget(m_pInterfaceSetManager);
    m_listWidget.append(pWidget);
    return pWidget;
}

KvPluginAPI::IAbstractWidget* CPyrandelUi::GetWidget(const std::string& strName)
{
    for (CPyrandelWidget* pWidget : m_listWidget) {
        if (pWidget->GetName() == strName)
            return pWidget;
    }
    return nullptr;
}

void CPyrandelUi::ReleaseWidgets()
{
    for (CPyrandelWidget* pWidget : m_listWidget) {
        pWidget->ReleasePage();
        delete pWidget;
    }
    m_listWidget.clear();
}

} // namespace PyrandelUI
