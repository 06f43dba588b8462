/*
 * Copies already coded video packets into a Matroska file through libavformat, using the codec,
 * picture size and extradata of the CCodedStream given to Open. Write skips packets until a key
 * frame that has a time stamp, and takes that stamp as time 0. It rescales later stamps from the
 * stream's time base to milliseconds, keeping decode times strictly increasing and presentation
 * times not below them. After each second of decode time, the buffered cluster is pushed to disk.
 * Finish writes the trailer and closes the file.
 */
#include "lumora/CMatroskaPacketWriter.h"

#include "lumora/AvErrorText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace Lumora {

namespace {

const char* const kClusterTimeLimitMs = "1000";
constexpr int64_t kFlushIntervalMs = 1000;

} // namespace

CMatroskaPacketWriter::CMatroskaPacketWriter() = default;

CMatroskaPacketWriter::~CMatroskaPacketWriter()
{
    if (IsOpen()) {
        std::string strError;
        Finish(strError);
    }
}

bool CMatroskaPacketWriter::Open(const std::string& strPath, const CCodedStream& stream, std::string& strError)
{
    if (IsOpen()) {
        strError = "a file is open already";
        return false;
    }
    // Write needs the time base to rescale stamps, and the header needs the picture size. Both are
    // checked before any file is made.
    if (stream.nTimeBaseNum <= 0 || stream.nTimeBaseDen <= 0) {
        strError = "the stream has no time base";
        return false;
    }
    if (stream.nWidth.load() <= 0 || stream.nHeight.load() <= 0) {
        strError = "the stream's picture size is not known yet";
        return false;
    }
    const QString strFolder = QFileInfo(QString::fromStdString(strPath)).absolutePath();
    if (!QDir().mkpath(strFolder)) {
        strError = "the folder " + strFolder.toStdString() + " cannot be made";
        return false;
    }
    int nResult = avformat_alloc_output_context2(&m_pContext, nullptr, "matroska", strPath.c_str());
    if (nResult < 0 || m_pContext == nullptr) {
        strError = "no Matroska writer: " + AvErrorText(nResult);
        m_pContext = nullptr;
        return false;
    }
    AVStream* pStream = avformat_new_stream(m_pContext, nullptr);
    m_pPacket = av_packet_alloc();
    if (pStream == nullptr || m_pPacket == nullptr) {
        strError = "out of memory";
        Free();
        return false;
    }
    pStream->time_base = AVRational{1, 1000};
    AVCodecParameters* pPar = pStream->codecpar;
    pPar->codec_type = AVMEDIA_TYPE_VIDEO;
    // nCodecId is taken as a libavformat codec id as it stands.
    pPar->codec_id = static_cast<AVCodecID>(stream.nCodecId);
    pPar->width = stream.nWidth.load();
    pPar->height = stream.nHeight.load();
    if (!stream.extradata.isEmpty()) {
        const int nSize = stream.extradata.size();
        // The muxer expects padding after the extradata, and av_mallocz zeroes it. From here the
        // buffer belongs to the stream's parameters and is released with the context in Free.
        pPar->extradata = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(nSize) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (pPar->extradata == nullptr) {
            strError = "out of memory";
            Free();
            return false;
        }
        memcpy(pPar->extradata, stream.extradata.constData(), static_cast<size_t>(nSize));
        pPar->extradata_size = nSize;
    }
    nResult = avio_open(&m_pContext->pb, strPath.c_str(), AVIO_FLAG_WRITE);
    if (nResult < 0) {
        strError = "cannot create " + strPath + ": " + AvErrorText(nResult);
        Free();
        return false;
    }
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "cluster_time_limit", kClusterTimeLimitMs, 0);
    nResult = avformat_write_header(m_pContext, &pOptions);
    av_dict_free(&pOptions);
    if (nResult >= 0) {
        avio_flush(m_pContext->pb);
        nResult = m_pContext->pb->error;
    }
    if (nResult < 0) {
        strError = "cannot write the header of " + strPath + ": " + AvErrorText(nResult);
        Free();
        // A file whose header could not be written is removed.
        QFile::remove(QString::fromStdString(strPath));
        return false;
    }
    m_nTimeBaseNum = stream.nTimeBaseNum;
    m_nTimeBaseDen = stream.nTimeBaseDen;
    m_bStarted = false;
    m_nFrames = 0;
    // INT64_MIN marks that no packet has been written yet.
    m_nLastDtsMs = INT64_MIN;
    return true;
}

