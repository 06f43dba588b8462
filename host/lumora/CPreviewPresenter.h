#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include <QImage>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "lumora/PreviewTypes.h"

namespace Velmo {
class CFrameSink;
}

namespace Lumora {

class CPreviewStatus;

// The GUI-thread half of a preview object. It lives on the GUI thread and
// - hands the newest picture to the drawing surface in the way the surface takes it (see NativeHandle):
//   a grid cell's frame sink straight from the player's thread, a slot "OnPresentFrame(QImage)" through
//   at most one queued hand-over at a time, or its own painting over a plain widget;
// - keeps the surface size in the status, for the player to decode at that size;
// - makes a state change of the player visible on the GUI thread in the order of the notifications.
// The player's thread reaches it only through CPresenterLink.
class CPreviewPresenter : public QObject
{
    Q_OBJECT
public:
    explicit CPreviewPresenter(std::shared_ptr<CPreviewStatus> pStatus);
    ~CPreviewPresenter() override;

    // GUI thread. false when the handle is no live widget (null clears the surface and gives true).
    bool SetSurface(NativeHandle hWnd);
    // GUI thread: the stream stopped; the surface shows its own content again.
    void ClearPicture();

    // Any thread (through the link): the newest picture replaces one not yet shown.
    void OfferFrame(const QImage& image);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    enum Mode
    {
        Mode_None,
        Mode_CellSurface,
        Mode_Slot,
        Mode_Paint
    };

    void DeliverFrame();
    void Present(const QImage& image);
    void ReleaseSurface();

    const std::shared_ptr<CPreviewStatus> m_pStatus;
    QPointer<QWidget> m_pSurface;
    Mode m_eMode = Mode_None;
    QMetaMethod m_methodPresent;         // Mode_Slot
    QImage m_imgPainted;                 // Mode_Paint: what the surface shows
    std::atomic<bool> m_bShowing{false}; // a picture was handed over since the last stop

    std::mutex m_mutexFrame;
    std::shared_ptr<Velmo::CFrameSink> m_pFrameSink; // Mode_CellSurface
    QImage m_imgPending;
    bool m_bDeliveryQueued = false;
};

} // namespace Lumora
