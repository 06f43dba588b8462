#pragma once
#include <string>

#include <QtPlugin>

#include "kvpluginapi/IPluginAPI.h"

namespace KvPluginAPI {

class IAbstractUI;
class IClientLogicalPluginAPI;

// The interface a UI module's plugin object offers the client. Slot order is part of the contract.
class IClientUIPluginAPI : public IPluginAPI
{
public:
    // slot 0 (destructor) and slot 1 (GetPluginName) come from IPluginAPI.
    virtual std::string GetRightCode() const { return "Default Right"; }    // slot 2
    virtual bool AddLogicalPlugin(IClientLogicalPluginAPI* pPlugin) = 0;    // slot 3
    virtual bool RemoveLogicalPlugin(IClientLogicalPluginAPI* pPlugin) = 0; // slot 4
    virtual bool Initialize() = 0;                                          // slot 5
    virtual void Uninitialize() = 0;                                        // slot 6
    virtual void CreateUI() = 0;                                            // slot 7
    virtual void ReleaseUI() = 0;                                           // slot 8
    virtual IAbstractUI* GetUI() = 0;                                       // slot 9
};

} // namespace KvPluginAPI

#define KvPluginAPI_IClientUIPluginAPI_iid "com.KvPluginAPI.IClientUIPluginAPI(1.0)"
Q_DECLARE_INTERFACE(KvPluginAPI::IClientUIPluginAPI, KvPluginAPI_IClientUIPluginAPI_iid)
