#pragma once
#include <string>

namespace Orvex {

// How a platform session is set up: where Localcfg.ini lives, the network time-outs, and whether the
// password is kept for a later re-authorisation. Plain data, given by value to the session and to the
// client's service start-up.
struct PlatformSessionOptions
{
    std::string strWorkDir; // folder of Localcfg.ini; empty: the current folder
    int nConnectTimeoutMs = 5000;
    int nReadTimeoutMs = 15000;
    // Keep the password in memory (never on disk) so the session can authorise again when the
    // platform restarted and forgot its tokens. Off: such a session stays logged out.
    bool bKeepCredentials = true;
};

} // namespace Orvex
