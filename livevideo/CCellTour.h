#pragma once
#include <atomic>
#include <functional>
#include <string>

#include <QString>
#include <QStringList>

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
// on the tour's thread.
class CCellTour
{
public:
    struct Hooks_t
    {
        std::function<int()> division;              // the grid's division: cells 0 .. division-1 tour
        std::function<void()> closeAll;             // closes every cell before a tour starts
        std::function<void()> stopped;              // reports that StopTour ended the tour
        std::function<void(const QString&)> notice; // a notification for the operator
        // The saved view with this code, as the channel directory gives it; false when it has none.
        std::function<bool(const QString& strCode, Lumora::TourView_t& view)> findView;
    };

    CCellTour(const CLiveServices& services, Orvex::IObserver* pObserver, Hooks_t hooks);
    ~CCellTour();
    CCellTour(const CCellTour&) = delete;
    CCellTour& operator=(const CCellTour&) = delete;

    // 0; -4 for an empty list, -3 when no tour object can be made, -1 when the host refuses the group.
    int StartChannelTour(const QStringList& listChannel, int nValueA, int nValueB);
    // 0; -1 for an empty list, no tour object, no view found or a group the host refuses.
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

    const CLiveServices& m_services;
    Orvex::IObserver* const m_pObserver;
    const Hooks_t m_hooks;
    Lumora::CPreviewTourExternal* m_pTour = nullptr;
    std::atomic<int> m_nTourHandle{-1};
};

} // namespace Lvw
