#pragma once

#include <httplib.h>
#include <json/json.h>

#include <memory>
#include <string>

namespace PyrandelSim {

class CSimPlatform;
class CSimPtzHead;

// PTZ of the simulated cameras, as the platform offers it (token required):
//   POST /videoService/ptz/direction  {"channel","direction" 1..8,"stop","speed" 1..8}
//   POST /videoService/ptz/control    {"channel","operation" 0 zoom in | 3 zoom out,"stop","speed"}
//   GET  /videoService/ptz/presets?channel=C
//   POST /videoService/ptz/presets    {"channel","name"}: keeps the present position, answers its number
//   POST /videoService/ptz/presets/goto {"channel","number"}
// and, for scripts and tests, without token: GET /sim/ptz[?channel=C], the position of every PTZ
// camera (or of one). A channel without PTZ answers 403/1403, an unknown one 404/1404, a bad
// body 400/1400. Handlers run on the server's worker threads.
class CSimPtzApi
{
public:
    explicit CSimPtzApi(CSimPlatform& platform);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

    // {"channel","pan","tilt","zoom","moving"} of a head.
    static Json::Value Position(const std::string& strChannel, const CSimPtzHead& head);

private:
    void OnDirection(const httplib::Request& req, httplib::Response& res);
    void OnControl(const httplib::Request& req, httplib::Response& res);
    void OnListPresets(const httplib::Request& req, httplib::Response& res);
    void OnAddPreset(const httplib::Request& req, httplib::Response& res);
    void OnGoToPreset(const httplib::Request& req, httplib::Response& res);
    void OnSimPosition(const httplib::Request& req, httplib::Response& res);

    // Token, JSON object body with a "channel" text: the PTZ head of that channel, or null with
    // the error answered.
    std::shared_ptr<CSimPtzHead> HeadOfBody(const httplib::Request& req, httplib::Response& res, Json::Value& body);
    // The head of a PTZ channel code; null with 404 or 403 answered.
    std::shared_ptr<CSimPtzHead> HeadOf(const std::string& strChannel, httplib::Response& res);
    // Reads "stop" (bool) and "speed" (1 to 8); false with 400 answered.
    static bool ReadStopAndSpeed(const Json::Value& body, httplib::Response& res, bool& bStop, int& nSpeed);

    CSimPlatform& m_platform;
};

} // namespace PyrandelSim
