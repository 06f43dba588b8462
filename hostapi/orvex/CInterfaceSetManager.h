#pragma once

namespace KvPluginAPI {
class IClientLogicalPluginAPI;
}
namespace Quorin {
class CGroupManagerExternal;
}
namespace Idrel {
class CUserManagerExternal;
}
namespace Setrix {
class CLocalConfigManagerExternal;
}
namespace Lumora {
class CPreviewManagerExternal;
}
namespace Revana {
class CPlaybackManagerExternal;
}
namespace Vocel {
class CAudioTalkManagerExternal;
}
namespace Mekan {
class CDeviceFunctionManagerExternal;
}
namespace Arkiv {
class CLocalDBManagerExternal;
}

namespace Orvex {

// Registry of the host services a module may use. Default-constructed by the module; it answers the
// services the client announced in CServiceDirectory. A null answer means the service is absent.
class CInterfaceSetManager
{
public:
    CInterfaceSetManager();
    virtual ~CInterfaceSetManager();

    virtual bool AddLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin);
    virtual bool RemoveLogicalPlugin(KvPluginAPI::IClientLogicalPluginAPI* pPlugin);

    virtual Quorin::CGroupManagerExternal* GetGroupManagerExternal();
    virtual Idrel::CUserManagerExternal* GetUserManagerExternal();
    virtual Setrix::CLocalConfigManagerExternal* GetLocalConfigManagerExternal();
    virtual Lumora::CPreviewManagerExternal* GetPreviewManagerExternal();
    virtual Revana::CPlaybackManagerExternal* GetPlaybackManagerExternal();
    virtual Vocel::CAudioTalkManagerExternal* GetAudioTalkManagerExternal();
    virtual Mekan::CDeviceFunctionManagerExternal* GetDeviceFunctionManagerExternal();
    virtual Arkiv::CLocalDBManagerExternal* GetLocalDBManagerExternal();

private:
    CInterfaceSetManager(const CInterfaceSetManager&) = delete;
    CInterfaceSetManager& operator=(const CInterfaceSetManager&) = delete;
};

} // namespace Orvex
