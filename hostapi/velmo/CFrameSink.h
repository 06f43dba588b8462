#pragma once
#include <QImage>
#include <QMutex>
#include <QRect>

namespace Velmo {

class CVideoSurface;

// The thread-safe entry through which a player hands decoded frames to a cell's drawing surface. A player
// takes it once on the GUI thread (CVideoSurface::GetFrameSink) and may then call it from any thread, even
// after the surface is gone: the surface detaches the sink when it is destroyed and later frames are
// dropped. Frames are coalesced: the surface paints the newest frame at its next repaint, so a slow GUI
// thread never builds a queue of frames.
class CFrameSink
{
public:
    CFrameSink() = default;
    CFrameSink(const CFrameSink&) = delete;
    CFrameSink& operator=(const CFrameSink&) = delete;

    // Any thread. A null image clears the picture. Returns false when the surface is gone.
    bool SetFrame(const QImage& image);
    // Any thread. The part of the picture to show, in picture pixels; an empty rectangle shows it all.
    bool SetDisplayRegion(const QRect& rcRegion);
    // Any thread. Forgets the frame (the surface shows black) and the display region.
    bool Clear();
    // Any thread. Whether the surface still exists.
    bool IsAttached() const;
    // Any thread. Frames handed over so far.
    quint64 GetFrameCount() const;

    // Any thread. The newest frame and display region (the surface reads them when it paints).
    void GetPicture(QImage& image, QRect& rcRegion) const;
    QRect GetDisplayRegion() const;

private:
    // Asks the surface for one repaint unless one is already pending. Called with the mutex held.
    void RequestRepaintLocked();

    mutable QMutex m_mutex;
    CVideoSurface* m_pSurface = nullptr;
    QImage m_image;
    QRect m_rcRegion;
    quint64 m_nFrameCount = 0;
    bool m_bRepaintPending = false;

    friend class CVideoSurface; // attaches itself, detaches when destroyed, ends the pending repaint
};

} // namespace Velmo
