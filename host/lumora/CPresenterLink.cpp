/*
 * Carries frames, picture clears and state changes from the player thread to the presenter. One
 * mutex guards the presenter pointer, and every forwarding call runs under it, so Detach waits for
 * a call in progress. Clears and states are posted to the presenter's thread; frames are handed
 * over by a direct call.
 */
#include "lumora/CPresenterLink.h"

#include "lumora/CPreviewPresenter.h"
#include "lumora/CPreviewStatus.h"

namespace Lumora {

CPresenterLink::CPresenterLink(std::shared_ptr<CPreviewStatus> pStatus)
    : m_pStatus(std::move(pStatus))
{
}

void CPresenterLink::Attach(CPreviewPresenter* pPresenter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pPresenter = pPresenter;
}

void CPresenterLink::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pPresenter = nullptr;
}

bool CPresenterLink::HasPresenter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pPresenter != nullptr;
}

void CPresenterLink::OfferFrame(const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Called while the lock is held, so Detach cannot complete while a frame is being offered.
    if (m_pPresenter != nullptr)
        m_pPresenter->OfferFrame(image);
}

void CPresenterLink::ClearPicture(unsigned nGeneration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    CPreviewPresenter* pPresenter = m_pPresenter;
    if (pPresenter == nullptr)
        return;
    std::shared_ptr<CPreviewStatus> pStatus = m_pStatus;
    // The generation is compared on the presenter's thread when the call runs, so a clear queued
    // for an older stream is dropped after the preview has reopened; the status is held by a
    // shared_ptr copy.
    QMetaObject::invokeMethod(
        pPresenter,
        [pPresenter, pStatus, nGeneration] {
            if (pStatus->nGeneration.load() == nGeneration)
                pPresenter->ClearPicture();
        },
        Qt::QueuedConnection);
}

void CPresenterLink::PublishState(int nState, unsigned nGeneration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pPresenter == nullptr) {
        // With no presenter the state is set at once on the calling thread.
        m_pStatus->ShowState(nState, nGeneration);
        return;
    }
    // Posted before the observers hear of the change, so the GUI thread sees the new state by the time
    // it handles their queued notification.
    std::shared_ptr<CPreviewStatus> pStatus = m_pStatus;
    QMetaObject::invokeMethod(
        m_pPresenter, [pStatus, nState, nGeneration] { pStatus->ShowState(nState, nGeneration); },
        Qt::QueuedConnection);
}

} // namespace Lumora
