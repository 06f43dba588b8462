#pragma once
#include <cstdint>
#include <string>

#include <QByteArray>

struct AVFormatContext;
struct AVPacket;

namespace Lumora {

// Writes JPEG pictures as they are into a Matroska file with libavformat: one MJPEG video track, every
// picture a key frame, timed in milliseconds. Clusters close at least every second and each closed
// cluster is flushed to the file, so a file whose writer died (no Finish) still plays up to its last
// flushed cluster. Not thread-safe: one thread writes.
class CMatroskaJpegWriter
{
public:
    CMatroskaJpegWriter();
    ~CMatroskaJpegWriter(); // an open file is finished
    CMatroskaJpegWriter(const CMatroskaJpegWriter&) = delete;
    CMatroskaJpegWriter& operator=(const CMatroskaJpegWriter&) = delete;

    // Makes the folders, creates the file and writes its header for pictures of nWidth x nHeight.
    // false with the reason in strError.
    bool Open(const std::string& strPath, int nWidth, int nHeight, std::string& strError);
    // One picture at nPtsMs (from the file's start, increasing) shown for nDurationMs. false with the
    // reason (a full disk, a write error): the file is then to be finished.
    bool Write(const QByteArray& jpeg, int64_t nPtsMs, int64_t nDurationMs, std::string& strError);
    // Writes the index and the duration and closes the file. false when that failed (the file holds
    // what was flushed before).
    bool Finish(std::string& strError);
    // Closes the file without its index, as a writer that died would leave it (for tests of that case).
    void Abandon();

    bool IsOpen() const { return m_pContext != nullptr; }
    unsigned FrameCount() const { return m_nFrames; }

private:
    void Free();

    AVFormatContext* m_pContext = nullptr;
    AVPacket* m_pPacket = nullptr;
    bool m_bHeaderWritten = false;
    int64_t m_nLastFlushMs = 0;
    unsigned m_nFrames = 0;
};

} // namespace Lumora
