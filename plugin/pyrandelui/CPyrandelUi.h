#pragma once
#include <QList>

#include "kvpluginapi/IAbstractUI.h"

namespace Orvex {
class CInterfaceSetManager;
}

namespace PyrandelUI {

class CPyrandelWidget;

// UI factory: creates the module's one widget and finds it by name.
class CPyrandelUi : public KvPluginAPI::IAbstractUI
{
public:
    explicit CPyrandelUi(Orvex::CInterfaceSetManager* pManager);
    ~CPyrandelUi() override;

    // At most one widget: a second call yields null.
    KvPluginAPI::IAbstractWidget* CreateWidget() override;
    // Exact, case-sensitive match on the widget's name.
    KvPluginAPI::IAbstractWidget* GetWidget(const std::string& strName) override;

    // Teardown driven by the plugin's ReleaseUI: pages leave the host services, then widgets are deleted.
    void ReleaseWidgets();

private:
    QList<CPyrandelWidget*> m_listWidget;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager;
};

} // namespace PyrandelUI
