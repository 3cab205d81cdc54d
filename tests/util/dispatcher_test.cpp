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
                    order.push_back(t * 1000 + i);
                });
            }
        });
    }
    for (auto& w : workers) w.join();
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
        MainThreadDispatcher::Run([] {});
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("MainThreadDispatcher"), std::string::npos);
    }
}

TEST_F(DispatcherTest, ASecondDispatcherDestroysItself) {
    MainThreadDispatcher::Ensure();
    auto* second = GameObject::Create("second");
    Ref<MainThreadDispatcher> d2(second->AddComponent<MainThreadDispatcher>());
    RunFrames(1);
    EXPECT_FALSE(d2);
    EXPECT_TRUE(MainThreadDispatcher::IsExist());
}

}  // namespace
}  // namespace wy
