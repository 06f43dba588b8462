#pragma once

#include <httplib.h>

namespace PyrandelSim {

class CSimPlatform;

// Video locks, as the platform offers them (token required):
//   POST /videoService/media/lock {"channel": s, "lock": bool}: 409/1409 when another user holds it
// and, for scripts and tests, without token:
//   GET  /sim/locks: {"locks": [{"channel", "user"}...]}
//   POST /sim/locks {"channel": s, "user": s, "lock": bool}: locks or unlocks as that user, with the
//        same answers as the platform's own endpoint.
// An unknown channel answers 404/1404, a bad body 400/1400. Handlers run on the server's worker threads.
class CSimLockApi
{
public:
    explicit CSimLockApi(CSimPlatform& platform);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

private:
    void OnLock(const httplib::Request& req, httplib::Response& res);
    void OnSimList(const httplib::Request& req, httplib::Response& res);
    void OnSimLock(const httplib::Request& req, httplib::Response& res);
    // Reads {"channel", "lock"} (and "user" when pUser is set) and applies it.
    void Apply(const httplib::Request& req, httplib::Response& res, const std::string* pSessionUser);

    CSimPlatform& m_platform;
};

} // namespace PyrandelSim
