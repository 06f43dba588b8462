#pragma once
#include <string>

#include "vocel/TalkTypes.h"

namespace Orvex {
class IObserver;
}

namespace Vocel {

// Two-way talk with a device or channel through the platform: the operator's microphone goes up, the
// device's sound comes down to the speaker. One talk at a time per client.
//
// Calls come from the GUI thread and return at once; results reach the observers as
// CAudioTalkManagerParam (business 2) from the service's own thread, carrying the callback state the
// caller passed to StartTalk.
class CAudioTalkManagerExternal
{
public:
    virtual ~CAudioTalkManagerExternal() = default;
    virtual bool RegisterObserver(Orvex::IObserver* pObserver) = 0;
    virtual bool UnRegisterObserver(Orvex::IObserver* pObserver) = 0;

    // Talk_Run_Status_e: 0 idle, 1 talking (also while a start is under way), 2 broadcasting.
    virtual int RunStatus() { return Talk_Run_Idle; }
    // The target of the talk that runs (or starts); empty when none.
    virtual std::string GetTalkCamID() { return std::string(); }
    // The format a talk asks the device for; kept in the local settings.
    virtual int GetDefaultMediaTran(Lvw::Audio_Type_e& eType, Lvw::Talk_Bits_e& eBits, Lvw::Talk_Sample_Rate_e& eRate)
    {
        eType = Lvw::Audio_Type_G711U;
        eBits = Lvw::Talk_Bits_16;
        eRate = Lvw::Talk_Sample_Rate_8000;
        return 0;
    }
    virtual int SetDefaultMediaTran(Talk_Protocol_Type_e eProtocol, Lvw::Audio_Type_e eType, Lvw::Talk_Bits_e eBits,
                                    Lvw::Talk_Sample_Rate_e eRate)
    {
        (void)eProtocol, (void)eType, (void)eBits, (void)eRate;
        return -1;
    }
    // true: talks start with the default format without asking the operator.
    virtual bool IsAutoAdjustParam() { return true; }
    // Starts a talk with strTarget (a device code for Talk_Type_Device, else a channel code). 0 when the
    // start is under way (Event_StartTalkResult follows); negative when it cannot start (a talk runs
    // already, an empty target, not logged in).
    virtual int StartTalk(const std::string& strTarget, Talk_Type_e eType, void* pCallbackState,
                          const std::string& strText)
    {
        (void)strTarget, (void)eType, (void)pCallbackState, (void)strText;
        return Talk_Result_Failed;
    }
    // Ends the talk with strTarget; Event_StopTalkResult follows. 0, or negative when no such talk runs.
    virtual int StopTalk(const std::string& strTarget, Talk_Type_e eType)
    {
        (void)strTarget, (void)eType;
        return Talk_Result_Failed;
    }
};

} // namespace Vocel
