#include <gtest/gtest.h>

#include <thread>

#include "platform/Event.h"

namespace wy {
namespace {

struct Listener {
    std::vector<int>* seen;
    int id;
    void On(int v) { seen->push_back(id * 100 + v); }
};

TEST(EventTest, MemberHandlersRemoveLikeDelegates) {
    Event<int> e;
    std::vector<int> seen;
    Listener a{&seen, 1}, b{&seen, 2};
    e.Add(&a, &Listener::On);
    e.Add(&b, &Listener::On);
    e.Invoke(5);
    EXPECT_EQ(seen, (std::vector<int>{105, 205}));
    e.Remove(&a, &Listener::On);
    e.Remove(&a, &Listener::On);  // removing twice is harmless
    seen.clear();
    e.Invoke(6);
    EXPECT_EQ(seen, std::vector<int>{206});
}

TEST(EventTest, HandlerRemovedDuringDispatchIsNotCalled) {
    Event<> e;
    int laterCalls = 0, addedCalls = 0;
    EventToken later = 0;
    e.Add([&] {
        e.Remove(later);
        e.Add([&] { ++addedCalls; });
    });
    later = e.Add([&] { ++laterCalls; });
    e.Invoke();
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(addedCalls, 0) << "a handler added during a dispatch waits for the next one";
    e.Invoke();
    EXPECT_EQ(addedCalls, 1);
}

TEST(EventTest, AddAndRemoveFromManyThreads) {
    Event<int> e;
    std::atomic<int> sum{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto tok = e.Add([&](int v) { sum += v; });
                e.Invoke(0);
                e.Remove(tok);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.Count(), 0u);
    e.Add([&](int v) { sum += v; });
    e.Invoke(7);
    EXPECT_EQ(sum.load(), 7);
}

}  // namespace
}  // namespace wy
