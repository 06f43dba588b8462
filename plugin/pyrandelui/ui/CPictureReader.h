#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace PyrandelUI {

// Decodes alarm pictures for display without ever decoding an unbounded picture: the size is read from the
// header first, a picture larger than the bounds below is refused before any pixel is decoded, and the
// rest is decoded straight to the size it is shown at. Pictures come from the platform, so a header that
// claims 60000 x 60000 must cost nothing. Plain functions of their arguments; any thread.
class CPictureReader
{
public:
    static const int kMaxSide = 16384;              // pixels, either side
    static const qint64 kMaxPixels = 64LL << 20;    // 64 Mpx: a 8K snapshot fits eight times
    static const qint64 kMaxFileBytes = 64LL << 20; // a snapshot file is a few hundred kB

    enum Result
    {
        Read_Ok,
        Read_NoFile,
        Read_Undecodable,
        Read_TooLarge
    };

    // How the decoded picture fills sizeTarget (device pixels): stretched to it exactly, or fitted inside it
    // with its aspect ratio kept. An invalid sizeTarget decodes at the picture's own (bounded) size.
    enum Fit
    {
        Fit_Stretch,
        Fit_KeepAspect
    };

    // Reads the file (at most kMaxFileBytes) into bytes.
    static Result ReadFile(const QString& strPath, QByteArray& bytes);
    // The size the header claims; invalid when the header cannot be read.
    static QSize HeaderSize(const QByteArray& bytes);
    // Decodes bytes into image, scaled to sizeTarget as fit says. pSourceSize receives the size the header
    // claims when it could be read.
    static Result Decode(const QByteArray& bytes, const QSize& sizeTarget, Fit fit, QImage& image,
                         QSize* pSourceSize = nullptr);
    // A short English reason for the log.
    static const char* Describe(Result nResult);
};

} // namespace PyrandelUI
