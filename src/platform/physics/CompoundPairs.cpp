#include "platform/physics/CompoundPairs.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/physics/BulletConvert.h"

namespace wy::bt {

namespace {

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

class CompoundPairAlgorithm : public btCompoundCompoundCollisionAlgorithm {
  public:
    CompoundPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                          const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1)
        : btCompoundCompoundCollisionAlgorithm(ci, body0, body1, false),
          revision0_(CompoundOf(body0)->getUpdateRevision()),
          revision1_(CompoundOf(body1)->getUpdateRevision()),
          own_(CompoundOf(body0)->getDynamicAabbTree() && CompoundOf(body1)->getDynamicAabbTree()) {
    }

    // The child pairs go first, as Bullet's algorithm removes its cached pairs before the rest.
    ~CompoundPairAlgorithm() override { DropAll(); }

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* out) override {
        if (!own_) {
            btCompoundCompoundCollisionAlgorithm::processCollision(body0, body1, info, out);
            return;
        }
        const btCompoundShape* c0 = CompoundOf(body0);
        const btCompoundShape* c1 = CompoundOf(body1);
        if (c0->getUpdateRevision() != revision0_ || c1->getUpdateRevision() != revision1_) {
            DropAll();
            revision0_ = c0->getUpdateRevision();
            revision1_ = c1->getUpdateRevision();
        }
        // The cached pairs' contacts are refreshed before anything is tested.
        for (const Pair& p : pairs_) {
            p.algorithm->getAllContactManifolds(manifolds_);
            for (int m = 0; m < manifolds_.size(); ++m) {
                if (!manifolds_[m]->getNumContacts()) continue;
                out->setPersistentManifold(manifolds_[m]);
                out->refreshContactPoints();
                out->setPersistentManifold(nullptr);
            }
            manifolds_.resize(0);
        }
        silent_ = Silent(body0, body1);
        children0_.Begin(body0);
        children1_.Begin(body1);
        const btScalar threshold = out->m_closestPointDistanceThreshold;
        const btVector3 thresholdVec(threshold, threshold, threshold);
        const btDbvtNode* root0 = c0->getDynamicAabbTree()->m_root;
        const btDbvtNode* root1 = c1->getDynamicAabbTree()->m_root;
        if (root0 && root1) {
            // The walk of the two trees, in Bullet's order: node volumes, the second tree's taken
            // into the first's space, then the children's world bounds.
            const btTransform xform =
                body0->getWorldTransform().inverse() * body1->getWorldTransform();
            stack_.clear();
            stack_.push_back({root0, root1});
            while (!stack_.empty()) {
                const NodePair p = stack_.back();
                stack_.pop_back();
                btVector3 nodeMin, nodeMax;
                btTransformAabb(p.b->volume.Mins(), p.b->volume.Maxs(), 0.f, xform, nodeMin,
                                nodeMax);
                nodeMin -= thresholdVec;
                nodeMax += thresholdVec;
                if (!Intersect(p.a->volume, btDbvtAabbMm::FromMM(nodeMin, nodeMax))) continue;
                if (p.a->isinternal()) {
                    if (p.b->isinternal()) {
                        stack_.push_back({p.a->childs[0], p.b->childs[0]});
                        stack_.push_back({p.a->childs[1], p.b->childs[0]});
                        stack_.push_back({p.a->childs[0], p.b->childs[1]});
                        stack_.push_back({p.a->childs[1], p.b->childs[1]});
                    } else {
                        stack_.push_back({p.a->childs[0], p.b});
                        stack_.push_back({p.a->childs[1], p.b});
                    }
                } else if (p.b->isinternal()) {
                    stack_.push_back({p.a, p.b->childs[0]});
                    stack_.push_back({p.a, p.b->childs[1]});
                } else {
                    Leaves(body0, body1, p.a->dataAsInt, p.b->dataAsInt, info, out);
                }
            }
        }
        // Cached pairs whose bounds no longer meet go, in the order of the cache.
        gone_.clear();
        for (const Pair& p : pairs_) {
            if (BoundsMeet(p.child0, p.child1, thresholdVec)) continue;
            Free(p.algorithm);
            gone_.push_back({p.child0, p.child1});
        }
        for (const auto& [i0, i1] : gone_) Remove(i0, i1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (!own_) {
            btCompoundCompoundCollisionAlgorithm::getAllContactManifolds(manifolds);
            return;
        }
        for (const Pair& p : pairs_) p.algorithm->getAllContactManifolds(manifolds);
    }

  private:
    struct Pair {
        int child0, child1;
        btCollisionAlgorithm* algorithm;
    };
    struct NodePair {
        const btDbvtNode* a;
        const btDbvtNode* b;
    };

    bool BoundsMeet(int i0, int i1, const btVector3& thresholdVec) {
        btVector3 min0, max0, min1, max1;
        children0_.Bounds(i0, min0, max0);
        children1_.Bounds(i1, min1, max1);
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
                                       children0_.World(i0), -1, i0);
        btCollisionObjectWrapper wrap1(body1, c1->getChildShape(i1), body1->getCollisionObject(),
                                       children1_.World(i1), -1, i1);
        btCollisionAlgorithm* algorithm = nullptr;
        const bool once = threshold > 0;
        if (once) {
            algorithm =
                m_dispatcher->findAlgorithm(&wrap0, &wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        } else if (Pair* p = Find(i0, i1)) {
            algorithm = p->algorithm;
        } else {
            algorithm = m_dispatcher->findAlgorithm(&wrap0, &wrap1, m_sharedManifold,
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
            algorithm->getAllContactManifolds(manifolds_);
            for (int m = 0; m < manifolds_.size(); ++m) manifolds_[m]->clearManifold();
            manifolds_.resize(0);
        }
        if (once) Free(algorithm);
    }

    // The child algorithm has its manifold.
    bool Made(btCollisionAlgorithm* algorithm) {
        algorithm->getAllContactManifolds(manifolds_);
        const bool made = manifolds_.size() > 0;
        manifolds_.resize(0);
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

    int revision0_, revision1_;
    bool own_;
    bool silent_ = false;      // this step: a trigger for triggers only and a solid
    std::vector<Pair> pairs_;  // the cached child pairs, in the order of Bullet's pair cache
    std::vector<NodePair> stack_;
    std::vector<std::pair<int, int>> gone_;
    Children children0_, children1_;
    btManifoldArray manifolds_;
};

}  // namespace

btCollisionAlgorithm* CompoundPairCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* mem = btAlignedAlloc(sizeof(CompoundPairAlgorithm), 16);
    return new (mem) CompoundPairAlgorithm(ci, body0, body1);
}

}  // namespace wy::bt
