#pragma once

namespace Orvex {
struct PlatformReply;
}

namespace Vocel {

// The platform's answer to opening a talk session (POST /videoService/talk/sessions), read without trusting
// it: data {"sessionId": int, "audioType": int, "bits": int, "sampleRate": int}. A member that is missing, no
// whole number or beyond an int reads as 0; data that is no object (an array, text) reads as all 0.
// Plain rules, no state: any thread.
class CTalkSessionAnswer
{
public:
    static constexpr int kCodeFormatRefused = 1701;
    static constexpr int kCodeBusy = 1409;
    static constexpr int kCodeNotFound = 1404;

    // The result of an answer that arrived (reply.HasAnswer()): 0 for a success naming a session above 0 in a
    // format the G.711 codec speaks; Talk_Result_FormatRefused, _Busy or _UnknownTarget for the platform's
    // refusals; Talk_Result_Failed for anything else. format is the answer's format (audio type, bits, sample
    // rate) either way, since a refusal carries the device's proposal; nSessionId is set on success only.
    static int Read(const Orvex::PlatformReply& reply, int& nSessionId, long (&format)[3]);
};

} // namespace Vocel
