#pragma once
#include <atomic>
#include <string>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

namespace Lumora {

// Opens an RTSP URL with libavformat and reads the packets of its video stream, as they arrive: RTP
// interleaved over the RTSP connection (TCP), no probing or buffering beyond what the decoder needs.
// Every blocking step is bounded: an interrupt callback ends it when Stop() was called (from any
// thread) or when its time-out passed, so neither a close nor a dead server holds the thread.
// A local file (an .mkv or .mp4 of H.264/H.265) is read through the same path when the options allow
// it, paced to its time stamps as a camera would send it. One thread opens and reads; Stop() is the only
// call from other threads.
class CRtspDemuxReader
{
public:
    enum Result
    {
        Result_Ok,
        Result_Stopped,       // Stop() was called
        Result_ConnectFailed, // no connection to the server
        Result_Refused,       // the server refused the session (nRtspStatus says how, 401: the ticket)
        Result_TimedOut,      // no answer or no packet within the time-out
        Result_NoVideo,       // no H.264 or H.265 stream in the session (a wrong SDP)
        Result_Ended,         // the server ended the session (end of a recording, BYE, closed connection)
        Result_Failed,        // anything else (garbage where RTSP or RTP was expected)
    };

    struct Options
    {
        int nOpenTimeoutMs = 10000;   // from the connect to the description of the stream
        int nReadTimeoutMs = 10000;   // between two packets
        bool bAllowLocalFile = false; // tests and benchmarks: a path instead of rtsp:// or rtsps://
        std::string strCaFile;        // rtsps://: the extra trusted certificates (PEM)
    };

    CRtspDemuxReader();
    ~CRtspDemuxReader();
    CRtspDemuxReader(const CRtspDemuxReader&) = delete;
    CRtspDemuxReader& operator=(const CRtspDemuxReader&) = delete;

    // Connects, describes, sets up and plays; strError says why not (never holding the URL's query).
    Result Open(const std::string& strUrl, const Options& options, std::string& strError);
    // The next packet of the video stream into pPacket (time stamps in TimeBase()).
    Result Read(AVPacket* pPacket, std::string& strError);
    // Any thread: the blocking call in progress and every later one end with Result_Stopped.
    void Stop();
    // The reading thread: ends the session (TEARDOWN, bounded; none after Stop) and frees it.
    void Close();

    // After a successful Open.
    const AVCodecParameters* CodecParameters() const;
    int TimeBaseNum() const;
    int TimeBaseDen() const;
    // The status of a refused session (401 a ticket the server does not take, 403, 404, 400, 500; 0 unknown).
    int RtspStatus() const { return m_nRtspStatus; }
    // DemuxDecType of the stream: H.264 or H.265.
    int DemuxDecType() const;

    // The codec a stream must have to be played: H.264 or H.265.
    static bool IsPlayableCodec(int nCodecId);

private:
    static int OnInterrupt(void* pOpaque);
    void ArmDeadline(int nMs);
    Result ResultOf(int nAvError, std::string& strError);
    void PaceLocalFile(const AVPacket* pPacket);

    AVFormatContext* m_pContext = nullptr;
    int m_nStream = -1;
    Options m_options;
    bool m_bLocalFile = false;
    std::atomic<bool> m_bStop{false};
    int m_nRtspStatus = 0;
    std::atomic<long long> m_nDeadlineNs{0};
    std::atomic<bool> m_bDeadlinePassed{false};
    // Local files: the wall clock of the first packet's time stamp.
    long long m_nPaceStartNs = 0;
    long long m_nPaceFirstUs = 0;
    bool m_bPaceStarted = false;
};

} // namespace Lumora
