#include "lumora/CRtspDemuxReader.h"

#include "lumora/AvErrorText.h"

#include <chrono>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/time.h>
}

#include "lumora/CAvLogBridge.h"
#include "lumora/PreviewTypes.h"

namespace Lumora {

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool StartsWith(const std::string& strText, const char* szStart)
{
    return strText.compare(0, std::char_traits<char>::length(szStart), szStart) == 0;
}

// A local file is paced to its time stamps, but never waits longer than this for one packet (a stamp
// far ahead is a damaged file, not a reason to hold the thread).
constexpr long long kMaxPaceWaitUs = 2000000;
// The TEARDOWN of a session that ended on its own: a dead server gets this long.
constexpr int kCloseTimeoutMs = 2000;

} // namespace

CRtspDemuxReader::CRtspDemuxReader()
{
    CAvLogBridge::Install();
}

CRtspDemuxReader::~CRtspDemuxReader()
{
    Close();
}

void CRtspDemuxReader::Close()
{
    if (m_pContext != nullptr) {
        ArmDeadline(kCloseTimeoutMs);
        avformat_close_input(&m_pContext); // sends TEARDOWN, bounded by the interrupt callback
    }
    m_nStream = -1;
}

void CRtspDemuxReader::Stop()
{
    m_bStop = true;
}

int CRtspDemuxReader::OnInterrupt(void* pOpaque)
{
    auto* pReader = static_cast<CRtspDemuxReader*>(pOpaque);
    if (pReader->m_bStop.load())
        return 1;
    if (NowNs() > pReader->m_nDeadlineNs.load()) {
        pReader->m_bDeadlinePassed = true;
        return 1;
    }
    return 0;
}

void CRtspDemuxReader::ArmDeadline(int nMs)
{
    m_bDeadlinePassed = false;
    m_nDeadlineNs = NowNs() + static_cast<long long>(nMs) * 1000000LL;
}

bool CRtspDemuxReader::IsPlayableCodec(int nCodecId)
{
    return nCodecId == AV_CODEC_ID_H264 || nCodecId == AV_CODEC_ID_HEVC;
}

CRtspDemuxReader::Result CRtspDemuxReader::ResultOf(int nAvError, std::string& strError)
{
    if (m_bStop.load()) {
        strError = "stopped";
        return Result_Stopped;
    }
    if (m_bDeadlinePassed.load()) {
        strError = "no answer in time";
        return Result_TimedOut;
    }
    strError = AvErrorText(nAvError);
    switch (nAvError) {
    case AVERROR_EOF: return Result_Ended;
    case AVERROR(ECONNREFUSED):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH): return Result_ConnectFailed;
    case AVERROR(ETIMEDOUT): return Result_TimedOut;
    case AVERROR_HTTP_UNAUTHORIZED: m_nRtspStatus = 401; return Result_Refused;
    case AVERROR_HTTP_FORBIDDEN: m_nRtspStatus = 403; return Result_Refused;
    case AVERROR_HTTP_NOT_FOUND: m_nRtspStatus = 404; return Result_Refused;
    case AVERROR_HTTP_BAD_REQUEST: m_nRtspStatus = 400; return Result_Refused;
    case AVERROR_HTTP_OTHER_4XX:
    case AVERROR_HTTP_SERVER_ERROR: m_nRtspStatus = 0; return Result_Refused;
    case AVERROR(ECONNRESET):
    case AVERROR(EPIPE): return Result_Ended;
    default: return Result_Failed;
    }
}

