/*
 * Serves one RTSP client at a time on a loopback port picked by the kernel, answering each request
 * as the mode set in Start dictates. For Mode_StopMidStream, Start first turns a clip into RTP
 * packets and an SDP with libavformat. It then starts a thread running Serve, which accepts a
 * connection and hands it to ServeConnection. ServeConnection records each request under m_mutex
 * for Requests and, on PLAY, passes the socket to PlayRtp. Every loop polls with a 50 ms timeout
 * or checks m_bStop between packets, so Stop can set the flag and join promptly.
 */
#include "CFakeRtspServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace RtspTest {

namespace {

// Write callback of the AVIO context in PrepareRtp: each call is kept as one packet in the vector
// passed as pOpaque, and returning nSize reports every byte as taken.
int CollectPacket(void* pOpaque, uint8_t* pData, int nSize)
{
    static_cast<std::vector<std::string>*>(pOpaque)->emplace_back(reinterpret_cast<const char*>(pData),
                                                                  static_cast<size_t>(nSize));
    return nSize;
}

// The key starts with CRLF, so the request line never matches and the name must match exactly,
// case included. Example: "\r\nCSeq: 3\r\n" gives "3". With no closing CRLF, find yields npos and
// substr takes the rest; an absent header gives an empty string.
std::string HeaderValue(const std::string& strRequest, const char* szName)
{
    const std::string strKey = std::string("\r\n") + szName + ":";
    const size_t nPos = strRequest.find(strKey);
    if (nPos == std::string::npos)
        return std::string();
    size_t nStart = nPos + strKey.size();
    while (nStart < strRequest.size() && strRequest[nStart] == ' ')
        ++nStart;
    return strRequest.substr(nStart, strRequest.find("\r\n", nStart) - nStart);
}

} // namespace

CFakeRtspServer::CFakeRtspServer() = default;

CFakeRtspServer::~CFakeRtspServer()
{
    Stop();
}

// Remuxes the clip's first stream with the rtp muxer into m_vecRtp and builds m_strSdp from the
// same output context; true only when the header was written and some packet was collected.
bool CFakeRtspServer::PrepareRtp(const std::string& strClip)
{
    AVFormatContext* pIn = nullptr;
    if (avformat_open_input(&pIn, strClip.c_str(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(pIn, nullptr);
    AVFormatContext* pOut = nullptr;
    // The URL only gives the SDP its destination; no socket is opened, since pb is replaced by the
    // custom context below.
    avformat_alloc_output_context2(&pOut, nullptr, "rtp", "rtp://127.0.0.1:5004");
    AVStream* pStream = pOut ? avformat_new_stream(pOut, nullptr) : nullptr;
    bool bOk = pStream != nullptr && avcodec_parameters_copy(pStream->codecpar, pIn->streams[0]->codecpar) >= 0;
    const int nBufferSize = 1400;
    uint8_t* pBuffer = bOk ? static_cast<uint8_t*>(av_malloc(nBufferSize)) : nullptr;
    if (pBuffer != nullptr) {
        pOut->pb = avio_alloc_context(pBuffer, nBufferSize, 1, &m_vecRtp, nullptr, &CollectPacket, nullptr);
        // Caps each RTP packet at 1400 bytes, which fits the two-byte length of the interleaved
        // frame in PlayRtp.
        pOut->pb->max_packet_size = nBufferSize;
        bOk = avformat_write_header(pOut, nullptr) >= 0;
    }
    if (bOk) {
        char szSdp[4096] = {0};
        av_sdp_create(&pOut, 1, szSdp, sizeof(szSdp));
        m_strSdp = szSdp;
        // Lets SETUP address streamid=0 relative to the Content-Base sent with DESCRIBE.
        m_strSdp += "a=control:streamid=0\r\n";
        AVPacket* pPacket = av_packet_alloc();
        int nPictures = 0;
        // Counts packets read, not pictures; every packet is muxed as stream 0 in the output time
        // base.
        while (nPictures < 200 && av_read_frame(pIn, pPacket) >= 0) {
            av_packet_rescale_ts(pPacket, pIn->streams[0]->time_base, pStream->time_base);
            pPacket->stream_index = 0;
            av_write_frame(pOut, pPacket);
            av_packet_unref(pPacket);
            ++nPictures;
        }
        av_packet_free(&pPacket);
        av_write_trailer(pOut); // frees the muxer's packet buffer
    }
    // A custom pb is not freed by avformat_free_context, so its buffer and context are freed here
    // first.
    if (pOut != nullptr) {
        if (pOut->pb != nullptr) {
            av_freep(&pOut->pb->buffer);
            avio_context_free(&pOut->pb);
        }
        avformat_free_context(pOut);
    }
    avformat_close_input(&pIn);
    return bOk && !m_vecRtp.empty();
}

bool CFakeRtspServer::Start(Mode eMode, const std::string& strClip, int nStopAfterPictures)
{
    m_eMode = eMode;
    m_nStopAfterPictures = nStopAfterPictures;
    if (eMode == Mode_StopMidStream && !PrepareRtp(strClip))
        return false;
    // Port 0 lets the kernel pick a free port, read back with getsockname for Url.
    m_nListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t nLen = sizeof(addr);
    if (bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(m_nListen, 8) != 0
        || getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &nLen) != 0)
        return false;
    m_nPort = ntohs(addr.sin_port);
    // Started last, so Serve sees the final mode, socket and RTP data.
    m_thread = std::thread([this] { Serve(); });
    return true;
}

// Joining before closing keeps the listening socket open while Serve may still poll it; a second
// call does nothing more.
void CFakeRtspServer::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nListen >= 0)
        close(m_nListen);
    m_nListen = -1;
}

