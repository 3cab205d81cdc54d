/*
 * Checks that a subscription lives as long as the Connection returned by Add unless it is
 * detached, and that either the event or the connection may go first. Each case builds its own
 * event, invokes it and looks at what the handlers recorded. The last two change the subscriptions
 * while dispatches run, first from inside a handler and then from four threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <type_traits>

#include "platform/Event.h"

namespace wy {
namespace {

static_assert(!std::is_copy_constructible_v<Connection>, "a subscription has one owner");
static_assert(std::is_nothrow_move_constructible_v<Connection>);

struct Listener {
    std::vector<int>* seen;
    int id;
    // The id goes into the hundreds, so one number shows who was called and with what: id 2 and
    // value 5 give 205.
    void On(int v) { seen->push_back(id * 100 + v); }
};

TEST(EventTest, ConnectionsEndTheirSubscriptionWhenTheyGo) {
    Event<int> e;
    std::vector<int> seen;
    Listener a{&seen, 1}, b{&seen, 2};
    Connection kept = e.Add(&b, &Listener::On);
    {
        Connection scoped = e.Add(&a, &Listener::On);
        e.Invoke(5);
        // b was added first, so its 205 comes before a's 105.
        EXPECT_EQ(seen, (std::vector<int>{205, 105}));
    }
    seen.clear();
    e.Invoke(6);
    EXPECT_EQ(seen, std::vector<int>{206}) << "the scoped connection left with its scope";

    // Moving hands the subscription on; assigning ends the one held before.
    Connection moved = std::move(kept);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(moved);
    // a is added before the assignment drops b's subscription; afterwards 7 gives 107 alone.
    moved = e.Add(&a, &Listener::On);
    seen.clear();
    e.Invoke(7);
    EXPECT_EQ(seen, std::vector<int>{107});
    moved.Disconnect();
    moved.Disconnect();  // twice is harmless
    EXPECT_FALSE(moved);
    EXPECT_FALSE(e.HasHandlers());
}

TEST(EventTest, ADetachedHandlerStaysAsLongAsTheEvent) {
    int calls = 0;
    auto e = std::make_unique<Event<>>();
    e->Add([&] { ++calls; }).Detach();
    e->Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e->Count(), 1u);
}

TEST(EventTest, AConnectionMayOutliveItsEvent) {
    auto e = std::make_unique<Event<>>();
    Connection c = e->Add([] {});
    EXPECT_TRUE(c);
    e.reset();
    EXPECT_FALSE(c) << "the event is gone";
    c.Disconnect();  // and leaving it does nothing
}

TEST(EventTest, HandlerRemovedDuringDispatchIsNotCalled) {
    Event<> e;
    int laterCalls = 0, addedCalls = 0;
    Connection later, added;
    Connection first = e.Add([&] {
        // This handler was added before later's, so it runs first and can still stop it within the
        // same dispatch.
        later.Disconnect();
        if (!added) added = e.Add([&] { ++addedCalls; });
    });
    later = e.Add([&] { ++laterCalls; });
    e.Invoke();
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(addedCalls, 0) << "a handler added during a dispatch waits for the next one";
    e.Invoke();
    EXPECT_EQ(addedCalls, 1);
}

TEST(EventTest, AddAndDisconnectFromManyThreads) {
    Event<int> e;
    std::atomic<int> sum{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // c ends with each turn of the loop, so adding, dispatching and removing overlap
                // between threads; invoking with 0 keeps the sum at 0 however many handlers are
                // connected.
                Connection c = e.Add([&](int v) { sum += v; });
                e.Invoke(0);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(e.Count(), 0u);
    Connection last = e.Add([&](int v) { sum += v; });
    e.Invoke(7);
    EXPECT_EQ(sum.load(), 7);
}

}  // namespace
}  // namespace wy
