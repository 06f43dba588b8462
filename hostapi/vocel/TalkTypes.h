#pragma once

// Talk parameters as the talk service numbers them. The audio format, bits and sample-rate values are
// shared with the live window, which shows them to the operator.
namespace Lvw {

enum Audio_Type_e
{
    Audio_Type_Default = 0,
    Audio_Type_PCM = 1,
    Audio_Type_G711A = 2,
    Audio_Type_AMR = 3,
    Audio_Type_G711U = 4,
    Audio_Type_G726 = 5,
    Audio_Type_AAC = 8,
    Audio_Type_G722 = 101,
    Audio_Type_G711MU = 102,
};

enum Talk_Bits_e
{
    Talk_Bits_8 = 8,
    Talk_Bits_16 = 16,
};

enum Talk_Sample_Rate_e
{
    Talk_Sample_Rate_8000 = 8000,
    Talk_Sample_Rate_16000 = 16000,
};

} // namespace Lvw

namespace Vocel {

enum Talk_Type_e
{
    Talk_Type_Device = 1,
    Talk_Type_Channel = 2,
    Talk_Type_DeviceKind10 = 4,
};

enum Talk_Protocol_Type_e
{
    Talk_Protocol_Default = 1,
};

// RunStatus of the talk service.
enum Talk_Run_Status_e
{
    Talk_Run_Idle = 0,
    Talk_Run_Talking = 1,
    Talk_Run_Broadcasting = 2,
};

// Results of the talk service besides 0 (success).
enum Talk_Result_e
{
    Talk_Result_Failed = -1,
    Talk_Result_Busy = -409,          // the target talks with another client
    Talk_Result_UnknownTarget = -404, // the platform knows no such device, channel or session
    Talk_Result_FormatRefused = -701, // the device does not take the format; the proposal comes along
    Talk_Result_NoAudioDevice = -702, // no microphone or speaker (and no file standing in for one)
    Talk_Result_Connect = -401,       // no connection to the platform
    Talk_Result_NoSession = -403,     // not logged in
};

} // namespace Vocel
