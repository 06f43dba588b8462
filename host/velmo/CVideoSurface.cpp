/*
 * Paints one video cell. It draws either the latest frame held by a CFrameSink shared with player
 * threads, or a cover picture. On top go an optional overlay drawn through a CSurfaceDC, then a
 * busy ring, then a caption. Frames enter the sink through SetFrame or OnPresentFrame.
 * OnFrameArrived resets the sink's repaint flag and schedules a repaint unless frame updates are
 * paused. Each paint records in m_rcPicture where the picture landed; GetPictureRect and the
 * caption layout read it.
 */
#include "velmo/CVideoSurface.h"

#include <cmath>

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include "velmo/CFrameSink.h"
#include "velmo/CSurfaceDC.h"
#include "velmo/VelmoSkin.h"

namespace Velmo {

namespace {

const int kBusyDots = 10;

// The largest rectangle of the given aspect ratio centred in rcArea.
QRect FitAspect(const QRect& rcArea, const QSizeF& sizeAspect)
{
    // A non-positive aspect or an empty area returns the area unchanged, which stretches the
    // picture. For a 400x300 area at 16:9, the fit is 400x225 with its top at y 37.
    if (sizeAspect.width() <= 0 || sizeAspect.height() <= 0 || rcArea.isEmpty())
        return rcArea;
    const QSize sizeFit = sizeAspect.scaled(rcArea.size(), Qt::KeepAspectRatio).toSize();
    QRect rc(QPoint(0, 0), sizeFit);
    rc.moveCenter(rcArea.center());
    return rc;
}

// A picture for empty cells when the skin has none: a dim camera outline on transparent ground.
QPixmap DrawDefaultPicture()
{
    // A fixed 96x64 picture, sized to its camera outline.
    QPixmap pixmap(96, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(90, 96, 104), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(8, 14, 56, 38), 6, 6);
    QPainterPath lens;
    lens.moveTo(64, 26);
    lens.lineTo(88, 16);
    lens.lineTo(88, 50);
    lens.lineTo(64, 40);
    painter.drawPath(lens);
    painter.drawEllipse(QPointF(36, 33), 9, 9);
    return pixmap;
}

} // namespace

CVideoSurface::CVideoSurface(QWidget* pParent)
    : QWidget(pParent)
    , m_pSink(std::make_shared<CFrameSink>())
{
    // paintEvent fills the whole rect with black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The grid handles the mouse for all cells; a surface only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The surface registers under the sink's mutex because player threads reach it through the
    // sink.
    QMutexLocker locker(&m_pSink->m_mutex);
    m_pSink->m_pSurface = this;
}

CVideoSurface::~CVideoSurface()
{
    // After this, a player thread that still holds the sink only drops its frames.
    QMutexLocker locker(&m_pSink->m_mutex);
    m_pSink->m_pSurface = nullptr;
    m_pSink->m_bRepaintPending = false;
}

CVideoSurface* CVideoSurface::FromHandle(NativeWnd hWnd)
{
    // Yields null when the handle is null or is not a CVideoSurface.
    return qobject_cast<CVideoSurface*>(hWnd);
}

void CVideoSurface::SetFrame(const QImage& image)
{
    m_pSink->SetFrame(image);
}

void CVideoSurface::OnPresentFrame(const QImage& image)
{
    m_pSink->SetFrame(image);
}

void CVideoSurface::SetDisplayRegion(const QRect& rcRegion)
{
    m_pSink->SetDisplayRegion(rcRegion);
}

void CVideoSurface::ClearFrame()
{
    m_pSink->Clear();
}

QImage CVideoSurface::GetFrame() const
{
    QImage image;
    QRect rcRegion;
    // Only the image is returned; the display region is read and dropped.
    m_pSink->GetPicture(image, rcRegion);
    return image;
}

bool CVideoSurface::HasFrame() const
{
    // True whenever the sink holds an image, even while a cover hides it.
    return !GetFrame().isNull();
}

QRect CVideoSurface::GetDisplayRegion() const
{
    return m_pSink->GetDisplayRegion();
}

QRect CVideoSurface::GetPictureRect() const
{
    // Reflects the last paint only; it is empty before the first paint and when nothing drew.
    return m_rcPicture;
}

void CVideoSurface::SetOverlayCallback(OverlayFn fnOverlay)
{
    m_fnOverlay = std::move(fnOverlay);
    update();
}

void CVideoSurface::SetFrameUpdatesEnabled(bool bEnable)
{
    if (m_bFrameUpdates == bEnable)
        return;
    m_bFrameUpdates = bEnable;
    // Resuming repaints at once to show frames that arrived while paused; pausing keeps the last
    // painted frame on screen.
    if (bEnable)
        update();
}

void CVideoSurface::SetScaleMode(int eScale)
{
    m_eScale = eScale;
    update();
}

// rcSource is given in fractions of the pixmap (0 to 1). The cover replaces frames until
// ClearCover.
void CVideoSurface::SetCoverPixmap(const QPixmap& pixmap, const QRectF& rcSource, int eMode)
{
    m_bCover = true;
    m_pixCover = pixmap;
    m_rcCoverSource = rcSource;
    m_eCoverMode = eMode;
    update();
}

void CVideoSurface::ClearCover()
{
    m_bCover = false;
    m_pixCover = QPixmap();
    update();
}

QPixmap CVideoSurface::DefaultPicture()
{
    // The picture is made once per process; a skin file that appears later is not picked up.
    static const QPixmap s_pixmap = [] {
        QPixmap pixmap;
        const QString strPath = GetSkinPath("QPlayerWnd", "DefaultVideo.png");
        if (QFile::exists(strPath) && pixmap.load(strPath))
            return pixmap;
        return DrawDefaultPicture();
    }();
    return s_pixmap;
}

void CVideoSurface::SetText(const QString& strText)
{
    if (m_strText == strText)
        return;
    m_strText = strText;
    update();
}

QImage CVideoSurface::Grab()
{
    // grab renders through paintEvent, so the result holds cover, overlay, busy ring and caption
    // too.
    return grab().toImage();
}

void CVideoSurface::OnFrameArrived()
{
    {
        QMutexLocker locker(&m_pSink->m_mutex);
        // The flag is reset under the sink's mutex, the lock player threads also take.
        m_pSink->m_bRepaintPending = false;
    }
    if (m_bFrameUpdates)
        update();
}

QRect CVideoSurface::PictureRect(const QSize& sizePicture) const
{
    switch (m_eScale) {
    // ScaleOriginal keeps the source's own shape; any mode not listed stretches to the whole
    // widget.
    case ScaleOriginal: return FitAspect(rect(), sizePicture);
    case Scale4To3: return FitAspect(rect(), QSizeF(4, 3));
    case Scale16To9: return FitAspect(rect(), QSizeF(16, 9));
    default: return rect();
    }
}

void CVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Reset on every paint, so a paint that draws no picture leaves it empty.
    m_rcPicture = QRect();
    if (m_bCover)
        PaintCover(painter);
    else
        PaintFrame(painter);
    if (m_fnOverlay) {
        // The DC wraps this paint's painter and lives only for this call. The overlay sits above
        // the picture and below the busy ring and caption.
        CSurfaceDC dc(&painter, size());
        m_fnOverlay(&dc);
    }
    if (m_bBusy)
        PaintBusy(painter);
    PaintText(painter);
}

