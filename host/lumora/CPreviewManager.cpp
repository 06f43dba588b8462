/*
 * Makes and tracks the live and playback previews and the tours it hands out, as raw pointers in
 * two sets under one mutex. Every preview shares one context, whose notifications come back to
 * this manager's Notify for its observers. Destroy calls delete an object only if this manager's
 * set held it. The destructor first detaches the context, then closes the remaining previews and
 * stops the remaining tours without deleting them.
 */
#include "lumora/CPreviewManager.h"

#include "kvl/HostLog.h"
#include "lumora/CLivePreview.h"
#include "lumora/CPlaybackPreview.h"
#include "lumora/CPreviewTour.h"

namespace Lumora {

CPreviewManager::CPreviewManager()
    : m_pContext(
        std::make_shared<CPreviewContext>([this](const std::shared_ptr<Orvex::BaseParam>& pParam) { Notify(pParam); }))
{
}

CPreviewManager::~CPreviewManager()
{
    // Nothing may reach this manager's observers once it is gone.
    m_pContext->Detach();
    std::set<CLivePreview*> setLeft;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out under the lock and closed outside it; a DestroyPreview racing with this
        // finds the set empty and is ignored.
        setLeft.swap(m_setPreview);
    }
    if (!setLeft.empty())
        HOST_LOG_ERROR("%zu preview(s) not handed back before the preview service ended; their streams stop",
                       setLeft.size());
    // Closed only; the owner still deletes these objects.
    for (CLivePreview* pPreview : setLeft)
        pPreview->CloseVideo();
    // Tours left behind stop; their owner deletes them.
    std::set<CPreviewTour*> setTourLeft;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        setTourLeft.swap(m_setTour);
    }
    for (CPreviewTour* pTour : setTourLeft)
        pTour->StopTour();
}

CPreviewExternal* CPreviewManager::CreatePreview()
{
    // Constructed outside the lock; only the insert is guarded.
    auto* pPreview = new CLivePreview(m_pContext);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPreview.insert(pPreview);
    return pPreview;
}

CPreviewExternal* CPreviewManager::CreatePlaybackPreview(int64_t nStartTime, int64_t nEndTime, double dSpeed)
{
    // Checked before construction, so the constructor's own check never fails on this path.
    if (!CPlaybackPreview::IsValidWindow(nStartTime, nEndTime, dSpeed)) {
        HOST_LOG_ERROR("no playback of the window %lld..%lld at speed %g: the end must follow the start and "
                       "the speed be %g to %g",
                       static_cast<long long>(nStartTime), static_cast<long long>(nEndTime), dSpeed,
                       CPlaybackPreview::kMinSpeed, CPlaybackPreview::kMaxSpeed);
        return nullptr;
    }
    auto* pPreview = new CPlaybackPreview(m_pContext, nStartTime, nEndTime, dSpeed);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPreview.insert(pPreview);
    return pPreview;
}

void CPreviewManager::DestroyPreview(CPreviewExternal* pPreview)
{
    // Until the set confirms that this manager made the object, the cast pointer is used only as a
    // key.
    auto* pLive = static_cast<CLivePreview*>(pPreview);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Null and unknown pointers are ignored, and so is a second DestroyPreview of the same
        // pointer, since the first one erased it.
        if (pPreview == nullptr || m_setPreview.erase(pLive) == 0) {
            if (pPreview != nullptr)
                HOST_LOG_ERROR("DestroyPreview of an object this manager did not make; ignored");
            return;
        }
    }
    // Deleted outside the lock, so m_mutex is not held while the preview is destroyed.
    delete pLive;
}

CPreviewTourExternal* CPreviewManager::CreatePreviewTour()
{
    auto* pTour = new CPreviewTour();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setTour.insert(pTour);
    return pTour;
}

void CPreviewManager::DestroyPreviewTour(CPreviewTourExternal* pTour)
{
    auto* pOwn = static_cast<CPreviewTour*>(pTour);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The same rules as DestroyPreview: null, foreign or already-destroyed tours are ignored.
        if (pTour == nullptr || m_setTour.erase(pOwn) == 0) {
            if (pTour != nullptr)
                HOST_LOG_ERROR("DestroyPreviewTour of an object this manager did not make; ignored");
            return;
        }
    }
    delete pOwn;
}

CPreviewContext::Settings CPreviewManager::GetSettings() const
{
    return m_pContext->GetSettings();
}

void CPreviewManager::SetSettings(const CPreviewContext::Settings& settings)
{
    m_pContext->SetSettings(settings);
}

void CPreviewManager::SetSessionProvider(CPreviewContext::SessionProvider fnProvider)
{
    m_pContext->SetSessionProvider(std::move(fnProvider));
}

void CPreviewManager::SetCodecProvider(CPreviewContext::CodecProvider fnProvider)
{
    m_pContext->SetCodecProvider(std::move(fnProvider));
}

void CPreviewManager::SetSourceProvider(CPreviewContext::SourceProvider fnProvider)
{
    m_pContext->SetSourceProvider(std::move(fnProvider));
}

size_t CPreviewManager::PreviewCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts previews only; tours are not included.
    return m_setPreview.size();
}

} // namespace Lumora
