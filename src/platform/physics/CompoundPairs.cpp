#include "platform/physics/CompoundPairs.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Prefetch.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletMemory.h"

namespace wy::bt {

namespace {

// A block of Bullet's memory from its start, with the lead the pool's blocks carry before it.
void PrefetchBlock(const void* block, size_t bytes) {
    PrefetchSpan(static_cast<const unsigned char*>(block) - kBlockLead, kBlockLead + bytes);
}

const btCompoundShape* CompoundOf(const btCollisionObjectWrapper* w) {
    return static_cast<const btCompoundShape*>(w->getCollisionShape());
}

// A trigger volume for triggers only and a solid body: they meet for nothing.
bool Silent(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    const Body* a = BodyOf(body0->getCollisionObject());
    const Body* b = BodyOf(body1->getCollisionObject());
    return a && b && ((a->sensorsOnly() && !b->sensor()) || (b->sensorsOnly() && !a->sensor()));
}

// One body's children as this step sees them: world poses and bounds, each worked out once.
class Children {
  public:
    void Begin(const btCollisionObjectWrapper* body) {
        body_ = body;
        const int n = CompoundOf(body)->getNumChildShapes();
        if (static_cast<int>(known_.size()) < n) {
            known_.resize(static_cast<size_t>(n));
            world_.resize(static_cast<size_t>(n), btTransform::getIdentity());
            min_.resize(static_cast<size_t>(n), btVector3(0, 0, 0));
            max_.resize(static_cast<size_t>(n), btVector3(0, 0, 0));
        }
        std::fill(known_.begin(), known_.begin() + n, false);
    }
    void Bounds(int i, btVector3& min, btVector3& max) {
        Work(i);
        min = min_[static_cast<size_t>(i)];
        max = max_[static_cast<size_t>(i)];
    }
    const btTransform& World(int i) {
        Work(i);
        return world_[static_cast<size_t>(i)];
    }

  private:
    void Work(int i) {
        const auto k = static_cast<size_t>(i);
        if (known_[k]) return;
        const btCompoundShape* c = CompoundOf(body_);
        world_[k] = body_->getWorldTransform() * c->getChildTransform(i);
        c->getChildShape(i)->getAabb(world_[k], min_[k], max_[k]);
        known_[k] = true;
    }
    const btCollisionObjectWrapper* body_ = nullptr;
    std::vector<bool> known_;
    std::vector<btTransform> world_;
    std::vector<btVector3> min_, max_;
};

struct NodePair {
    const btDbvtNode* a;
    const btDbvtNode* b;
};

}  // namespace

// What an algorithm works with during one test and forgets after it, shared by every algorithm
// of one create func (one world: tests never run inside one another, a child being no compound),
// so a pair's algorithm holds no buffer of its own for it.
struct CompoundPairCreateFunc::Scratch {
    std::vector<NodePair> stack;
    std::vector<std::pair<int, int>> gone;
    Children children0, children1;
    btManifoldArray manifolds;
};

namespace {

// The child pairs of one body pair, in the order of Bullet's cache: a few in place (a body of one
// shape on another has one), more in a block of Bullet's memory.
class ChildPairs {
  public:
    struct Pair {
        int child0, child1;
        btCollisionAlgorithm* algorithm;
    };
    ChildPairs() = default;
    ChildPairs(const ChildPairs&) = delete;
    ChildPairs& operator=(const ChildPairs&) = delete;
    ~ChildPairs() {
        if (data_ != inline_) btAlignedFree(data_);
    }
    Pair* begin() { return data_; }
    Pair* end() { return data_ + size_; }
    const Pair* begin() const { return data_; }
    const Pair* end() const { return data_ + size_; }
    Pair& back() { return data_[size_ - 1]; }
    void push_back(const Pair& p) {
        if (size_ == capacity_) Grow();
        data_[size_++] = p;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }

  private:
    static constexpr int kInline = 2;
    void Grow() {
        const int capacity = 2 * capacity_;
        auto* data = static_cast<Pair*>(btAlignedAlloc(sizeof(Pair) * capacity, 16));
        std::memcpy(data, data_, sizeof(Pair) * static_cast<size_t>(size_));
        if (data_ != inline_) btAlignedFree(data_);
        data_ = data;
        capacity_ = capacity;
    }
    Pair* data_ = inline_;
    int size_ = 0;
    int capacity_ = kInline;
    Pair inline_[kInline];
};

// Made only for two compounds that both keep a tree of their children (every body's compound
// does); any other pair of compounds gets Bullet's own algorithm.
class CompoundPairAlgorithm : public btActivatingCollisionAlgorithm {
  public:
    CompoundPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                          const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1,
                          CompoundPairCreateFunc::Scratch& scratch)
        : btActivatingCollisionAlgorithm(ci, body0, body1),
          sharedManifold_(ci.m_manifold),
          scratch_(scratch),
          revision0_(CompoundOf(body0)->getUpdateRevision()),
          revision1_(CompoundOf(body1)->getUpdateRevision()) {}

