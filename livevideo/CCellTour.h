#pragma once
#include <atomic>
#include <functional>
#include <string>

#include <QString>
#include <QStringList>

#include "livevideo/CTourViewResolver.h"
#include "lumora/PreviewTourTypes.h"

namespace Orvex {
class IObserver;
}
namespace Lumora {
class CPreviewTourExternal;
class CPreviewTourParam;
} // namespace Lumora

namespace Lvw {

class CLiveServices;

// The live window's preview tour: at most one host tour (Lumora::CPreviewTourExternal, made by the preview
// manager) that rotates a group of channels or saved views through the window's cells. The tour only
// reports its steps; the window relays them as signals and the window's owner opens and closes the cells.
//
// Return codes as the live window's. GUI thread only, except IsOwnEvent, which the window's observer asks
// on the tour's thread, and the view lookup (hooks.viewFinder), which runs on the thread pool.
class CCellTour
{
public:
    struct Hooks_t
    {
        std::function<int()> division;              // the grid's division: cells 0 .. division-1 tour
        std::function<void()> closeAll;             // closes every cell before a tour starts
        std::function<void()> stopped;              // reports that StopTour ended the tour
        std::function<void(const QString&)> notice; // a notification for the operator
        // Called on the GUI thread when a view tour starts: the lookup of a saved view by its code, as the
        // channel directory gives it (false when it has none). The lookup runs on a thread of the pool, so it
        // holds what it needs (the directory) and touches no GUI object.
        std::function<CTourViewResolver::FindView()> viewFinder;
    };

    CCellTour(const CLiveServices& services, Orvex::IObserver* pObserver, Hooks_t hooks);
    ~CCellTour();
    CCellTour(const CCellTour&) = delete;
    CCellTour& operator=(const CCellTour&) = delete;

    // 0; -4 for an empty list, -3 when no tour object can be made, -1 when the host refuses the group.
    int StartChannelTour(const QStringList& listChannel, int nValueA, int nValueB);
    // 0 when the views are being looked up (on the thread pool); -1 for an empty list or no tour object.
    // Meanwhile GetTour() is the tour to be, not running yet. Once the views are known the tour starts
    // with those found; none found or a group the host refuses ends it with the notice "Failed to start
    // the view tour." and hooks.stopped. A new start, StopTour or Release drops the lookup.
    int StartViewTour(const QStringList& listView, int nValue);
    // Stops and destroys a tour and reports it (hooks.stopped); nothing without one.
    void StopTour();
    // At the window's end: a running tour is stopped as by StopTour, an idle one only destroyed.
    void Release();

    // The preview manager's new tour with the window's observer on it; null (with the notice "Lack of
    // Preview Plug-in!") without a preview manager or when it makes none.
    Lumora::CPreviewTourExternal* CreateTourObject();
    void DestroyTourObject(Lumora::CPreviewTourExternal* pTour);

    Lumora::CPreviewTourExternal* Tour() const { return m_pTour; }
    bool IsRunning() const;
    // Any thread: the notification comes from this window's tour.
    bool IsOwnEvent(const Lumora::CPreviewTourParam& param) const;

private:
    // Stops and destroys the tour running now, without a report, then closes every cell.
    void ReplaceOld();
    int Launch(Lumora::CPreviewTourExternal* pTour);
    // The views of a view tour are known: the pending tour starts with them.
    void LaunchViews(Lumora::CPreviewTourExternal* pTour, int nValue, const std::vector<Lumora::TourView_t>& vecView);

    const CLiveServices& m_services;
    Orvex::IObserver* const m_pObserver;
    const Hooks_t m_hooks;
    Lumora::CPreviewTourExternal* m_pTour = nullptr;
    std::atomic<int> m_nTourHandle{-1};
    CTourViewResolver m_resolver;
};

} // namespace Lvw
