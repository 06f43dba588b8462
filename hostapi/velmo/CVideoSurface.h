#pragma once
#include <functional>
#include <memory>

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "velmo/NativeHandle.h"

namespace Velmo {

class CFrameSink;
class CSurfaceDC;

// The drawing surface of a grid cell, and the widget its native handle names. It paints, bottom to top:
// black; the newest frame a player handed over (scaled to the surface by the scale mode, showing only the
// display region when one is set) or, when a cover picture is set, that picture instead; the overlay
// callback; the cell text, centred.
// Threads: SetFrame, SetDisplayRegion and ClearFrame may be called from any thread while the surface
// exists (the frame is stored under a lock and one queued repaint is requested); a player that may outlive
// the surface keeps the sink (GetFrameSink) instead, which is safe at any time. Everything else is
// GUI-thread only.
// A player paints into a cell given its native handle so: CVideoSurface::FromHandle(hWnd)->GetFrameSink()
// on the GUI thread when it opens, then sink->SetFrame(image) for each decoded picture from its own thread.
class CVideoSurface : public QWidget
{
    Q_OBJECT
public:
    // Scale modes (the grid's cell scale): the picture fills the surface, or keeps its own aspect ratio, or
    // is shown at 4:3 or 16:9 (centred, black bars).
    enum EScale
    {
        ScaleFill = 0,
        ScaleOriginal = 1,
        Scale4To3 = 2,
        Scale16To9 = 3,
        ScaleFisheye = -1
    };
    // Cover picture modes: stretched over the surface, fitted with its aspect ratio, or centred at its own
    // size (scaled down when larger). An empty picture in mode CoverCentre shows the default picture.
    enum ECover
    {
        CoverStretch = 0,
        CoverFit = 1,
        CoverCentre = 2
    };

    explicit CVideoSurface(QWidget* pParent = nullptr);
    ~CVideoSurface() override;

    // The surface a handle names, or null when the handle is not a surface.
    static CVideoSurface* FromHandle(NativeWnd hWnd);
    NativeWnd GetHandle() { return this; }

    // Any thread.
    void SetFrame(const QImage& image);
    void SetDisplayRegion(const QRect& rcRegion);
    void ClearFrame();
    // GUI thread. A player keeps the sink and feeds frames through it from its own thread.
    std::shared_ptr<CFrameSink> GetFrameSink() const { return m_pSink; }

    // GUI thread.
    QImage GetFrame() const;
    bool HasFrame() const;
    QRect GetDisplayRegion() const;
    // Repaints that drew a frame, since construction.
    quint64 GetPaintedFrameCount() const { return m_nPaintedFrames; }
    // The rectangle, in surface pixels, the picture was last painted into.
    QRect GetPictureRect() const;

    // Called with a device context after the picture of every repaint (GUI thread); an empty function
    // removes it.
    using OverlayFn = std::function<void(CSurfaceDC*)>;
    void SetOverlayCallback(OverlayFn fnOverlay);

    // While disabled, new frames are stored but do not repaint the surface (the last picture stays).
    void SetFrameUpdatesEnabled(bool bEnable);
    bool IsFrameUpdatesEnabled() const { return m_bFrameUpdates; }

    void SetScaleMode(int eScale);
    int GetScaleMode() const { return m_eScale; }

    // A picture shown instead of the frames: the rcSource part (0..1 of the picture's width and height) of
    // the pixmap, drawn in mode eMode. A null pixmap in CoverCentre mode is the default picture.
    void SetCoverPixmap(const QPixmap& pixmap, const QRectF& rcSource, int eMode);
    void ClearCover();
    bool HasCover() const { return m_bCover; }
    bool IsDefaultCover() const { return m_bCover && m_pixCover.isNull(); }
    QPixmap GetCoverPixmap() const { return m_pixCover; }
    // The picture shown for an empty cell: the skin's QPlayerWnd/DefaultVideo.png, or a drawn one.
    static QPixmap DefaultPicture();

    void SetText(const QString& strText);
    QString GetText() const { return m_strText; }

    // The busy mark: a ring of dots in the middle of the surface, over the picture, one of them bright;
    // AdvanceBusy moves the bright dot on by one and repaints.
    void SetBusy(bool bBusy);
    bool IsBusy() const { return m_bBusy; }
    void AdvanceBusy();
    int GetBusyStep() const { return m_nBusyStep; }

    // What the surface shows now, as an image of its size (for a paused cell and for tests).
    QImage Grab();

public slots:
    // A player's hand-over on the GUI thread: the newest picture (a null image: the stream stopped, the
    // picture is forgotten). Same effect as SetFrame.
    void OnPresentFrame(const QImage& image);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private slots:
    void OnFrameArrived();

private:
    QRect PictureRect(const QSize& sizePicture) const;
    void PaintCover(QPainter& painter);
    void PaintFrame(QPainter& painter);
    void PaintText(QPainter& painter);
    void PaintBusy(QPainter& painter);

    std::shared_ptr<CFrameSink> m_pSink;
    OverlayFn m_fnOverlay;
    bool m_bFrameUpdates = true;
    int m_eScale = ScaleOriginal;
    bool m_bCover = false;
    QPixmap m_pixCover;
    QRectF m_rcCoverSource;
    int m_eCoverMode = CoverCentre;
    QString m_strText;
    QRect m_rcPicture;
    quint64 m_nPaintedFrames = 0;
    bool m_bBusy = false;
    int m_nBusyStep = 0;
};

} // namespace Velmo