    // The child pairs go first, as Bullet's algorithm removes its cached pairs before the rest.
    ~CompoundPairAlgorithm() override { DropAll(); }

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* out) override {
        const btCompoundShape* c0 = CompoundOf(body0);
        const btCompoundShape* c1 = CompoundOf(body1);
        if (c0->getUpdateRevision() != revision0_ || c1->getUpdateRevision() != revision1_) {
            DropAll();
            revision0_ = c0->getUpdateRevision();
            revision1_ = c1->getUpdateRevision();
        }
        btManifoldArray& manifolds = scratch_.manifolds;
        // The cached pairs' contacts are refreshed before anything is tested.
        for (const Pair& p : pairs_) {
            p.algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) {
                if (!manifolds[m]->getNumContacts()) continue;
                out->setPersistentManifold(manifolds[m]);
                out->refreshContactPoints();
                out->setPersistentManifold(nullptr);
            }
            manifolds.resize(0);
        }
        silent_ = Silent(body0, body1);
        scratch_.children0.Begin(body0);
        scratch_.children1.Begin(body1);
        const btScalar threshold = out->m_closestPointDistanceThreshold;
        const btVector3 thresholdVec(threshold, threshold, threshold);
        const btDbvtNode* root0 = c0->getDynamicAabbTree()->m_root;
        const btDbvtNode* root1 = c1->getDynamicAabbTree()->m_root;
        if (root0 && root1) {
            // The walk of the two trees, in Bullet's order: node volumes, the second tree's taken
            // into the first's space, then the children's world bounds.
            const btTransform xform =
                body0->getWorldTransform().inverse() * body1->getWorldTransform();
            auto& stack = scratch_.stack;
            stack.clear();
            stack.push_back({root0, root1});
            while (!stack.empty()) {
                const NodePair p = stack.back();
                stack.pop_back();
                btVector3 nodeMin, nodeMax;
                btTransformAabb(p.b->volume.Mins(), p.b->volume.Maxs(), 0.f, xform, nodeMin,
                                nodeMax);
                nodeMin -= thresholdVec;
                nodeMax += thresholdVec;
                if (!Intersect(p.a->volume, btDbvtAabbMm::FromMM(nodeMin, nodeMax))) continue;
                if (p.a->isinternal()) {
                    if (p.b->isinternal()) {
                        stack.push_back({p.a->childs[0], p.b->childs[0]});
                        stack.push_back({p.a->childs[1], p.b->childs[0]});
                        stack.push_back({p.a->childs[0], p.b->childs[1]});
                        stack.push_back({p.a->childs[1], p.b->childs[1]});
                    } else {
                        stack.push_back({p.a->childs[0], p.b});
                        stack.push_back({p.a->childs[1], p.b});
                    }
                } else if (p.b->isinternal()) {
                    stack.push_back({p.a, p.b->childs[0]});
                    stack.push_back({p.a, p.b->childs[1]});
                } else {
                    Leaves(body0, body1, p.a->dataAsInt, p.b->dataAsInt, info, out);
                }
            }
        }
        // Cached pairs whose bounds no longer meet go, in the order of the cache.
        auto& gone = scratch_.gone;
        gone.clear();
        for (const Pair& p : pairs_) {
            if (BoundsMeet(p.child0, p.child1, thresholdVec)) continue;
            Free(p.algorithm);
            gone.push_back({p.child0, p.child1});
        }
        for (const auto& [i0, i1] : gone) Remove(i0, i1);
    }

    // As Bullet's algorithm for two compounds: no time of impact.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 0;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        for (const Pair& p : pairs_) p.algorithm->getAllContactManifolds(manifolds);
    }

    void AheadOfFree(int step) {
        for (const Pair& p : pairs_) {
            if (step == 0) {
                PrefetchBlock(p.algorithm, 128);
                continue;
            }
            btManifoldArray& manifolds = scratch_.manifolds;
            p.algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
                PrefetchBlock(manifolds[m], sizeof(btPersistentManifold));
            manifolds.resize(0);
        }
    }

  private:
    using Pair = ChildPairs::Pair;

    bool BoundsMeet(int i0, int i1, const btVector3& thresholdVec) {
        btVector3 min0, max0, min1, max1;
        scratch_.children0.Bounds(i0, min0, max0);
        scratch_.children1.Bounds(i1, min1, max1);
        min0 -= thresholdVec;
        max0 += thresholdVec;
        return TestAabbAgainstAabb2(min0, max0, min1, max1);
    }

    void Leaves(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                int i0, int i1, const btDispatcherInfo& info, btManifoldResult* out) {
        const btScalar threshold = out->m_closestPointDistanceThreshold;
        if (!BoundsMeet(i0, i1, btVector3(threshold, threshold, threshold))) return;
        const btCompoundShape* c0 = CompoundOf(body0);
        const btCompoundShape* c1 = CompoundOf(body1);
        btCollisionObjectWrapper wrap0(body0, c0->getChildShape(i0), body0->getCollisionObject(),
                                       scratch_.children0.World(i0), -1, i0);
        btCollisionObjectWrapper wrap1(body1, c1->getChildShape(i1), body1->getCollisionObject(),
                                       scratch_.children1.World(i1), -1, i1);
        btCollisionAlgorithm* algorithm = nullptr;
        const bool once = threshold > 0;
        if (once) {
            algorithm =
                m_dispatcher->findAlgorithm(&wrap0, &wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        } else if (Pair* p = Find(i0, i1)) {
            algorithm = p->algorithm;
        } else {
            algorithm = m_dispatcher->findAlgorithm(&wrap0, &wrap1, sharedManifold_,
                                                    BT_CONTACT_POINT_ALGORITHMS);
            pairs_.push_back({i0, i1, algorithm});
        }
        // A silent pair keeps its child algorithms and their manifolds as Bullet makes and frees
        // them, so every other manifold keeps its place in the dispatcher's array (the order the
        // solver takes them in), but tests nothing: its manifolds hold no contacts. A child
        // algorithm that makes its manifold on its first test is tested that once, and what it
        // found is dropped.
        if (silent_ && Made(algorithm)) {
            if (once) Free(algorithm);
            return;
        }
        const btCollisionObjectWrapper* was0 = out->getBody0Wrap();
        const btCollisionObjectWrapper* was1 = out->getBody1Wrap();
        out->setBody0Wrap(&wrap0);
        out->setBody1Wrap(&wrap1);
        out->setShapeIdentifiersA(-1, i0);
        out->setShapeIdentifiersB(-1, i1);
        algorithm->processCollision(&wrap0, &wrap1, info, out);
        out->setBody0Wrap(was0);
        out->setBody1Wrap(was1);
        if (silent_) {
            btManifoldArray& manifolds = scratch_.manifolds;
            algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
            manifolds.resize(0);
        }
        if (once) Free(algorithm);
    }

    // The child algorithm has its manifold.
    bool Made(btCollisionAlgorithm* algorithm) {
        btManifoldArray& manifolds = scratch_.manifolds;
        algorithm->getAllContactManifolds(manifolds);
        const bool made = manifolds.size() > 0;
        manifolds.resize(0);
        return made;
    }

    Pair* Find(int i0, int i1) {
        for (Pair& p : pairs_)
            if (p.child0 == i0 && p.child1 == i1) return &p;
        return nullptr;
    }
    // As Bullet's pair cache: the last pair takes the place of the one removed.
    void Remove(int i0, int i1) {
        Pair* p = Find(i0, i1);
        if (!p) return;
        *p = pairs_.back();
        pairs_.pop_back();
    }
    void Free(btCollisionAlgorithm* algorithm) {
        algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algorithm);
    }
    void DropAll() {
        for (const Pair& p : pairs_) Free(p.algorithm);
        pairs_.clear();
    }

    btPersistentManifold* sharedManifold_;
    CompoundPairCreateFunc::Scratch& scratch_;
    int revision0_, revision1_;
    bool silent_ = false;  // this step: a trigger for triggers only and a solid
    ChildPairs pairs_;     // the cached child pairs, in the order of Bullet's pair cache
};

}  // namespace

void AheadOfFree(btCollisionAlgorithm* algorithm, int step) {
    if (algorithm && typeid(*algorithm) == typeid(CompoundPairAlgorithm))
        static_cast<CompoundPairAlgorithm*>(algorithm)->AheadOfFree(step);
}

CompoundPairCreateFunc::CompoundPairCreateFunc() : scratch_(std::make_unique<Scratch>()) {}
CompoundPairCreateFunc::~CompoundPairCreateFunc() = default;

btCollisionAlgorithm* CompoundPairCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    if (!CompoundOf(body0)->getDynamicAabbTree() || !CompoundOf(body1)->getDynamicAabbTree()) {
        void* mem = btAlignedAlloc(sizeof(btCompoundCompoundCollisionAlgorithm), 16);
        return new (mem) btCompoundCompoundCollisionAlgorithm(ci, body0, body1, false);
    }
    void* mem = btAlignedAlloc(sizeof(CompoundPairAlgorithm), 16);
    return new (mem) CompoundPairAlgorithm(ci, body0, body1, *scratch_);
}

}  // namespace wy::bt
