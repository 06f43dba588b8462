#pragma once
#include <string>

#include "mekan/PtzTypes.h"

namespace Orvex {
class IObserver;
}

namespace Mekan {

// PTZ of the platform's cameras. Every request returns at once: a positive sequence number when it
// was queued, or 0 or less when it was not (bad value, service stopping). The request then goes to the
// platform on the service's own thread; failures and preset lists reach the observers there as
// CPtzParam notifications (business 28) carrying that sequence number. Callable from any thread.
class CPtzExternal
{
public:
    virtual ~CPtzExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // Starts (bStop false) or stops a movement of the channel's camera at nSpeed (1 to 8).
    virtual int PtzDirection(const std::string& strChannelCode, Direction_e eDirection, bool bStop, int nSpeed,
                             const std::string& strText) = 0;
    // Starts or stops a lens operation (zoom in or out).
    virtual int PtzControl(const std::string& strChannelCode, Ptz_Operator_e eOperator, bool bStop, int nSpeed,
                           const std::string& strText) = 0;
    // Reads the channel's presets for cell nWndNo; they come back as CPtzParam::Event_PrePointList.
    virtual int QueryPrePoints(int nWndNo, const std::string& strChannelCode) = 0;
    // Moves the camera to preset nNumber; a failure comes back as Event_PrePointResult.
    virtual int GotoPrePoint(const std::string& strChannelCode, int nNumber) = 0;
    // Keeps the present position as a new preset, then reads the presets again for cell nWndNo (a
    // fresh Event_PrePointList follows Event_PrePointResult with the new number).
    virtual int AddPrePoint(int nWndNo, const std::string& strChannelCode, const std::string& strName) = 0;
};

} // namespace Mekan
