// The host's preview tour on its own thread: steps reach the observers one interval apart, and it stops.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lumora/CPreviewExternal.h"
#include "lumora/CPreviewManager.h"
#include "lumora/CPreviewTour.h"
#include "lumora/CPreviewTourParam.h"
#include "orvex/IObserver.h"

namespace {

// Collects the tour's notifications from the tour's thread.
class CStepObserver : public Orvex::IObserver
{
public:
    // Runs on whatever thread notifies. Only CPreviewTourParam notifications are kept, but every
    // call made off the test's thread is counted, and notify_all wakes a waiting WaitFor.
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam> pParam) override
    {
        auto pTour = std::dynamic_pointer_cast<Lumora::CPreviewTourParam>(pParam);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (pTour)
            m_vecParam.push_back(pTour);
        m_nOffThread += std::this_thread::get_id() == m_mainThread ? 0 : 1;
        m_cv.notify_all();
    }
    bool WaitFor(size_t nCount)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Gives up after 60 s and returns false, so a tour that stops stepping fails the ASSERT
        // instead of hanging the test.
        return m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return m_vecParam.size() >= nCount; });
    }
    std::vector<std::shared_ptr<Lumora::CPreviewTourParam>> Params()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Returns a copy under the lock, so the caller can index it while the tour thread keeps
        // appending.
        return m_vecParam;
    }
    size_t OffThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nOffThread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Lumora::CPreviewTourParam>> m_vecParam;
    size_t m_nOffThread = 0;
    // Captured when the observer is built, which happens on the test's thread.
    const std::thread::id m_mainThread = std::this_thread::get_id();
};

// One window and two channels, so the steps are open A, change to B, change back to A. An nValueA
// of 1 would mean 1000 ms, but the test overrides the interval.
Lumora::VideoGroup OneCellGroup()
{
    Lumora::VideoGroup group;
    group.vecWnd = {0};
    group.vecChannelId = {"A", "B"};
    group.nValueA = 1;
    group.nValueB = 1;
    return group;
}

TEST(PreviewTour, StepsArriveOnTheToursThreadUntilStopped)
{
    Lumora::CPreviewManager manager;
    auto* pTour = static_cast<Lumora::CPreviewTour*>(manager.CreatePreviewTour());
    ASSERT_NE(pTour, nullptr);
    CStepObserver observer;
    pTour->RegisterObserver(&observer);
    // A 20 ms interval keeps the three awaited steps to well under a second.
    pTour->SetIntervalMsOverride(20);

    // Starting before any group is set is refused.
    EXPECT_EQ(pTour->StartTour(), -1) << "a tour without a group";
    ASSERT_EQ(pTour->SetVideoGroup(OneCellGroup()), 0);
    EXPECT_EQ(pTour->GetState(), Lumora::CPreviewTourExternal::State_Idle);
    ASSERT_EQ(pTour->StartTour(), 0);
    EXPECT_EQ(pTour->GetState(), Lumora::CPreviewTourExternal::State_Running);
    EXPECT_EQ(pTour->StartTour(), -1) << "a second start";
    // While the tour runs, a new group is refused, so the plan being stepped cannot change under
    // it.
    EXPECT_EQ(pTour->SetVideoGroup(OneCellGroup()), -1) << "the group cannot change while the tour runs";

    ASSERT_TRUE(observer.WaitFor(3));
    EXPECT_EQ(pTour->StopTour(), 0);
    EXPECT_EQ(pTour->GetState(), Lumora::CPreviewTourExternal::State_Idle);
    EXPECT_EQ(pTour->StopTour(), -1);
    // Taken right after StopTour; the same count after a 100 ms pause shows that no step came
    // late.
    const size_t nAfterStop = observer.Params().size();

    const auto vecParam = observer.Params();
    EXPECT_EQ(vecParam[0]->GetEventType(), Lumora::CPreviewTourParam::Event_OpenWnd);
    EXPECT_EQ(vecParam[1]->GetEventType(), Lumora::CPreviewTourParam::Event_ChangeWnd);
    EXPECT_EQ(vecParam[1]->GetChangeWndInfo().strNewChannelId, "B");
    EXPECT_EQ(vecParam[2]->GetChangeWndInfo().strNewChannelId, "A");
    for (const auto& pParam : vecParam)
        EXPECT_EQ(pParam->GetObjectHandle(), pTour->GetObjectHandle());
    // Every notification, tour step or not, must have come from a thread other than the test's.
    EXPECT_EQ(observer.OffThread(), vecParam.size()) << "steps are reported on the tour's thread";

    // Nothing comes after the stop, however long one waits for the next interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(observer.Params().size(), nAfterStop);

    // Started again, it begins with the first page.
    ASSERT_EQ(pTour->StartTour(), 0);
    ASSERT_TRUE(observer.WaitFor(nAfterStop + 1));
    // A restart begins again at step 0 rather than resuming where the stop left off.
    EXPECT_EQ(observer.Params()[nAfterStop]->GetStep(), 0);
    pTour->UnRegisterObserver(&observer);
    manager.DestroyPreviewTour(pTour);
}

TEST(PreviewTour, HandlesAreUniqueAndForeignObjectsAreIgnored)
{
    Lumora::CPreviewManager manager;
    Lumora::CPreviewTourExternal* pTour1 = manager.CreatePreviewTour();
    Lumora::CPreviewTourExternal* pTour2 = manager.CreatePreviewTour();
    Lumora::CPreviewExternal* pPreview = manager.CreatePreview();
    // Handles are distinct across tours and previews from one manager, and -1 is never one of
    // them.
    EXPECT_NE(pTour1->GetObjectHandle(), pTour2->GetObjectHandle());
    EXPECT_NE(pTour1->GetObjectHandle(), pPreview->GetObjectHandle());
    EXPECT_NE(pTour1->GetObjectHandle(), -1);

    // A tour on the stack that the manager never created.
    Lumora::CPreviewTour foreign;
    manager.DestroyPreviewTour(&foreign); // not the manager's: left alone (and not deleted)
    manager.DestroyPreviewTour(nullptr);

    // A running tour handed back is stopped before it goes.
    ASSERT_EQ(pTour1->SetVideoGroup(OneCellGroup()), 0);
    ASSERT_EQ(pTour1->StartTour(), 0);
    manager.DestroyPreviewTour(pTour1);
    manager.DestroyPreviewTour(pTour2);
    manager.DestroyPreview(pPreview);
}

} // namespace
