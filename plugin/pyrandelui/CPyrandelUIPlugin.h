/*
 * Declares the object the client loads through Qt's plugin loader, which implements the client's
 * UI plugin interface. It owns two pointers: the UI factory, null until CreateUI, and the
 * interface set manager, made in the constructor. ReleaseUI resets both to null, so a second
 * release or the destructor finds nothing left to free.
 */
#pragma once
#include <QObject>

#include "kvpluginapi/IClientUIPluginAPI.h"

namespace Orvex {
class CInterfaceSetManager;
}

namespace PyrandelUI {

class CPyrandelUi;

// What the client loads: owns the service registry and the UI factory.
class CPyrandelUIPlugin : public QObject, public KvPluginAPI::IClientUIPluginAPI
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QStyleFactoryInterface" FILE "pyrandelui.json")
    Q_INTERFACES(KvPluginAPI::IClientUIPluginAPI)

public:
    CPyrandelUIPlugin();
    ~CPyrandelUIPlugin() override;

    std::string GetPluginName() const override;
    std::string GetRightCode() const override;
    bool AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin) override;
    bool RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin) override;
    bool Initialize() override;
    void Uninitialize() override;
    void CreateUI() override;
    void ReleaseUI() override;
    KvPluginAPI::IAbstractUI* GetUI() override;

private:
    CPyrandelUi* m_pUI = nullptr;
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
};

} // namespace PyrandelUI