bool CMatroskaPacketWriter::Write(const CFrameTap::Frame& packet, std::string& strError)
{
    if (!IsOpen()) {
        strError = "no file is open";
        return false;
    }
    // INT64_MIN in a stamp means the packet has none. The decode time is preferred, and the
    // presentation time is used otherwise.
    const int64_t nStamp = packet.nDts != INT64_MIN ? packet.nDts : packet.nPts;
    if (!m_bStarted) {
        // Packets skipped here return true without being counted.
        if (!packet.bKeyFrame || nStamp == INT64_MIN)
            return true; // a file starts with a key frame, or a player shows nothing until the next one
        m_bStarted = true;
        // Example: with a time base of 1/90000 and the first key frame at 900000, a later stamp of
        // 903600 becomes 40 ms.
        m_nBase = nStamp;
        m_nFirstMs = 0;
        m_nLastFlushMs = 0;
    }
    const AVRational tbStream{m_nTimeBaseNum, m_nTimeBaseDen};
    const AVRational tbFile{1, 1000};
    const int64_t nPts = packet.nPts != INT64_MIN ? packet.nPts : nStamp;
    // A packet without any stamp is placed one millisecond after the previous one.
    int64_t nDtsMs = nStamp == INT64_MIN ? m_nLastDtsMs + 1 : av_rescale_q(nStamp - m_nBase, tbStream, tbFile);
    int64_t nPtsMs = av_rescale_q(nPts - m_nBase, tbStream, tbFile);
    // A stream whose stamps step back (a camera's clock reset) still makes a file the players accept.
    if (m_nLastDtsMs != INT64_MIN && nDtsMs <= m_nLastDtsMs)
        nDtsMs = m_nLastDtsMs + 1;
    // A presentation time earlier than its decode time is raised to it, since libavformat refuses
    // pts below dts.
    if (nPtsMs < nDtsMs)
        nPtsMs = nDtsMs;
    av_packet_unref(m_pPacket);
    m_pPacket->data = reinterpret_cast<uint8_t*>(const_cast<char*>(packet.bytes.constData()));
    m_pPacket->size = packet.bytes.size();
    m_pPacket->stream_index = 0;
    m_pPacket->pts = nPtsMs;
    m_pPacket->dts = nDtsMs;
    // Only key frames carry the key flag, which marks where players can start decoding.
    m_pPacket->flags = packet.bKeyFrame ? AV_PKT_FLAG_KEY : 0;
    int nResult = av_write_frame(m_pContext, m_pPacket);
    m_pPacket->data = nullptr;
    m_pPacket->size = 0;
    // Flushes go by decode time, once per second of it.
    if (nResult >= 0 && nDtsMs - m_nLastFlushMs >= kFlushIntervalMs) {
        m_nLastFlushMs = nDtsMs;
        nResult = av_write_frame(m_pContext, nullptr);
        if (nResult >= 0) {
            avio_flush(m_pContext->pb);
            nResult = m_pContext->pb->error;
        }
    }
    if (nResult < 0) {
        strError = AvErrorText(nResult);
        return false;
    }
    // The last times change only after a successful write, so a failed packet does not shift the
    // next packet's correction.
    m_nLastDtsMs = nDtsMs;
    if (nPtsMs > m_nLastPtsMs)
        m_nLastPtsMs = nPtsMs;
    ++m_nFrames;
    return true;
}

bool CMatroskaPacketWriter::Finish(std::string& strError)
{
    if (!IsOpen())
        return true;
    int nResult = av_write_trailer(m_pContext);
    if (nResult >= 0) {
        avio_flush(m_pContext->pb);
        nResult = m_pContext->pb->error;
    }
    // The file is closed even when the trailer failed. The trailer's error is reported first, and
    // the close's error otherwise.
    const int nClose = avio_closep(&m_pContext->pb);
    if (nResult >= 0)
        nResult = nClose;
    Free();
    if (nResult < 0) {
        strError = AvErrorText(nResult);
        return false;
    }
    return true;
}

void CMatroskaPacketWriter::Free()
{
    // Error paths after avio_open still hold the file open, so it is closed before the context is
    // freed.
    if (m_pContext != nullptr && m_pContext->pb != nullptr)
        avio_closep(&m_pContext->pb);
    avformat_free_context(m_pContext);
    m_pContext = nullptr;
    av_packet_free(&m_pPacket);
}

} // namespace Lumora
