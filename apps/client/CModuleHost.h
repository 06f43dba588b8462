#pragma once
#include <QString>

class QObject;
class QPluginLoader;
class QWidget;

namespace KvPluginAPI {
class IClientUIPluginAPI;
class IAbstractWidget;
} // namespace KvPluginAPI

namespace PyrandelClient {

// Loads a UI module with QPluginLoader and drives it in the client's calling order:
// qt_plugin_instance, CreateUI, GetUI, CreateWidget, GetWidget; ReleaseUI when done.
class CModuleHost
{
public:
    CModuleHost();
    ~CModuleHost();

    // false with a readable reason in GetError() when the file is not a module of this client.
    bool Load(const QString& strPath);
    // The module's page, created on first call; null when the module could not make it.
    QWidget* GetPage();
    KvPluginAPI::IAbstractWidget* GetWidgetHandle() const { return m_pWidget; }
    // Tears the module's UI down; the page is gone afterwards.
    void Release();

    QString GetError() const { return m_strError; }

private:
    QPluginLoader* m_pLoader = nullptr;
    QObject* m_pInstance = nullptr;
    KvPluginAPI::IClientUIPluginAPI* m_pPlugin = nullptr;
    KvPluginAPI::IAbstractWidget* m_pWidget = nullptr;
    QString m_strError;
};

} // namespace PyrandelClient
