/*
 * Renders icon glyphs into an off-screen ARGB image through one QPainter that stays active from
 * construction until Save. Every drawing method works in a 16 x 16 design grid, which SetGrid maps
 * onto a square region of the image by resetting the painter transform, then translating and
 * scaling. Pen and brush persist on the shared painter between calls, so each method sets the ones
 * it needs before drawing. Glyphs can be stacked by calling several methods in a row, optionally
 * moving the grid between them. Save ends painting and writes the image, so no drawing may follow
 * it.
 */
#include "CGlyphPainter.h"

#include <QPainterPath>

// The premultiplied format is the one QPainter renders into fastest; Save converts it back before
// writing.
CGlyphPainter::CGlyphPainter(int nWidth, int nHeight)
    : m_image(nWidth, nHeight, QImage::Format_ARGB32_Premultiplied)
{
    // The image is cleared before the painter begins, so any area a glyph does not cover stays
    // fully transparent.
    m_image.fill(Qt::transparent);
    m_painter.begin(&m_image);
    m_painter.setRenderHint(QPainter::Antialiasing);
    // The default grid covers a square of the shorter side at the top-left; for a 350 x 200 image
    // each unit is 200 / 16 = 12.5 pixels.
    SetGrid(0, 0, qMin(nWidth, nHeight));
}

CGlyphPainter::~CGlyphPainter()
{
    // Save already ends the painter, so the check avoids ending it a second time.
    if (m_painter.isActive())
        m_painter.end();
}

void CGlyphPainter::SetGrid(qreal x, qreal y, qreal side)
{
    // Resetting first makes grids absolute rather than cumulative, and it also discards any
    // transform set directly through Painter().
    m_painter.resetTransform();
    m_painter.translate(x, y);
    // One grid unit becomes side / 16 pixels, for example 2 pixels when side is 32; pen widths
    // given in grid units scale the same way.
    m_painter.scale(side / 16.0, side / 16.0);
}

bool CGlyphPainter::Save(const QString& strPath)
{
    // The painter must be finished before the image is read, otherwise pending drawing may be
    // missing from the file.
    m_painter.end();
    // Converting to straight ARGB32 stores the colour values without premultiplied alpha; the
    // result is false if the PNG cannot be written.
    return m_image.convertToFormat(QImage::Format_ARGB32).save(strPath, "PNG");
}

// Round caps and joins keep short strokes and polyline corners soft at small sizes; Badge and
// SplitLayout build plain QPens and keep Qt's default cap and join.
QPen CGlyphPainter::Pen(const QColor& color, qreal width) const
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void CGlyphPainter::RoundedBackground(const QColor& top, const QColor& bottom, qreal radius)
{
    // The gradient runs over the full grid height, from top at y = 0 to bottom at y = 16, whatever
    // grid is active.
    QLinearGradient gradient(0, 0, 0, 16);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(gradient);
    // The half-unit inset leaves a 15-unit square centred in the grid.
    m_painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), radius, radius);
}

void CGlyphPainter::Thermometer(const QColor& tube, const QColor& mercury, qreal level)
{
    QPainterPath body;
    // The tube and bulb overlap; simplified() merges them into one outline, so the stroke shows no
    // seam where they meet.
    body.addRoundedRect(QRectF(6.2, 1.2, 3.6, 10.5), 1.8, 1.8);
    body.addEllipse(QPointF(8, 12.4), 2.9, 2.9);
    m_painter.setPen(Pen(tube, 1.1));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(body.simplified());

    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(mercury);
    m_painter.drawEllipse(QPointF(8, 12.4), 1.9, 1.9);
    // level 0 puts the mercury top at 10.5 and level 1 at 3.0; for level 0.65, top = 10.5 - 4.875
    // = 5.625 and the column is 6.775 units tall, reaching down into the filled bulb.
    const qreal top = 10.5 - 7.5 * level;
    m_painter.drawRoundedRect(QRectF(7.25, top, 1.5, 12.4 - top), 0.7, 0.7);

    // Three scale ticks are drawn beside the tube, to its right.
    m_painter.setPen(Pen(tube, 0.8));
    for (qreal y : {3.5, 5.5, 7.5})
        m_painter.drawLine(QPointF(10.6, y), QPointF(11.9, y));
}

