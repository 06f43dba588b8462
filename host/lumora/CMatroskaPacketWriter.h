#pragma once
#include <cstdint>
#include <string>

#include "lumora/CCodedStream.h"
#include "lumora/CFrameTap.h"

struct AVFormatContext;
struct AVPacket;

namespace Lumora {

// Copies the packets of an H.264 or H.265 stream into a Matroska file with libavformat, as they are (no
// decoding, no encoding): one video track with the stream's parameter sets, stamps in milliseconds from
// the first packet written, which must be a key frame. Clusters close at least every second and each
// closed cluster is flushed to the file, so a writer that died leaves a file that plays up to there.
// Not thread-safe: one thread writes.
class CMatroskaPacketWriter
{
public:
    CMatroskaPacketWriter();
    ~CMatroskaPacketWriter(); // an open file is finished
    CMatroskaPacketWriter(const CMatroskaPacketWriter&) = delete;
    CMatroskaPacketWriter& operator=(const CMatroskaPacketWriter&) = delete;

    // Makes the folders, creates the file and writes its header for the stream. false with the reason.
    bool Open(const std::string& strPath, const CCodedStream& stream, std::string& strError);
    // One packet of the stream (its stamps in the stream's time base). Packets before the first key frame
    // are skipped (returns true). false with the reason (a full disk, a write error): then Finish.
    bool Write(const CFrameTap::Frame& packet, std::string& strError);
    // Writes the index and the duration and closes the file.
    bool Finish(std::string& strError);

    bool IsOpen() const { return m_pContext != nullptr; }
    unsigned FrameCount() const { return m_nFrames; }
    // Milliseconds from the first packet written to the end of the last one.
    int64_t DurationMs() const { return m_nLastPtsMs - m_nFirstMs; }

private:
    void Free();

    AVFormatContext* m_pContext = nullptr;
    AVPacket* m_pPacket = nullptr;
    int m_nTimeBaseNum = 1;
    int m_nTimeBaseDen = 90000;
    bool m_bStarted = false;
    int64_t m_nBase = 0; // the first packet's stamp, in the stream's time base
    int64_t m_nLastDtsMs = INT64_MIN;
    int64_t m_nLastPtsMs = 0;
    int64_t m_nFirstMs = 0;
    int64_t m_nLastFlushMs = 0;
    unsigned m_nFrames = 0;
};

} // namespace Lumora
