#pragma once
#include <string>

namespace Mekan {

// Device functions a module asks of a channel's device: remote recording on the device.
//
// Every call is answered exactly once, later, by a Mekan::CDeviceFunctionParam (business 28) to the
// observers of the device-function manager, on a thread of the service's own: event 9 for StartRecord,
// event 10 for StopRecord, with the channel and stream type of the call. That holds for calls the
// service refuses at once too, so a caller that marks a start or stop as pending always sees it end.
class CDeviceFunctionExternal
{
public:
    virtual ~CDeviceFunctionExternal() = default;

    // Asks the device of strChannelId to record nStreamType (1 main, 2 and 3 sub streams) for
    // nDuration seconds. strText is a free description and strModule the asking module (for the log).
    // 0 when the request is on its way, -1 when refused at once (its event still follows).
    virtual int StartRecord(std::string strChannelId, int nStreamType, int nDuration, std::string strText,
                            const std::string& strModule) = 0;
    // Ends the device recording of strChannelId / nStreamType. bReserved is accepted for callers that pass
    // it and changes nothing. 0 / -1 as StartRecord.
    virtual int StopRecord(std::string strChannelId, int nStreamType, bool bReserved, const std::string& strModule) = 0;
    // The same stop in the order a closing cell calls it (module first); nReserved changes nothing.
    virtual int StopRecord(const std::string& strModule, const std::string& strChannelId, int nStreamType,
                           int nReserved) = 0;
};

} // namespace Mekan
