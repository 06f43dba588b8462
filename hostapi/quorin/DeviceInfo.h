#pragma once
#include <string>
#include <vector>

namespace Quorin {

struct ChannelInfo
{
    std::string strChannelId; // platform channel code; channel id and code are the same text here
    std::string strCode;
    std::string strName;
    std::string strDevCode;  // device the channel belongs to
    int nOnline = 0;         // 1 online
    int nKind = 0;           // channel kind; 1026 thermal
    int nType = 0;           // 1 encoding channel
    unsigned int nFlags = 0; // bit 0 fisheye
    int nSubStreamRight = 0;
    int nIndex = 0; // position of the channel within its device
    // Kind of the channel's extra information: 1 a camera that moves (the tree's "ptz": 1), else 0.
    int nExtraKind = 0;
    int nAudio = 0;      // 1 the channel streams sound (the tree's "audio")
    int nSplitTrace = 0; // 1 a panoramic picture that split-trace layouts can show (the tree's "splitTrace")
};

struct DeviceInfo
{
    std::string strDeviceId; // platform device code; id and code are the same text here
    std::string strCode;
    std::string strName;
    int nType = 0;
    int nKind = 0;
    int nOnline = 0; // 1 online
    // Value the client passes on when it opens the device's video: 1 when a channel of the device is a
    // panoramic camera that split trace can show ("splitTrace": 1 in the tree), else 0.
    int nParam = 0;
};

// A device with the codes of all its channels, in device order.
struct DeviceInfoAll
{
    DeviceInfo info;
    std::vector<std::string> vecChannelCode;
};

} // namespace Quorin
