#include "velmo/CFrameSink.h"

#include <QMetaObject>

#include "velmo/CVideoSurface.h"

namespace Velmo {

bool CFrameSink::SetFrame(const QImage& image)
{
    QMutexLocker locker(&m_mutex);
    if (!m_pSurface)
        return false;
    m_image = image;
    ++m_nFrameCount;
    RequestRepaintLocked();
    return true;
}

bool CFrameSink::SetDisplayRegion(const QRect& rcRegion)
{
    QMutexLocker locker(&m_mutex);
    if (!m_pSurface)
        return false;
    m_rcRegion = rcRegion;
    RequestRepaintLocked();
    return true;
}

bool CFrameSink::Clear()
{
    QMutexLocker locker(&m_mutex);
    if (!m_pSurface)
        return false;
    m_image = QImage();
    m_rcRegion = QRect();
    RequestRepaintLocked();
    return true;
}

bool CFrameSink::IsAttached() const
{
    QMutexLocker locker(&m_mutex);
    return m_pSurface != nullptr;
}

quint64 CFrameSink::GetFrameCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_nFrameCount;
}

void CFrameSink::GetPicture(QImage& image, QRect& rcRegion) const
{
    QMutexLocker locker(&m_mutex);
    image = m_image;
    rcRegion = m_rcRegion;
}

QRect CFrameSink::GetDisplayRegion() const
{
    QMutexLocker locker(&m_mutex);
    return m_rcRegion;
}

void CFrameSink::RequestRepaintLocked()
{
    // One queued call at a time: frames that arrive before the GUI thread ran it only replace the image.
    // The surface cannot be destroyed meanwhile: it detaches under this same mutex, and Qt drops the
    // posted call together with the object.
    if (m_bRepaintPending)
        return;
    m_bRepaintPending = true;
    QMetaObject::invokeMethod(m_pSurface, "OnFrameArrived", Qt::QueuedConnection);
}

} // namespace Velmo
