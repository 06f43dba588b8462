#pragma once

namespace Velmo {

// Item roles of the client's device tree model.
enum TreeRole
{
    TreeRole_NodeKind = 756,   // 1 device, 2 channel
    TreeRole_DeviceType = 757, // device (unit) type
    TreeRole_DeviceCode = 758,
    TreeRole_ChannelCode = 759,
    TreeRole_ChannelType = 760,  // 1 encoding channel
    TreeRole_Online = 764,       // 1 online
    TreeRole_ChannelKind = 765,  // 1026 thermal
    TreeRole_ChannelRight = 766, // 1 when the user may see the channel
    TreeRole_Group = 795,
    TreeRole_BusinessStatus = 796,
    TreeRole_StatisticOnline = 830,
    TreeRole_StatisticTotal = 831,
};

enum TreeNodeKind
{
    TreeNode_Device = 1,
    TreeNode_Channel = 2,
};

} // namespace Velmo
