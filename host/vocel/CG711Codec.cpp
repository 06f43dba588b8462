/*
 * Wraps libavcodec's PCM A-law or µ-law decoder and encoder for mono 16-bit audio at 8000 Hz. One
 * Impl holds both codec contexts and a frame and a packet that Decode and Encode both reuse. Each
 * call sends one packet or frame, collects every output the codec has ready, and unrefs the frame
 * and packet for the next call. The two static helpers map between Law and the talk audio-type
 * numbers. If the codec cannot be opened the object still exists, but every Decode and Encode
 * returns an empty vector.
 */
#include "vocel/CG711Codec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <cstring>

#include "kvl/HostLog.h"
#include "vocel/TalkTypes.h"

namespace Vocel {

namespace {

const int kSampleRate = 8000;

struct CodecContextDeleter
{
    // The libav free functions take a pointer to the pointer; the deleter hands them its own copy.
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameDeleter
{
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketDeleter
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using ContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

// Null when the codec is missing, allocation fails or avcodec_open2 fails; a context that fails to
// open is freed by pContext.
ContextPtr OpenContext(const AVCodec* pCodec)
{
    if (pCodec == nullptr)
        return nullptr;
    ContextPtr pContext(avcodec_alloc_context3(pCodec));
    if (!pContext)
        return nullptr;
    pContext->sample_rate = kSampleRate;
    pContext->sample_fmt = AV_SAMPLE_FMT_S16;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 28, 100)
    av_channel_layout_default(&pContext->ch_layout, 1);
#else
    pContext->channels = 1;
    pContext->channel_layout = AV_CH_LAYOUT_MONO;
#endif
    if (avcodec_open2(pContext.get(), pCodec, nullptr) < 0)
        return nullptr;
    return pContext;
}

} // namespace

struct CG711Codec::Impl
{
    ContextPtr pDecoder;
    ContextPtr pEncoder;
    std::unique_ptr<AVFrame, FrameDeleter> pFrame{av_frame_alloc()};
    // Shared by Decode and Encode, which is why each call unrefs them before it returns.
    std::unique_ptr<AVPacket, PacketDeleter> pPacket{av_packet_alloc()};
};

CG711Codec::CG711Codec(Law eLaw)
    : m_pImpl(new Impl)
{
    const AVCodecID eId = eLaw == Law_A ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW;
    m_pImpl->pDecoder = OpenContext(avcodec_find_decoder(eId));
    m_pImpl->pEncoder = OpenContext(avcodec_find_encoder(eId));
    // The constructor never fails outright; callers check IsValid.
    if (!IsValid())
        HOST_LOG_ERROR("the G.711 codec of libavcodec cannot be opened");
}

CG711Codec::~CG711Codec() = default;

bool CG711Codec::IsValid() const
{
    return m_pImpl->pDecoder && m_pImpl->pEncoder && m_pImpl->pFrame && m_pImpl->pPacket;
}

std::vector<int16_t> CG711Codec::Decode(const uint8_t* pData, size_t nSize)
{
    std::vector<int16_t> vecSamples;
    // Empty input or an unopened codec gives an empty result.
    if (!IsValid() || nSize == 0)
        return vecSamples;
    AVPacket* pPacket = m_pImpl->pPacket.get();
    if (av_new_packet(pPacket, static_cast<int>(nSize)) < 0)
        return vecSamples;
    std::memcpy(pPacket->data, pData, nSize);
    const int nSent = avcodec_send_packet(m_pImpl->pDecoder.get(), pPacket);
    // Released right after sending; the decoder has taken what it needs, and the packet is free
    // for the next call.
    av_packet_unref(pPacket);
    if (nSent < 0)
        return vecSamples;
    AVFrame* pFrame = m_pImpl->pFrame.get();
    // G.711 is one byte per sample, so e.g. 160 bytes in give 160 samples out.
    while (avcodec_receive_frame(m_pImpl->pDecoder.get(), pFrame) == 0) {
        const auto* pSamples = reinterpret_cast<const int16_t*>(pFrame->data[0]);
        vecSamples.insert(vecSamples.end(), pSamples, pSamples + pFrame->nb_samples);
        av_frame_unref(pFrame);
    }
    return vecSamples;
}

std::vector<uint8_t> CG711Codec::Encode(const int16_t* pSamples, size_t nCount)
{
    std::vector<uint8_t> vecBytes;
    if (!IsValid() || nCount == 0)
        return vecBytes;
    AVFrame* pFrame = m_pImpl->pFrame.get();
    // e.g. 160 samples: 320 bytes are copied in and the encoder returns 160 bytes.
    pFrame->nb_samples = static_cast<int>(nCount);
    pFrame->format = AV_SAMPLE_FMT_S16;
    pFrame->sample_rate = kSampleRate;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 28, 100)
    av_channel_layout_default(&pFrame->ch_layout, 1);
#else
    pFrame->channels = 1;
    pFrame->channel_layout = AV_CH_LAYOUT_MONO;
#endif
    // Allocates the sample buffer for nb_samples; the frame was unreffed by the last call, so no
    // old buffer is reused.
    if (av_frame_get_buffer(pFrame, 0) < 0)
        return vecBytes;
    std::memcpy(pFrame->data[0], pSamples, nCount * sizeof(int16_t));
    const int nSent = avcodec_send_frame(m_pImpl->pEncoder.get(), pFrame);
    av_frame_unref(pFrame);
    if (nSent < 0)
        return vecBytes;
    AVPacket* pPacket = m_pImpl->pPacket.get();
    while (avcodec_receive_packet(m_pImpl->pEncoder.get(), pPacket) == 0) {
        vecBytes.insert(vecBytes.end(), pPacket->data, pPacket->data + pPacket->size);
        av_packet_unref(pPacket);
    }
    return vecBytes;
}

int CG711Codec::AudioTypeOf(Law eLaw)
{
    return eLaw == Law_A ? Lvw::Audio_Type_G711A : Lvw::Audio_Type_G711U;
}

bool CG711Codec::LawOf(int nAudioType, Law& eLaw)
{
    if (nAudioType == Lvw::Audio_Type_G711A) {
        eLaw = Law_A;
        return true;
    }
    // Both µ-law type numbers give Law_Mu, while AudioTypeOf maps Law_Mu back only to
    // Audio_Type_G711U.
    if (nAudioType == Lvw::Audio_Type_G711U || nAudioType == Lvw::Audio_Type_G711MU) {
        eLaw = Law_Mu;
        return true;
    }
    return false;
}

} // namespace Vocel
