/*
 * Holds the host services the live window uses, copied from an interface registry, and tracks
 * which of them accepted the window as an observer. Take replaces every service pointer at once
 * and clears all of them for a null registry. RegisterObserver and UnRegisterObserver pair up
 * through separately kept pointers, so unregistering reaches the services that accepted the
 * registration even after Take swapped the services. The other methods wrap preview creation and
 * channel directory lookups, giving null, false, an empty string or a fallback when a service is
 * absent.
 */
#include "livevideo/CLiveServices.h"

#include <QCoreApplication>

#include "idrel/CUserManagerExternal.h"
#include "livevideo/LiveLog.h"
#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManagerExternal.h"
#include "mekan/CDeviceFunctionManagerExternal.h"
#include "orvex/CInterfaceSetManager.h"
#include "quorin/CGroupManagerExternal.h"
#include "rurav/KvMessageNotify.h"
#include "rurav/KvSingleton.h"
#include "vocel/CAudioTalkManagerExternal.h"

namespace Lvw {

namespace {
const int kLogError = 6;
}

void CLiveServices::Take(Orvex::CInterfaceSetManager* pManager)
{
    m_pInterfaceSetManager = pManager;
    // The observed pointers are not touched here, so UnRegisterObserver can still undo earlier
    // registrations.
    if (pManager == nullptr) {
        Forget();
        return;
    }
    m_pAudioTalkManager = pManager->GetAudioTalkManagerExternal();
    m_pGroupManager = pManager->GetGroupManagerExternal();
    m_pLocalConfigManager = pManager->GetLocalConfigManagerExternal();
    m_pLocalDBManager = pManager->GetLocalDBManagerExternal();
    m_pPlaybackManager = pManager->GetPlaybackManagerExternal();
    m_pPreviewManager = pManager->GetPreviewManagerExternal();
    m_pUserManager = pManager->GetUserManagerExternal();
    m_pDeviceFunctionManager = pManager->GetDeviceFunctionManagerExternal();
    // Derived from the user service, so it is null whenever that service is.
    m_pLoginManager = m_pUserManager ? m_pUserManager->GetLoginManager() : nullptr;
}

void CLiveServices::Forget()
{
    // Only the service pointers are cleared; the observed ones stay for UnRegisterObserver.
    m_pInterfaceSetManager = nullptr;
    m_pAudioTalkManager = nullptr;
    m_pDeviceFunctionManager = nullptr;
    m_pGroupManager = nullptr;
    m_pLocalConfigManager = nullptr;
    m_pLocalDBManager = nullptr;
    m_pPlaybackManager = nullptr;
    m_pPreviewManager = nullptr;
    m_pUserManager = nullptr;
    m_pLoginManager = nullptr;
}

void CLiveServices::RegisterObserver(Orvex::IObserver* pObserver)
{
    // The results of the window's previews reach it through the preview service's observers.
    if (m_pPreviewManager && m_pPreviewManager->RegisterObserver(pObserver))
        m_pObservedPreview = m_pPreviewManager;
    // A service is remembered only when it accepts the registration, so one that refused is not
    // asked to unregister later.
    if (m_pAudioTalkManager && m_pAudioTalkManager->RegisterObserver(pObserver))
        m_pObservedTalk = m_pAudioTalkManager;
    if (m_pDeviceFunctionManager && m_pDeviceFunctionManager->RegisterObserver(pObserver))
        m_pObservedDeviceFunction = m_pDeviceFunctionManager;
}

void CLiveServices::UnRegisterObserver(Orvex::IObserver* pObserver)
{
    // Each returns only when no notification to the observer is running any more.
    if (m_pObservedPreview)
        m_pObservedPreview->UnRegisterObserver(pObserver);
    if (m_pObservedTalk)
        m_pObservedTalk->UnRegisterObserver(pObserver);
    if (m_pObservedDeviceFunction)
        m_pObservedDeviceFunction->UnRegisterObserver(pObserver);
    // Clearing afterwards turns a second call, or one without a registration, into a no-op.
    m_pObservedPreview = nullptr;
    m_pObservedTalk = nullptr;
    m_pObservedDeviceFunction = nullptr;
}

Lumora::CPreviewExternal* CLiveServices::CreatePreview() const
{
    Lumora::CPreviewExternal* pPreview = m_pPreviewManager ? m_pPreviewManager->CreatePreview() : nullptr;
    // A missing preview service and a service that makes no preview both end in null and the same
    // operator notice.
    if (pPreview == nullptr)
        RuRAV::KvSingleton<RuRAV::KvMessageNotify>::Instance().AddTextNotification(
            QCoreApplication::translate("Lvw::QRealMonitorWnd", "Lack of Preview Plug-in!"));
    return pPreview;
}

void CLiveServices::DestroyPreview(Lumora::CPreviewExternal* pPreview) const
{
    if (pPreview == nullptr)
        return;
    // Without the service the preview is not freed here; only its handle is logged.
    if (m_pPreviewManager)
        m_pPreviewManager->DestroyPreview(pPreview);
    else
        LVW_LOG("Lvw::CLiveServices::DestroyPreview", kLogError,
                "preview service gone; preview of handle %d left to it", pPreview->GetObjectHandle());
}

bool CLiveServices::FindChannel(const QString& strChannelId, Quorin::ChannelInfo& channel) const
{
    if (m_pGroupManager == nullptr)
        return false;
    const std::string strId = strChannelId.toStdString();
    // The code lookup reports success as true and the id lookup as 0, hence the two tests. The id
    // lookup runs only when the code lookup fails.
    return m_pGroupManager->GetChannelInfoByCode(strId, channel)
           || m_pGroupManager->GetChannelInfoByChannelID(strId, channel) == 0;
}

QString CLiveServices::DeviceIdOfChannel(const QString& strChannelId) const
{
    Quorin::DeviceInfo device;
    if (m_pGroupManager == nullptr || !m_pGroupManager->GetDevInfoByChnID(strChannelId.toStdString(), device))
        return QString();
    // A device without an id falls back to its code. An unknown channel or a missing directory
    // gives an empty string.
    return QString::fromStdString(device.strDeviceId.empty() ? device.strCode : device.strDeviceId);
}

QString CLiveServices::ChannelNameByCode(const QString& strChannelId, const QString& strFallback) const
{
    Quorin::ChannelInfo channel;
    if (m_pGroupManager && m_pGroupManager->GetChannelInfoByCode(strChannelId.toStdString(), channel))
        return QString::fromStdString(channel.strName);
    return strFallback;
}

bool CLiveServices::IsOnDeviceType(const QString& strChannelId, int nDeviceType) const
{
    Quorin::DeviceInfo device;
    // False also when the directory is missing or the channel's device is unknown.
    return m_pGroupManager && m_pGroupManager->GetDevInfoByChnID(strChannelId.toStdString(), device)
           && device.nType == nDeviceType;
}

} // namespace Lvw