std::string CFakeRtspServer::Url(const std::string& strPath) const
{
    return "rtsp://127.0.0.1:" + std::to_string(m_nPort) + strPath;
}

// A copy under m_mutex, because the serving thread appends while tests read.
std::vector<std::string> CFakeRtspServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecRequests;
}

void CFakeRtspServer::Serve()
{
    while (!m_bStop.load()) {
        pollfd fd{m_nListen, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0)
            continue;
        const int nSocket = accept(m_nListen, nullptr, nullptr);
        if (nSocket < 0)
            continue;
        ServeConnection(nSocket);
        close(nSocket);
    }
}

// MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; Stop cuts a partial send
// short and the result is false.
bool CFakeRtspServer::SendAll(int nSocket, const std::string& strData)
{
    size_t nSent = 0;
    while (nSent < strData.size() && !m_bStop.load()) {
        const ssize_t n = send(nSocket, strData.data() + nSent, strData.size() - nSent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        nSent += static_cast<size_t>(n);
    }
    return nSent == strData.size();
}

void CFakeRtspServer::ServeConnection(int nSocket)
{
    std::string strBuffer;
    while (!m_bStop.load()) {
        pollfd fd{nSocket, POLLIN, 0};
        if (poll(&fd, 1, 50) <= 0)
            continue;
        char szChunk[4096];
        const ssize_t n = recv(nSocket, szChunk, sizeof(szChunk), 0);
        if (n <= 0)
            return;
        strBuffer.append(szChunk, static_cast<size_t>(n));
        const size_t nEnd = strBuffer.find("\r\n\r\n");
        if (nEnd == std::string::npos)
            continue;
        // Bytes after the blank line stay in the buffer for the next request.
        const std::string strRequest = strBuffer.substr(0, nEnd + 4);
        strBuffer.erase(0, nEnd + 4);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the mode is checked, so Silent and Garbage connections still show in
            // Requests.
            m_vecRequests.push_back(strRequest);
        }
        const std::string strMethod = strRequest.substr(0, strRequest.find(' '));
        const std::string strCSeq = "CSeq: " + HeaderValue(strRequest, "CSeq") + "\r\n";
        if (m_eMode == Mode_Silent)
            continue;
        if (m_eMode == Mode_Garbage) {
            std::string strNoise(2048, '\0');
            for (size_t i = 0; i < strNoise.size(); ++i)
                strNoise[i] = static_cast<char>((i * 131 + 7) & 0xff);
            // Noise answers the first complete request; returning then closes the connection.
            SendAll(nSocket, strNoise);
            return;
        }
        if (strMethod == "OPTIONS") {
            SendAll(nSocket, "RTSP/1.0 200 OK\r\n" + strCSeq + "Public: DESCRIBE, SETUP, PLAY, TEARDOWN\r\n\r\n");
        } else if (strMethod == "DESCRIBE") {
            if (m_eMode == Mode_Unauthorized) {
                // No WWW-Authenticate header; the connection stays open.
                SendAll(nSocket, "RTSP/1.0 401 Unauthorized\r\n" + strCSeq + "\r\n");
                continue;
            }
            const std::string strSdp = m_eMode == Mode_WrongSdp
                                           ? "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                             "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:streamid=0\r\n"
                                           : m_strSdp;
            // The trailing slash makes the SDP control resolve to /live/ch1/streamid=0.
            SendAll(nSocket, "RTSP/1.0 200 OK\r\n" + strCSeq + "Content-Base: " + Url("/live/ch1/")
                                 + "\r\nContent-Type: application/sdp\r\nContent-Length: "
                                 + std::to_string(strSdp.size()) + "\r\n\r\n" + strSdp);
        } else if (strMethod == "SETUP") {
            // Always interleaved channels 0 and 1 on this connection, whatever the client asked
            // for.
            SendAll(nSocket, "RTSP/1.0 200 OK\r\n" + strCSeq
                                 + "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: 4711\r\n\r\n");
        } else if (strMethod == "PLAY") {
            SendAll(nSocket, "RTSP/1.0 200 OK\r\n" + strCSeq + "Session: 4711\r\n\r\n");
            // Outside Mode_StopMidStream m_vecRtp is empty, so the connection closes right after
            // the PLAY reply.
            PlayRtp(nSocket);
            return; // the connection closes in the middle of the stream
        } else {
            SendAll(nSocket, "RTSP/1.0 200 OK\r\n" + strCSeq + "\r\n");
        }
    }
}

