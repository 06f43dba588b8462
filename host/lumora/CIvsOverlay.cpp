/*
 * Holds one stream's intelligent-video scene between its metadata part and the picture that
 * follows, then draws it. OnMetadataPart parses a part into m_pending. OnPicture promotes it to
 * m_current only when the frame times agree or either is unknown. Paint draws m_current through
 * PaintScene, which maps metadata coordinates into the shown image region with CMetaToImage and
 * puts a label box beside each rule and object. Bad parts and mismatched pictures are counted
 * separately and logged at a reduced rate.
 */
#include "lumora/CIvsOverlay.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "kvl/HostLog.h"

namespace Lumora {

// Colours no thermal palette shows, so the overlay stands out on any picture.
const QColor CIvsOverlay::kRuleColor(0, 200, 255);
const QColor CIvsOverlay::kObjectColor(40, 230, 60);

namespace {

// Maps metadata coordinates (0..kMaxCoord across the picture) to pixels of an image showing a region.
class CMetaToImage
{
public:
    // Composes two steps: metadata to picture pixels (x * picture.width / (kMaxCoord + 1)), then
    // picture pixels to image pixels relative to the shown region. Example: picture 1920 wide,
    // region left 960 and 960 wide, image 960 wide gives scale 1920/8192 ≈ 0.234 and offset -960,
    // so x = 4096 lands at 0.
    CMetaToImage(const QSize& image, const QSize& picture, const QRect& rcRegion)
    {
        QRect rcShown = rcRegion.intersected(QRect(QPoint(0, 0), picture));
        // A region lying wholly outside the picture falls back to the whole picture, which also
        // keeps the divisions below off a zero width or height.
        if (rcShown.isEmpty())
            rcShown = QRect(QPoint(0, 0), picture);
        m_dScaleX = picture.width() / double(CIvsMetadata::kMaxCoord + 1) * image.width() / rcShown.width();
        m_dScaleY = picture.height() / double(CIvsMetadata::kMaxCoord + 1) * image.height() / rcShown.height();
        m_dOffsetX = -rcShown.left() * double(image.width()) / rcShown.width();
        m_dOffsetY = -rcShown.top() * double(image.height()) / rcShown.height();
    }
    QPointF Map(int x, int y) const { return QPointF(x * m_dScaleX + m_dOffsetX, y * m_dScaleY + m_dOffsetY); }

private:
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
};

// Text needs fonts, which only a GUI application has.
bool TextAvailable()
{
    // A plain QCoreApplication, or none at all, fails the cast, so labels are skipped while lines
    // and boxes are still drawn.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void PaintLabel(QPainter& painter, const QPointF& anchor, const QString& strText, const QColor& color,
                const QFont& font)
{
    if (strText.isEmpty() || !TextAvailable())
        return;
    const QFontMetricsF metrics(font);
    // The padding is a quarter of the font's pixel size, at least 1. The box's bottom edge sits on
    // the anchor, so the text appears above the point it names.
    const double dPad = std::max(1.0, font.pixelSize() * 0.25);
    const QRectF box(anchor.x(), anchor.y() - metrics.height() - dPad, metrics.horizontalAdvance(strText) + 2 * dPad,
                     metrics.height() + dPad);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRect(box);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, strText);
}

} // namespace

CIvsOverlay::CIvsOverlay(int nObjectHandle, std::string strChannelId)
    : m_nObjectHandle(nObjectHandle)
    , m_strChannelId(std::move(strChannelId))
{
}

bool CIvsOverlay::OnMetadataPart(const char* pData, size_t nSize)
{
    IvsScene scene;
    size_t nDropped = 0;
    std::string strError;
    // Only Result_NotIvs returns false, leaving the part to the caller; the trailing return only
    // covers a value outside the enum.
    switch (CIvsMetadata::Parse(pData, nSize, scene, nDropped, strError)) {
    case CIvsMetadata::Result_NotIvs: return false;
    case CIvsMetadata::Result_Malformed:
        // The picture that follows gets nothing: what it was meant to show is unknown.
        m_bPending = false;
        LogBad(strError);
        return true;
    case CIvsMetadata::Result_Scene:
        // A scene with elements left out is still kept and drawn. Only the loss is logged.
        if (nDropped > 0)
            LogBad(strError);
        m_pending = std::move(scene);
        m_bPending = true;
        return true;
    }
    return true;
}

