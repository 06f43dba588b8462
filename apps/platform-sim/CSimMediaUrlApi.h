#pragma once

#include "CSimRtspTickets.h"

#include <httplib.h>
#include <json/json.h>

namespace PyrandelSim {

class CSimPlatform;
class CSimRtspServer;

// RTSP URLs of the H.264 and H.265 channels (token required):
//   POST /videoService/media/url {"channel": s, "stream": 1|2|3, "mode": "live"|"playback", "start": int,
//        "end": int, "speed": float} -> {"url": "rtsp://HOST:PORT/PATH?ticket=T", "expires": seconds}
// and, for tests, without token: GET /sim/rtsp: the RTSP sessions being fed (CSimRtspServer::SessionsJson).
// Errors as envelopes: 400/1400 (bad fields, an MJPEG channel), 401/1004, 403/1403 (a sub stream without the
// right, a live channel locked by another user, a channel that refuses), 404/1404 (unknown or offline for live),
// 503/1503 (the codec cannot be served here). Handlers run on the server's worker threads.
class CSimMediaUrlApi
{
public:
    CSimMediaUrlApi(CSimPlatform& platform, CSimRtspServer& rtsp);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

    // Reads the request body into grant (all but the channel's name, codec and the user); false with the
    // 400 description in strError.
    static bool ReadRequest(const Json::Value& body, CSimRtspTickets::SGrant& grant, std::string& strError);

private:
    void OnUrl(const httplib::Request& req, httplib::Response& res);

    CSimPlatform& m_platform;
    CSimRtspServer& m_rtsp;
};

} // namespace PyrandelSim
