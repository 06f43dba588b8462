/*
 * Opens an RTSP URL with libavformat forced onto TCP, reports the best video stream's codec and
 * size, then counts video packets. Counting stops at the requested number, at a read error or at
 * end of stream. An interrupt callback receives a deadline through the context's opaque pointer.
 * Once the deadline has passed, libavformat abandons its blocking call, and m_bTimedOut records
 * that this happened.
 */
#include "CRtspReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace PyrandelSimTest {

namespace {

using Clock = std::chrono::steady_clock;

struct SDeadline
{
    Clock::time_point m_tEnd;
    // Once set, the flag stays set, so every later check keeps interrupting even if the clock is
    // read again.
    bool m_bHit = false;
};

int Interrupt(void* pOpaque)
{
    auto* pDeadline = static_cast<SDeadline*>(pOpaque);
    pDeadline->m_bHit = pDeadline->m_bHit || Clock::now() > pDeadline->m_tEnd;
    return pDeadline->m_bHit ? 1 : 0;
}

} // namespace

CRtspReader::SResult CRtspReader::Read(const std::string& strUrl, int nPackets, std::chrono::seconds limit,
                                       std::atomic<int>* pPacketsSoFar)
{
    SResult result;
    SDeadline deadline{Clock::now() + limit};
    AVFormatContext* pFormat = avformat_alloc_context();
    pFormat->interrupt_callback.callback = &Interrupt;
    pFormat->interrupt_callback.opaque = &deadline;
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "rtsp_transport", "tcp", 0);
    // 20000000 µs is 20 s, well below the overall limit the tests pass in.
    av_dict_set(&pOptions, "timeout", "20000000", 0); // socket time-out, µs
    result.m_nOpenError = avformat_open_input(&pFormat, strUrl.c_str(), nullptr, &pOptions);
    av_dict_free(&pOptions);
    if (result.m_nOpenError < 0) {
        // Even when opening fails, the result records whether the deadline caused the failure.
        result.m_bTimedOut = deadline.m_bHit;
        return result; // avformat_open_input freed the context
    }
    avformat_find_stream_info(pFormat, nullptr);
    // When there is no video stream, nVideo is negative and no packet matches it. The loop then
    // runs until a read error or the deadline.
    const int nVideo = av_find_best_stream(pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (nVideo >= 0) {
        const AVCodecParameters* pPar = pFormat->streams[nVideo]->codecpar;
        result.m_strCodec = avcodec_get_name(pPar->codec_id);
        result.m_nWidth = pPar->width;
        result.m_nHeight = pPar->height;
    }
    AVPacket* pPacket = av_packet_alloc();
    while (result.m_nPackets < nPackets) {
        const int nError = av_read_frame(pFormat, pPacket);
        if (nError < 0) {
            result.m_nEndError = nError;
            break;
        }
        if (pPacket->stream_index == nVideo) {
            const bool bKey = (pPacket->flags & AV_PKT_FLAG_KEY) != 0;
            // Only the first video packet decides m_bFirstIsKey.
            if (result.m_nPackets == 0)
                result.m_bFirstIsKey = bKey;
            result.m_nKeyPackets += bKey ? 1 : 0;
            ++result.m_nPackets;
            // Publishing the running count lets another thread watch progress while Read blocks.
            if (pPacketsSoFar)
                *pPacketsSoFar = result.m_nPackets;
        }
        // Every packet read is unreferenced, video or not, before the next av_read_frame.
        av_packet_unref(pPacket);
    }
    av_packet_free(&pPacket);
    result.m_bTimedOut = deadline.m_bHit;
    avformat_close_input(&pFormat);
    return result;
}

} // namespace PyrandelSimTest
