#pragma once
#include <cstddef>

#include <QImage>
#include <QRect>
#include <QSize>

namespace Lumora {

// Decodes the JPEG pictures of a stream on the player's thread: only the display region, and at most
// at the size of the surface, so a small cell costs little (libjpeg scales while it decodes).
class CJpegFrameDecoder
{
public:
    enum Result
    {
        Result_Picture,     // image and picture size are set
        Result_Empty,       // no bytes, or a picture that declares a width or height of 0
        Result_Undecodable, // not a JPEG, broken, or larger than the limit
    };

    struct Frame
    {
        QImage image;      // the region, scaled down (aspect kept) to cover the target when larger
        QSize pictureSize; // the whole picture as the stream carries it
    };

    // Pictures beyond this are refused rather than allocated.
    static constexpr int kMaxSide = 16384;
    static constexpr long long kMaxPixels = 64LL * 1024 * 1024;

    // The size a JPEG's frame header declares; false when the bytes hold no frame header.
    static bool ProbeSize(const char* pData, size_t nSize, QSize& size);

    // rcRegion: the part of the picture to show, in picture pixels (null: all of it; cut to the
    // picture; empty after cutting: all of it). target: the surface size (invalid: no scaling); the
    // image is the smallest that covers it with the region's aspect ratio, never larger than the region.
    static Result Decode(const char* pData, size_t nSize, const QRect& rcRegion, const QSize& target, Frame& frame);
};

} // namespace Lumora
