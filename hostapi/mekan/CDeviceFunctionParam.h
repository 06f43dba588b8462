#pragma once
#include <string>

#include "orvex/BaseParam.h"

namespace Mekan {

// Result of a device function (business 28): remote record started (event 9) or stopped (event 10) on
// a channel and stream type. Result 0 is success; otherwise the platform's refusal code (1409 already
// recording, 1404 unknown channel, kResultNotRecording for a stop of a device that does not record),
// or kResultNoAnswer when the platform could not be reached.
class CDeviceFunctionParam : public Orvex::BaseParam
{
public:
    static constexpr int kEventRecordStart = 9;
    static constexpr int kEventRecordStop = 10;
    static constexpr int kResultNotRecording = 101850;
    static constexpr int kResultNoAnswer = -1;

    CDeviceFunctionParam(int nEventType, int nEventResult, std::string strChannelId, int nStreamType)
        : Orvex::BaseParam(Orvex::Business_DeviceFunction, nEventType, nEventResult)
        , m_strChannelId(std::move(strChannelId))
        , m_nStreamType(nStreamType)
    {
    }

    const std::string& GetChannelId() const { return m_strChannelId; }
    int GetStreamType() const { return m_nStreamType; }

private:
    std::string m_strChannelId;
    int m_nStreamType;
};

} // namespace Mekan
