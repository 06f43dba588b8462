/*
 * Runs the ffprobe command-line tool on one media file and turns its JSON output into a
 * ProbeResult. Ffprobe is asked only for the container's format name and duration and for the
 * first stream's codec name and read packet count, which -count_packets makes it compute by
 * reading the whole file. A failure to run leaves only strError set. Otherwise the fields are
 * filled from whatever the JSON holds, and bOk summarises whether the probe produced a usable
 * answer.
 */
#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace PlayerTest {

// What ffprobe (Debian's ffmpeg) reads from a media file: its container, first stream's codec, duration
// and the packets it could read.
struct ProbeResult
{
    // True only when ffprobe exited with code 0 and named a container format.
    bool bOk = false;
    QString strFormat;      // e.g. "matroska,webm"
    QString strCodec;       // e.g. "mjpeg"
    // Taken from the format section, not from the stream.
    double dDuration = 0.0; // seconds; 0 when the file states none
    int nPackets = 0;
    QString strError;
};

inline ProbeResult Ffprobe(const QString& strPath)
{
    ProbeResult result;
    QProcess process;
    process.start("ffprobe", QStringList() << "-v"
                                           << "error"
                                           << "-count_packets"
                                           << "-show_entries"
                                           << "format=format_name,duration:stream=codec_name,nb_read_packets"
                                           << "-of"
                                           << "json" << strPath);
    // Waits up to 120 s. A timeout, a failure to start or a crash returns with only strError set.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.strError = "ffprobe did not run: " + process.errorString();
        return result;
    }
    // With -v error, stderr holds only errors, so it is kept as strError even when the probe
    // succeeds.
    result.strError = QString::fromUtf8(process.readAllStandardError());
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonObject format = root.value("format").toObject();
    const QJsonArray streams = root.value("streams").toArray();
    result.strFormat = format.value("format_name").toString();
    // Ffprobe's JSON writes duration and nb_read_packets as strings, so they go through toString.
    // A missing value converts to 0.
    result.dDuration = format.value("duration").toString().toDouble();
    if (!streams.isEmpty()) {
        // Only the first stream is looked at; later streams are ignored.
        const QJsonObject stream = streams.at(0).toObject();
        result.strCodec = stream.value("codec_name").toString();
        result.nPackets = stream.value("nb_read_packets").toString().toInt();
    }
    result.bOk = process.exitCode() == 0 && !result.strFormat.isEmpty();
    return result;
}

} // namespace PlayerTest
