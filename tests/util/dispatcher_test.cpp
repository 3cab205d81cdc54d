/*
 * Checks how work from other threads reaches the main thread through the dispatcher's queue, which
 * is emptied when a frame runs. Workers are joined before a frame is run or a result is read, so
 * the tests share plain variables with them without a lock. Further cases cover routines, a
 * dispatcher that does not exist and a second one that has to give way.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testkit/Harness.h"
#include "util/MainThreadDispatcher.h"

namespace wy {
namespace {

using DispatcherTest = test::Harness;

TEST_F(DispatcherTest, ActionsFromOtherThreadsRunOnTheMainThreadInOrder) {
    auto& d = MainThreadDispatcher::Ensure();
    std::vector<int> order;
    std::atomic<bool> offMain{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i) {
                d.Enqueue([&, t, i] {
                    if (!Engine::IsMainThread()) offMain = true;
                    // The vector has no lock, which holds only while the actions run on one
                    // thread. The number carries its origin: 2003 is the fourth action of worker
                    // 2, and i stays below 1000, so workers never overlap.
                    order.push_back(t * 1000 + i);
                });
            }
        });
    }
    for (auto& w : workers) w.join();
    // A single frame has to drain the whole queue of 4 * 250 actions.
    RunFrames(1);
    EXPECT_FALSE(offMain.load());
    ASSERT_EQ(order.size(), 1000u) << "no action is lost";
    // Per thread, first in first out.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : order)
            if (v / 1000 == t) {
                EXPECT_GT(v % 1000, last);
                last = v % 1000;
            }
    }
}

TEST_F(DispatcherTest, SequencesRunAsRoutinesOnTheDispatcher) {
    auto& d = MainThreadDispatcher::Ensure();
    int stage = 0;
    std::thread([&] {
        // The type is spelled out because a lambda that returns a Routine would also convert to a
        // plain void action.
        d.Enqueue(std::function<Routine()>([&]() -> Routine {
            stage = 1;
            co_await Seconds(1);
            stage = 2;
        }));
    }).join();
    RunFrames(1);
    EXPECT_EQ(stage, 1);
    RunFor(1.1);
    EXPECT_EQ(stage, 2);
}

TEST_F(DispatcherTest, MissingDispatcherIsAnErrorNamingIt) {
    EXPECT_FALSE(MainThreadDispatcher::IsExist());
    try {
        MainThreadDispatcher::Instance().Enqueue([] {});
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("MainThreadDispatcher"), std::string::npos);
    }
    // The any-thread path drops the action and says why.
    bool ran = false;
    std::thread([&] {
        MainThreadDispatcher::RunOnMainThread([&] { ran = true; }, "[Test] ");
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains(std::string("[Test] ") + MainThreadDispatcher::kMissingMessage));
}

TEST_F(DispatcherTest, RunOnMainThreadRunsAtOnceThereAndQueuesFromElsewhere) {
    MainThreadDispatcher::Ensure();
    std::vector<std::string> order;
    MainThreadDispatcher::RunOnMainThread([&] { order.push_back("main"); }, "");
    EXPECT_EQ(order, std::vector<std::string>{"main"}) << "on the main thread it runs at once";
    std::thread([&] {
        MainThreadDispatcher::RunOnMainThread([&] { order.push_back("worker"); }, "");
    }).join();
    EXPECT_EQ(order.size(), 1u) << "from a worker it waits for the next drain";
    RunFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"main", "worker"}));
}

TEST_F(DispatcherTest, ASecondDispatcherDestroysItself) {
    MainThreadDispatcher::Ensure();
    auto* second = GameObject::Create("second");
    // A Ref reads as false once its object is destroyed, which a raw pointer could not tell.
    Ref<MainThreadDispatcher> d2(second->AddComponent<MainThreadDispatcher>());
    RunFrames(1);
    EXPECT_FALSE(d2);
    EXPECT_TRUE(MainThreadDispatcher::IsExist());
}

}  // namespace
}  // namespace wy
