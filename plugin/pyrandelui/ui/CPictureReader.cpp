/*
 * Decodes picture bytes under fixed bounds: ReadFile loads at most kMaxFileBytes, and Decode reads
 * only the header's claimed size and refuses anything over kMaxSide or kMaxPixels before
 * QImageReader decodes straight to the target size. Every function is static and shares no state.
 */
#include "ui/CPictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace PyrandelUI {

CPictureReader::Result CPictureReader::ReadFile(const QString& strPath, QByteArray& bytes)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return Read_NoFile;
    // Checked before reading, so an oversized file costs no memory; an empty file comes back as
    // Read_Undecodable below.
    if (file.size() > kMaxFileBytes)
        return Read_TooLarge;
    bytes = file.read(kMaxFileBytes);
    return bytes.isEmpty() ? Read_Undecodable : Read_Ok;
}

QSize CPictureReader::HeaderSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

CPictureReader::Result CPictureReader::Decode(const QByteArray& bytes, const QSize& sizeTarget, Fit fit, QImage& image,
                                              QSize* pSourceSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the header is read here. A reader that cannot tell the size before decoding would decode blind.
    const QSize sizeSource = reader.size();
    if (pSourceSize)
        *pSourceSize = sizeSource;
    if (!sizeSource.isValid() || sizeSource.isEmpty())
        return Read_Undecodable;
    // Either side over 16384 or more than 64 Mpx in all is refused: 16384 x 16384 passes the side
    // test but holds 268435456 pixels, four times kMaxPixels.
    if (sizeSource.width() > kMaxSide || sizeSource.height() > kMaxSide
        || static_cast<qint64>(sizeSource.width()) * sizeSource.height() > kMaxPixels)
        return Read_TooLarge;

    if (sizeTarget.isValid() && !sizeTarget.isEmpty()) {
        // Keeping the aspect ratio, a 10000 x 10 picture fitted into 100 x 100 scales to 100 x 0;
        // the expansion below makes that 100 x 1.
        const QSize sizeScaled = fit == Fit_Stretch ? sizeTarget : sizeSource.scaled(sizeTarget, Qt::KeepAspectRatio);
        if (sizeScaled != sizeSource)
            reader.setScaledSize(sizeScaled.expandedTo(QSize(1, 1)));
    }
    image = reader.read();
    return image.isNull() ? Read_Undecodable : Read_Ok;
}

const char* CPictureReader::Describe(Result nResult)
{
    switch (nResult) {
    case Read_Ok: return "read";
    case Read_NoFile: return "cannot open the file";
    case Read_Undecodable: return "not a picture that can be decoded";
    case Read_TooLarge: return "picture too large";
    }
    return "unknown";
}

} // namespace PyrandelUI