void CGlyphPainter::HeatWaves(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.0));
    m_painter.setBrush(Qt::NoBrush);
    for (qreal x : {1.8, 4.0}) {
        QPainterPath wave;
        wave.moveTo(x, 12);
        // Each wave is two cubic segments that swing 1.2 units either side of x, from y = 12 up to
        // y = 1.5.
        wave.cubicTo(x - 1.2, 10, x + 1.2, 8, x, 6);
        wave.cubicTo(x - 1.2, 4, x + 1.2, 3, x, 1.5);
        m_painter.drawPath(wave);
    }
}

void CGlyphPainter::Camera(const QColor& color)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawRoundedRect(QRectF(1.2, 4.5, 9.6, 7), 1.5, 1.5);
    QPolygonF lens;
    // The lens is a trapezoid, narrow where it touches the body and wide at the right edge.
    lens << QPointF(11.3, 6.8) << QPointF(14.8, 4.6) << QPointF(14.8, 11.4) << QPointF(11.3, 9.2);
    m_painter.drawPolygon(lens);
}

void CGlyphPainter::Device(const QColor& color, const QColor& led)
{
    m_painter.setPen(Pen(color, 1.2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(QRectF(1.5, 4, 13, 8), 1.5, 1.5);
    // A short slot line sits on the right half of the box, and the two LED dots sit on the left
    // half.
    m_painter.drawLine(QPointF(9, 8), QPointF(12.5, 8));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(led);
    m_painter.drawEllipse(QPointF(4.2, 8), 1.1, 1.1);
    m_painter.drawEllipse(QPointF(6.7, 8), 1.1, 1.1);
}

// The default width of 1.8 comes from the header; the two diagonals span 4 to 12 on both axes.
void CGlyphPainter::Cross(const QColor& color, qreal width)
{
    m_painter.setPen(Pen(color, width));
    m_painter.drawLine(QPointF(4, 4), QPointF(12, 12));
    m_painter.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void CGlyphPainter::Check(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.8));
    m_painter.setBrush(Qt::NoBrush);
    QPolygonF mark;
    mark << QPointF(3.5, 8.5) << QPointF(6.5, 11.5) << QPointF(12.5, 4.5);
    m_painter.drawPolyline(mark);
}

void CGlyphPainter::InfoCircle(const QColor& circle, const QColor& mark)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(circle);
    m_painter.drawEllipse(QPointF(8, 8), 7.2, 7.2);
    m_painter.setBrush(mark);
    // The dot above and the bar below share the mark colour and form an "i" on the filled circle.
    m_painter.drawEllipse(QPointF(8, 4.6), 1.15, 1.15);
    m_painter.drawRoundedRect(QRectF(7.1, 6.6, 1.8, 6), 0.6, 0.6);
}

void CGlyphPainter::Picture(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.2, 1.2);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPolygonF mountain;
    // The two-peaked mountain and the sun share the frame colour as a solid fill.
    mountain << QPointF(3, 12) << QPointF(6.5, 7) << QPointF(9, 10) << QPointF(10.7, 8.3) << QPointF(13, 12);
    m_painter.drawPolygon(mountain);
    m_painter.drawEllipse(QPointF(11, 5.5), 1.3, 1.3);
}

// The dot is always centred in the grid; only its radius varies.
void CGlyphPainter::Dot(const QColor& color, qreal radius)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawEllipse(QPointF(8, 8), radius, radius);
}

void CGlyphPainter::Badge(const QColor& color)
{
    // The outline colour is fixed in the code rather than taken as a parameter; the badge sits in
    // the lower-right corner at (12.5, 12.5).
    m_painter.setPen(QPen(QColor(30, 33, 38), 0.8));
    m_painter.setBrush(color);
    m_painter.drawEllipse(QPointF(12.5, 12.5), 3.2, 3.2);
}

void CGlyphPainter::PlayTriangle(const QColor& color, qreal cx, qreal cy, qreal size)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPolygonF triangle;
    // The triangle points right, is size tall and 0.9 * size wide; for size 4.5 at (8.6, 8) it
    // spans x 6.8 to 10.85 and y 5.75 to 10.25.
    triangle << QPointF(cx - size * 0.4, cy - size * 0.5) << QPointF(cx + size * 0.5, cy)
             << QPointF(cx - size * 0.4, cy + size * 0.5);
    m_painter.drawPolygon(triangle);
}

void CGlyphPainter::Magnifier(const QColor& color, qreal cx, qreal cy, qreal radius)
{
    m_painter.setPen(Pen(color, 1.8));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(QPointF(cx, cy), radius, radius);
    // The handle starts at d on both axes, that is 0.72 * sqrt(2), about 1.02 radii, from the
    // centre, just on the rim; for radius 4.3 at (6.5, 6.5) it runs from about (9.6, 9.6) to
    // (13.04, 13.04).
    const qreal d = radius * 0.72;
    m_painter.setPen(Pen(color, 2.2));
    m_painter.drawLine(QPointF(cx + d, cy + d), QPointF(cx + d + radius * 0.8, cy + d + radius * 0.8));
}

