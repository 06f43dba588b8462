/*
 * Turns the group manager's device directory into detached QStandardItem rows. Each device whose
 * type passes the unit filter becomes one top-level item, with a child for each channel whose type
 * passes the channel filter. Every item shows its name, or its code when the name is empty, with
 * the code as tooltip. It also stores codes, type and online state as tree-role data, and gets the
 * online or offline icon, with grey text when offline. The caller owns the returned items and
 * attaches them to a model; each Build call creates new items.
 */
#include "velmo/CDeviceTreeBuilder.h"

#include <QBrush>
#include <QStandardItem>

#include "kvl/DPrintLog.h"
#include "quorin/CGroupManagerExternal.h"
#include "velmo/TreeRoles.h"
#include "velmo/VelmoSkin.h"

namespace Velmo {

namespace {
const QColor kOfflineText(128, 128, 128);

// An empty set applies no filter, so every type passes.
bool TypeAllowed(const std::set<int>& setType, int nType)
{
    return setType.empty() || setType.count(nType) != 0;
}

QString NameOr(const std::string& strName, const std::string& strCode)
{
    // When the name is empty, the node shows the code instead.
    return QString::fromStdString(strName.empty() ? strCode : strName);
}

QIcon SkinIcon(const char* pFile)
{
    return QIcon(GetSkinPath(QStringLiteral("Common"), QString::fromLatin1(pFile)));
}
} // namespace

CDeviceTreeBuilder::Icons CDeviceTreeBuilder::Icons::FromSkin()
{
    Icons icons;
    icons.deviceOnline = SkinIcon("tree_device_online.png");
    icons.deviceOffline = SkinIcon("tree_device_offline.png");
    icons.channelOnline = SkinIcon("tree_channel_online.png");
    icons.channelOffline = SkinIcon("tree_channel_offline.png");
    return icons;
}

// Only a reference to groupManager is kept, so the manager must outlive the builder; the type sets
// and icons are copied.
CDeviceTreeBuilder::CDeviceTreeBuilder(Quorin::CGroupManagerExternal& groupManager, const std::set<int>& setUnitType,
                                       const std::set<int>& setChannelType, const Icons& icons)
    : m_groupManager(groupManager)
    , m_setUnitType(setUnitType)
    , m_setChannelType(setChannelType)
    , m_icons(icons)
{
}

QList<QStandardItem*> CDeviceTreeBuilder::Build() const
{
    QList<QStandardItem*> listDevice;
    for (const Quorin::DeviceInfoAll& device : m_groupManager.GetAllDevices()) {
        if (!TypeAllowed(m_setUnitType, device.info.nType))
            continue;
        QStandardItem* pDevice = MakeDevice(device.info);
        const QString strDeviceCode = QString::fromStdString(device.info.strCode);
        for (const std::string& strChannelCode : device.vecChannelCode) {
            Quorin::ChannelInfo channel;
            // A channel code missing from the directory is logged at level 4 and skipped; the
            // device is still added.
            if (!m_groupManager.GetChannelInfoByCode(strChannelCode, channel)) {
                kvl::DPrintLog::instance()->Log("CDeviceTreeBuilder", __LINE__, "Velmo::CDeviceTreeBuilder::Build", "",
                                                4, "channel %s of device %s is not in the directory",
                                                strChannelCode.c_str(), device.info.strCode.c_str());
                continue;
            }
            // A device stays in the list even when the filter removes all of its channels.
            if (TypeAllowed(m_setChannelType, channel.nType))
                pDevice->appendRow(MakeChannel(channel, strDeviceCode));
        }
        listDevice.append(pDevice);
    }
    return listDevice;
}

QStandardItem* CDeviceTreeBuilder::MakeDevice(const Quorin::DeviceInfo& device) const
{
    auto* pItem = new QStandardItem(NameOr(device.strName, device.strCode));
    pItem->setEditable(false);
    pItem->setToolTip(QString::fromStdString(device.strCode));
    pItem->setData(TreeNode_Device, TreeRole_NodeKind);
    pItem->setData(device.nType, TreeRole_DeviceType);
    pItem->setData(QString::fromStdString(device.strCode), TreeRole_DeviceCode);
    pItem->setData(device.nOnline, TreeRole_Online);
    // This builder gives every node a channel right of 1.
    pItem->setData(1, TreeRole_ChannelRight);
    MarkOnline(pItem, device.nOnline == 1, m_icons.deviceOnline, m_icons.deviceOffline);
    return pItem;
}

QStandardItem* CDeviceTreeBuilder::MakeChannel(const Quorin::ChannelInfo& channel, const QString& strDeviceCode) const
{
    auto* pItem = new QStandardItem(NameOr(channel.strName, channel.strCode));
    pItem->setEditable(false);
    pItem->setToolTip(QString::fromStdString(channel.strCode));
    pItem->setData(TreeNode_Channel, TreeRole_NodeKind);
    // Each channel stores its parent's device code, so the device can be found from the channel
    // node without walking the tree.
    pItem->setData(strDeviceCode, TreeRole_DeviceCode);
    pItem->setData(QString::fromStdString(channel.strCode), TreeRole_ChannelCode);
    pItem->setData(channel.nType, TreeRole_ChannelType);
    pItem->setData(channel.nOnline, TreeRole_Online);
    pItem->setData(channel.nKind, TreeRole_ChannelKind);
    pItem->setData(1, TreeRole_ChannelRight);
    MarkOnline(pItem, channel.nOnline == 1, m_icons.channelOnline, m_icons.channelOffline);
    return pItem;
}

void CDeviceTreeBuilder::MarkOnline(QStandardItem* pItem, bool bOnline, const QIcon& iconOnline,
                                    const QIcon& iconOffline)
{
    pItem->setIcon(bOnline ? iconOnline : iconOffline);
    // Only offline items get the grey (128, 128, 128) text; online items keep the view's default
    // colour.
    if (!bOnline)
        pItem->setForeground(QBrush(kOfflineText));
}

} // namespace Velmo
