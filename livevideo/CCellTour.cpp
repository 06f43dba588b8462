/*
 * Runs the live window's single preview tour. Every start first cancels any pending view lookup,
 * stops and destroys the old tour and closes every cell (ReplaceOld). It then gets a new tour
 * object from the preview manager with the window's observer registered on it. A channel tour is
 * configured and launched at once. A view tour waits in m_pTour while the resolver looks up its
 * views, and LaunchViews starts it only if it is still the current tour. m_nTourHandle is set at
 * launch and reset on destroy, so IsOwnEvent accepts only events from the launched tour.
 */
#include "livevideo/CCellTour.h"

#include <QCoreApplication>

#include "livevideo/LiveLog.h"
#include "livevideo/CLiveServices.h"
#include "lumora/CPreviewManagerExternal.h"
#include "lumora/CPreviewTourExternal.h"
#include "lumora/CPreviewTourParam.h"

namespace Lvw {

namespace {

const int kLogInfo = 4;
const int kLogError = 6;

// Texts of the live window, keyed in its translation context.
QString Tr(const char* szText)
{
    return QCoreApplication::translate("Lvw::QRealMonitorWnd", szText);
}

} // namespace

CCellTour::CCellTour(const CLiveServices& services, Orvex::IObserver* pObserver, Hooks_t hooks)
    : m_services(services)
    , m_pObserver(pObserver)
    , m_hooks(std::move(hooks))
{
}

CCellTour::~CCellTour()
{
    // A leftover tour is destroyed here without StopTour or a stopped report; Release is the path
    // that stops a running one.
    if (m_pTour != nullptr)
        DestroyTourObject(m_pTour);
}

Lumora::CPreviewTourExternal* CCellTour::CreateTourObject()
{
    Lumora::CPreviewManagerExternal* pManager = m_services.Previews();
    Lumora::CPreviewTourExternal* pTour = pManager ? pManager->CreatePreviewTour() : nullptr;
    if (pTour == nullptr) {
        m_hooks.notice(Tr("Lack of Preview Plug-in!"));
        return nullptr;
    }
    pTour->RegisterObserver(m_pObserver);
    return pTour;
}

void CCellTour::DestroyTourObject(Lumora::CPreviewTourExternal* pTour)
{
    if (pTour == nullptr)
        return;
    // The handle is reset before unregistering, so IsOwnEvent rejects any step the tour still
    // reports while it is being torn down.
    if (pTour == m_pTour) {
        m_pTour = nullptr;
        m_nTourHandle = -1;
    }
    // Unregistering waits for a step being reported to this window; the tour's thread stops in Destroy.
    pTour->UnRegisterObserver(m_pObserver);
    Lumora::CPreviewManagerExternal* pManager = m_services.Previews();
    // Without a preview manager the tour is only unregistered, not destroyed.
    if (pManager != nullptr)
        pManager->DestroyPreviewTour(pTour);
}

bool CCellTour::IsRunning() const
{
    return m_pTour != nullptr && m_pTour->GetState() != Lumora::CPreviewTourExternal::State_Idle;
}

bool CCellTour::IsOwnEvent(const Lumora::CPreviewTourParam& param) const
{
    // The handle is read once. -1 means no tour was launched, so an event carrying handle -1 is
    // never taken as ours.
    const int nHandle = m_nTourHandle.load();
    return nHandle != -1 && param.GetObjectHandle() == nHandle;
}

void CCellTour::ReplaceOld()
{
    // The pending lookup is dropped first, so its result cannot try to launch the tour destroyed
    // below.
    m_resolver.Cancel();
    if (m_pTour != nullptr) {
        if (m_pTour->GetState() != Lumora::CPreviewTourExternal::State_Idle)
            m_pTour->StopTour();
        DestroyTourObject(m_pTour);
    }
    // closeAll runs even when there was no tour, so every start begins with empty cells.
    m_hooks.closeAll();
}

int CCellTour::Launch(Lumora::CPreviewTourExternal* pTour)
{
    m_pTour = pTour;
    // The handle is published before StartTour, so steps reported as soon as the tour runs are
    // already recognised.
    m_nTourHandle = pTour->GetObjectHandle();
    if (pTour->StartTour() != 0) {
        // Reported as a failure: a tour that never runs must not look started.
        LVW_LOG("Lvw::CCellTour::StartTour", kLogError, "the preview tour refused its group; no tour runs");
        // pTour is m_pTour here, so this also resets m_pTour and the handle to -1.
        DestroyTourObject(pTour);
        return -1;
    }
    return 0;
}

int CCellTour::StartChannelTour(const QStringList& listChannel, int nValueA, int nValueB)
{
    if (listChannel.isEmpty()) {
        m_hooks.notice(Tr("No channel for tour."));
        return -4;
    }
    ReplaceOld();
    Lumora::CPreviewTourExternal* pTour = CreateTourObject();
    if (pTour == nullptr)
        return -3;
    Lumora::VideoGroup group;
    const int nDivision = m_hooks.division();
    // Every cell of the current division takes part; for example, a division of 4 tours cells 0 to
    // 3.
    for (int nWnd = 0; nWnd < nDivision; ++nWnd)
        group.vecWnd.push_back(nWnd);
    for (const QString& strChannel : listChannel)
        group.vecChannelId.push_back(strChannel.toStdString());
    group.nValueA = nValueA;
    group.nValueB = nValueB;
    if (pTour->SetVideoGroup(group) != 0) {
        // The new tour is not m_pTour yet, so m_pTour stays as ReplaceOld left it.
        DestroyTourObject(pTour);
        return -1;
    }
    LVW_LOG("Lvw::CCellTour::StartChannelTour", kLogInfo, "channel tour of %d channel(s) over %d cell(s)",
            static_cast<int>(listChannel.size()), nDivision);
    return Launch(pTour);
}

int CCellTour::StartViewTour(const QStringList& listView, int nValue)
{
    if (listView.isEmpty()) {
        m_hooks.notice(Tr("No view for tour."));
        return -1;
    }
    ReplaceOld();
    Lumora::CPreviewTourExternal* pTour = CreateTourObject();
    if (pTour == nullptr)
        return -1;
    // The tour to be: StopTour or another start destroy it (and drop the lookup) before its views are known.
    m_pTour = pTour;
    CTourViewResolver::FindView fnFind = m_hooks.viewFinder ? m_hooks.viewFinder() : CTourViewResolver::FindView();
    m_resolver.Start(
        listView, std::move(fnFind),
        [this, pTour, nValue](const std::vector<Lumora::TourView_t>& vecView) { LaunchViews(pTour, nValue, vecView); });
    return 0;
}

void CCellTour::LaunchViews(Lumora::CPreviewTourExternal* pTour, int nValue,
                            const std::vector<Lumora::TourView_t>& vecView)
{
    // The captured pTour is compared with m_pTour, so a result for a tour that has since been
    // replaced is ignored.
    if (pTour != m_pTour)
        return; // replaced or stopped meanwhile (the resolver drops those results; a second guard costs nothing)
    Lumora::ViewGroup group;
    group.nValue = nValue;
    group.vecView = vecView;
    // A tour of no view would show nothing: it is not started.
    const bool bStarted = !vecView.empty() && pTour->SetViewGroup(group) == 0 && Launch(pTour) == 0;
    if (bStarted)
        return;
    LVW_LOG("Lvw::CCellTour::StartViewTour", kLogError, "the view tour does not start: %d view(s) found",
            static_cast<int>(vecView.size()));
    // If StartTour failed, Launch has already destroyed the tour and cleared m_pTour, so it is
    // destroyed here only if it is still current.
    if (m_pTour == pTour)
        DestroyTourObject(pTour);
    m_hooks.notice(Tr("Failed to start the view tour."));
    m_hooks.stopped();
}

void CCellTour::StopTour()
{
    m_resolver.Cancel();
    if (m_pTour == nullptr)
        return;
    // A pending view tour is also held in m_pTour, so it is stopped, destroyed and reported here
    // even before its views are known.
    m_pTour->StopTour();
    DestroyTourObject(m_pTour);
    m_hooks.stopped();
}

void CCellTour::Release()
{
    m_resolver.Cancel();
    // IsRunning is false for an idle or pending tour; such a tour is destroyed without a stopped
    // report.
    if (IsRunning())
        StopTour();
    else if (m_pTour != nullptr)
        DestroyTourObject(m_pTour);
}

} // namespace Lvw
