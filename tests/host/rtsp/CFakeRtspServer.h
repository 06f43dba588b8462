#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RtspTest {

// An RTSP server on loopback that misbehaves on purpose, for the player's defences: it answers garbage,
// refuses the ticket (401 without WWW-Authenticate), describes a session without H.264 or H.265, never
// answers, or plays a real H.264 clip as RTP over the RTSP connection (interleaved) and closes the
// connection after a number of pictures. It records every request. One connection at a time; Stop()
// ends a connection in any state promptly.
class CFakeRtspServer
{
public:
    enum Mode
    {
        Mode_Garbage,       // any request gets binary noise, then the connection closes
        Mode_Unauthorized,  // DESCRIBE: 401, no WWW-Authenticate
        Mode_WrongSdp,      // DESCRIBE: 200 with a session of audio only
        Mode_Silent,        // reads, never answers
        Mode_StopMidStream, // plays the clip, closes after nStopAfterPictures
    };

    CFakeRtspServer();
    ~CFakeRtspServer();
    CFakeRtspServer(const CFakeRtspServer&) = delete;
    CFakeRtspServer& operator=(const CFakeRtspServer&) = delete;

    // strClip: an H.264 clip for Mode_StopMidStream. false when the port or the clip cannot be had.
    bool Start(Mode eMode, const std::string& strClip = std::string(), int nStopAfterPictures = 40);
    void Stop();
    std::string Url(const std::string& strPath = "/live/ch1?ticket=T123") const;
    std::vector<std::string> Requests() const;

private:
    bool PrepareRtp(const std::string& strClip);
    void Serve();
    void ServeConnection(int nSocket);
    bool SendAll(int nSocket, const std::string& strData);
    void PlayRtp(int nSocket);

    Mode m_eMode = Mode_Garbage;
    int m_nListen = -1;
    int m_nPort = 0;
    int m_nStopAfterPictures = 40;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnection{-1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_vecRequests;
    std::string m_strSdp;
    std::vector<std::string> m_vecRtp; // RTP packets in sending order
};

} // namespace RtspTest
