/*
 * Runs the record playback service: one player context whose notify callback feeds this manager's
 * observers, and the instant playbacks made on it. Each playback's own events go through that
 * context, and the context's callback turns any CPreviewParam into Event_Stream while other params
 * pass unchanged. Live playbacks are tracked in a set under m_mutex; DestroyPlayback deletes only
 * those in the set. The destructor detaches the context first, then stops whatever playbacks
 * remain.
 */
#include "revana/CPlaybackManager.h"

#include "kvl/HostLog.h"
#include "lumora/CPreviewContext.h"
#include "lumora/CPreviewParam.h"
#include "revana/CInstantPlayback.h"
#include "revana/CPlaybackParam.h"

namespace Revana {

CPlaybackManager::CPlaybackManager()
    : m_pContext(std::make_shared<Lumora::CPreviewContext>([this](const std::shared_ptr<Orvex::BaseParam>& pParam) {
        // A stream result of one of the playbacks' players becomes Event_Stream; the playbacks' own
        // results pass as they are.
        const auto* pPreview = dynamic_cast<const Lumora::CPreviewParam*>(pParam.get());
        // Anything that is not a CPreviewParam, such as a playback's own CPlaybackParam, reaches
        // observers unchanged.
        if (pPreview == nullptr) {
            Notify(pParam);
            return;
        }
        // The player's event type moves into the stream event, and its code id becomes the
        // channel.
        auto pPlayback = std::make_shared<CPlaybackParam>(CPlaybackParam::Event_Stream, pPreview->GetEventResult(),
                                                          pPreview->GetObjectHandle());
        pPlayback->SetStreamEvent(pPreview->GetEventType());
        pPlayback->SetChannelId(pPreview->GetCodeId());
        Notify(pPlayback);
    }))
{
}

CPlaybackManager::~CPlaybackManager()
{
    // Detaching first cuts the notify path, so stopping leftover playbacks below reaches no
    // observer.
    m_pContext->Detach();
    std::set<CInstantPlayback*> setLeft;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out under the lock, then stopped outside it.
        setLeft.swap(m_setPlayback);
    }
    if (!setLeft.empty())
        HOST_LOG_ERROR("%zu instant playback(s) not handed back before the playback service ended; they stop",
                       setLeft.size());
    for (CInstantPlayback* pPlayback : setLeft)
        pPlayback->StopPlayback();
}

CPlaybackExternal* CPlaybackManager::CreatePlayback()
{
    auto* pPlayback = new CInstantPlayback(m_pContext, [this](const std::shared_ptr<CPlaybackParam>& pParam) {
        // The playback's own results go the same way as its stream's, so that Detach() cuts both.
        m_pContext->Notify(pParam);
    });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPlayback.insert(pPlayback);
    return pPlayback;
}

void CPlaybackManager::DestroyPlayback(CPlaybackExternal* pPlayback)
{
    auto* pInstant = static_cast<CInstantPlayback*>(pPlayback);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null pointer, an unknown object or a second destroy of the same object erases nothing,
        // so nothing is deleted.
        if (pPlayback == nullptr || m_setPlayback.erase(pInstant) == 0) {
            if (pPlayback != nullptr)
                HOST_LOG_ERROR("DestroyPlayback of an object this manager did not make; ignored");
            return;
        }
    }
    // Deleted outside the lock; the playback's destructor stops its player.
    delete pInstant;
}

} // namespace Revana
