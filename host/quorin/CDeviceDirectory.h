#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include <json/json.h>

#include "quorin/DeviceInfo.h"

namespace Quorin {

// One snapshot of the platform's device tree: devices in platform order with their channels, looked up
// by code. Immutable once built; the group manager swaps whole snapshots.
class CDeviceDirectory
{
public:
    // Builds the directory from the "data" member of GET /videoService/devices/tree. Entries without a
    // code, repeated codes and members of the wrong type are skipped or read as empty/0; each such
    // problem is added to vecProblem. false when data holds no "devices" array at all.
    static bool FromJson(const Json::Value& data, CDeviceDirectory& directory, std::vector<std::string>& vecProblem);

    const ChannelInfo* FindChannel(const std::string& strCode) const;
    const DeviceInfoAll* FindDevice(const std::string& strCode) const;
    // How the channel's streams come: its "codec" member as sent ("h264", "h265"), "mjpeg" when absent
    // or for an unknown channel.
    std::string ChannelCodec(const std::string& strCode) const;
    const std::vector<DeviceInfoAll>& GetDevices() const { return m_vecDevice; }
    size_t GetChannelCount() const { return m_mapChannel.size(); }

    bool operator==(const CDeviceDirectory& other) const;
    bool operator!=(const CDeviceDirectory& other) const { return !(*this == other); }

private:
    std::vector<DeviceInfoAll> m_vecDevice;
    std::unordered_map<std::string, size_t> m_mapDeviceIndex;
    std::unordered_map<std::string, ChannelInfo> m_mapChannel;
    std::unordered_map<std::string, std::string> m_mapCodec; // channels whose codec is not MJPEG
};

} // namespace Quorin
