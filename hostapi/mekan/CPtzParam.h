#pragma once
#include <string>

#include "mekan/PtzTypes.h"
#include "orvex/BaseParam.h"

namespace Mekan {

// A result of the PTZ service, handed to its observers (business 28) on the service's thread.
class CPtzParam : public Orvex::BaseParam
{
public:
    enum EventType
    {
        // The platform refused a movement or did not answer (the result is not 0): the platform's
        // code, the HTTP status, or a transport failure (below 0).
        Event_PtzSiteFail = 12,
        // The presets of a channel were read (result 0) or could not be (result as above).
        Event_PrePointList = 13,
        // Going to a preset, or keeping the present position as one, ended with this result.
        Event_PrePointResult = 14,
    };

    // GetParam of a lens operation: this plus the Ptz_Operator_e value, so that it never reads as a
    // direction (1 to 8).
    static const int kControlParamBase = 100;

    CPtzParam(int nEventType, int nEventResult, int nSeq)
        : Orvex::BaseParam(Orvex::Business_DeviceFunction, nEventType, nEventResult)
        , m_nSeq(nSeq)
    {
    }

    // The sequence number the service returned for the request.
    int GetSeq() const { return m_nSeq; }
    // Event_PtzSiteFail: the Direction_e value of a direction request, kControlParamBase + operation
    // of a lens request. Event_PrePointResult: the preset number (0 when adding one failed).
    int GetParam() const { return m_nParam; }
    // Event_PtzSiteFail: true when the same failure for the same channel and movement was already
    // reported a moment ago (a drag or a held button repeats requests), so it need not be shown again.
    bool GetEnable() const { return m_bEnable; }
    bool IsStop() const { return m_bStop; }
    const std::string& GetCameraId() const { return m_strCameraId; }
    // Event_PtzSiteFail: the platform's own words for its refusal ("the channel has no PTZ"), as the
    // platform sent them (untrusted text); empty when it did not answer or gave none.
    const std::string& GetReason() const { return m_strReason; }
    // Event_PrePointList: the cell that asked, the guard preset and the presets.
    int GetWndNo() const { return m_nWndNo; }
    const CruisePresetInfo_t& GetGuard() const { return m_guard; }
    const PrePointInfoVec& GetPrePoints() const { return m_vecPrePoint; }

    void SetParam(int nParam) { m_nParam = nParam; }
    void SetEnable(bool bEnable) { m_bEnable = bEnable; }
    void SetStop(bool bStop) { m_bStop = bStop; }
    void SetCameraId(const std::string& strCameraId) { m_strCameraId = strCameraId; }
    void SetReason(const std::string& strReason) { m_strReason = strReason; }
    void SetPrePoints(int nWndNo, const CruisePresetInfo_t& guard, const PrePointInfoVec& vecPrePoint)
    {
        m_nWndNo = nWndNo;
        m_guard = guard;
        m_vecPrePoint = vecPrePoint;
    }

private:
    int m_nSeq;
    int m_nParam = 0;
    bool m_bEnable = false;
    bool m_bStop = false;
    std::string m_strCameraId;
    std::string m_strReason;
    int m_nWndNo = -1;
    CruisePresetInfo_t m_guard;
    PrePointInfoVec m_vecPrePoint;
};

} // namespace Mekan
