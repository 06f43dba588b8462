#pragma once
#include <QString>

namespace Orvex {
class CInterfaceSetManager;
class IObserver;
} // namespace Orvex
namespace Quorin {
class CGroupManagerExternal;
struct ChannelInfo;
} // namespace Quorin
namespace Idrel {
class CUserManagerExternal;
class CLoginManagerExternal;
} // namespace Idrel
namespace Setrix {
class CLocalConfigManagerExternal;
}
namespace Lumora {
class CPreviewManagerExternal;
class CPreviewExternal;
} // namespace Lumora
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

namespace Lvw {

// The host services the live window works with, taken from the registry, and the window's registrations as
// their observer. None of the services is owned. The registrations made are remembered, so that exactly
// these are undone, also after the registry handed out other services.
//
// The channel directory questions the window asks (a channel's device, its name, its record) are answered
// here too, so that the window does not repeat the "by code, then by id" lookup.
//
// Thread: GUI thread only (registering and unregistering may wait for a running notification to end).
class CLiveServices
{
public:
    CLiveServices() = default;
    CLiveServices(const CLiveServices&) = delete;
    CLiveServices& operator=(const CLiveServices&) = delete;

    // Takes every service from the registry (null services stay null). The caller unregisters first.
    void Take(Orvex::CInterfaceSetManager* pManager);
    // Forgets every service pointer (the registrations must be undone first).
    void Forget();
    // Registers pObserver with the preview, talk and device-function services that are present.
    void RegisterObserver(Orvex::IObserver* pObserver);
    // Undoes the registrations RegisterObserver made; returns once no notification to it is running.
    void UnRegisterObserver(Orvex::IObserver* pObserver);

    // A new preview from the preview service; null (with a notice to the operator) without one.
    Lumora::CPreviewExternal* CreatePreview() const;
    // Gives a preview back to the preview service; without the service the preview is left to it (logged).
    void DestroyPreview(Lumora::CPreviewExternal* pPreview) const;

    // The channel's record, by code first and then by channel id; false when the directory has neither.
    bool FindChannel(const QString& strChannelId, Quorin::ChannelInfo& channel) const;
    // The id of the channel's device (its code when the directory gives no id), empty when unknown.
    QString DeviceIdOfChannel(const QString& strChannelId) const;
    // The channel's name as the directory knows it by code, else strFallback.
    QString ChannelNameByCode(const QString& strChannelId, const QString& strFallback) const;
    // The channel's device has the flagged device type.
    bool IsOnDeviceType(const QString& strChannelId, int nDeviceType) const;

    Orvex::CInterfaceSetManager* Registry() const { return m_pInterfaceSetManager; }
    Vocel::CAudioTalkManagerExternal* AudioTalk() const { return m_pAudioTalkManager; }
    Mekan::CDeviceFunctionManagerExternal* DeviceFunction() const { return m_pDeviceFunctionManager; }
    Quorin::CGroupManagerExternal* Groups() const { return m_pGroupManager; }
    Setrix::CLocalConfigManagerExternal* LocalConfig() const { return m_pLocalConfigManager; }
    Arkiv::CLocalDBManagerExternal* LocalDB() const { return m_pLocalDBManager; }
    Revana::CPlaybackManagerExternal* Playback() const { return m_pPlaybackManager; }
    Lumora::CPreviewManagerExternal* Previews() const { return m_pPreviewManager; }
    Idrel::CUserManagerExternal* Users() const { return m_pUserManager; }
    Idrel::CLoginManagerExternal* Login() const { return m_pLoginManager; }

private:
    Orvex::CInterfaceSetManager* m_pInterfaceSetManager = nullptr;
    Vocel::CAudioTalkManagerExternal* m_pAudioTalkManager = nullptr;
    Mekan::CDeviceFunctionManagerExternal* m_pDeviceFunctionManager = nullptr;
    Quorin::CGroupManagerExternal* m_pGroupManager = nullptr;
    Setrix::CLocalConfigManagerExternal* m_pLocalConfigManager = nullptr;
    Arkiv::CLocalDBManagerExternal* m_pLocalDBManager = nullptr;
    Revana::CPlaybackManagerExternal* m_pPlaybackManager = nullptr;
    Lumora::CPreviewManagerExternal* m_pPreviewManager = nullptr;
    Idrel::CUserManagerExternal* m_pUserManager = nullptr;
    Idrel::CLoginManagerExternal* m_pLoginManager = nullptr;
    Lumora::CPreviewManagerExternal* m_pObservedPreview = nullptr;
    Vocel::CAudioTalkManagerExternal* m_pObservedTalk = nullptr;
    Mekan::CDeviceFunctionManagerExternal* m_pObservedDeviceFunction = nullptr;
};

} // namespace Lvw
