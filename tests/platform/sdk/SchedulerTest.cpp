/*
 * Tests the scheduler that runs service callbacks and the Task type built on it. Post takes an
 * absolute engine time and PostAfter a delay; Pump moves the time, runs what is due on a worker
 * thread and returns once that work is done. This is why the tests can read the recorder straight
 * after Pump.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "SdkTestUtil.h"
#include "platform/Log.h"
#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/Task.h"

namespace wy::sdk {
namespace {

using namespace std::chrono_literals;

TEST(SdkScheduler, RunsDueCallbacksOnTheWorkerInOrderAndWaitsForThem) {
    SdkScheduler s;
    test::Recorder r(s);
    auto slow = [&](const char* name) {
        return [&r, name] {
            // Still running when Pump would return if it did not wait.
            std::this_thread::sleep_for(20ms);
            r.Add(name);
        };
    };
    // Posted out of order on purpose: callbacks run by due time, and "a" and "b", both due at 0.5,
    // keep the order in which they were posted.
    s.Post(1.0, slow("c"));
    s.Post(0.5, slow("a"));
    s.Post(0.5, slow("b"));
    s.Post(2.0, slow("d"));

    s.Pump(0.49);
    EXPECT_TRUE(r.Events().empty());
    s.Pump(0.5);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"0.50 a", "0.50 b"}));
    s.Pump(1.5);
    EXPECT_EQ(r.Events().size(), 3u);
    EXPECT_EQ(s.Pending(), 1u);
    EXPECT_DOUBLE_EQ(*s.NextDue(), 2.0);
    EXPECT_FALSE(r.AnyOnMainThread());
}

TEST(SdkScheduler, FollowUpsDueByNowRunInTheSamePumpLaterOnesWait) {
    SdkScheduler s;
    test::Recorder r(s);
    s.Pump(1.0);
    // The delay counts from the last pumped time, so this is due at 1.0 + 0.5 = 1.5. The follow-up
    // with delay 0 is due at 1.5 as well and runs in the same Pump, while the other waits for
    // 1.75.
    s.PostAfter(0.5, [&] {
        r.Add("first");
        s.PostAfter(0, [&] { r.Add("at once"); });
        s.PostAfter(0.25, [&] { r.Add("later"); });
    });
    s.Pump(1.5);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"1.50 first", "1.50 at once"}));
    s.Pump(1.74);
    EXPECT_EQ(r.Events().size(), 2u);
    s.Pump(1.75);
    EXPECT_EQ(r.Events().back(), "1.75 later");
}

TEST(SdkScheduler, AThrowingCallbackIsLoggedAndTheRestStillRun) {
    LogCapture log;
    SdkScheduler s;
    std::atomic<int> ran{0};
    // The exception must stay inside the scheduler: if it left the worker's thread function, the
    // process would end.
    s.Post(0, [] { throw std::runtime_error("boom"); });
    s.Post(0, [&] { ++ran; });
    s.Pump(0);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("[sdk] a service callback threw: boom"));
}

TEST(SdkScheduler, ExternalResultIsDueAtItsStartPlusTheWallTimeItTook) {
    SdkScheduler s;
    test::Recorder r(s);
    s.Pump(3.0);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Marks the start at the current engine time, 3.0, on the test's thread before the call
    // begins. From then on Pump knows that a result is outstanding.
    auto op = s.BeginExternal();
    EXPECT_DOUBLE_EQ(op->StartTime(), 3.0);
    std::thread call([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        s.FinishExternal(op, [&] { r.Add("result"); });
    });
    // Engine time just ahead of the start: Pump waits only until the wall clock catches up,
    // the call is still held back, so nothing is delivered.
    s.Pump(3.02);
    EXPECT_TRUE(r.Events().empty());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Far ahead: Pump waits for the call itself and delivers its result in this frame.
    s.Pump(100.0);
    // The thread uses the mutex, the condition variable and the flag of this function by
    // reference, so it has to end before they go out of scope.
    call.join();
    ASSERT_EQ(r.Events().size(), 1u);
    EXPECT_EQ(r.Events()[0], "100.00 result");
}

TEST(SdkTask, ContinuationsRunOnTheWorkerAlsoWhenAddedLate) {
    SdkScheduler s;
    test::Recorder r(s);
    auto task = Task<int>::Pending(s);
    task.ContinueWith([&](const Task<int>& t) { r.Add(fmt::format("early {}", t.Result())); });
    // The callback holds a copy of the task, yet completing it is seen through the original, so
    // copies share one state.
    s.PostAfter(0.5, [task] { task.Complete(7); });
    s.Pump(0.5);
    EXPECT_TRUE(task.IsCompleted());
    // The task is already finished, but the continuation is still queued for the worker and runs
    // at the next Pump, hence the stamp 0.60.
    task.ContinueWith([&](const Task<int>& t) { r.Add(fmt::format("late {}", t.Result())); });
    EXPECT_EQ(r.Events().size(), 1u);  // not run on the calling thread
    s.Pump(0.6);
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"0.50 early 7", "0.60 late 7"}));
    EXPECT_FALSE(r.AnyOnMainThread());

    auto failed = Task<int>::Pending(s);
    failed.Fault({ServiceError{3, "Throttled", "too soon"}});
    // The first outcome wins: completing after the fault must change neither the state nor the
    // stored error.
    failed.Complete(1);  // a task finishes once
    EXPECT_TRUE(failed.IsFaulted());
    ASSERT_EQ(failed.Errors().size(), 1u);
    EXPECT_EQ(failed.Errors()[0].codeName, "Throttled");
}

}  // namespace
}  // namespace wy::sdk
