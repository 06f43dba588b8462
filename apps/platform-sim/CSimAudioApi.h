#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>

namespace PyrandelSim {

class CSimPlatform;
class CSimStreamHub;
class CSimTalkBook;

// Sound and talk of the simulated cameras (token required):
//   GET    /videoService/media/audio?channel=C        chunked audio/basic (G.711 µ-law, 8000 Hz, mono): a
//                                                     steady tone with footstep clicks; 404/1404 for a
//                                                     channel without sound ("audio": 0) or offline
//   POST   /videoService/talk/sessions                 {"target","kind","audioType","bits","sampleRate"}
//   PUT    /videoService/talk/sessions/ID/uplink       chunked operator audio in the session's format
//   GET    /videoService/talk/sessions/ID/downlink     chunked device audio (an 800 Hz tone) until the end
//   DELETE /videoService/talk/sessions/ID
// and, without token: GET /sim/talk, every session with what its uplink carried (CSimTalkBook::Describe);
// POST /sim/talk/break?session=ID cuts the session's downlink connection once, the session staying open.
// Audio is sent in 20 ms pieces at the pace it is spoken. Handlers run on the server's worker threads.
class CSimAudioApi
{
public:
    static constexpr int kPieceMs = 20;

    CSimAudioApi(CSimPlatform& platform, CSimStreamHub& hub, CSimTalkBook& talk);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

private:
    void OnAudio(const httplib::Request& req, httplib::Response& res);
    void OnOpenSession(const httplib::Request& req, httplib::Response& res);
    void OnUplink(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void OnDownlink(const httplib::Request& req, httplib::Response& res);
    void OnCloseSession(const httplib::Request& req, httplib::Response& res);
    void OnSimTalk(const httplib::Request& req, httplib::Response& res);
    void OnSimTalkBreak(const httplib::Request& req, httplib::Response& res);

    // The session id of the path; false with 404 answered.
    bool SessionOf(const httplib::Request& req, httplib::Response& res, int& nSessionId) const;

    CSimPlatform& m_platform;
    CSimStreamHub& m_hub;
    CSimTalkBook& m_talk;
};

} // namespace PyrandelSim
