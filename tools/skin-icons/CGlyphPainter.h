#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

// Draws simple icon glyphs on a square (or any) picture, in a 16 x 16 design grid scaled to the picture.
class CGlyphPainter
{
public:
    CGlyphPainter(int nWidth, int nHeight);
    ~CGlyphPainter();

    QPainter& Painter() { return m_painter; }
    // Maps the 16-unit grid onto the rectangle (x, y, side) of the picture (default: the whole picture).
    void SetGrid(qreal x, qreal y, qreal side);
    bool Save(const QString& strPath);

    void RoundedBackground(const QColor& top, const QColor& bottom, qreal radius);
    void Thermometer(const QColor& tube, const QColor& mercury, qreal level);
    void HeatWaves(const QColor& color);
    void Camera(const QColor& color);
    void Device(const QColor& color, const QColor& led);
    void Cross(const QColor& color, qreal width = 1.8);
    void Check(const QColor& color);
    void InfoCircle(const QColor& circle, const QColor& mark);
    void Picture(const QColor& color);
    void Dot(const QColor& color, qreal radius);
    void Badge(const QColor& color);
    void PlayTriangle(const QColor& color, qreal cx, qreal cy, qreal size);
    void Magnifier(const QColor& color, qreal cx, qreal cy, qreal radius);
    void Microphone(const QColor& color);
    void Speaker(const QColor& color, bool bWaves);
    void Lock(const QColor& color, bool bClosed);
    void Door(const QColor& color, bool bOpen);
    void Share(const QColor& color);
    void Upload(const QColor& color);
    void Replay(const QColor& color);
    void Snapshot(const QColor& color);
    void GridCells(const QColor& color, const QColor& highlight);
    void Arrow(const QColor& color, qreal angleDegrees);
    void Triangle(const QColor& color, qreal angleDegrees);
    void SplitLayout(const QColor& line, const QColor& fill, const QList<QRectF>& cells, const QRectF& main);

private:
    QPen Pen(const QColor& color, qreal width) const;

    QImage m_image;
    QPainter m_painter;
};
