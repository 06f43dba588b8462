#pragma once
#include <mutex>
#include <vector>

#include "orvex/CInterfaceSetManager.h"

namespace Orvex {

// Where the client announces its services before it loads modules. Every CInterfaceSetManager answers
// from here. The client keeps ownership of what it announces and withdraws it (null) before deleting it.
class CServiceDirectory
{
public:
    static CServiceDirectory& Instance();

    struct Services
    {
        Quorin::CGroupManagerExternal* pGroupManager = nullptr;
        Idrel::CUserManagerExternal* pUserManager = nullptr;
        Setrix::CLocalConfigManagerExternal* pLocalConfigManager = nullptr;
        Lumora::CPreviewManagerExternal* pPreviewManager = nullptr;
        Revana::CPlaybackManagerExternal* pPlaybackManager = nullptr;
        Vocel::CAudioTalkManagerExternal* pAudioTalkManager = nullptr;
        Mekan::CDeviceFunctionManagerExternal* pDeviceFunctionManager = nullptr;
        Arkiv::CLocalDBManagerExternal* pLocalDBManager = nullptr;
    };

    void Announce(const Services& services);
    void Withdraw();
    Services Get() const;

    // Logical plugins forwarded by UI modules.
    void AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin);
    bool RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin);
    std::vector<KvPluginAPI::IClientLogicalPluginAPI*> GetLogicalPlugins() const;

private:
    CServiceDirectory() = default;
    mutable std::mutex m_mutex;
    Services m_services;
    std::vector<KvPluginAPI::IClientLogicalPluginAPI*> m_vecLogicalPlugin;
};

} // namespace Orvex
