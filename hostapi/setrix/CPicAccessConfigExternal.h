#pragma once
#include <string>

namespace Setrix {

// Snapshot settings of the client.
struct PicAccessSettingInfo
{
    // Folder of snapshots (UTF-8). Empty: the caller uses the working folder's "Picture" folder.
    std::string strPicturePath;
    // How a snapshot names its channel (Velmo::CGlobalInfo::GetPicChannelName): 0 channel code,
    // 1 channel name, 2 device name and channel name.
    int nPicNameRule = 0;
    // File type of snapshots: "jpg".
    std::string strPicFormat = "jpg";
    // A continuous capture takes this many pictures, nContinuousIntervalMs apart.
    int nContinuousCount = 3;
    int nContinuousIntervalMs = 500;
};

// Reads the snapshot settings from the client's local configuration (Localcfg.ini, section [Picture])
// each time it is asked. Thread-safe.
class CPicAccessConfigExternal
{
public:
    virtual ~CPicAccessConfigExternal() = default;
    // 0 on success; a missing file or an unusable value gives the defaults above (logged) and still 0.
    virtual int GetPicAccessSettingInfo(PicAccessSettingInfo& info) = 0;
};

} // namespace Setrix
