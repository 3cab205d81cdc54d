// The object pool: pooling, first-in first-out reuse, recycling, counts and lists, removal by
// name, and the transform helper that recycles children.

#include <gtest/gtest.h>

#include "testkit/Harness.h"
#include "util/ObjectPool.h"
#include "util/TransformExtend.h"

namespace wy {
namespace {

// Counts its wake-ups, so a test can tell a copy that never woke from one that did.
class Woken : public Component {
  public:
    // Static, so it counts across all copies and carries over between tests; SetUp sets it back to
    // zero.
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

class Pool : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        Woken::awakes = 0;
    }
    // The builder runs for a copy as it is made, so coins carry the wake-up counter and debris
    // does not.
    Prefab coin{"Coin", [](GameObject& g) { g.AddComponent<Woken>(); }};
    Prefab debris{"Debris", [](GameObject&) {}};
};

TEST_F(Pool, CopiesWaitInactiveAndAreReusedOldestFirst) {
    ObjectPool::CreatePool(coin, 2);
    ObjectPool::CreatePool(coin, 5);  // pooled already: nothing
    EXPECT_EQ(ObjectPool::CountPooled(coin), 2);
    EXPECT_EQ(Woken::awakes, 0);  // inactive from birth
    // The list comes in the order of reuse, which lets the spawns below be compared with it by
    // index.
    const auto waiting = ObjectPool::GetPooled(coin);
    ASSERT_EQ(waiting.size(), 2u);
    for (auto* copy : waiting) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->transform().parent(), &ObjectPool::instance()->transform());
    }

    auto* parent = GameObject::Create("Parent");
    GameObject* spawned[3];
    for (auto& s : spawned) s = ObjectPool::Spawn(coin, &parent->transform(), {1, 2, 3});
    EXPECT_EQ(spawned[0], waiting[0]);
    EXPECT_EQ(spawned[1], waiting[1]);
    EXPECT_NE(spawned[2], waiting[0]);  // the pool ran out: a new copy
    EXPECT_EQ(ObjectPool::CountSpawned(coin), 3);
    EXPECT_EQ(ObjectPool::CountPooled(coin), 0);
    EXPECT_TRUE(spawned[0]->activeSelf());
    // Two pooled copies and one new copy have each woken once, on being switched on for the first
    // time.
    EXPECT_EQ(Woken::awakes, 3);
    EXPECT_EQ(spawned[1]->transform().parent(), &parent->transform());
    EXPECT_EQ(spawned[1]->transform().localPosition(), (Vector3{1, 2, 3}));

    // A changed scale shows that a later spawn resets the copy rather than handing it out as it
    // was left.
    spawned[1]->transform().localScale({4, 4, 4});
    ObjectPool::Recycle(spawned[1]);
    EXPECT_FALSE(spawned[1]->activeSelf());
    EXPECT_FALSE(ObjectPool::IsSpawned(spawned[1]));
    // This form takes no parent, so the copy must leave the pool object and stand at the top
    // level.
    auto* again = ObjectPool::Spawn(coin, Vector3{7, 0, 0}, Quaternion::identity());
    EXPECT_EQ(again, spawned[1]);  // the same copy, placed anew
    EXPECT_EQ(again->transform().localPosition(), (Vector3{7, 0, 0}));
    EXPECT_EQ(again->transform().localScale(), Vector3::one());
    EXPECT_EQ(again->transform().parent(), nullptr);
}

TEST_F(Pool, RecycleDestroysWhatThePoolDidNotHandOut) {
    // Held by a Ref, since the object is expected to be gone after the next frame and a raw
    // pointer would dangle.
    Ref<GameObject> stranger(GameObject::Create("Stranger"));
    ObjectPool::Recycle(stranger.get());
    RunFrames(1);
    EXPECT_FALSE(stranger);
    Ref<GameObject> plain(ObjectPool::Spawn(debris));  // never pooled: created, not tracked
    ASSERT_TRUE(plain);
    EXPECT_FALSE(ObjectPool::IsSpawned(plain.get()));
    ObjectPool::Recycle(plain.get());
    RunFrames(1);
    EXPECT_FALSE(plain);
}

