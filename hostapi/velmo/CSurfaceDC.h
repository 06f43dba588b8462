#pragma once
#include <QColor>
#include <QPoint>
#include <QSize>
#include <QVector>

class QPainter;

namespace Velmo {

// A pen of the drawing layer: solid, a colour and a width in pixels.
struct SurfacePen
{
    QColor color;
    int nWidth = 1;
};
using HPEN_T = SurfacePen*;

class CSurfaceDC;
using HDC_T = CSurfaceDC*;

// A tiny device context over a cell's drawing surface, for overlays drawn on top of each painted frame
// (create a pen, select it, move to a point, draw lines to the next ones, restore the old pen, delete the
// new one). Coordinates are the surface's own pixels. A context lives only for the duration of one
// overlay callback (CVideoSurface::SetOverlayCallback), on the GUI thread.
class CSurfaceDC
{
public:
    static const int kPenSolid = 0;
    static const int kMaxPenWidth = 64;

    // The painter must be active on the surface; the context does not own it.
    CSurfaceDC(QPainter* pPainter, const QSize& sizeSurface);

    // A new solid pen, or null for another style, a width outside 0..kMaxPenWidth or a colour component
    // outside 0..255. Width 0 draws one pixel wide. The caller deletes it with DeletePen.
    static HPEN_T CreatePen(int nStyle, int nWidth, int nRed, int nGreen, int nBlue);
    static void DeletePen(HPEN_T hPen);

    // Makes hPen the current pen and returns the previous one (null: the default one-pixel black pen).
    // Selecting null restores the default pen.
    HPEN_T SelectPen(HPEN_T hPen);
    HPEN_T GetCurrentPen() const { return m_hPen; }
    // Moves the current position without drawing; returns the previous position.
    QPoint MoveTo(int nX, int nY);
    // Draws from the current position to (nX, nY) with the current pen; the end becomes the position.
    void LineTo(int nX, int nY);
    // Draws the points as one open line (nothing for fewer than two points); the last point becomes the
    // current position.
    void Polyline(const QVector<QPoint>& vecPoint);

    QSize GetSize() const { return m_sizeSurface; }
    QPoint GetCurrentPosition() const { return m_ptCurrent; }

private:
    QPainter* m_pPainter;
    QSize m_sizeSurface;
    HPEN_T m_hPen = nullptr;
    QPoint m_ptCurrent;
};

} // namespace Velmo