void CVideoSurface::SetBusy(bool bBusy)
{
    if (bBusy == m_bBusy)
        return;
    m_bBusy = bBusy;
    m_nBusyStep = 0;
    update();
}

void CVideoSurface::AdvanceBusy()
{
    if (!m_bBusy)
        return;
    m_nBusyStep = (m_nBusyStep + 1) % kBusyDots;
    update();
}

void CVideoSurface::PaintBusy(QPainter& painter)
{
    // Sized to the cell (a small cell gets a small ring), never larger than needed.
    const int nRadius = qBound(6, qMin(width(), height()) / 10, 22);
    const qreal dDot = qMax(2.0, nRadius / 4.0);
    QPointF ptCentre = QRectF(rect()).center();
    // A centred text stays readable: the ring goes above it.
    if (!m_strText.isEmpty())
        ptCentre.ry() -= nRadius + fontMetrics().height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kBusyDots; ++i) {
        // The bright dot leads; those behind it fade.
        const int nBehind = (m_nBusyStep - i + kBusyDots) % kBusyDots;
        const int nAlpha = qMax(50, 255 - nBehind * 26);
        painter.setBrush(QColor(235, 235, 235, nAlpha));
        // Starting at -π/2 puts dot 0 at the top; with y pointing down, rising i runs clockwise.
        const qreal dAngle = 2 * M_PI * i / kBusyDots - M_PI / 2;
        const QPointF ptDot(ptCentre.x() + nRadius * std::cos(dAngle), ptCentre.y() + nRadius * std::sin(dAngle));
        painter.drawEllipse(ptDot, dDot, dDot);
    }
    painter.restore();
}

