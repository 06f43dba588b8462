#pragma once

namespace Orvex {

// Why a platform exchange did not produce the answer the caller wanted. The values are stable: the client
// prints them and tests compare them.
enum PlatformError
{
    Platform_Ok = 0,
    Platform_BadCredentials = 1, // the platform refused the user name or the password (HTTP 401, code 1003)
    Platform_Unreachable = 2,    // no connection to HOST:PORT: refused, timed out, unknown host
    Platform_TlsUntrusted = 3,   // the platform's certificate is not trusted or not issued for HOST
    Platform_TlsHandshake = 4,   // no TLS 1.2+ session: the peer does not speak TLS, or only older versions
    Platform_NoAnswer = 5,       // connected, but the answer did not arrive (in time)
    Platform_BadReply = 6,       // an answer that is not what the platform's API promises
    Platform_BadAddress = 7,     // the server text is not HOST:PORT
    Platform_NotLoggedIn = 8,    // the call needs a login (or a token the platform still accepts)
    Platform_Failed = 9,         // any other failure of the transport
    Platform_NoToken = 10,       // the platform accepted the login but its answer carries no token
    Platform_UnsafeToken = 11,   // the login answer's token holds a line break or another control character
};

// Short English name of the error ("platform unreachable"), for log lines and messages.
const char* PlatformErrorName(int nError);

} // namespace Orvex