CRtspDemuxReader::Result CRtspDemuxReader::Open(const std::string& strUrl, const Options& options,
                                                std::string& strError)
{
    Close();
    m_options = options;
    const bool bRtsp = StartsWith(strUrl, "rtsp://");
    const bool bRtsps = StartsWith(strUrl, "rtsps://");
    m_bLocalFile = !bRtsp && !bRtsps;
    if (m_bLocalFile && !options.bAllowLocalFile) {
        strError = "not an RTSP URL";
        return Result_Failed;
    }
    if (bRtsps) {
        // FFmpeg's RTSP reader opens its TLS connection without options, so the server certificate
        // would go unchecked: such a session is refused rather than spoken unverified.
        strError = "rtsps:// cannot be verified by the RTSP reader (no certificate check); refused";
        return Result_Failed;
    }
    m_pContext = avformat_alloc_context();
    if (m_pContext == nullptr) {
        strError = "out of memory";
        return Result_Failed;
    }
    m_pContext->interrupt_callback.callback = &CRtspDemuxReader::OnInterrupt;
    m_pContext->interrupt_callback.opaque = this;

    AVDictionary* pOptions = nullptr;
    const AVInputFormat* pFormat = nullptr;
    if (!m_bLocalFile) {
        pFormat = av_find_input_format("rtsp");
        av_dict_set(&pOptions, "rtsp_transport", "tcp", 0);
        // The socket's own time-out (microseconds) backs the interrupt callback.
        av_dict_set_int(&pOptions, "timeout", static_cast<int64_t>(options.nReadTimeoutMs) * 1000, 0);
        // Only what RTSP over TCP needs: a URL can never make the reader open a file or another protocol.
        av_dict_set(&pOptions, "protocol_whitelist", "tcp", 0);
        av_dict_set(&pOptions, "reorder_queue_size", "0", 0); // interleaved TCP arrives in order
    } else {
        av_dict_set(&pOptions, "protocol_whitelist", "file", 0);
    }
    // Low delay: no buffering of packets, and only the stream parameters the SDP (or file) gives.
    av_dict_set(&pOptions, "fflags", "nobuffer", 0);
    av_dict_set_int(&pOptions, "max_delay", 0, 0);

    ArmDeadline(options.nOpenTimeoutMs);
    int nRet = avformat_open_input(&m_pContext, strUrl.c_str(), pFormat, &pOptions);
    av_dict_free(&pOptions);
    if (nRet < 0) {
        // avformat_open_input frees the context on failure.
        m_pContext = nullptr;
        return ResultOf(nRet, strError);
    }
    if (m_bLocalFile) {
        // A file needs its stream info read; RTSP has it from the SDP without reading ahead.
        nRet = avformat_find_stream_info(m_pContext, nullptr);
        if (nRet < 0) {
            const Result result = ResultOf(nRet, strError);
            Close();
            return result;
        }
    }
    m_nStream = -1;
    for (unsigned i = 0; i < m_pContext->nb_streams; ++i) {
        const AVCodecParameters* pPar = m_pContext->streams[i]->codecpar;
        if (pPar->codec_type == AVMEDIA_TYPE_VIDEO && IsPlayableCodec(pPar->codec_id)) {
            m_nStream = static_cast<int>(i);
            break;
        }
    }
    if (m_nStream < 0) {
        strError = "the session describes no H.264 or H.265 video";
        Close();
        return Result_NoVideo;
    }
    for (unsigned i = 0; i < m_pContext->nb_streams; ++i) {
        if (static_cast<int>(i) != m_nStream)
            m_pContext->streams[i]->discard = AVDISCARD_ALL;
    }
    m_bPaceStarted = false;
    return Result_Ok;
}

CRtspDemuxReader::Result CRtspDemuxReader::Read(AVPacket* pPacket, std::string& strError)
{
    if (m_pContext == nullptr) {
        strError = "not open";
        return Result_Failed;
    }
    for (;;) {
        ArmDeadline(m_options.nReadTimeoutMs);
        const int nRet = av_read_frame(m_pContext, pPacket);
        if (nRet < 0)
            return ResultOf(nRet, strError);
        if (pPacket->stream_index != m_nStream) {
            av_packet_unref(pPacket);
            continue;
        }
        if (m_bLocalFile)
            PaceLocalFile(pPacket);
        if (m_bStop.load()) {
            av_packet_unref(pPacket);
            strError = "stopped";
            return Result_Stopped;
        }
        return Result_Ok;
    }
}

void CRtspDemuxReader::PaceLocalFile(const AVPacket* pPacket)
{
    const int64_t nStamp = pPacket->dts != AV_NOPTS_VALUE ? pPacket->dts : pPacket->pts;
    if (nStamp == AV_NOPTS_VALUE)
        return;
    const long long nUs = av_rescale_q(nStamp, m_pContext->streams[m_nStream]->time_base, AVRational{1, 1000000});
    if (!m_bPaceStarted) {
        m_bPaceStarted = true;
        m_nPaceStartNs = NowNs();
        m_nPaceFirstUs = nUs;
        return;
    }
    long long nWaitUs = (nUs - m_nPaceFirstUs) - (NowNs() - m_nPaceStartNs) / 1000;
    if (nWaitUs > kMaxPaceWaitUs)
        nWaitUs = kMaxPaceWaitUs;
    // In small steps so that Stop() is heard.
    while (nWaitUs > 0 && !m_bStop.load()) {
        const long long nStepUs = nWaitUs < 20000 ? nWaitUs : 20000;
        std::this_thread::sleep_for(std::chrono::microseconds(nStepUs));
        nWaitUs -= nStepUs;
    }
}

const AVCodecParameters* CRtspDemuxReader::CodecParameters() const
{
    return m_nStream < 0 ? nullptr : m_pContext->streams[m_nStream]->codecpar;
}

int CRtspDemuxReader::TimeBaseNum() const
{
    return m_nStream < 0 ? 1 : m_pContext->streams[m_nStream]->time_base.num;
}

int CRtspDemuxReader::TimeBaseDen() const
{
    return m_nStream < 0 ? 1 : m_pContext->streams[m_nStream]->time_base.den;
}

int CRtspDemuxReader::DemuxDecType() const
{
    const AVCodecParameters* pPar = CodecParameters();
    if (pPar == nullptr)
        return DemuxDecType_Unknown;
    return pPar->codec_id == AV_CODEC_ID_HEVC ? DemuxDecType_H265 : DemuxDecType_H264;
}

} // namespace Lumora