void CVideoSurface::PaintCover(QPainter& painter)
{
    // A cover without its own pixmap shows the default picture.
    const QPixmap pixmap = m_pixCover.isNull() ? DefaultPicture() : m_pixCover;
    if (pixmap.isNull())
        return;
    // Fractions of the picture; an empty or out-of-range part shows it all.
    QRectF rcFraction = m_rcCoverSource.intersected(QRectF(0, 0, 1, 1));
    if (rcFraction.isEmpty())
        rcFraction = QRectF(0, 0, 1, 1);
    // The fraction (0.5, 0, 0.5, 1) of a 200x100 pixmap gives the source (100, 0, 100, 100).
    const QRectF rcSource(rcFraction.x() * pixmap.width(), rcFraction.y() * pixmap.height(),
                          rcFraction.width() * pixmap.width(), rcFraction.height() * pixmap.height());
    QRect rcTarget = rect();
    // CoverFit wins even for the default picture. Centre mode and the default picture keep their
    // natural size and shrink only to fit: 96x64 in an 80x40 cell becomes 60x40. Any other mode
    // stretches to the whole widget.
    if (m_eCoverMode == CoverFit) {
        rcTarget = FitAspect(rect(), rcSource.size());
    } else if (m_eCoverMode == CoverCentre || m_pixCover.isNull()) {
        QSize sizeTarget = rcSource.size().toSize();
        if (sizeTarget.width() > width() || sizeTarget.height() > height())
            sizeTarget.scale(size(), Qt::KeepAspectRatio);
        rcTarget = QRect(QPoint(0, 0), sizeTarget);
        rcTarget.moveCenter(rect().center());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(rcTarget), pixmap, rcSource);
    m_rcPicture = rcTarget;
}

void CVideoSurface::PaintFrame(QPainter& painter)
{
    QImage image;
    QRect rcRegion;
    m_pSink->GetPicture(image, rcRegion);
    if (image.isNull())
        return;
    // A region counts only where it overlaps the image. In 1920x1080, (960, 0, 1920, 1080) is cut
    // to (960, 0, 960, 1080); no overlap shows the whole image.
    QRect rcSource = image.rect();
    if (!rcRegion.isEmpty()) {
        const QRect rcPart = rcRegion.intersected(image.rect());
        if (!rcPart.isEmpty())
            rcSource = rcPart;
    }
    m_rcPicture = PictureRect(rcSource.size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(m_rcPicture, image, rcSource);
    ++m_nPaintedFrames;
}

void CVideoSurface::PaintText(QPainter& painter)
{
    if (m_strText.isEmpty())
        return;
    QRect rcText = rect().adjusted(6, 6, -6, -6);
    int nFlags = Qt::AlignCenter | Qt::TextWordWrap;
    // Over the default picture (a camera drawn in the middle) the text goes below it, not across it.
    const bool bDefaultPicture = m_bCover && m_pixCover.isNull() && !m_rcPicture.isEmpty();
    // The text drops below the camera only if at least one line fits there; otherwise it stays
    // centred across the cell.
    if (bDefaultPicture && m_rcPicture.bottom() + 8 + fontMetrics().height() <= rcText.bottom()) {
        rcText.setTop(m_rcPicture.bottom() + 8);
        nFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    }
    // A dark offset copy keeps the text readable over any picture.
    painter.setPen(QColor(0, 0, 0, 200));
    // The shadow is drawn first, one pixel down and right, so the light text lands on top.
    painter.drawText(rcText.translated(1, 1), nFlags, m_strText);
    painter.setPen(QColor(235, 235, 235));
    painter.drawText(rcText, nFlags, m_strText);
}

} // namespace Velmo
