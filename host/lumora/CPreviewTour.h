#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lumora/CPreviewTourExternal.h"
#include "lumora/CTourPlan.h"
#include "orvex/CObservableService.h"

namespace Lumora {

// The host's preview tour: a thread of its own that reports the steps of its CTourPlan to the tour's
// observers, the first at StartTour() and then one per interval, until StopTour() or destruction.
// See CPreviewTourExternal for the contract. Like a preview, a tour must not be stopped or destroyed from an
// observer's NotifyObserver: observers hand the work to their own thread.
class CPreviewTour : public Orvex::CObservableService<CPreviewTourExternal>
{
public:
    CPreviewTour();
    ~CPreviewTour() override;
    CPreviewTour(const CPreviewTour&) = delete;
    CPreviewTour& operator=(const CPreviewTour&) = delete;

    int SetVideoGroup(const VideoGroup& group) override;
    int SetViewGroup(const ViewGroup& group) override;
    int StartTour() override;
    int StopTour() override;
    int GetState() const override;
    int GetObjectHandle() const override { return m_nObjectHandle; }

    // For tests: the time between steps instead of the group's (0: the group's).
    void SetIntervalMsOverride(int nIntervalMs);

private:
    void Run(CTourPlan plan, int nIntervalMs);
    int SetPlan(CTourPlan plan, const char* szKind);

    const int m_nObjectHandle;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvStop;
    CTourPlan m_plan;
    bool m_bHasGroup = false;
    bool m_bStop = false;
    int m_nIntervalOverrideMs = 0;
    std::thread m_thread; // set while the tour runs; started and joined on the caller's thread
};

} // namespace Lumora
