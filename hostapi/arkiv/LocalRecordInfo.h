#pragma once
#include <cstdint>
#include <string>

namespace Arkiv {

// One local recording in the client's record catalogue. Texts are UTF-8; times are seconds since 1970.
struct LocalRecordInfo_t
{
    std::string strDeviceCode;
    std::string strDeviceName;
    std::string strChannelCode;
    std::string strChannelName;
    std::string strFileDir;  // folder of the file, as the recorder wrote it
    std::string strFileName; // file name without folder
    int64_t llStartTime = 0;
    int64_t llEndTime = 0;
};

} // namespace Arkiv
