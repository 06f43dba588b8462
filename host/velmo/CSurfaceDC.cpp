/*
 * Offers device-context style drawing (pens, a current position, lines and polylines) on top of a
 * QPainter, so an overlay callback can draw on a video surface. CreatePen makes pens on the heap
 * and DeletePen frees them. SelectPen only swaps the pointer the draw calls use. Drawing happens
 * only while the painter is active, but the current position advances either way.
 */
#include "velmo/CSurfaceDC.h"

#include <QPainter>
#include <QPen>

namespace Velmo {

namespace {

// The range of one 8-bit colour channel; CreatePen refuses a pen if any channel falls outside it.
bool IsColourComponent(int nValue)
{
    return nValue >= 0 && nValue <= 255;
}

QPen ToQPen(HPEN_T hPen)
{
    // With no pen selected, lines still draw in black at width 0, which QPainter treats as a
    // one-pixel cosmetic pen.
    if (!hPen)
        return QPen(Qt::black, 0);
    // Round caps and joins, as a device-context pen draws a wide polyline.
    return QPen(hPen->color, hPen->nWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

CSurfaceDC::CSurfaceDC(QPainter* pPainter, const QSize& sizeSurface)
    : m_pPainter(pPainter)
    , m_sizeSurface(sizeSurface)
{
}

HPEN_T CSurfaceDC::CreatePen(int nStyle, int nWidth, int nRed, int nGreen, int nBlue)
{
    // Any other style or width gets a null pen, which draws with the thin black fallback.
    if (nStyle != kPenSolid || nWidth < 0 || nWidth > kMaxPenWidth)
        return nullptr;
    if (!IsColourComponent(nRed) || !IsColourComponent(nGreen) || !IsColourComponent(nBlue))
        return nullptr;
    // The caller owns the pen and frees it with DeletePen, after swapping it out, because the DC
    // keeps the raw pointer.
    return new SurfacePen{QColor(nRed, nGreen, nBlue), nWidth};
}

void CSurfaceDC::DeletePen(HPEN_T hPen)
{
    delete hPen;
}

HPEN_T CSurfaceDC::SelectPen(HPEN_T hPen)
{
    HPEN_T hOld = m_hPen;
    m_hPen = hPen;
    return hOld;
}

QPoint CSurfaceDC::MoveTo(int nX, int nY)
{
    const QPoint ptOld = m_ptCurrent;
    m_ptCurrent = QPoint(nX, nY);
    return ptOld;
}

void CSurfaceDC::LineTo(int nX, int nY)
{
    const QPoint ptEnd(nX, nY);
    if (m_pPainter && m_pPainter->isActive()) {
        // save/restore keeps this pen and the antialiasing hint from leaking into later painting
        // on the same painter.
        m_pPainter->save();
        m_pPainter->setRenderHint(QPainter::Antialiasing, true);
        m_pPainter->setPen(ToQPen(m_hPen));
        m_pPainter->drawLine(m_ptCurrent, ptEnd);
        m_pPainter->restore();
    }
    // The position moves even when nothing was drawn, so a chain of LineTo calls stays consistent.
    m_ptCurrent = ptEnd;
}

void CSurfaceDC::Polyline(const QVector<QPoint>& vecPoint)
{
    // Fewer than two points draw nothing and leave the current position unchanged.
    if (vecPoint.size() < 2)
        return;
    if (m_pPainter && m_pPainter->isActive()) {
        m_pPainter->save();
        m_pPainter->setRenderHint(QPainter::Antialiasing, true);
        m_pPainter->setPen(ToQPen(m_hPen));
        m_pPainter->drawPolyline(vecPoint.constData(), vecPoint.size());
        m_pPainter->restore();
    }
    // The polyline starts at its own first point, not at the current position, and it leaves the
    // position at its last point.
    m_ptCurrent = vecPoint.last();
}

} // namespace Velmo
