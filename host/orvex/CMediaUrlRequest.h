#pragma once
#include <cstdint>
#include <string>

namespace Orvex {

class CCancelFlag;
class CPlatformSession;

// Asks the platform for the one-time RTSP URL of a channel's stream (POST /videoService/media/url with the
// session's token). The URL's ticket is good for one RTSP session started within its expiry, so every
// open and every reconnect asks afresh. The token travels only in the request's header, never in the URL.
// Blocking: runs on the caller's thread (a player's own thread), ended early by the cancel flag.
class CMediaUrlRequest
{
public:
    struct Query
    {
        std::string strChannelId;
        int nStreamType = 1;    // 1 main, 2 sub stream 1, 3 sub stream 2
        bool bPlayback = false; // a recorded window instead of the live stream
        int64_t nStartTime = 0; // playback: seconds since 1970
        int64_t nEndTime = 0;   // playback
        double dSpeed = 1.0;    // playback
    };

    struct Result
    {
        int nError = 0;      // Orvex::PlatformError of the exchange (Platform_Ok: an answer arrived)
        int nHttpStatus = 0; // of the answer
        int nApiCode = 0;    // the envelope's code
        std::string strUrl;  // rtsp:// or rtsps://, set only on success
        int nExpiresSec = 0;
        std::string strProblem; // why there is no URL, for the log (never the URL's ticket)

        bool IsOk() const { return !strUrl.empty(); }
    };

    // nTimeoutMs: the whole exchange; pCancel (may be null) ends it at once.
    static Result Ask(const CPlatformSession& session, const Query& query, int nTimeoutMs, const CCancelFlag* pCancel);

    // The JSON body of a query (playback members only in playback mode).
    static std::string BodyOf(const Query& query);
    // True for an rtsp:// or rtsps:// URL with a host and no control characters or spaces: anything else
    // (a local file, another protocol) a platform hands out is refused, never opened.
    static bool IsAcceptableUrl(const std::string& strUrl);
    // The URL without its user part, query and fragment: what may go into a log line.
    static std::string LoggableUrl(const std::string& strUrl);
};

} // namespace Orvex
