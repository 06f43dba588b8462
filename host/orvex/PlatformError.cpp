/*
 * Maps each platform error code to a short phrase for logs and users. A value outside the listed
 * codes reads as "unknown error".
 */
#include "orvex/PlatformError.h"

namespace Orvex {

const char* PlatformErrorName(int nError)
{
    switch (nError) {
    // Success has a name too, so any result can be logged without a special case.
    case Platform_Ok: return "success";
    case Platform_BadCredentials: return "wrong user name or password";
    case Platform_Unreachable: return "platform unreachable";
    case Platform_TlsUntrusted: return "certificate not trusted";
    case Platform_TlsHandshake: return "TLS handshake failed";
    case Platform_NoAnswer: return "no answer from the platform";
    case Platform_BadReply: return "unexpected answer from the platform";
    case Platform_BadAddress: return "invalid platform address";
    case Platform_NotLoggedIn: return "not logged in";
    case Platform_Failed: return "request failed";
    case Platform_NoToken: return "login answer without a token";
    case Platform_UnsafeToken: return "login answer with an unusable token";
    default: return "unknown error";
    }
}

} // namespace Orvex
