// What an RTSP camera sends, on arbitrary input: the bytes as one H.264 or H.265 packet (the first byte
// chooses) through the player's decoder and converter, and as the URL a platform hands out and the text
// FFmpeg logs. Never a crash; a URL the player accepts logs without its query, a scrubbed line holds no
// ticket.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "lumora/CAvLogBridge.h"
#include "lumora/CFrameConverter.h"
#include "lumora/CVideoDecoder.h"
#include "orvex/CMediaUrlRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    if (Orvex::CMediaUrlRequest::IsAcceptableUrl(strText)
        && Orvex::CMediaUrlRequest::LoggableUrl(strText).find('?') != std::string::npos)
        __builtin_trap();
    const std::string strScrubbed = Lumora::CAvLogBridge::Scrub(strText);
    for (size_t n = strScrubbed.find("ticket="); n != std::string::npos; n = strScrubbed.find("ticket=", n + 1)) {
        // The value is "..." (or nothing), unless the line's length bound cut it.
        const bool bCut = n + 10 > strScrubbed.size();
        if (!bCut && strScrubbed.compare(n + 7, 3, "...") != 0 && strScrubbed[n + 7] != ' '
            && strScrubbed[n + 7] != '&')
            __builtin_trap();
    }

    AVCodecParameters* pPar = avcodec_parameters_alloc();
    pPar->codec_type = AVMEDIA_TYPE_VIDEO;
    pPar->codec_id = (pData[0] & 1) != 0 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    Lumora::CVideoDecoder decoder;
    std::string strError;
    if (decoder.Open(pPar, strError)) {
        AVPacket* pPacket = av_packet_alloc();
        AVFrame* pFrame = av_frame_alloc();
        Lumora::CFrameConverter converter;
        if (av_new_packet(pPacket, static_cast<int>(nSize - 1)) == 0) {
            memcpy(pPacket->data, pData + 1, nSize - 1);
            decoder.Send(pPacket, strError);
            decoder.Send(nullptr, strError);
            while (decoder.Receive(pFrame, strError) == Lumora::CVideoDecoder::Result_Frame) {
                converter.Convert(pFrame, QRect(3, 5, 40, 30), QSize(64, 36));
                av_frame_unref(pFrame);
            }
        }
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
    }
    avcodec_parameters_free(&pPar);
    return 0;
}
