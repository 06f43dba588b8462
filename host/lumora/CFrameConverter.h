#pragma once
#include <QImage>
#include <QRect>
#include <QSize>

struct AVFrame;
struct SwsContext;

namespace Lumora {

// Turns decoded pictures into the QImage the presenter paints (RGB32) with libswscale: only the display
// region, and scaled down in the same pass to the smallest size that covers the surface (never up), so
// a small cell converts few pixels. Keeps its scaler between pictures of the same shape. Not
// thread-safe: one thread converts.
class CFrameConverter
{
public:
    CFrameConverter();
    ~CFrameConverter();
    CFrameConverter(const CFrameConverter&) = delete;
    CFrameConverter& operator=(const CFrameConverter&) = delete;

    // rcRegion in picture pixels (null or empty after cutting to the picture: all of it); target: the
    // surface size (invalid or empty: the region's own size). A null image when the frame cannot be
    // converted (no picture, an unknown pixel format, out of memory).
    QImage Convert(const AVFrame* pFrame, const QRect& rcRegion, const QSize& target);

    // The size a region of sourceSize is converted to for a target (the rule of Convert).
    static QSize OutputSize(const QSize& sourceSize, const QSize& target);

private:
    SwsContext* m_pScaler = nullptr;
};

} // namespace Lumora
