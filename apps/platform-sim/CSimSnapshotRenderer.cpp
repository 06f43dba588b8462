/*
 * Draws a synthetic thermal snapshot for a scene and encodes it as JPEG. Render paints three
 * layers on one QImage in a fixed order: a seeded background with warm patches, then a person
 * whose head centre PaintPerson passes back, then an overlay that aims its crosshair and label at
 * that point. Every colour comes from Heat, which interpolates the palette, so the background, the
 * figure and the colour bar share one scale.
 */
#include "CSimSnapshotRenderer.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <iostream>
#include <random>

namespace PyrandelSim {

namespace {

// An "iron" palette as thermal cameras show it: cold black-blue to hot white.
struct SStop
{
    double m_dAt;
    QRgb m_rgb;
};
// Stops must rise strictly in m_dAt from 0 to 1: Heat divides by the gap between neighbours, and
// PaintOverlay hands the same values to a gradient as positions.
constexpr SStop kPalette[] = {
    {0.00, 0xff05051a}, {0.20, 0xff2a0a6e}, {0.40, 0xff8c1a8c}, {0.60, 0xffe0402a},
    {0.80, 0xfff5a020}, {0.93, 0xfffff060}, {1.00, 0xffffffff},
};

// Temperatures are mapped onto the palette over this range, so 20 °C is level 0 and 42 °C is level
// 1; the two ends are also printed beside the colour bar.
constexpr double kScaleLowC = 20.0;
constexpr double kScaleHighC = 42.0;

} // namespace

CSimSnapshotRenderer::CSimSnapshotRenderer(QSize size)
    : m_size(size)
{
    // QFontDatabase needs a QGuiApplication; with only a QCoreApplication, or none, m_bText stays
    // false and no text is drawn.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_bText = !QFontDatabase().families().isEmpty();
    if (!m_bText)
        std::cerr << "platform-sim: no fonts; snapshots are drawn without text" << std::endl;
}

// Interpolates each channel linearly between the two stops around dLevel. Example: 0.30 lies
// halfway between the 0.20 and 0.40 stops, so dT = 0.5 and each channel is the mean of those two
// colours.
QColor CSimSnapshotRenderer::Heat(double dLevel)
{
    dLevel = std::clamp(dLevel, 0.0, 1.0);
    for (size_t i = 1; i < std::size(kPalette); ++i) {
        if (dLevel <= kPalette[i].m_dAt) {
            const double dT = (dLevel - kPalette[i - 1].m_dAt) / (kPalette[i].m_dAt - kPalette[i - 1].m_dAt);
            const QColor a(kPalette[i - 1].m_rgb);
            const QColor b(kPalette[i].m_rgb);
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * dT, a.greenF() + (b.greenF() - a.greenF()) * dT,
                                    a.blueF() + (b.blueF() - a.blueF()) * dT);
        }
    }
    return QColor(kPalette[std::size(kPalette) - 1].m_rgb);
}

void CSimSnapshotRenderer::PaintBackground(QPainter& painter, uint32_t nSeed) const
{
    const double dW = m_size.width();
    const double dH = m_size.height();
    QLinearGradient floor(0, 0, 0, dH);
    floor.setColorAt(0.0, Heat(0.10));
    floor.setColorAt(0.6, Heat(0.22));
    floor.setColorAt(1.0, Heat(0.30));
    painter.fillRect(QRectF(0, 0, dW, dH), floor);

    // A few lukewarm patches (lamps, radiators, people further away).
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 6; ++i) {
        const QPointF center(unit(rng) * dW, unit(rng) * dH);
        const double dRadius = (0.05 + unit(rng) * 0.15) * dH;
        QRadialGradient patch(center, dRadius);
        QColor warm = Heat(0.35 + unit(rng) * 0.25);
        patch.setColorAt(0.0, warm);
        // The outer colour is the same heat made fully transparent, so each patch fades into the
        // floor instead of ending in a hard rim.
        warm.setAlpha(0);
        patch.setColorAt(1.0, warm);
        painter.setBrush(patch);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(center, dRadius, dRadius);
    }
}

