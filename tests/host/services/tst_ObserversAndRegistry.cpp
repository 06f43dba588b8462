/*
 * Exercises the observer list, the managers that expose observer registration, the service
 * registry, the process-wide data centre and the service thread. CObserverList is driven directly:
 * registration rules, observers that leave in the middle of a notification round, UnRegister
 * racing a notifier on another thread, and observers that throw. CInterfaceSetManager is checked
 * against what the CServiceDirectory singleton was last given by Announce and Withdraw. That
 * directory is shared by the whole process, so the ServiceRegistry fixture withdraws it after each
 * test. CServiceThread is checked for in-order posted tasks on its own thread and for a periodic
 * task that does not hold up Stop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "arkiv/CLocalDBManager.h"
#include "common/CSingleton.h"
#include "idrel/CLoginParam.h"
#include "lumora/CPreviewManager.h"
#include "mekan/CDeviceFunctionManager.h"
#include "orvex/CGlobalDataCenter.h"
#include "orvex/CInterfaceSetManager.h"
#include "orvex/CObserverList.h"
#include "orvex/CServiceDirectory.h"
#include "orvex/CServiceThread.h"

namespace {

using namespace std::chrono_literals;

// The second constructor argument is always 0 here; only the event type varies between tests.
std::shared_ptr<Orvex::BaseParam> LoginEvent(int nType)
{
    return std::make_shared<Idrel::CLoginParam>(nType, 0);
}

// Counts notifications and runs an optional action inside NotifyObserver.
class CActionObserver : public Orvex::IObserver
{
public:
    // Optional hook run on each notification after the count is raised, so a test can unregister,
    // sleep or throw from inside the callback.
    std::function<void()> fnAction;
    // Atomic because some tests notify from a thread other than the one that reads the count.
    std::atomic<int> nCalls{0};
    void NotifyObserver(std::shared_ptr<Orvex::BaseParam>) override
    {
        ++nCalls;
        if (fnAction)
            fnAction();
    }
};

// Register returns false for null and for an observer already listed. UnRegister returns false
// once the observer is gone. After that, Notify no longer reaches it.
TEST(ObserverList, RegisterRejectsNullAndDuplicates)
{
    Orvex::CObserverList list;
    CActionObserver observer;
    EXPECT_FALSE(list.Register(nullptr));
    EXPECT_TRUE(list.Register(&observer));
    EXPECT_FALSE(list.Register(&observer));
    EXPECT_TRUE(list.Contains(&observer));
    list.Notify(LoginEvent(2));
    EXPECT_EQ(observer.nCalls, 1);
    EXPECT_TRUE(list.UnRegister(&observer));
    EXPECT_FALSE(list.UnRegister(&observer));
    list.Notify(LoginEvent(2));
    EXPECT_EQ(observer.nCalls, 1);
    // Reaching the end of the test without a crash is the only check on a null event.
    list.Notify(nullptr); // ignored
}

// The list is walked in registration order: first, second, third. Removing third while first is
// being called must skip third in that same round. The second Notify then reaches only second, so
// its count goes to 2 while first stays at 1.
TEST(ObserverList, ObserverLeavingDuringNotificationStopsFurtherCalls)
{
    Orvex::CObserverList list;
    CActionObserver first;
    CActionObserver second;
    CActionObserver third;
    // first removes itself and third; second stays. third must not be called on this round.
    first.fnAction = [&] {
        list.UnRegister(&first);
        list.UnRegister(&third);
    };
    list.Register(&first);
    list.Register(&second);
    list.Register(&third);

    list.Notify(LoginEvent(3));
    EXPECT_EQ(first.nCalls, 1);
    EXPECT_EQ(second.nCalls, 1);
    EXPECT_EQ(third.nCalls, 0);

    list.Notify(LoginEvent(3));
    EXPECT_EQ(first.nCalls, 1);
    EXPECT_EQ(second.nCalls, 2);
}

// bEntered is spun on so that UnRegister is called only once NotifyObserver is running on the
// notifier thread. The observer then sleeps 200 ms, and bFinished must already be true when
// UnRegister returns. UnRegister therefore blocks until a running call on that observer ends.
TEST(ObserverList, UnRegisterWaitsForRunningNotificationOnAnotherThread)
{
    Orvex::CObserverList list;
    CActionObserver observer;
    std::atomic<bool> bEntered{false};
    std::atomic<bool> bFinished{false};
    observer.fnAction = [&] {
        bEntered = true;
        std::this_thread::sleep_for(200ms);
        bFinished = true;
    };
    list.Register(&observer);
    std::thread notifier([&] { list.Notify(LoginEvent(2)); });
    while (!bEntered)
        std::this_thread::yield();
    EXPECT_TRUE(list.UnRegister(&observer));
    EXPECT_TRUE(bFinished) << "UnRegister returned while the observer was still being notified";
    notifier.join();
}

// One thread notifies without pause while this thread registers, unregisters and destroys a fresh
// observer on each pass.
TEST(ObserverList, ConcurrentNotifyAndChurnIsSafe)
{
    Orvex::CObserverList list;
    std::atomic<bool> bStop{false};
    std::atomic<int> nDelivered{0};
    std::atomic<int> nAfterLeaving{0};
    std::thread notifier([&] {
        while (!bStop)
            list.Notify(LoginEvent(2));
    });
    // At least 2000 rounds, and on until one notification met a registered observer (or a generous limit).
    for (int n = 0; n < 2000 || (nDelivered == 0 && n < 2000000); ++n) {
        // bLeft and the observer are local to each pass, and the lambda captures them by
        // reference. A call that came after the pass ended would touch freed memory, not just
        // raise nAfterLeaving.
        std::atomic<bool> bLeft{false};
        auto pObserver = std::make_unique<CActionObserver>();
        pObserver->fnAction = [&] {
            ++nDelivered;
            if (bLeft)
                ++nAfterLeaving;
        };
        list.Register(pObserver.get());
        list.UnRegister(pObserver.get());
        // Set only after UnRegister has returned, so any delivery that sees it true came too late.
        bLeft = true;
    } // each observer is destroyed right after it left: a notification reaching it would be a fault
    bStop = true;
    notifier.join();
    EXPECT_EQ(nAfterLeaving, 0) << "a notification ran after UnRegister returned";
    EXPECT_GT(nDelivered, 0) << "the notifier never met a registered observer: the race was not exercised";
}

// The exception thrown by the first observer must not escape Notify or keep the second observer
// from being called.
TEST(ObserverList, ThrowingObserverDoesNotStopTheOthers)
{
    Orvex::CObserverList list;
    CActionObserver thrower;
    CActionObserver other;
    thrower.fnAction = [] { throw std::runtime_error("observer bug"); };
    list.Register(&thrower);
    list.Register(&other);
    list.Notify(LoginEvent(2));
    EXPECT_EQ(other.nCalls, 1);
}

// Each manager keeps its own registration, so one observer can join both. The Notify on
// deviceFunctions reaches the observer exactly once, even though it is also registered with
// preview.
TEST(ManagersWithObservers, RegisterAndNotify)
{
    Mekan::CDeviceFunctionManager deviceFunctions;
    Lumora::CPreviewManager preview;
    CActionObserver observer;
    EXPECT_TRUE(deviceFunctions.RegisterObserver(&observer));
    EXPECT_FALSE(deviceFunctions.RegisterObserver(&observer));
    EXPECT_TRUE(preview.RegisterObserver(&observer));
    deviceFunctions.Notify(std::make_shared<Orvex::BaseParam>(Orvex::Business_DeviceFunction, 1, 0));
    EXPECT_EQ(observer.nCalls, 1);
    EXPECT_TRUE(deviceFunctions.UnRegisterObserver(&observer));
    EXPECT_FALSE(deviceFunctions.UnRegisterObserver(&observer));
    EXPECT_TRUE(preview.UnRegisterObserver(&observer));
}

class ServiceRegistry : public testing::Test
{
protected:
    // The announced pointers refer to objects local to each test, so the directory is withdrawn
    // before they go out of scope.
    void TearDown() override { Orvex::CServiceDirectory::Instance().Withdraw(); }
};

// Before Announce, every getter returns null. Afterwards, only the slots filled in Services return
// their object, and the user and playback managers stay null.
TEST_F(ServiceRegistry, AnswersWhatTheClientAnnouncedAndNullAfterWithdraw)
{
    Orvex::CInterfaceSetManager registry;
    EXPECT_EQ(registry.GetDeviceFunctionManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetGroupManagerExternal(), nullptr);

    Mekan::CDeviceFunctionManager deviceFunctions;
    Lumora::CPreviewManager preview;
    Arkiv::CLocalDBManager localDb;
    Orvex::CServiceDirectory::Services services;
    services.pDeviceFunctionManager = &deviceFunctions;
    services.pPreviewManager = &preview;
    services.pLocalDBManager = &localDb;
    Orvex::CServiceDirectory::Instance().Announce(services);

    // A registry created before the announcement sees it too: answers are not cached.
    EXPECT_EQ(registry.GetDeviceFunctionManagerExternal(), &deviceFunctions);
    EXPECT_EQ(registry.GetPreviewManagerExternal(), &preview);
    EXPECT_EQ(registry.GetLocalDBManagerExternal(), &localDb);
    EXPECT_EQ(registry.GetUserManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetPlaybackManagerExternal(), nullptr);

    Orvex::CServiceDirectory::Instance().Withdraw();
    EXPECT_EQ(registry.GetDeviceFunctionManagerExternal(), nullptr);
    EXPECT_EQ(registry.GetPreviewManagerExternal(), nullptr);
}

// Null is refused. Adding the same plugin twice succeeds both times but leaves one entry. A second
// remove, or removing null, returns false.
TEST_F(ServiceRegistry, LogicalPluginsAreForwardedToTheDirectory)
{
    Orvex::CInterfaceSetManager registry;
    // The pointer is used only as a value to add and remove.
    auto* pPlugin = reinterpret_cast<KvPluginAPI::IClientLogicalPluginAPI*>(0x1000);
    EXPECT_FALSE(registry.AddLogicalPlugin(nullptr));
    EXPECT_TRUE(registry.AddLogicalPlugin(pPlugin));
    EXPECT_TRUE(registry.AddLogicalPlugin(pPlugin));
    EXPECT_EQ(Orvex::CServiceDirectory::Instance().GetLogicalPlugins().size(), 1u);
    EXPECT_TRUE(registry.RemoveLogicalPlugin(pPlugin));
    EXPECT_FALSE(registry.RemoveLogicalPlugin(pPlugin));
    EXPECT_FALSE(registry.RemoveLogicalPlugin(nullptr));
    EXPECT_TRUE(Orvex::CServiceDirectory::Instance().GetLogicalPlugins().empty());
}

// The same address comes back on each call. The client type is restored at the end because the
// instance outlives this test.
TEST(GlobalDataCenter, IsOneInstancePerProcess)
{
    auto& center = Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance();
    EXPECT_EQ(&center, &Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance());
    const int nOld = center.GetClientType();
    center.SetClientType(Orvex::CGlobalDataCenter::ClientType_Lite);
    EXPECT_EQ(Common::CSingleton<Orvex::CGlobalDataCenter>::GetInstance().GetClientType(),
              Orvex::CGlobalDataCenter::ClientType_Lite);
    center.SetClientType(nOld);
}

// Post before Start returns false.
TEST(ServiceThread, RunsPostedTasksInOrderOnItsOwnThread)
{
    Orvex::CServiceThread thread("test-thread");
    EXPECT_FALSE(thread.Post([] {})); // not started
    thread.Start();
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> vecOrder;
    std::thread::id idWorker;
    // Each task appends its index and the id of the thread it ran on, under the mutex, then wakes
    // the waiter.
    for (int n = 0; n < 5; ++n) {
        thread.Post([&, n] {
            std::lock_guard<std::mutex> lock(mutex);
            vecOrder.push_back(n);
            idWorker = std::this_thread::get_id();
            cv.notify_all();
        });
    }
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for releases the mutex while waiting, so tasks can append. It fails the test if the
    // five tasks have not all run within 30 s.
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return vecOrder.size() == 5; }));
    EXPECT_EQ(vecOrder, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(idWorker, std::this_thread::get_id());
}

// A 20 ms period should reach three runs long before the 30 s deadline.
TEST(ServiceThread, PeriodicTaskRepeatsAndStopJoinsPromptly)
{
    Orvex::CServiceThread thread("test-periodic");
    std::atomic<int> nRuns{0};
    thread.SetPeriodic(20, [&] { ++nRuns; });
    thread.Start();
    const auto tpDeadline = std::chrono::steady_clock::now() + 30s;
    while (nRuns < 3 && std::chrono::steady_clock::now() < tpDeadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(nRuns, 3);

    // A long period must not delay Stop.
    thread.SetPeriodic(60 * 60 * 1000, [&] { ++nRuns; });
    const auto tpStop = std::chrono::steady_clock::now();
    thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - tpStop, 10s);
    EXPECT_FALSE(thread.IsRunning());
}

} // namespace
