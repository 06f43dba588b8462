#pragma once
#include <QString>
#include <QStringList>

namespace RtspTest {

// Test clips made once per test program with Debian's ffmpeg (testsrc2, a moving picture): what a camera
// sends, as a file the player reads through the same demuxing path as an RTSP session.
class CTestMedia
{
public:
    // H.264 (libx264) or H.265 (libx265) in Matroska, nSeconds long, 25 pictures a second, a key frame
    // every second. Empty when ffmpeg failed (the reason in *pError).
    static QString Clip(const QString& strDir, const QString& strCodec, int nWidth, int nHeight, int nSeconds,
                        QString* pError = nullptr);
    // Runs a program to its end (two minutes at most); its exit code, -1 when it did not run.
    static int Run(const QString& strProgram, const QStringList& args, QString* pOutput = nullptr);
    // The sizes of the video packets of a file, in file order (ffprobe).
    static QList<int> PacketSizes(const QString& strPath);
};

} // namespace RtspTest