void CSimSnapshotRenderer::PaintPerson(QPainter& painter, const SScene& scene, QPointF& face) const
{
    const double dW = m_size.width();
    const double dH = m_size.height();
    // Uses its own generator with a different seed from the background's; the head lands between
    // 30% and 70% of the width.
    std::mt19937 rng(scene.m_nSeed ^ 0x9e3779b9u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The second snapshot frames the person closer.
    const double dScale = dH * (scene.m_nIndex > 1 ? 0.16 : 0.10);
    const double dX = dW * (0.3 + unit(rng) * 0.4);
    const double dHeadY = dH * (scene.m_nIndex > 1 ? 0.38 : 0.42);
    // Passed back so that PaintOverlay can put the crosshair and the label on the head centre.
    face = QPointF(dX, dHeadY);

    QPainterPath body;
    body.moveTo(dX - dScale * 1.9, dH);
    body.cubicTo(dX - dScale * 2.0, dHeadY + dScale * 2.0, dX - dScale * 1.2, dHeadY + dScale * 1.4, dX,
                 dHeadY + dScale * 1.35);
    body.cubicTo(dX + dScale * 1.2, dHeadY + dScale * 1.4, dX + dScale * 2.0, dHeadY + dScale * 2.0, dX + dScale * 1.9,
                 dH);
    body.closeSubpath();
    QLinearGradient clothes(0, dHeadY, 0, dH);
    clothes.setColorAt(0.0, Heat(0.68));
    clothes.setColorAt(1.0, Heat(0.50));
    painter.setPen(Qt::NoPen);
    painter.setBrush(clothes);
    painter.drawPath(body);

    painter.setBrush(Heat(0.74));
    painter.drawRect(QRectF(dX - dScale * 0.35, dHeadY + dScale * 0.7, dScale * 0.7, dScale * 0.8));

    // Skin is the hottest surface; a fever makes the face glow nearly white.
    const double dFace = scene.m_bHasTemp
                             ? std::clamp((scene.m_dHighTemp - kScaleLowC) / (kScaleHighC - kScaleLowC), 0.6, 1.0)
                             : 0.85;
    QRadialGradient head(QPointF(dX, dHeadY), dScale);
    head.setColorAt(0.0, Heat(dFace));
    head.setColorAt(0.7, Heat(dFace - 0.08));
    head.setColorAt(1.0, Heat(dFace - 0.2));
    painter.setBrush(head);
    painter.drawEllipse(QPointF(dX, dHeadY), dScale * 0.78, dScale);
}

void CSimSnapshotRenderer::PaintOverlay(QPainter& painter, const SScene& scene, const QPointF& face) const
{
    const double dW = m_size.width();
    const double dH = m_size.height();
    // All overlay sizes scale with the height: at 600 px one unit is 10 px, which gives 3 px lines
    // and a 22 px font.
    const double dUnit = dH / 60.0;

    // Crosshair on the hottest spot.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, std::max(1.0, dUnit * 0.3)));
    painter.drawLine(QPointF(face.x() - dUnit * 2, face.y()), QPointF(face.x() + dUnit * 2, face.y()));
    painter.drawLine(QPointF(face.x(), face.y() - dUnit * 2), QPointF(face.x(), face.y() + dUnit * 2));

    // Colour scale along the right edge.
    const QRectF bar(dW - dUnit * 4, dH * 0.15, dUnit * 1.5, dH * 0.7);
    QLinearGradient scale(bar.bottomLeft(), bar.topLeft());
    for (const auto& stop : kPalette)
        scale.setColorAt(stop.m_dAt, QColor(stop.m_rgb));
    painter.fillRect(bar, scale);

    // Without fonts the crosshair and the colour bar are still drawn; only the labels are skipped.
    if (!m_bText)
        return;
    QFont font;
    font.setPixelSize(std::max(8, static_cast<int>(dUnit * 2.2)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString strLabel = scene.m_bHasTemp ? QString::number(scene.m_dHighTemp, 'f', 1) + QStringLiteral(" °C")
                                              : QStringLiteral("-- °C");
    const QRectF labelBox(face.x() + dUnit * 3, face.y() - dUnit * 5, dUnit * 14, dUnit * 3.5);
    painter.fillRect(labelBox, QColor(0, 0, 0, 150));
    painter.drawText(labelBox, Qt::AlignCenter, strLabel);
    painter.drawText(QRectF(dUnit, dUnit, dW - dUnit * 2, dUnit * 3), Qt::AlignLeft | Qt::AlignVCenter,
                     scene.m_strCaption + QStringLiteral("   ") + scene.m_strTime);
    painter.drawText(QRectF(bar.left() - dUnit * 6, bar.top() - dUnit * 3.5, dUnit * 8, dUnit * 3), Qt::AlignCenter,
                     QString::number(kScaleHighC, 'f', 0));
    painter.drawText(QRectF(bar.left() - dUnit * 6, bar.bottom() + dUnit * 0.5, dUnit * 8, dUnit * 3), Qt::AlignCenter,
                     QString::number(kScaleLowC, 'f', 0));
}

QByteArray CSimSnapshotRenderer::Render(const SScene& scene) const
{
    // The painter sits in its own scope so that painting has ended before the image is encoded.
    QImage image(m_size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPointF face;
        PaintBackground(painter, scene.m_nSeed);
        PaintPerson(painter, scene, face);
        PaintOverlay(painter, scene, face);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // This fails when Qt has no JPEG writer; the empty array returned then is what callers see.
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image)) {
        std::cerr << "platform-sim: cannot encode JPEG: " << writer.errorString().toStdString() << std::endl;
        return QByteArray();
    }
    return jpeg;
}

} // namespace PyrandelSim