void CIvsOverlay::OnPicture(long long nFrameTimeMs)
{
    // Cleared before any early return, so a picture without its own scene never shows the previous
    // picture's overlay.
    m_bCurrent = false;
    if (!m_bPending)
        return;
    m_bPending = false;
    // A frame time of 0 on either side means unknown, and the scene is then accepted without
    // comparison.
    if (m_pending.nFrameTimeMs != 0 && nFrameTimeMs != 0 && m_pending.nFrameTimeMs != nFrameTimeMs) {
        // The post-increment makes the 1st, 501st, 1001st… mismatch log. The logged count already
        // includes the current one.
        if (m_nMismatched++ % kLogEvery == 0)
            HOST_LOG_INFO("preview %d (channel %s): metadata of the picture at %lld came before the picture at "
                          "%lld; not drawn (%zu so far)",
                          m_nObjectHandle, m_strChannelId.c_str(), m_pending.nFrameTimeMs, nFrameTimeMs, m_nMismatched);
        return;
    }
    // The swap avoids copying the vectors. The old scene left in m_pending is inert, because
    // m_bPending is false until the next part overwrites it.
    std::swap(m_current, m_pending);
    m_bCurrent = true;
}

bool CIvsOverlay::Paint(QImage& image, const QSize& pictureSize, const QRect& rcRegion, bool bRules,
                        bool bObjects) const
{
    if (!m_bCurrent)
        return false;
    return PaintScene(image, m_current, pictureSize, rcRegion, bRules, bObjects);
}

bool CIvsOverlay::PaintScene(QImage& image, const IvsScene& scene, const QSize& pictureSize, const QRect& rcRegion,
                             bool bRules, bool bObjects)
{
    const bool bAnyRule = bRules && !scene.vecRule.empty();
    const bool bAnyObject = bObjects && !scene.vecObject.empty();
    // Nothing to draw, or no picture size to map against, returns false with the image untouched.
    if ((!bAnyRule && !bAnyObject) || image.isNull() || pictureSize.isEmpty())
        return false;
    // Grey and indexed pictures (a grey JPEG) cannot carry the overlay's colours: drawn over a colour copy.
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    // The caller's image is replaced by the RGB32 copy, so the coloured overlay stays in the image
    // it gets back.
    case QImage::Format_Grayscale16: image = image.convertToFormat(QImage::Format_RGB32); break;
    default: break;
    }
    const CMetaToImage map(image.size(), pictureSize, rcRegion);
    // Lines and text scale with the image, so a small cell and a full screen look alike.
    const double dLine = std::max(2.0, image.height() / 200.0);
    QFont font;
    if (TextAvailable())
        font.setPixelSize(std::max(9, image.height() / 28));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (TextAvailable())
        painter.setFont(font);
    if (bAnyRule) {
        QColor fill = kRuleColor;
        // Regions get a faint fill, about 16% opaque, under a full-strength outline.
        fill.setAlpha(40);
        for (const IvsRule& rule : scene.vecRule) {
            QPolygonF polygon;
            for (const IvsPoint& pt : rule.vecPoint)
                polygon << map.Map(pt.x, pt.y);
            painter.setPen(QPen(kRuleColor, dLine, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (rule.bRegion) {
                painter.setBrush(fill);
                painter.drawPolygon(polygon);
            } else {
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(polygon);
            }
            // Parsed rules have at least two points, so first() exists. The label is nudged by one
            // line width off the first vertex.
            PaintLabel(painter, polygon.first() + QPointF(dLine, -dLine), QString::fromStdString(rule.strName),
                       kRuleColor, font);
        }
    }
    if (bAnyObject) {
        for (const IvsObject& object : scene.vecObject) {
            // Both corners go through the same mapping, so boxes follow the region crop and the
            // scaling the same way the rules do.
            const QRectF box(map.Map(object.nLeft, object.nTop), map.Map(object.nRight, object.nBottom));
            painter.setPen(QPen(kObjectColor, dLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
            PaintLabel(painter, box.topLeft(), QString::fromStdString(object.strLabel), kObjectColor, font);
        }
    }
    return true;
}

void CIvsOverlay::LogBad(const std::string& strError)
{
    // Same rate as mismatches: the first bad part and every 500th after it.
    if (m_nBad++ % kLogEvery == 0)
        HOST_LOG_ERROR("preview %d (channel %s): bad intelligent-video metadata, nothing of it drawn: %s (%zu so far)",
                       m_nObjectHandle, m_strChannelId.c_str(), strError.c_str(), m_nBad);
}

} // namespace Lumora
