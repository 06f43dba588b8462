/*
 * Decodes one JPEG picture of a stream into a QImage cropped to a display region and shrunk toward
 * a target size. ProbeSize first walks the JPEG marker segments to read the frame header's
 * declared size, so empty or oversized pictures are refused before Qt allocates anything. Decode
 * then gives QImageReader a clip rectangle and a scaled size, so the work shrinks with the region
 * and the surface.
 */
#include "lumora/CJpegFrameDecoder.h"

#include <climits>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace Lumora {

namespace {

int BigEndian16(const unsigned char* p)
{
    // Reads a 16-bit big-endian value, the byte order of JPEG segment lengths and dimensions.
    return (p[0] << 8) | p[1];
}

bool IsFrameHeader(unsigned char cMarker)
{
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return cMarker >= 0xC0 && cMarker <= 0xCF && cMarker != 0xC4 && cMarker != 0xC8 && cMarker != 0xCC;
}

bool IsStandalone(unsigned char cMarker)
{
    // Markers with no length field after them: TEM, the restart markers, and SOI.
    return cMarker == 0x01 || (cMarker >= 0xD0 && cMarker <= 0xD8);
}

} // namespace

bool CJpegFrameDecoder::ProbeSize(const char* pData, size_t nSize, QSize& size)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pData);
    // The data must open with the SOI marker FF D8.
    if (nSize < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    size_t i = 2;
    while (i < nSize) {
        if (p[i] != 0xFF)
            return false;
        // Runs of FF are fill bytes before a marker code and are all skipped.
        while (i < nSize && p[i] == 0xFF)
            ++i;
        if (i >= nSize)
            return false;
        const unsigned char cMarker = p[i++];
        if (IsStandalone(cMarker))
            continue;
        // Reaching start-of-scan or end-of-image first means no size can be read. So does a marker
        // whose length bytes would run past the end.
        if (cMarker == 0xD9 || cMarker == 0xDA || i + 2 > nSize)
            return false; // the picture data starts (or ends) before any frame header
        // The length counts its own two bytes, so a value below 2 cannot describe a segment.
        const size_t nLength = static_cast<size_t>(BigEndian16(p + i));
        if (nLength < 2)
            return false;
        if (IsFrameHeader(cMarker)) {
            if (nLength < 7 || i + 7 > nSize)
                return false;
            // The frame header holds its length (2 bytes) and precision (1), then the height and
            // width, hence offsets 3 and 5 and the need for 7 bytes.
            size = QSize(BigEndian16(p + i + 5), BigEndian16(p + i + 3));
            return true;
        }
        // Jumps past the whole segment, length bytes included, to the next marker's FF.
        i += nLength;
    }
    return false;
}

CJpegFrameDecoder::Result CJpegFrameDecoder::Decode(const char* pData, size_t nSize, const QRect& rcRegion,
                                                    const QSize& target, Frame& frame)
{
    if (nSize == 0)
        return Result_Empty;
    QSize declared;
    if (!ProbeSize(pData, nSize, declared))
        return Result_Undecodable;
    if (declared.width() == 0 || declared.height() == 0)
        return Result_Empty;
    // Both sides and the total pixel count are bounded. The product is taken in long long so 16384
    // × 16384 cannot overflow.
    if (declared.width() > kMaxSide || declared.height() > kMaxSide
        || static_cast<long long>(declared.width()) * declared.height() > kMaxPixels)
        return Result_Undecodable;
    if (nSize > static_cast<size_t>(INT_MAX))
        return Result_Undecodable;

    // fromRawData does not copy, so pData must stay valid until read returns. The int conversion
    // is why sizes above INT_MAX were refused.
    QByteArray bytes = QByteArray::fromRawData(pData, static_cast<int>(nSize));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize pictureSize = reader.size();
    if (!pictureSize.isValid() || pictureSize.isEmpty())
        return Result_Undecodable;

    const QRect rcPicture(QPoint(0, 0), pictureSize);
    QRect rcClip = rcRegion.isNull() ? QRect() : (rcRegion & rcPicture);
    // A region equal to the whole picture, or empty after cutting, is treated as no clip.
    if (rcClip.isEmpty() || rcClip == rcPicture)
        rcClip = QRect();
    const QSize sourceSize = rcClip.isNull() ? pictureSize : rcClip.size();
    if (!rcClip.isNull())
        reader.setClipRect(rcClip);
    // Down to the smallest size that still covers the surface, with the picture's own aspect ratio (the
    // surface may keep it, or stretch); never up: the surface scales a smaller picture when it paints.
    if (target.isValid() && !target.isEmpty()) {
        const QSize scaled = sourceSize.scaled(target, Qt::KeepAspectRatioByExpanding);
        // Scaling applies only when both sides shrink. Example: 1920×1080 toward 640×480 expands
        // to 853×480, which is used; a 320×240 source toward that target is left as is.
        if (scaled.width() < sourceSize.width() && scaled.height() < sourceSize.height() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Result_Undecodable;
    frame.image = image;
    frame.pictureSize = pictureSize;
    return Result_Picture;
}

} // namespace Lumora
