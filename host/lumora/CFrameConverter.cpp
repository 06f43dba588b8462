/*
 * Clones the frame as a new reference and narrows it to the clipped region through libavutil's
 * crop fields. It picks the output size with OutputSize and scales and converts in one libswscale
 * call into a padded buffer that the returned QImage owns. The scaler context is reused across
 * calls through sws_getCachedContext.
 */
#include "lumora/CFrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace Lumora {

namespace {

constexpr int kLineAlign = 64;

} // namespace

CFrameConverter::CFrameConverter() = default;

CFrameConverter::~CFrameConverter()
{
    sws_freeContext(m_pScaler);
}

QSize CFrameConverter::OutputSize(const QSize& sourceSize, const QSize& target)
{
    if (!target.isValid() || target.isEmpty())
        return sourceSize;
    // Expanding keeps the aspect and covers the target: 1920x1080 to 640x480 gives 853x480,
    // smaller both ways, so it is used; a 2000x500 target gives 2000x1125, so the source size
    // stands.
    const QSize scaled = sourceSize.scaled(target, Qt::KeepAspectRatioByExpanding);
    if (scaled.width() < sourceSize.width() && scaled.height() < sourceSize.height() && !scaled.isEmpty())
        return scaled;
    return sourceSize;
}

QImage CFrameConverter::Convert(const AVFrame* pFrame, const QRect& rcRegion, const QSize& target)
{
    if (pFrame == nullptr || pFrame->width <= 0 || pFrame->height <= 0 || pFrame->format < 0)
        return QImage();
    const QRect rcPicture(0, 0, pFrame->width, pFrame->height);
    // A null region, or one that misses the picture, falls back to the whole picture.
    QRect rcClip = rcRegion.isNull() ? QRect() : (rcRegion & rcPicture);
    if (rcClip.isEmpty())
        rcClip = rcPicture;

    // A cropped reference of the same buffers: the region's planes start inside the picture's.
    AVFrame* pSource = av_frame_clone(pFrame);
    if (pSource == nullptr)
        return QImage();
    if (rcClip != rcPicture) {
        pSource->crop_left = static_cast<size_t>(rcClip.left());
        pSource->crop_top = static_cast<size_t>(rcClip.top());
        // QRect::right() is the last column, not one past it: in a 1920-wide picture, a clip at x
        // 100 and width 800 has right() 899 and drops 1020 columns.
        pSource->crop_right = static_cast<size_t>(pFrame->width - rcClip.right() - 1);
        pSource->crop_bottom = static_cast<size_t>(pFrame->height - rcClip.bottom() - 1);
        if (av_frame_apply_cropping(pSource, AV_FRAME_CROP_UNALIGNED) < 0) {
            av_frame_free(&pSource);
            return QImage();
        }
    }
    const QSize outSize = OutputSize(QSize(pSource->width, pSource->height), target);
    // The context is rebuilt only when sizes or format change; a null result leaves pBuffer null
    // and so the image null.
    m_pScaler = sws_getCachedContext(m_pScaler, pSource->width, pSource->height,
                                     static_cast<AVPixelFormat>(pSource->format), outSize.width(), outSize.height(),
                                     AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    QImage image;
    // The scaler's vector code writes whole blocks: each line gets room up to an aligned stride, and a
    // spare line; the image keeps the buffer and frees it when its last copy goes.
    const int nStride = (outSize.width() * 4 + kLineAlign - 1) / kLineAlign * kLineAlign;
    uint8_t* pBuffer = m_pScaler == nullptr
                           ? nullptr
                           : static_cast<uint8_t*>(
                               av_malloc(static_cast<size_t>(nStride) * static_cast<size_t>(outSize.height() + 1)));
    if (pBuffer != nullptr) {
        uint8_t* aDest[4] = {pBuffer, nullptr, nullptr, nullptr};
        const int aDestStride[4] = {nStride, 0, 0, 0};
        if (sws_scale(m_pScaler, pSource->data, pSource->linesize, 0, pSource->height, aDest, aDestStride) > 0)
            image = QImage(pBuffer, outSize.width(), outSize.height(), nStride, QImage::Format_RGB32, &av_free,
                           pBuffer);
        else
            av_free(pBuffer);
    }
    // The clone is released on every path that reaches here; the image holds only its own buffer.
    av_frame_free(&pSource);
    return image;
}

} // namespace Lumora