TEST_F(Pool, DestroyedCopiesAreSkippedAndRecycleAllReturnsEverything) {
    ObjectPool::CreatePool(coin, 2);
    // An empty pool still registers the prefab, so its copies are tracked and return to it.
    // Without that call Recycle destroys them, as the test above shows.
    ObjectPool::CreatePool(debris, 0);
    const auto waiting = ObjectPool::GetPooled(coin);
    Destroy(waiting[0]);
    RunFrames(1);
    // The destroyed copy was first in line. Spawning passes over it and takes the second, which
    // leaves nothing waiting.
    EXPECT_EQ(ObjectPool::Spawn(coin), waiting[1]);  // the destroyed copy is dropped
    EXPECT_EQ(ObjectPool::CountPooled(coin), 0);
    ObjectPool::Spawn(debris);
    ObjectPool::Spawn(debris);
    EXPECT_EQ(ObjectPool::CountSpawned(debris), 2);

    // With a prefab given, just that prefab's copies go back, and the spawned coin stays out.
    ObjectPool::RecycleAll(debris);
    EXPECT_EQ(ObjectPool::CountSpawned(debris), 0);
    EXPECT_EQ(ObjectPool::CountPooled(debris), 2);
    EXPECT_EQ(ObjectPool::CountSpawned(coin), 1);
    ObjectPool::RecycleAll();
    // One coin, as the other was destroyed, and two pieces of debris.
    EXPECT_EQ(ObjectPool::CountAllPooled(), 3);

    std::vector<GameObject*> list{nullptr};
    // The last argument chooses between adding to the list and starting it afresh. The size is 2
    // either way here, so the check for a null first entry is what proves the replacement.
    ObjectPool::GetPooled(coin, list, true);
    EXPECT_EQ(list.size(), 2u);  // the earlier entry stays
    ObjectPool::GetPooled(debris, list, false);
    EXPECT_EQ(list.size(), 2u);  // replaced
    EXPECT_NE(list[0], nullptr);
}

TEST_F(Pool, StartupPoolsAreMadeOnce) {
    auto* obj = GameObject::Create("Pool");
    ObjectPool* pool = nullptr;
    {
        // The mode and the list are set inside the scope, so the pool already knows that it must
        // wait for the call.
        Engine::BuildScope scope;
        pool = obj->AddComponent<ObjectPool>();
        pool->startupPoolMode = StartupPoolMode::CallManually;
        pool->startupPools = {{3, &coin}, {1, &debris}};
    }
    EXPECT_EQ(ObjectPool::instance(), pool);
    EXPECT_EQ(ObjectPool::CountAllPooled(), 0);
    ObjectPool::CreateStartupPools();
    // The second call must change nothing: the counts stay 3 and 1, not 6 and 2.
    ObjectPool::CreateStartupPools();
    EXPECT_EQ(ObjectPool::CountPooled(coin), 3);
    EXPECT_EQ(ObjectPool::CountPooled(debris), 1);
}

TEST_F(Pool, RemovePooledByNameAfterAMoment) {
    Prefab goldCoin{"Gold Coin", [](GameObject&) {}};
    ObjectPool::CreatePool(coin, 2);
    ObjectPool::CreatePool(goldCoin, 1);
    ObjectPool::CreatePool(debris, 2);
    auto* live = ObjectPool::Spawn(coin);
    // The name is matched as a part of the prefab's name, so Gold Coin goes too. One coin, one
    // gold coin and two pieces of debris wait at this point, and the removal comes a moment later.
    ObjectPool::RemovePooledByName("Coin");
    EXPECT_EQ(ObjectPool::CountAllPooled(), 4);  // nothing yet
    RunFor(0.1);
    EXPECT_TRUE(log.Contains("--RemovePooledByName 'Coin' realObj: 2   poolObj: 2"));
    EXPECT_EQ(ObjectPool::CountAllPooled(), 2);  // the debris
    EXPECT_EQ(ObjectPool::GetPooledByName("Coin").size(), 0u);
    // A live copy of a removed pool: recycled, it stays, inactive, without a pool.
    ObjectPool::Recycle(live);
    RunFrames(1);
    EXPECT_FALSE(live->activeSelf());
    EXPECT_EQ(live->transform().parent(), &ObjectPool::instance()->transform());
    EXPECT_EQ(ObjectPool::CountPooled(coin), 0);
}

TEST_F(Pool, ClearChildRecyclesFromTheLastChild) {
    ObjectPool::CreatePool(coin, 3);
    auto* parent = GameObject::Create("Parent");
    std::vector<GameObject*> children;
    for (int i = 0; i < 3; ++i) children.push_back(ObjectPool::Spawn(coin, &parent->transform()));
    // Each recycled child leaves the parent's list, and going backwards keeps the indexes of the
    // remaining children valid.
    TransformExtend::ClearChild(parent->transform());
    EXPECT_EQ(parent->transform().childCount(), 0u);
    // Recycled last first, so the last child waits at the front of the pool.
    const auto waiting = ObjectPool::GetPooled(coin);
    EXPECT_EQ(waiting, (std::vector<GameObject*>{children[2], children[1], children[0]}));
}

}  // namespace
}  // namespace wy
