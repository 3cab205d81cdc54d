// The live instance read from two threads while it changes hands: the thread that claimed first
// reads without the lock, so a claim from any other thread must never change what that reader
// may be looking at (the thread sanitizer runs this too).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/Time.h"

namespace wy {
namespace {

struct Held : Component {};

class LiveInstanceThreads : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Init(std::make_unique<SimulatedClock>()); }
    void TearDown() override { Engine::Shutdown(); }
    static Held* Make(const char* name) { return GameObject::Create(name)->AddComponent<Held>(); }
};

// Each case has its own live instance, so each starts with no owner.
template <int>
LiveInstance<Held> g_live;

TEST_F(LiveInstanceThreads, TheClaimingThreadReadsWhatAnotherThreadPutsInPlace) {
    auto& live = g_live<0>;
    Held* a = Make("a");
    Held* b = Make("b");
    ASSERT_TRUE(live.Claim(a));  // this thread reads without the lock from now on
    std::atomic<bool> reading{false}, done{false};
    std::thread other([&] {
        while (!reading) std::this_thread::yield();
        for (int i = 0; i < 2000; ++i) live.Replace(i % 2 ? a : b);
        done = true;
    });
    int wrong = 0;
    do {
        Held* seen = live.get();
        wrong += seen != a && seen != b;
        reading = true;
    } while (!done);
    other.join();
    EXPECT_EQ(wrong, 0) << "every read found one of the two instances";
    EXPECT_EQ(live.get(), a) << "the last replacement (i = 1999) put a in place";

    // The owner's own claim takes over again; another thread reads it through the lock.
    EXPECT_EQ(live.Replace(b), a);
    Held* fromOther = nullptr;
    std::thread reader([&] { fromOther = live.get(); });
    reader.join();
    EXPECT_EQ(fromOther, b);

    // Gone, it reads null on either thread.
    Destroy(&b->gameObject());
    Engine::Step();  // the frame releases what was destroyed
    EXPECT_EQ(live.get(), nullptr);
    std::thread late([&] { fromOther = live.get(); });
    late.join();
    EXPECT_EQ(fromOther, nullptr);
    EXPECT_TRUE(live.Claim(a)) << "the place is free again";
}

TEST_F(LiveInstanceThreads, AnInstanceClaimedFirstOnAnotherThreadIsReadThroughTheLockHere) {
    auto& live = g_live<1>;
    Held* a = Make("a");
    Held* b = Make("b");
    std::thread first([&] { EXPECT_TRUE(live.Claim(a)); });
    first.join();
    EXPECT_EQ(live.get(), a);
    EXPECT_EQ(live.Replace(b), a);
    EXPECT_EQ(live.get(), b);
    EXPECT_FALSE(live.Claim(a)) << "b lives, so a's object goes";
    Engine::Step();  // the frame releases what was destroyed
    EXPECT_EQ(live.get(), b);
}

}  // namespace
}  // namespace wy
