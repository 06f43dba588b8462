/*
 * Keeps one entry per object handle, joining a preview, its windows, the stream's lens and a
 * shared CFisheyeCorrector. Whichever of OnFisheyeInfo or AddFisheyePlayInfo comes first creates
 * the entry. Starting hands the corrector to the preview as its frame filter and stopping takes it
 * away; mode changes and view control reach the corrector only while running. Each state change is
 * announced through sgnNotifyFisheyeState by a queued call.
 */
#include "velmo/CFisheyeRealizer.h"

#include <QPointer>
#include <QWidget>

#include "kvl/HostLog.h"
#include "lumora/CPreviewExternal.h"
#include "velmo/CFisheyeCorrector.h"

namespace Velmo {

struct CFisheyeRealizer::Entry
{
    Lumora::CPreviewExternal* pPreview = nullptr;
    QPointer<QWidget> pWnd;
    QPointer<QWidget> pFloatWnd;
    int nFlag = 0;
    FisheyeLens_s lens;
    bool bRunning = false;
    // The corrector is shared, so the preview holding it as a filter and callers of GetCorrector
    // keep it alive after the entry drops it.
    std::shared_ptr<CFisheyeCorrector> pCorrector = std::make_shared<CFisheyeCorrector>();
};

CFisheyeRealizer* CFisheyeRealizer::Instance()
{
    static CFisheyeRealizer* s_pInstance = new CFisheyeRealizer(); // lives as long as the process
    return s_pInstance;
}

CFisheyeRealizer::CFisheyeRealizer()
{
    // Registering the parameter type lets FisheyeParam_s travel through queued signal connections.
    qRegisterMetaType<Velmo::FisheyeParam_s>("Velmo::FisheyeParam_s");
}

CFisheyeRealizer::~CFisheyeRealizer() = default;

CFisheyeRealizer::Entry* CFisheyeRealizer::Find(int nObjectHandle) const
{
    const auto it = m_mapEntry.find(nObjectHandle);
    return it == m_mapEntry.end() ? nullptr : it->second.get();
}

void CFisheyeRealizer::Post(int nObjectHandle, int nKind, bool bFlag, int nValue)
{
    FisheyeParam_s param;
    param.nObjectHandle = nObjectHandle;
    param.nKind = nKind;
    param.bFlag = bFlag;
    param.nValue = nValue;
    // The queued call defers the emission to this object's event loop, even when Post runs on that
    // same thread.
    QMetaObject::invokeMethod(
        this, [this, param] { emit sgnNotifyFisheyeState(param); }, Qt::QueuedConnection);
}

void CFisheyeRealizer::OnFisheyeInfo(int nObjectHandle, int nCenterX, int nCenterY, int nRadius, int nFovCenti,
                                     int nMount)
{
    // Lens information may arrive before the play information, so the entry is created here if it
    // is missing.
    std::unique_ptr<Entry>& pEntry = m_mapEntry[nObjectHandle];
    if (!pEntry)
        pEntry = std::make_unique<Entry>();
    FisheyeLens_s lens;
    lens.nCenterX = nCenterX;
    lens.nCenterY = nCenterY;
    lens.nRadius = nRadius;
    // A field of view outside 0..36000 is stored as 0, which CFisheyeMap treats as 180 degrees.
    lens.nFovCenti = nFovCenti > 0 && nFovCenti <= 36000 ? nFovCenti : 0;
    lens.nMount = nMount >= 1 && nMount <= 3 ? nMount : 0;
    if (!lens.IsUsable())
        HOST_LOG_INFO("fisheye %d: the stream's fisheye information (centre %d,%d radius %d) is not usable",
                      nObjectHandle, nCenterX, nCenterY, nRadius);
    pEntry->lens = lens;
    pEntry->pCorrector->SetLens(lens);
    // A running correction is stopped once the lens turns unusable, and an availability notice is
    // posted in every case.
    if (!lens.IsUsable() && pEntry->bRunning)
        Stop(*pEntry);
    Post(nObjectHandle, FisheyeParam_s::Kind_Available, lens.IsUsable());
}

int CFisheyeRealizer::AddFisheyePlayInfo(int nObjectHandle, NativeWnd hWnd, NativeWnd hFloatWnd, const QSize& sizeWnd,
                                         int nFlag, Lumora::CPreviewExternal* pPreview)
{
    std::unique_ptr<Entry>& pEntry = m_mapEntry[nObjectHandle];
    if (!pEntry)
        pEntry = std::make_unique<Entry>();
    pEntry->pPreview = pPreview;
    pEntry->pWnd = hWnd;
    pEntry->pFloatWnd = hFloatWnd;
    pEntry->nFlag = nFlag;
    pEntry->pCorrector->SetCellSize(sizeWnd);
    // An existing entry's preview, windows and flag are overwritten, and the call always succeeds.
    return 0;
}

void CFisheyeRealizer::Stop(Entry& entry)
{
    // Stop posts nothing; its callers decide whether to announce the change.
    if (entry.pPreview != nullptr)
        entry.pPreview->SetFrameFilter(nullptr);
    entry.bRunning = false;
}

int CFisheyeRealizer::RemoveFisheyePlayInfo(int nObjectHandle)
{
    Entry* pEntry = Find(nObjectHandle);
    if (pEntry == nullptr)
        return -1;
    Stop(*pEntry);
    // The filter is detached before the entry, and with it this reference to the corrector, is
    // destroyed.
    m_mapEntry.erase(nObjectHandle);
    return 0;
}

int CFisheyeRealizer::ClearDrawPictureInfo(int nObjectHandle)
{
    Entry* pEntry = Find(nObjectHandle);
    if (pEntry == nullptr)
        return -1;
    const bool bWasRunning = pEntry->bRunning;
    Stop(*pEntry);
    // A fresh correction: the next start begins with the layout's first views.
    auto pCorrector = std::make_shared<CFisheyeCorrector>();
    pCorrector->SetLens(pEntry->lens);
    pEntry->pCorrector = pCorrector;
    if (bWasRunning)
        Post(nObjectHandle, FisheyeParam_s::Kind_MouseTracking, false);
    return 0;
}

int CFisheyeRealizer::SetWndSize(int nObjectHandle, const QSize& sizeWnd)
{
    Entry* pEntry = Find(nObjectHandle);
    if (pEntry == nullptr)
        return -1;
    pEntry->pCorrector->SetCellSize(sizeWnd);
    return 0;
}

bool CFisheyeRealizer::ControlFisheye(int nObjectHandle, bool bStart, int* pState)
{
    Entry* pEntry = Find(nObjectHandle);
    int nState = Start_Running;
    bool bOk = false;
    // A missing entry or preview refuses both start and stop. A successful stop reports
    // Start_Running, and starting while already running sets the filter and posts the notice
    // again.
    if (pEntry == nullptr || pEntry->pPreview == nullptr) {
        nState = Start_NoPlayInfo;
    } else if (!bStart) {
        const bool bWasRunning = pEntry->bRunning;
        Stop(*pEntry);
        if (bWasRunning)
            Post(nObjectHandle, FisheyeParam_s::Kind_MouseTracking, false);
        bOk = true;
    } else if (!pEntry->lens.IsUsable()) {
        nState = Start_NoLens;
    } else {
        pEntry->pPreview->SetFrameFilter(pEntry->pCorrector);
        pEntry->bRunning = true;
        Post(nObjectHandle, FisheyeParam_s::Kind_MouseTracking, true);
        bOk = true;
    }
    if (pState != nullptr)
        *pState = nState;
    if (!bOk)
        HOST_LOG_INFO("fisheye %d: %s refused (state %d)", nObjectHandle, bStart ? "start" : "stop", nState);
    return bOk;
}

bool CFisheyeRealizer::SetFisheyeMode(int nObjectHandle, int nMountMode, int nShowMode)
{
    Entry* pEntry = Find(nObjectHandle);
    // Modes can be set only while the correction runs.
    if (pEntry == nullptr || !pEntry->bRunning)
        return false;
    if (!pEntry->pCorrector->SetMode(nMountMode, nShowMode)) {
        HOST_LOG_INFO("fisheye %d: mount %d with show mode %d is unknown", nObjectHandle, nMountMode, nShowMode);
        return false;
    }
    Post(nObjectHandle, FisheyeParam_s::Kind_FramesChanged, true);
    return true;
}

bool CFisheyeRealizer::GetFisheyeState(int nObjectHandle) const
{
    const Entry* pEntry = Find(nObjectHandle);
    return pEntry != nullptr && pEntry->bRunning;
}

bool CFisheyeRealizer::ControlFishEye(int nObjectHandle, FisheyeControl_s& request)
{
    Entry* pEntry = Find(nObjectHandle);
    if (pEntry == nullptr || !pEntry->bRunning)
        return false;
    if (!pEntry->pCorrector->Control(request))
        return false;
    // Position queries and hit tests leave the views as they are, so only the other operations
    // announce a moved view.
    const bool bSteers = request.nOperation != FisheyeControl_s::Op_GetPosition
                         && request.nOperation != FisheyeControl_s::Op_HitTest;
    if (bSteers)
        Post(nObjectHandle, FisheyeParam_s::Kind_ViewMoved, true, request.nFrame);
    return true;
}

bool CFisheyeRealizer::GetFishEyePtzInfo(int nObjectHandle, FisheyeControl_s& request)
{
    // Whatever operation the caller set is replaced by the position query.
    request.nOperation = FisheyeControl_s::Op_GetPosition;
    return ControlFishEye(nObjectHandle, request);
}

std::shared_ptr<CFisheyeCorrector> CFisheyeRealizer::GetCorrector(int nObjectHandle) const
{
    const Entry* pEntry = Find(nObjectHandle);
    // An unknown handle gives nullptr.
    return pEntry ? pEntry->pCorrector : nullptr;
}

} // namespace Velmo
