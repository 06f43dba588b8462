/*
 * Makes test clips with ffmpeg and reads packet sizes with ffprobe, both through Run, which waits
 * for the child and merges its stdout and stderr. Clip names the file after every parameter and
 * returns an existing file without encoding again.
 */
#include "CTestMedia.h"

#include <QFileInfo>
#include <QProcess>

namespace RtspTest {

int CTestMedia::Run(const QString& strProgram, const QStringList& args, QString* pOutput)
{
    QProcess process;
    process.start(strProgram, args);
    // -1 when the program cannot start, runs past two minutes or crashes.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (pOutput != nullptr)
        *pOutput = QString::fromUtf8(process.readAllStandardOutput())
                   + QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

QString CTestMedia::Clip(const QString& strDir, const QString& strCodec, int nWidth, int nHeight, int nSeconds,
                         QString* pError)
{
    // Example: h265, 640, 360, 6 gives clip-h265-640x360-6s.mkv in strDir.
    const QString strPath =
        QString("%1/clip-%2-%3x%4-%5s.mkv").arg(strDir, strCodec).arg(nWidth).arg(nHeight).arg(nSeconds);
    if (QFileInfo::exists(strPath))
        return strPath;
    // Any codec other than h265 gets libx264.
    const QString strEncoder = strCodec == "h265" ? "libx265" : "libx264";
    QStringList args;
    // -g 25 at rate 25 gives one key frame a second; -bf 0 leaves out B-frames.
    args << "-hide_banner"
         << "-loglevel"
         << "error"
         << "-y"
         << "-f"
         << "lavfi"
         << "-i" << QString("testsrc2=size=%1x%2:rate=25").arg(nWidth).arg(nHeight) << "-t" << QString::number(nSeconds)
         << "-c:v" << strEncoder << "-g"
         << "25"
         << "-bf"
         << "0"
         << "-pix_fmt"
         << "yuv420p";
    if (strCodec == "h265")
        args << "-x265-params"
             << "log-level=error";
    else
        args << "-preset"
             << "veryfast";
    args << strPath;
    QString strOutput;
    if (Run("ffmpeg", args, &strOutput) != 0) {
        if (pError != nullptr)
            *pError = strOutput;
        return QString();
    }
    return strPath;
}

QList<int> CTestMedia::PacketSizes(const QString& strPath)
{
    QString strOutput;
    QList<int> sizes;
    if (Run("ffprobe",
            {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size", "-of", "csv=p=0", strPath},
            &strOutput)
        != 0)
        return sizes;
    // csv=p=0 prints one size per line; empty lines are skipped, and a line that is not a number
    // counts as 0.
    for (const QString& strLine : strOutput.split('\n', Qt::SkipEmptyParts))
        sizes << strLine.trimmed().toInt();
    return sizes;
}

} // namespace RtspTest
