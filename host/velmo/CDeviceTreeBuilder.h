#pragma once
#include <set>

#include <QIcon>
#include <QList>

class QStandardItem;

namespace Quorin {
class CGroupManagerExternal;
struct ChannelInfo;
struct DeviceInfo;
} // namespace Quorin

namespace Velmo {

// Turns the group manager's directory into device-tree items: one item per device (in directory order) whose
// type is in the unit set, holding one item per channel (in device order) whose type is in the channel set
// (empty sets take every type). Items carry the roles of TreeRoles.h, a greyed text when offline and the
// online/offline icon of their kind.
class CDeviceTreeBuilder
{
public:
    struct Icons
    {
        QIcon deviceOnline;
        QIcon deviceOffline;
        QIcon channelOnline;
        QIcon channelOffline;

        static Icons FromSkin();
    };

    CDeviceTreeBuilder(Quorin::CGroupManagerExternal& groupManager, const std::set<int>& setUnitType,
                       const std::set<int>& setChannelType, const Icons& icons);

    // New items owned by the caller.
    QList<QStandardItem*> Build() const;

private:
    QStandardItem* MakeDevice(const Quorin::DeviceInfo& device) const;
    QStandardItem* MakeChannel(const Quorin::ChannelInfo& channel, const QString& strDeviceCode) const;
    static void MarkOnline(QStandardItem* pItem, bool bOnline, const QIcon& iconOnline, const QIcon& iconOffline);

    Quorin::CGroupManagerExternal& m_groupManager;
    const std::set<int>& m_setUnitType;
    const std::set<int>& m_setChannelType;
    const Icons& m_icons;
};

} // namespace Velmo