void CGlyphPainter::Microphone(const QColor& color)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawRoundedRect(QRectF(5.8, 1.2, 4.4, 8.3), 2.2, 2.2);
    m_painter.setPen(Pen(color, 1.3));
    m_painter.setBrush(Qt::NoBrush);
    // drawArc angles are in 1/16 degree: starting at 180 degrees and sweeping 180 draws the lower
    // half, the cradle under the capsule.
    m_painter.drawArc(QRectF(3.6, 3.5, 8.8, 8.5), 180 * 16, 180 * 16);
    m_painter.drawLine(QPointF(8, 12), QPointF(8, 14.3));
    m_painter.drawLine(QPointF(5.5, 14.5), QPointF(10.5, 14.5));
}

void CGlyphPainter::Speaker(const QColor& color, bool bWaves)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPolygonF cone;
    cone << QPointF(1.5, 6) << QPointF(4.5, 6) << QPointF(8.5, 2.5) << QPointF(8.5, 13.5) << QPointF(4.5, 10)
         << QPointF(1.5, 10);
    m_painter.drawPolygon(cone);
    m_painter.setBrush(Qt::NoBrush);
    if (bWaves) {
        m_painter.setPen(Pen(color, 1.2));
        // Both arcs span -60 to +60 degrees, so they open to the right of the cone, one inside the
        // other.
        m_painter.drawArc(QRectF(7, 5, 5, 6), -60 * 16, 120 * 16);
        m_painter.drawArc(QRectF(6.5, 2.5, 8.5, 11), -60 * 16, 120 * 16);
    } else {
        // Without waves a small cross is drawn in place of the sound arcs.
        m_painter.setPen(Pen(color, 1.3));
        m_painter.drawLine(QPointF(10.5, 6), QPointF(14.5, 10));
        m_painter.drawLine(QPointF(14.5, 6), QPointF(10.5, 10));
    }
}

void CGlyphPainter::Lock(const QColor& color, bool bClosed)
{
    m_painter.setPen(Pen(color, 1.5));
    m_painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // An open shackle shifts 3 units right, and its right leg stops at 5.5 instead of 7.5, so it
    // no longer reaches the body.
    const qreal right = bClosed ? 10.6 : 13.6;
    const qreal left = bClosed ? 5.4 : 8.4;
    shackle.moveTo(left, 7.5);
    shackle.lineTo(left, 4.8);
    // QPainterPath::arcTo takes whole degrees, unlike drawArc; sweeping -180 from the left goes
    // clockwise over the top to the right leg.
    shackle.arcTo(QRectF(left, 2, right - left, 5.6), 180, -180);
    shackle.lineTo(right, bClosed ? 7.5 : 5.5);
    m_painter.drawPath(shackle);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    m_painter.drawRoundedRect(QRectF(3.5, 7.2, 9, 7.3), 1.2, 1.2);
}

void CGlyphPainter::Door(const QColor& color, bool bOpen)
{
    m_painter.setPen(Pen(color, 1.2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(3, 1.5, 10, 13));
    m_painter.setBrush(color);
    // The open leaf keeps the frame pen, so it is outlined as well as filled, and it extends past
    // the bottom of the frame to 15.5.
    if (bOpen) {
        QPolygonF leaf;
        leaf << QPointF(3, 1.5) << QPointF(8.5, 3.2) << QPointF(8.5, 15.5) << QPointF(3, 14.5);
        m_painter.drawPolygon(leaf);
    } else {
        // Only the closed branch clears the pen, so the knob is a plain filled dot.
        m_painter.setPen(Qt::NoPen);
        m_painter.drawEllipse(QPointF(10.6, 8.5), 0.9, 0.9);
    }
}

void CGlyphPainter::Share(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.2));
    m_painter.drawLine(QPointF(4, 8), QPointF(12, 3.5));
    m_painter.drawLine(QPointF(4, 8), QPointF(12, 12.5));
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    // The node dots are drawn after the lines so they cover the line ends.
    for (const QPointF& pt : {QPointF(4, 8), QPointF(12, 3.5), QPointF(12, 12.5)})
        m_painter.drawEllipse(pt, 2.1, 2.1);
}

