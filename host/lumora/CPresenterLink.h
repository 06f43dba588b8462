#pragma once
#include <memory>
#include <mutex>

#include <QImage>

namespace Lumora {

class CPreviewPresenter;
class CPreviewStatus;

// The player thread's way to the presenter: a pointer that the preview clears (under the lock) before
// the presenter goes away, so the thread never posts to a deleted object. Without a presenter (no Qt
// application), state changes become visible at once and pictures are dropped.
class CPresenterLink
{
public:
    explicit CPresenterLink(std::shared_ptr<CPreviewStatus> pStatus);

    void Attach(CPreviewPresenter* pPresenter);
    void Detach();

    void OfferFrame(const QImage& image);
    // The stream of that generation stopped; ignored once the preview has opened or closed again.
    void ClearPicture(unsigned nGeneration);
    void PublishState(int nState, unsigned nGeneration);
    bool HasPresenter() const;

private:
    const std::shared_ptr<CPreviewStatus> m_pStatus;
    mutable std::mutex m_mutex;
    CPreviewPresenter* m_pPresenter = nullptr;
};

} // namespace Lumora
