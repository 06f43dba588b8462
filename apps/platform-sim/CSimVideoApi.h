#pragma once

#include "CSimDeviceCatalog.h"
#include "CSimLiveStreams.h"
#include "CSimMjpegStream.h"

#include <httplib.h>

#include <chrono>
#include <string>

namespace PyrandelSim {

class CSimPlatform;
class CSimStreamHub;

// Live video, recordings and snapshots of the simulated cameras, as MJPEG over HTTP(S):
//   GET /videoService/media/live?channel=C&stream=1|2|3
//   GET /videoService/media/playback?channel=C&start=S&end=E[&speed=X][&stream=1|2|3]
//   GET /videoService/media/snapshot?channel=C[&stream=1|2|3]
//   GET /sim/streams: the live streams served (CSimLiveStreams), for tests
// All need the X-Subject-Token of a login. A live request follows its channel's liveBehaviour.
// Handlers run on the server's worker threads; a stream keeps its worker until it ends.
class CSimVideoApi
{
public:
    static constexpr int kMainStream = 1;
    static constexpr long long kMaxWindowSec = 24 * 3600;
    static constexpr double kMinSpeed = 1.0 / 16.0;
    static constexpr double kMaxSpeed = 64.0;
    // How long a request to a channel that never answers is held at most.
    static constexpr std::chrono::seconds kMaxHold{120};
    static constexpr int kSnapshotQuality = 85;

    CSimVideoApi(CSimPlatform& platform, CSimStreamHub& hub, int nFps);

    // Adds the routes; call before any catch-all route is registered.
    void Register(httplib::Server& server);

    // The frame size of a stream: main 1280x720, the sub streams 640x360.
    static QSize FrameSize(int nStream);
    // Whether a channel of this subStreamRight may be served stream nStream: the main stream always;
    // sub stream 1 with 0, 2 or 3; sub stream 2 with 0 or 3.
    static bool HasStreamRight(int nSubStreamRight, int nStream);

private:
    void OnLive(const httplib::Request& req, httplib::Response& res);
    void OnPlayback(const httplib::Request& req, httplib::Response& res);
    void OnSnapshot(const httplib::Request& req, httplib::Response& res);

    // The channel named by the query; null with 400 (missing) or 404 (unknown) answered.
    const CSimDeviceCatalog::SChannel* FindChannel(const httplib::Request& req, httplib::Response& res) const;
    // An H.264 or H.265 channel comes over RTSP only: true with 403/1403 answered for it.
    static bool RefuseRtspChannel(const CSimDeviceCatalog::SChannel& channel, httplib::Response& res);
    // The stream asked for (1 when absent); false with 400 answered for anything but 1, 2 or 3, and
    // with 403/1403 for a sub stream the channel has no right to (see HasStreamRight).
    static bool ReadStream(const httplib::Request& req, httplib::Response& res,
                           const CSimDeviceCatalog::SChannel& channel, int& nStream);
    // start, end and speed of a playback request; false with 400 answered.
    static bool ReadWindow(const httplib::Request& req, httplib::Response& res, long long& nStart, long long& nEnd,
                           double& dSpeed);

    // Sends nothing until the client gives up, the server stops or kMaxHold has passed.
    void HoldWithoutAnswer(const httplib::Request& req, httplib::Response& res);
    void StartStream(const httplib::Request& req, httplib::Response& res, const CSimDeviceCatalog::SChannel& channel,
                     int nStream, const CSimMjpegStream::SPlan& plan);

    CSimPlatform& m_platform;
    CSimStreamHub& m_hub;
    const int m_nFps;
    // Live answers being served, counted in at their start and out when the answer ends.
    const std::shared_ptr<CSimLiveStreams> m_pLive = std::make_shared<CSimLiveStreams>();
};

} // namespace PyrandelSim