// A new timestamp on an RTP packet starts a picture and a 40 ms sleep, so about 25 pictures a
// second. With m_nStopAfterPictures = 40, pictures 1 to 40 go out and the 41st new timestamp ends
// playback.
void CFakeRtspServer::PlayRtp(int nSocket)
{
    uint32_t nLastStamp = 0;
    int nPictures = 0;
    for (const std::string& strPacket : m_vecRtp) {
        if (m_bStop.load() || strPacket.size() < 12)
            return;
        // Values 200 to 204 are the RTCP packet types; these go on channel 1 and never count as
        // pictures.
        const bool bRtcp = static_cast<unsigned char>(strPacket[1]) >= 200
                           && static_cast<unsigned char>(strPacket[1]) <= 204;
        uint32_t nStamp = 0;
        // Network byte order is kept, since the value is only compared for change.
        memcpy(&nStamp, strPacket.data() + 4, 4);
        if (!bRtcp && nStamp != nLastStamp) {
            nLastStamp = nStamp;
            if (++nPictures > m_nStopAfterPictures)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        // '$', channel, then the length big-endian; a 1400-byte packet gives 0x05 0x78.
        std::string strFrame = "$";
        strFrame += static_cast<char>(bRtcp ? 1 : 0);
        strFrame += static_cast<char>((strPacket.size() >> 8) & 0xff);
        strFrame += static_cast<char>(strPacket.size() & 0xff);
        if (!SendAll(nSocket, strFrame + strPacket))
            return;
    }
}

} // namespace RtspTest
