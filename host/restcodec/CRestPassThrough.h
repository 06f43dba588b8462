#pragma once
#include <string>

#include "orvex/CHeadParamList.h"
#include "orvex/PlatformReply.h"
#include "orvex/RestCodec.h"

namespace Orvex {

// Sends a built REST request over a platform session and fills the response's head from the answer's
// envelope {"code", "desc", "data"}. Blocks the calling thread; any thread may call it, the session
// serialises nothing but its login.
class CRestPassThrough
{
public:
    // A PlatformError: Platform_Ok when an HTTP answer arrived (whatever its status).
    // nTimeoutSeconds > 0 (and below a day) bounds the exchange's waits; 0 keeps the session's.
    static int Send(int nSessionId, const CHeadParamList* pHeaders, PSDKRequest* pRequest, PSDKResponse* pResponse,
                    int nTimeoutSeconds = 0);

    // An HTTP method token of letters only ("GET", "PUT"...).
    static bool IsValidVerb(const std::string& strVerb);
    // strUri as a request target: bytes that may not appear in one (controls, space, non-ASCII,
    // '"' '#' '<' '>' '\' '^' '`' '{' '|' '}', and a '%' that starts no %XX) become %XX, so a value the
    // caller inserted unencoded cannot break the request line; what is already encoded stays as it is.
    static std::string RequestTarget(const std::string& strUri);
    // Head of the response from an answer: HTTP status, envelope code, desc, data text, raw body.
    static void FillResponse(const PlatformReply& reply, PSDKResponse* pResponse);

private:
    static void SetString(const_string& strSlot, const char* szText);
};

} // namespace Orvex
