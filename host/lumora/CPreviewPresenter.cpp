/*
 * Hands pictures from the player's thread to a Qt widget in one of three ways, chosen when the
 * surface is set: a video cell's frame sink is fed directly, a slot is called through a queued
 * hand-over, or the presenter paints the widget itself from its event filter. SetSurface picks the
 * mode and installs the filter, and ReleaseSurface undoes all of it and clears the target size.
 * OfferFrame may run on any thread: under m_mutexFrame it keeps only the newest pending picture
 * and queues at most one DeliverFrame onto the GUI thread, which takes that picture and passes it
 * to Present.
 */
#include "lumora/CPreviewPresenter.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include "lumora/CPreviewStatus.h"
#include "velmo/CFrameSink.h"
#include "velmo/CVideoSurface.h"

namespace Lumora {

CPreviewPresenter::CPreviewPresenter(std::shared_ptr<CPreviewStatus> pStatus)
    : m_pStatus(std::move(pStatus))
{
}

CPreviewPresenter::~CPreviewPresenter()
{
    ReleaseSurface();
}

bool CPreviewPresenter::SetSurface(NativeHandle hWnd)
{
    // Setting the surface that is already held keeps its mode and picture; a null handle skips
    // this and falls through to the release.
    if (hWnd != nullptr && hWnd == m_pSurface.data())
        return true;
    // The old surface is released before the new handle is checked, so a call that returns false
    // leaves no surface at all.
    ReleaseSurface();
    if (hWnd == nullptr)
        return true;
    // A handle is a bare pointer: only a widget that still exists is touched.
    if (!QApplication::allWidgets().contains(hWnd))
        return false;

    m_pSurface = hWnd;
    // A cell that offers a sink gets Mode_CellSurface; a cell without one falls back to painting.
    if (Velmo::CVideoSurface* pCell = Velmo::CVideoSurface::FromHandle(hWnd)) {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        m_pFrameSink = pCell->GetFrameSink();
        m_eMode = m_pFrameSink ? Mode_CellSurface : Mode_Paint;
    } else {
        // The signature is looked up in its normalized form; if it is found the method is kept for
        // Mode_Slot, otherwise the presenter paints.
        const int nMethod = hWnd->metaObject()->indexOfMethod("OnPresentFrame(QImage)");
        m_methodPresent = nMethod >= 0 ? hWnd->metaObject()->method(nMethod) : QMetaMethod();
        m_eMode = nMethod >= 0 ? Mode_Slot : Mode_Paint;
    }
    // The filter brings in the resize events that feed the target size and the paint events of
    // Mode_Paint.
    hWnd->installEventFilter(this);
    m_pStatus->SetTargetSize(hWnd->size());
    return true;
}

void CPreviewPresenter::ReleaseSurface()
{
    // The sink is taken away first, so that no picture of the player's thread lands after the stop.
    std::shared_ptr<Velmo::CFrameSink> pOldSink;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        // Once the sink is moved out under the lock, a later OfferFrame only queues a picture, and
        // Present drops that picture because m_pSurface is null by then.
        pOldSink = std::move(m_pFrameSink);
        m_imgPending = QImage();
    }
    if (!m_pSurface.isNull()) {
        m_pSurface->removeEventFilter(this);
        // m_eMode is still set here, so Present clears the old surface in its own mode, and only
        // if something was shown.
        if (m_bShowing && pOldSink)
            pOldSink->SetFrame(QImage());
        else if (m_bShowing)
            Present(QImage());
    }
    m_pSurface = nullptr;
    m_eMode = Mode_None;
    m_methodPresent = QMetaMethod();
    m_imgPainted = QImage();
    m_bShowing = false;
    m_pStatus->SetTargetSize(QSize());
}

void CPreviewPresenter::ClearPicture()
{
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        m_imgPending = QImage();
    }
    // Present with a null image resets m_bShowing, and in Mode_Paint the filter stops drawing, so
    // the widget paints its own content again.
    if (m_bShowing)
        Present(QImage());
}

void CPreviewPresenter::OfferFrame(const QImage& image)
{
    std::shared_ptr<Velmo::CFrameSink> pFrameSink;
    bool bQueue = false;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        pFrameSink = m_pFrameSink;
        if (!pFrameSink) {
            m_imgPending = image;
            // Only the first offer since the last delivery queues a call: three offers before the
            // GUI thread runs give one DeliverFrame, which shows the third.
            bQueue = !m_bDeliveryQueued;
            m_bDeliveryQueued = true;
        }
    }
    if (pFrameSink) {
        // The cell's sink keeps only the newest picture and asks for one repaint at a time itself.
        pFrameSink->SetFrame(image);
        // Set from the player's thread, which is why m_bShowing is atomic.
        m_bShowing = true;
        return;
    }
    if (bQueue)
        QMetaObject::invokeMethod(
            this, [this] { DeliverFrame(); }, Qt::QueuedConnection);
}

void CPreviewPresenter::DeliverFrame()
{
    QImage image;
    {
        std::lock_guard<std::mutex> lock(m_mutexFrame);
        // The swap leaves the pending image null, and clearing the flag under the same lock lets
        // the next offer queue a new delivery.
        image.swap(m_imgPending);
        m_bDeliveryQueued = false;
    }
    // The image is null when ClearPicture or ReleaseSurface emptied it after the call was queued.
    if (!image.isNull())
        Present(image);
}

void CPreviewPresenter::Present(const QImage& image)
{
    QWidget* pSurface = m_pSurface.data();
    if (pSurface == nullptr)
        return;
    m_bShowing = !image.isNull();
    switch (m_eMode) {
    case Mode_CellSurface: {
        std::shared_ptr<Velmo::CFrameSink> pFrameSink;
        {
            std::lock_guard<std::mutex> lock(m_mutexFrame);
            // The sink is read again under the lock because ReleaseSurface may have taken it.
            pFrameSink = m_pFrameSink;
        }
        if (pFrameSink)
            pFrameSink->SetFrame(image);
        break;
    }
    // A direct call is used because Present runs on the GUI thread, where the surface lives.
    case Mode_Slot: m_methodPresent.invoke(pSurface, Qt::DirectConnection, Q_ARG(QImage, image)); break;
    case Mode_Paint:
        m_imgPainted = image;
        // The picture appears when the filter handles the paint event that update() schedules.
        pSurface->update();
        break;
    case Mode_None: break;
    }
}

bool CPreviewPresenter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pSurface.data()) {
        if (pEvent->type() == QEvent::Resize) {
            m_pStatus->SetTargetSize(static_cast<QResizeEvent*>(pEvent)->size());
        } else if (pEvent->type() == QEvent::Paint && m_eMode == Mode_Paint && !m_imgPainted.isNull()) {
            // The stream covers the surface, as a player rendering into a window does.
            QPainter painter(m_pSurface.data());
            painter.drawImage(m_pSurface->rect(), m_imgPainted);
            // Returning true keeps the widget's own paintEvent from drawing over the picture.
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}

} // namespace Lumora
