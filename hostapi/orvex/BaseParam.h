#pragma once

namespace Orvex {

// Business areas of host notifications. Only the values observers test are fixed.
enum Business
{
    Business_Unknown = 0,
    Business_GroupDirectory = 1, // the device directory changed
    Business_Talk = 2,
    Business_Login = 10,
    Business_GeneralConfig = 13,
    Business_Playback = 19, // instant playback in a cell
    Business_RecordData = 21,
    Business_Preview = 26,
    Business_PreviewTour = 27,
    Business_DeviceFunction = 28,
};

// Event record handed to observers; observers test GetBusiness() and then down-cast to the area's class.
class BaseParam
{
public:
    BaseParam(Business eBusiness, int nEventType, int nEventResult)
        : m_eBusiness(eBusiness)
        , m_nEventType(nEventType)
        , m_nEventResult(nEventResult)
    {
    }
    virtual ~BaseParam() = default;

    Business GetBusiness() const { return m_eBusiness; }
    int GetEventType() const { return m_nEventType; }
    // 0 means success.
    int GetEventResult() const { return m_nEventResult; }

private:
    Business m_eBusiness;
    int m_nEventType;
    int m_nEventResult;
};

} // namespace Orvex
