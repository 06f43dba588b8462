/*
 * Turns the platform's reply to opening a talk session into a talk result code. format is filled
 * before any test, so a caller sees the device's proposal on a refusal too.
 */
#include "vocel/CTalkSessionAnswer.h"

#include "kvl/CJsonReader.h"
#include "orvex/PlatformReply.h"
#include "vocel/CG711Codec.h"
#include "vocel/TalkTypes.h"

namespace Vocel {

int CTalkSessionAnswer::Read(const Orvex::PlatformReply& reply, int& nSessionId, long (&format)[3])
{
    const Json::Value& data = reply.GetData();
    format[0] = kvl::CJsonReader::IntOr(data, "audioType", 0);
    format[1] = kvl::CJsonReader::IntOr(data, "bits", 0);
    format[2] = kvl::CJsonReader::IntOr(data, "sampleRate", 0);
    if (reply.IsSuccess()) {
        const int nSession = kvl::CJsonReader::IntOr(data, "sessionId", 0);
        CG711Codec::Law eLaw;
        // The platform's success still fails here when the session id is 0 or below, or when the
        // audio type is one CG711Codec cannot map to a law.
        if (nSession <= 0 || !CG711Codec::LawOf(static_cast<int>(format[0]), eLaw))
            return Talk_Result_Failed;
        nSessionId = nSession;
        return 0;
    }
    switch (reply.GetApiCode()) {
    case kCodeFormatRefused: return Talk_Result_FormatRefused;
    case kCodeBusy: return Talk_Result_Busy;
    case kCodeNotFound: return Talk_Result_UnknownTarget;
    default: return Talk_Result_Failed;
    }
}

} // namespace Vocel
