/*
 * Wraps one libavcodec decoding context. Open (re)makes it from the stream's parameters, with a
 * thread count fitted to the picture size, after which packets go in through Send and pictures
 * come out through Receive in libavcodec's send/receive pattern. SetKeyFramesOnly switches the
 * context's frame skipping, and a new Open switches it back off.
 */
#include "lumora/CVideoDecoder.h"

#include "lumora/AvErrorText.h"

#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

namespace Lumora {

namespace {

// Frame threads add a frame of delay each; small pictures decode fast enough on one or two.
constexpr int kLargePixels = 1280 * 720;
constexpr int kMaxThreads = 4;

} // namespace

CVideoDecoder::CVideoDecoder() = default;

CVideoDecoder::~CVideoDecoder()
{
    avcodec_free_context(&m_pContext);
}

// 1920x1080 on 8 cores gives 4 threads, 640x480 gives 2, and any size on 1 core gives 1. An
// unknown size (0) is treated as large. A core count of 0, which std::thread::hardware_concurrency
// may report, counts as one.
int CVideoDecoder::ThreadsFor(int nWidth, int nHeight, unsigned nCores)
{
    const int nCoreCount = nCores == 0 ? 1 : static_cast<int>(nCores);
    const long long nPixels = static_cast<long long>(nWidth) * nHeight;
    const int nWanted = nPixels >= kLargePixels || nPixels == 0 ? kMaxThreads : 2;
    return nWanted < nCoreCount ? nWanted : nCoreCount;
}

bool CVideoDecoder::Open(const AVCodecParameters* pParameters, std::string& strError)
{
    // Freeing first lets Open be called again for a new stream; on every failure the context is
    // left null, so Send and Receive return Result_Error.
    avcodec_free_context(&m_pContext);
    const AVCodec* pCodec = avcodec_find_decoder(pParameters->codec_id);
    if (pCodec == nullptr) {
        strError = "no decoder for the stream's codec";
        return false;
    }
    m_pContext = avcodec_alloc_context3(pCodec);
    if (m_pContext == nullptr) {
        strError = "out of memory";
        return false;
    }
    int nRet = avcodec_parameters_to_context(m_pContext, pParameters);
    if (nRet < 0) {
        strError = AvErrorText(nRet);
        avcodec_free_context(&m_pContext);
        return false;
    }
    m_pContext->thread_count = ThreadsFor(pParameters->width, pParameters->height, std::thread::hardware_concurrency());
    // Frame threads: AV_CODEC_FLAG_LOW_DELAY would turn them off, so the delay is theirs (a picture per
    // extra thread) and nothing more: no reordering buffer beyond what the stream declares.
    m_pContext->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_pContext->skip_frame = AVDISCARD_DEFAULT;
    nRet = avcodec_open2(m_pContext, pCodec, nullptr);
    if (nRet < 0) {
        strError = AvErrorText(nRet);
        avcodec_free_context(&m_pContext);
        return false;
    }
    // A fresh context starts with skip_frame at its default, so the key-only flag is reset to
    // match.
    m_bKeyOnly = false;
    return true;
}

CVideoDecoder::Result CVideoDecoder::Send(const AVPacket* pPacket, std::string& strError)
{
    if (m_pContext == nullptr)
        return Result_Error;
    const int nRet = avcodec_send_packet(m_pContext, pPacket);
    // EAGAIN (output must be read first) and EOF (already drained) are not errors here; both tell
    // the caller to go on with Receive.
    if (nRet == 0 || nRet == AVERROR(EAGAIN) || nRet == AVERROR_EOF)
        return Result_Again;
    strError = AvErrorText(nRet);
    return Result_Error;
}

CVideoDecoder::Result CVideoDecoder::Receive(AVFrame* pFrame, std::string& strError)
{
    if (m_pContext == nullptr)
        return Result_Error;
    const int nRet = avcodec_receive_frame(m_pContext, pFrame);
    if (nRet == 0)
        return Result_Frame;
    if (nRet == AVERROR(EAGAIN) || nRet == AVERROR_EOF)
        return Result_Again;
    strError = AvErrorText(nRet);
    return Result_Error;
}

void CVideoDecoder::SetKeyFramesOnly(bool bKeyOnly)
{
    m_bKeyOnly = bKeyOnly;
    // Before Open the flag is only stored, and Open then resets it.
    if (m_pContext != nullptr)
        m_pContext->skip_frame = bKeyOnly ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
}

} // namespace Lumora
