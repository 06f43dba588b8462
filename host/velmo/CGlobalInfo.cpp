/*
 * Builds a file-name component for a channel's pictures from a naming rule: the channel id for any
 * other rule, otherwise the channel name or "device_channel" from the group manager. Each result
 * goes through Common::CSafeFileName::Component together with a second name to use instead.
 */
#include "velmo/CGlobalInfo.h"

#include "common/CSafeFileName.h"
#include "orvex/CServiceDirectory.h"
#include "quorin/CGroupManagerExternal.h"

namespace Velmo {

namespace {

struct ChannelNames
{
    QString strChannel;
    QString strDevice;
};

// Names from the announced device directory; false when it is absent or does not know the channel.
bool LookUp(const QString& strChannelId, ChannelNames& names)
{
    Quorin::CGroupManagerExternal* pGroup = Orvex::CServiceDirectory::Instance().Get().pGroupManager;
    if (!pGroup)
        return false;
    const std::string strId = strChannelId.toStdString();
    Quorin::ChannelInfo channel;
    if (!pGroup->GetChannelInfoByCode(strId, channel) && pGroup->GetChannelInfoByChannelID(strId, channel) != 0)
        return false;
    names.strChannel = QString::fromStdString(channel.strName);
    Quorin::DeviceInfo device;
    if (pGroup->GetDevInfoByChnID(strId, device))
        names.strDevice = QString::fromStdString(device.strName);
    return true;
}

} // namespace

QString CGlobalInfo::GetPicChannelName(const QString& strChannelId, int nRule, const QString& strFallback)
{
    // An empty fallback makes the id itself the alternative name.
    const QString strUnknown = strFallback.isEmpty() ? strChannelId : strFallback;
    if (nRule != PicName_ChannelName && nRule != PicName_DeviceAndChannel)
        return Common::CSafeFileName::Component(strChannelId, strUnknown);
    ChannelNames names;
    // With no directory entry the two names swap places: the fallback goes first and the id
    // second.
    if (!LookUp(strChannelId, names))
        return Common::CSafeFileName::Component(strUnknown, strChannelId);
    // Example: device "Gate" and channel "Cam1" give "Gate_Cam1"; a device without a name gives
    // "Cam1" alone.
    if (nRule == PicName_DeviceAndChannel && !names.strDevice.isEmpty())
        return Common::CSafeFileName::Component(names.strDevice + '_' + names.strChannel, strUnknown);
    return Common::CSafeFileName::Component(names.strChannel, strUnknown);
}

} // namespace Velmo