void CGlyphPainter::Upload(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.4));
    m_painter.setBrush(Qt::NoBrush);
    QPolygonF tray;
    tray << QPointF(2, 10) << QPointF(2, 14) << QPointF(14, 14) << QPointF(14, 10);
    m_painter.drawPolyline(tray);
    m_painter.drawLine(QPointF(8, 11), QPointF(8, 2.5));
    QPolygonF head;
    head << QPointF(4.8, 5.7) << QPointF(8, 2.5) << QPointF(11.2, 5.7);
    m_painter.drawPolyline(head);
}

void CGlyphPainter::Replay(const QColor& color)
{
    m_painter.setPen(Pen(color, 1.4));
    m_painter.setBrush(Qt::NoBrush);
    // The arc starts at 100 degrees and sweeps 290, leaving a 70-degree gap near the top; the
    // filled head is then drawn at the upper left.
    m_painter.drawArc(QRectF(2, 2, 12, 12), 100 * 16, 290 * 16);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPolygonF head;
    head << QPointF(3.2, 1.2) << QPointF(7.6, 2.2) << QPointF(4.4, 5.4);
    m_painter.drawPolygon(head);
    // The play symbol inside the ring reuses PlayTriangle and leaves its brush set to the same
    // colour.
    PlayTriangle(color, 8.6, 8, 4.5);
}

void CGlyphPainter::Snapshot(const QColor& color)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPainterPath body;
    body.addRoundedRect(QRectF(1.2, 4.3, 13.6, 9.7), 1.6, 1.6);
    body.addRect(QRectF(5, 2.6, 6, 2.2));
    QPainterPath lens;
    lens.addEllipse(QPointF(8, 9.1), 3.1, 3.1);
    // The lens disc is cut out of the merged body, and a smaller disc is drawn inside the hole,
    // leaving a transparent ring between them.
    m_painter.drawPath(body.simplified().subtracted(lens));
    m_painter.drawEllipse(QPointF(8, 9.1), 1.7, 1.7);
}

void CGlyphPainter::GridCells(const QColor& color, const QColor& highlight)
{
    m_painter.setPen(Qt::NoPen);
    const QRectF cells[] = {QRectF(1.5, 1.5, 6, 6), QRectF(8.5, 1.5, 6, 6), QRectF(1.5, 8.5, 6, 6),
                            QRectF(8.5, 8.5, 6, 6)};
    for (int i = 0; i < 4; ++i) {
        // Only the fourth cell, the bottom-right one, takes the highlight colour.
        m_painter.setBrush(i == 3 ? highlight : color);
        m_painter.drawRoundedRect(cells[i], 1, 1);
    }
}

void CGlyphPainter::Arrow(const QColor& color, qreal angleDegrees)
{
    // save/restore scopes the translate and rotate, so the caller's grid is unchanged afterwards.
    m_painter.save();
    m_painter.translate(8, 8);
    m_painter.rotate(angleDegrees);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(QColor(0, 0, 0, 110));
    // Angle 0 points the arrow up, and positive angles turn it clockwise on screen; the
    // translucent disc behind it rotates with it but looks the same.
    m_painter.drawEllipse(QPointF(0, 0), 7.5, 7.5);
    m_painter.setBrush(color);
    QPolygonF head;
    head << QPointF(0, -5.5) << QPointF(4.5, 0.5) << QPointF(1.6, 0.5) << QPointF(1.6, 4.5) << QPointF(-1.6, 4.5)
         << QPointF(-1.6, 0.5) << QPointF(-4.5, 0.5);
    m_painter.drawPolygon(head);
    m_painter.restore();
}

void CGlyphPainter::Triangle(const QColor& color, qreal angleDegrees)
{
    m_painter.save();
    m_painter.translate(8, 8);
    m_painter.rotate(angleDegrees);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(color);
    QPolygonF triangle;
    // At angle 0 the triangle points right, and at 90 it points down.
    triangle << QPointF(-2.5, -4.5) << QPointF(3.5, 0) << QPointF(-2.5, 4.5);
    m_painter.drawPolygon(triangle);
    m_painter.restore();
}

// Cells are outlined only; an empty list leaves just the main rectangle.
void CGlyphPainter::SplitLayout(const QColor& line, const QColor& fill, const QList<QRectF>& cells, const QRectF& main)
{
    m_painter.setPen(QPen(line, 0.6));
    m_painter.setBrush(Qt::NoBrush);
    for (const QRectF& cell : cells)
        m_painter.drawRect(cell);
    // The main rectangle is filled and also stroked with the same thin line pen used for the
    // cells.
    m_painter.setBrush(fill);
    m_painter.drawRect(main);
}
