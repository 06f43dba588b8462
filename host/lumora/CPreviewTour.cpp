/*
 * Runs a tour on a thread of its own. SetVideoGroup or SetViewGroup builds a CTourPlan while no
 * tour runs, and StartTour hands a copy of the plan and the interval to Run. Run notifies the
 * observers of each step's parameters and then waits on m_cvStop for one interval. m_mutex guards
 * the plan, the flags and the thread object. StopTour takes the thread out under the lock, wakes
 * Run, and joins the thread, or detaches it when called on the tour's own thread.
 */
#include "lumora/CPreviewTour.h"

#include <chrono>

#include "kvl/HostLog.h"
#include "lumora/CPreviewContext.h"

namespace Lumora {

CPreviewTour::CPreviewTour()
    : m_nObjectHandle(CPreviewContext::NextObjectHandle())
{
}

CPreviewTour::~CPreviewTour()
{
    StopTour();
}

int CPreviewTour::SetPlan(CTourPlan plan, const char* szKind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) {
        HOST_LOG_ERROR("tour %d: a %s group cannot change while the tour runs", m_nObjectHandle, szKind);
        return -1;
    }
    m_plan = std::move(plan);
    m_bHasGroup = true;
    return 0;
}

int CPreviewTour::SetVideoGroup(const VideoGroup& group)
{
    return SetPlan(CTourPlan::ForChannels(group), "channel");
}

int CPreviewTour::SetViewGroup(const ViewGroup& group)
{
    return SetPlan(CTourPlan::ForViews(group), "view");
}

void CPreviewTour::SetIntervalMsOverride(int nIntervalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A value of zero or less stores 0, which means the group's interval is used.
    m_nIntervalOverrideMs = nIntervalMs > 0 ? nIntervalMs : 0;
}

int CPreviewTour::StartTour()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) {
        HOST_LOG_ERROR("tour %d runs already", m_nObjectHandle);
        return -1;
    }
    if (!m_bHasGroup || !m_plan.IsValid()) {
        HOST_LOG_ERROR("tour %d: nothing to show (no group, no cells, no channels or no views)", m_nObjectHandle);
        return -1;
    }
    // Reset here, so that a tour started after a stop does not end at once.
    m_bStop = false;
    const int nIntervalMs = m_nIntervalOverrideMs > 0 ? m_nIntervalOverrideMs : m_plan.IntervalMs();
    HOST_LOG_INFO("tour %d: %zu page(s), %d ms each", m_nObjectHandle, m_plan.PageCount(), nIntervalMs);
    m_thread = std::thread(&CPreviewTour::Run, this, m_plan, nIntervalMs);
    return 0;
}

int CPreviewTour::StopTour()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            return -1;
        m_bStop = true;
        // Moving the thread out makes GetState report idle and a second StopTour return -1. The
        // join happens outside the lock because Run needs m_mutex.
        thread = std::move(m_thread);
    }
    m_cvStop.notify_all();
    // Joining the calling thread itself would throw std::system_error.
    if (thread.get_id() == std::this_thread::get_id()) {
        // An observer stopping the tour from its notification: the thread ends after this step.
        thread.detach();
    } else {
        thread.join();
    }
    HOST_LOG_INFO("tour %d stopped", m_nObjectHandle);
    return 0;
}

int CPreviewTour::GetState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable() ? State_Running : State_Idle;
}

void CPreviewTour::Run(CTourPlan plan, int nIntervalMs)
{
    for (int nStep = 0;; ++nStep) {
        for (const std::shared_ptr<CPreviewTourParam>& pParam : plan.Step(nStep, m_nObjectHandle)) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Checked before each notification, so a stop in the middle of a step notifies no
                // one further.
                if (m_bStop)
                    return;
            }
            Notify(pParam);
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also catches a stop made before the wait began, as well as spurious
        // wakeups.
        if (m_cvStop.wait_for(lock, std::chrono::milliseconds(nIntervalMs), [this] { return m_bStop; }))
            return;
        // The step counter is kept small, on the same page and never back to the first step: pages repeat.
        if (nStep >= (1 << 30))
            nStep = nStep % static_cast<int>(plan.PageCount()) + static_cast<int>(plan.PageCount());
    }
}

} // namespace Lumora
