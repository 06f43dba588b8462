/*
 * Forwards plugin registration and service lookups to the CServiceDirectory singleton. Adding and
 * removing refuse a null plugin; each getter returns the pointer the directory holds at the time
 * of the call, which may be null.
 */
#include "orvex/CInterfaceSetManager.h"

#include "orvex/CServiceDirectory.h"

namespace Orvex {

// The registry keeps nothing of its own: every answer is read from the directory at the time of the
// call, so a service the client withdraws is null for every module at once.
CInterfaceSetManager::CInterfaceSetManager() = default;
CInterfaceSetManager::~CInterfaceSetManager() = default;

bool CInterfaceSetManager::AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    // A null plugin is refused before the directory sees it.
    if (pPlugin == nullptr)
        return false;
    CServiceDirectory::Instance().AddLogicalPlugin(pPlugin);
    return true;
}

bool CInterfaceSetManager::RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin)
{
    // False for a null plugin, otherwise whatever the directory reports for the removal.
    return pPlugin != nullptr && CServiceDirectory::Instance().RemoveLogicalPlugin(pPlugin);
}

Quorin::CGroupManagerExternal* CInterfaceSetManager::GetGroupManagerExternal()
{
    // Read afresh on each call, so callers should fetch before each use rather than keep the
    // pointer.
    return CServiceDirectory::Instance().Get().pGroupManager;
}

Idrel::CUserManagerExternal* CInterfaceSetManager::GetUserManagerExternal()
{
    return CServiceDirectory::Instance().Get().pUserManager;
}

Setrix::CLocalConfigManagerExternal* CInterfaceSetManager::GetLocalConfigManagerExternal()
{
    return CServiceDirectory::Instance().Get().pLocalConfigManager;
}

Lumora::CPreviewManagerExternal* CInterfaceSetManager::GetPreviewManagerExternal()
{
    return CServiceDirectory::Instance().Get().pPreviewManager;
}

Revana::CPlaybackManagerExternal* CInterfaceSetManager::GetPlaybackManagerExternal()
{
    return CServiceDirectory::Instance().Get().pPlaybackManager;
}

Vocel::CAudioTalkManagerExternal* CInterfaceSetManager::GetAudioTalkManagerExternal()
{
    return CServiceDirectory::Instance().Get().pAudioTalkManager;
}

Mekan::CDeviceFunctionManagerExternal* CInterfaceSetManager::GetDeviceFunctionManagerExternal()
{
    return CServiceDirectory::Instance().Get().pDeviceFunctionManager;
}

Arkiv::CLocalDBManagerExternal* CInterfaceSetManager::GetLocalDBManagerExternal()
{
    return CServiceDirectory::Instance().Get().pLocalDBManager;
}

} // namespace Orvex
