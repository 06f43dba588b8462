/*
 * Writes JPEG pictures into a Matroska file through libavformat. Open makes the folder, a Matroska
 * output context with one MJPEG stream in milliseconds, the file and its header; on any failure,
 * Free releases whatever was made. Write wraps the caller's bytes in one reused packet and, after
 * each second of time stamps, pushes the buffered cluster to disk. Finish writes the trailer and
 * closes the file; Abandon closes it without the trailer.
 */
#include "lumora/CMatroskaJpegWriter.h"

#include "lumora/AvErrorText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace Lumora {

namespace {

// A cluster holds at most this much time; closing it writes it out whole.
const char* const kClusterTimeLimitMs = "1000";
// The time-stamp distance between forced flushes in Write. With pictures every 40 ms from 0, the
// flushes come at 1000, 2000 and so on.
constexpr int64_t kFlushIntervalMs = 1000;

} // namespace

CMatroskaJpegWriter::CMatroskaJpegWriter() = default;

CMatroskaJpegWriter::~CMatroskaJpegWriter()
{
    if (IsOpen()) {
        std::string strError;
        Finish(strError);
    }
}

bool CMatroskaJpegWriter::Open(const std::string& strPath, int nWidth, int nHeight, std::string& strError)
{
    if (IsOpen()) {
        strError = "a file is open already";
        return false;
    }
    const QString strFolder = QFileInfo(QString::fromStdString(strPath)).absolutePath();
    if (!QDir().mkpath(strFolder)) {
        strError = "the folder " + strFolder.toStdString() + " cannot be made";
        return false;
    }
    // The format is named here, so the path's extension does not choose it.
    int nResult = avformat_alloc_output_context2(&m_pContext, nullptr, "matroska", strPath.c_str());
    if (nResult < 0 || m_pContext == nullptr) {
        strError = "no Matroska writer: " + AvErrorText(nResult);
        // Reset so that IsOpen stays false after a failed allocation.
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
    // Write passes its time stamps in milliseconds, the unit of this time base.
    pStream->time_base = AVRational{1, 1000};
    pStream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    pStream->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    pStream->codecpar->width = nWidth;
    pStream->codecpar->height = nHeight;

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
        // The header is flushed at once and the I/O error read, so a file that cannot be written
        // fails here rather than at the first picture.
        avio_flush(m_pContext->pb);
        nResult = m_pContext->pb->error;
    }
    if (nResult < 0) {
        strError = "cannot write the header of " + strPath + ": " + AvErrorText(nResult);
        Free();
        QFile::remove(QString::fromStdString(strPath)); // no stub of a file that never held a picture
        return false;
    }
    m_bHeaderWritten = true;
    // Flush tracking starts at time 0, so the first forced flush comes once a picture reaches 1000
    // ms.
    m_nLastFlushMs = 0;
    m_nFrames = 0;
    return true;
}

bool CMatroskaJpegWriter::Write(const QByteArray& jpeg, int64_t nPtsMs, int64_t nDurationMs, std::string& strError)
{
    if (!IsOpen()) {
        strError = "no file is open";
        return false;
    }
    // Drops whatever the previous call left in the reused packet.
    av_packet_unref(m_pPacket);
    // The muxer copies what it keeps; the picture's bytes are only read.
    m_pPacket->data = reinterpret_cast<uint8_t*>(const_cast<char*>(jpeg.constData()));
    m_pPacket->size = jpeg.size();
    m_pPacket->stream_index = 0;
    m_pPacket->pts = nPtsMs;
    m_pPacket->dts = nPtsMs;
    m_pPacket->duration = nDurationMs;
    m_pPacket->flags = AV_PKT_FLAG_KEY;
    int nResult = av_write_frame(m_pContext, m_pPacket);
    // The caller's buffer is detached again, so the packet does not refer to it after return.
    m_pPacket->data = nullptr;
    m_pPacket->size = 0;
    if (nResult >= 0 && nPtsMs - m_nLastFlushMs >= kFlushIntervalMs) {
        // Closes the cluster and writes it out: a process that dies keeps the file up to here.
        m_nLastFlushMs = nPtsMs;
        // A null packet makes the muxer write out what it has buffered. The flush then sends it to
        // the file, and the I/O error is checked.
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
    // Only pictures the muxer accepted are counted.
    ++m_nFrames;
    return true;
}

bool CMatroskaJpegWriter::Finish(std::string& strError)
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

void CMatroskaJpegWriter::Abandon()
{
    if (!IsOpen())
        return;
    avio_flush(m_pContext->pb);
    avio_closep(&m_pContext->pb);
    Free();
}

void CMatroskaJpegWriter::Free()
{
    // Error paths after avio_open still hold the file open, so it is closed before the context is
    // freed.
    if (m_pContext != nullptr && m_pContext->pb != nullptr)
        avio_closep(&m_pContext->pb);
    avformat_free_context(m_pContext);
    m_pContext = nullptr;
    // av_packet_free also sets m_pPacket to null, so Free may run again.
    av_packet_free(&m_pPacket);
    m_bHeaderWritten = false;
}

} // namespace Lumora
