#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/Prefetch.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/CompoundPairs.h"
#include "platform/physics/ExactRay.h"
#include "platform/physics/RaycastCar.h"

namespace wy {

using bt::BodyOf;

namespace {

// Which pairs the broadphase hands on: nothing between two things that never move, nothing
// within one group (a vehicle and its own trigger), and solid pairs only where one is simulated.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Body* a = BodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Body* b = BodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->group && a->group == b->group) return false;
        if (!a->moving() && !b->moving()) return false;
        if (!a->sensor() && !b->sensor())
            return a->kind() == BodyKind::Dynamic || b->kind() == BodyKind::Dynamic;
        return true;
    }
};

// Bullet's pair cache finds the pairs of one proxy by walking every pair, so removing many
// bodies costs the square of their number. This one also keeps each proxy's partners, and
// visits the same pairs in the same order as the walk would (the simulation stays bit-identical).
// A proxy's partners are a list of their ids in a slot the proxy's object points at (its user
// index): a pair that goes only counts down the two lists, and what it leaves behind is
// skipped (and swept out once it outnumbers the rest), so taking one body off the ground under
// a heap looks at nothing of the others' and nothing scattered.
class PairCache : public btHashedOverlappingPairCache {
  public:
    // While set, a proxy whose pairs are cleaned (its object leaving the world) adds here each
    // partner that could fall asleep and touched it: a contact manifold of their pair holds
    // contact points. Partners whose bounds merely overlap are left out.
    std::vector<btCollisionObject*>* touching = nullptr;

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
        if (getNumOverlappingPairs() > before) {
            Link(p0, p1);
            Link(p1, p0);
        }
        return pair;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                btDispatcher* dispatcher) override {
        const int before = getNumOverlappingPairs();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, dispatcher);
        if (getNumOverlappingPairs() < before) {
            Unlink(p0);
            Unlink(p1);
        }
        return info;
    }
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        // In the order of the pair array, as the walk does.
        FindPairs(proxy);
        for (int index : found_) {
            btBroadphasePair& pair = getOverlappingPairArrayPtr()[index];
            if (touching) NoteTouching(pair, proxy);
            cleanOverlappingPair(pair, dispatcher);
        }
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override {
        // The walk removes the pair nearest the front next; removing one moves the last pair
        // into its place, which the walk then looks at again. The last pair is the proxy's
        // own when its place is the last of the proxy's, and then stays the nearest.
        FindPairs(proxy);
        size_t front = 0, back = found_.size();
        while (front < back) {
            const int index = found_[front];
            const int last = getNumOverlappingPairs() - 1;
            if (found_[back - 1] == last && index != last)
                --back;
            else
                ++front;
            const btBroadphasePair& pair = getOverlappingPairArrayPtr()[index];
            removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        }
        // Its last pair freed its slot.
    }
    // Calls f with each pair of the proxy, in no particular order (a pair that went and came
    // back may come twice).
    template <typename F>
    void ForEachPair(btBroadphaseProxy* proxy, F&& f) {
        Partners* p = Of(proxy);
        if (!p) return;
        for (int id : p->ids)
            if (auto* pair = PairWith(proxy, id)) f(*pair);
    }
    int IndexOf(const btBroadphasePair& pair) {
        return static_cast<int>(&pair - getOverlappingPairArrayPtr());
    }
    // Reading ahead of cleaning the proxy's pairs (its first partner's), a step at a time: its
    // slot (0), its partners' ids (1), the pair's place in the hash table (2), the pair (3);
    // then the pair, found (4).
    btBroadphasePair* Ahead(btBroadphaseProxy* proxy, int step) {
        Partners* p = Of(proxy);
        if (!p) return nullptr;
        if (step == 0) {
            Prefetch(p);
            return nullptr;
        }
        if (p->ids.empty()) return nullptr;
        if (step == 1) {
            Prefetch(p->ids.data());
            return nullptr;
        }
        const int id = p->ids.front();
        if (step == 4) return PairWith(proxy, id);
        // The place findPair looks at first.
        const auto id0 = static_cast<unsigned>(std::min(proxy->m_uniqueId, id));
        const auto id1 = static_cast<unsigned>(std::max(proxy->m_uniqueId, id));
        const int place = static_cast<int>(
            Hash(id0, id1) & static_cast<unsigned>(getOverlappingPairArray().capacity() - 1));
        if (place >= m_hashTable.size()) return nullptr;
        if (step == 2) {
            Prefetch(&m_hashTable[place]);
            return nullptr;
        }
        const int index = m_hashTable[place];
        if (index != BT_NULL_PAIR && index < getNumOverlappingPairs()) {
            Prefetch(&getOverlappingPairArrayPtr()[index]);
            Prefetch(&m_next[index]);
        }
        return nullptr;
    }

  private:
    struct Partners {
        std::vector<int> ids;  // of the partners, with those of pairs gone since the last sweep
        int live = 0;          // pairs the proxy is in
    };
    // Bullet's hash of a pair's ids (the smaller first).
    static unsigned Hash(unsigned id0, unsigned id1) {
        unsigned key = id0 | (id1 << 16);
        key += ~(key << 15);
        key ^= (key >> 10);
        key += (key << 3);
        key ^= (key >> 6);
        key += ~(key << 11);
        key ^= (key >> 16);
        return key;
    }
    static btCollisionObject* Owner(const btBroadphaseProxy* proxy) {
        return static_cast<btCollisionObject*>(proxy->m_clientObject);
    }
    void NoteTouching(const btBroadphasePair& pair, const btBroadphaseProxy* proxy) {
        btCollisionObject* other = Owner(pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy0);
        if (!pair.m_algorithm || other->isStaticOrKinematicObject() ||
            other->getActivationState() == DISABLE_DEACTIVATION)
            return;
        manifolds_.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds_);
        for (int i = 0; i < manifolds_.size(); ++i)
            if (manifolds_[i]->getNumContacts() > 0) {
                touching->push_back(other);
                return;
            }
    }
    Partners* Of(const btBroadphaseProxy* proxy) {
        const int slot = Owner(proxy)->getUserIndex();
        return slot >= 0 && static_cast<size_t>(slot) < slots_.size() ? &slots_[slot] : nullptr;
    }
    void Link(btBroadphaseProxy* from, const btBroadphaseProxy* to) {
        Partners* p = Of(from);
        if (!p) {
            int slot;
            if (free_.empty()) {
                slot = static_cast<int>(slots_.size());
                slots_.emplace_back();
                // Room for every slot to come free, made now: a removal never grows the list.
                if (free_.capacity() < slots_.capacity()) free_.reserve(slots_.capacity());
            } else {
                slot = free_.back();
                free_.pop_back();
            }
            Owner(from)->setUserIndex(slot);
            p = &slots_[static_cast<size_t>(slot)];
        }
        if (p->ids.size() >= 8 && p->ids.size() >= 2 * static_cast<size_t>(p->live))
            Sweep(from, *p);
        p->ids.push_back(to->m_uniqueId);
        ++p->live;
    }
    void Unlink(btBroadphaseProxy* from) {
        Partners* p = Of(from);
        if (!p || --p->live > 0) return;
        p->ids.clear();
        p->live = 0;
        free_.push_back(Owner(from)->getUserIndex());
        Owner(from)->setUserIndex(-1);
    }
    // The pair of the proxy and the one of that id, if they overlap. A partner is known by its
    // id alone, as the pair cache knows it: a proxy gone since is never read.
    btBroadphasePair* PairWith(btBroadphaseProxy* proxy, int id) {
        btBroadphaseProxy other;
        other.m_uniqueId = id;
        return findPair(proxy, &other);
    }
    // Keeps the ids of pairs that still stand, once each.
    void Sweep(btBroadphaseProxy* proxy, Partners& p) {
        std::sort(p.ids.begin(), p.ids.end());
        p.ids.erase(std::unique(p.ids.begin(), p.ids.end()), p.ids.end());
        std::erase_if(p.ids, [&](int id) { return !PairWith(proxy, id); });
    }
    // The places in the pair array of the proxy's pairs, in order.
    void FindPairs(btBroadphaseProxy* proxy) {
        found_.clear();
        Partners* p = Of(proxy);
        if (!p) return;
        const btBroadphasePair* first = getOverlappingPairArrayPtr();
        for (int id : p->ids)
            if (auto* pair = PairWith(proxy, id)) found_.push_back(static_cast<int>(pair - first));
        // A pair that went and came back is listed twice.
        std::sort(found_.begin(), found_.end());
        found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    }
    std::vector<Partners> slots_;
    std::vector<int> free_;
    std::vector<int> found_;
    btManifoldArray manifolds_;
};

// Bullet's island passes visit every collision object before and after joining the bodies that
// touch. A static object only ever gets the same tags there (no island, no solver body); they
// are set when it comes into the world, and these passes skip it.
// Which places in the world's object array hold static objects, and the others in order: the
// passes over every object visit these alone.
struct Places {
    std::vector<uint8_t> fixed;  // per place: a static object
    std::vector<int> moving;     // the places of the others, ascending

    void Mark(int i) { moving.insert(std::lower_bound(moving.begin(), moving.end(), i), i); }
    void Unmark(int i) {
        auto it = std::lower_bound(moving.begin(), moving.end(), i);
        if (it != moving.end() && *it == i) moving.erase(it);
    }
};

class IslandManager : public btSimulationIslandManager {
  public:
    explicit IslandManager(const Places& places) : places_(places) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        const auto& objects = world->getCollisionObjectArray();
        if (places_.fixed.size() != static_cast<size_t>(objects.size()))
            return btSimulationIslandManager::updateActivationState(world, dispatcher);
        int index = 0;
        for (int i : places_.moving) {
            btCollisionObject* o = objects[i];
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }
    void storeIslandActivationState(btCollisionWorld* world) override {
        const auto& objects = world->getCollisionObjectArray();
        if (places_.fixed.size() != static_cast<size_t>(objects.size()))
            return btSimulationIslandManager::storeIslandActivationState(world);
        int index = 0;
        for (int i : places_.moving) {
            btCollisionObject* o = objects[i];
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = i;
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }
    // What both passes leave on a static object.
    static void SetFixedTags(btCollisionObject* o) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(1);
    }

  private:
    const Places& places_;
};

// Bullet takes a body out of its list of moving bodies by a linear search; this world keeps
// each one's place (in the body's second user index), and swaps it out exactly as the search
// would. It also knows, place for place in its object array, which objects are static: they
// never wake, so Bullet's passes over every object visit only the places of the others.
//
// And a step looks only at the objects it may change: the live ones (kept in a list, each one's
// place in its third user index). A moving object is live from the time it comes into the world
// or is woken, moved or pushed (Touch), until it ends a step asleep, still since the step began,
// its velocities and forces zero. Each of Bullet's passes left such a sleeper as it was (the
// prediction from its pose is the one it made, damping and clearing zeros change nothing), so
// the passes visit the live objects alone, and the islands, pairs and contacts of the awake
// ones: a sleeping island is looked at when something awake shares a pair with it. The awake
// islands reach the solver in Bullet's order (by the union of their pairs in the order of the
// pair array, and in the order of their root's place), with their contacts in the order
// Bullet's sort gives them, so the simulation stays bit-identical.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
          pairs_(dynamic_cast<PairCache*>(broadphase->getOverlappingPairCache())) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(IslandManager), 16)) IslandManager(places_);
    }
    void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                            int mask = btBroadphaseProxy::AllFilter ^
                                       btBroadphaseProxy::StaticFilter) override {
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
        Touch(object);
        const int i = object->getWorldArrayIndex();
        if (places_.fixed.size() + 1 != static_cast<size_t>(m_collisionObjects.size()) ||
            i != m_collisionObjects.size() - 1) {
            Reclassify();
            return;
        }
        places_.fixed.push_back(Fixed(object));
        if (places_.fixed.back())
            IslandManager::SetFixedTags(object);
        else
            places_.moving.push_back(i);  // the last place
    }
    void removeCollisionObject(btCollisionObject* object) override {
        if (auto* body = btRigidBody::upcast(object))
            removeRigidBody(body);
        else
            RemoveObject(object);
    }
    void addRigidBody(btRigidBody* body) override {
        const int before = m_nonStaticRigidBodies.size();
        btDiscreteDynamicsWorld::addRigidBody(body);
        Track(body, before);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        const int before = m_nonStaticRigidBodies.size();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        Track(body, before);
    }
    void removeRigidBody(btRigidBody* body) override {
        const int i = body->getUserIndex2();
        const int last = m_nonStaticRigidBodies.size() - 1;
        if (i >= 0 && i <= last && m_nonStaticRigidBodies[i] == body) {
            m_nonStaticRigidBodies.swap(i, last);
            m_nonStaticRigidBodies.pop_back();
            if (i != last) m_nonStaticRigidBodies[i]->setUserIndex2(i);
        }
        body->setUserIndex2(kUntracked);
        Untrack(body);
        RemoveObject(body);
    }

    void addAction(btActionInterface* action) override {
        btDiscreteDynamicsWorld::addAction(action);
        if (auto* car = dynamic_cast<btRaycastVehicle*>(action)) vehicles_.push_back(car);
    }
    void removeAction(btActionInterface* action) override {
        btDiscreteDynamicsWorld::removeAction(action);
        std::erase(vehicles_, action);
    }

    // The object may have been woken, moved or pushed: the next step looks at it.
    void Touch(btCollisionObject* o) {
        if (o->getWorldArrayIndex() < 0 || (o->isStaticObject() && !o->isKinematicObject())) return;
        const int slot = o->getUserIndex3();
        if (slot >= 0 && slot < static_cast<int>(live_.size()) && live_[slot] == o) {
            still_[static_cast<size_t>(slot)] = 0;
            return;
        }
        o->setUserIndex3(static_cast<int>(live_.size()));
        live_.push_back(o);
        still_.push_back(0);
    }
    // Whether walking a whole array of n pairs or manifolds costs less than finding those of
    // the live objects (a few per live object): the same ones come out, in the same order.
    bool Walk(int n) const { return n <= 4 * static_cast<int>(live_.size()) + 16; }
    static void SortByIndex(std::vector<btPersistentManifold*>& v) {
        std::sort(v.begin(), v.end(),
                  [](const btPersistentManifold* a, const btPersistentManifold* b) {
                      return a->m_index1a < b->m_index1a;
                  });
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    // Every moving object not in this list sleeps, untouched since it fell asleep.
    const std::vector<btCollisionObject*>& live() const { return live_; }
    bool IsLive(const btCollisionObject* o) const {
        const int slot = o->getUserIndex3();
        return slot >= 0 && slot < static_cast<int>(live_.size()) && live_[slot] == o;
    }
    // Those that left the list at the end of the last step.
    const std::vector<btCollisionObject*>& settled() const { return settled_; }
    // Calls f with each contact manifold of the object's pairs.
    template <typename F>
    void ForEachManifold(btCollisionObject* o, F&& f) {
        pairs_->ForEachPair(o->getBroadphaseHandle(), [&](btBroadphasePair& pair) {
            if (!pair.m_algorithm) return;
            manifoldScratch_.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifoldScratch_);
            for (int k = 0; k < manifoldScratch_.size(); ++k) f(manifoldScratch_[k]);
        });
    }

    int stepSimulation(btScalar dt, int maxSubSteps, btScalar fixedStep) override {
        fast_ = Fast();
        settled_.clear();
        const int steps = btDiscreteDynamicsWorld::stepSimulation(dt, maxSubSteps, fixedStep);
        if (fast_)
            Settle();
        else
            TouchAll();
        return steps;
    }

  protected:
    // Bullet counts a body of no mass static, so the kinematic ones are not among the moving
    // places or the live objects: they are kept apart, and each gets the velocity of the
    // motion game code gave it since the last step.
    void saveKinematicState(btScalar dt) override {
        if (!fast_ && places_.fixed.size() != static_cast<size_t>(m_collisionObjects.size()))
            return btDiscreteDynamicsWorld::saveKinematicState(dt);
        for (btRigidBody* body : kinematicBodies_)
            if (body->getActivationState() != ISLAND_SLEEPING) body->saveKinematicState(dt);
    }

  public:
    void applyGravity() override {
        if (!fast_) return btDiscreteDynamicsWorld::applyGravity();
        for (auto* o : live_)
            if (btRigidBody* body = Moving(o); body && body->isActive()) body->applyGravity();
    }
    void synchronizeMotionStates() override {
        if (!fast_) return btDiscreteDynamicsWorld::synchronizeMotionStates();
        for (auto* o : live_)
            if (btRigidBody* body = Moving(o); body && body->isActive())
                synchronizeSingleMotionState(body);
    }
    void clearForces() override {
        if (!fast_) return btDiscreteDynamicsWorld::clearForces();
        for (auto* o : live_)
            if (btRigidBody* body = Moving(o)) body->clearForces();
    }
    void updateAabbs() override {
        if (!fast_) {
            if (places_.fixed.size() != static_cast<size_t>(m_collisionObjects.size()))
                return btDiscreteDynamicsWorld::updateAabbs();
            for (int i : places_.moving) {
                btCollisionObject* o = m_collisionObjects[i];
                if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
            }
            return;
        }
        // In the order of their places, as the broadphase's tree depends on it.
        order_.clear();
        for (auto* o : live_)
            if (o->isActive() && !o->isStaticObject()) order_.push_back(o);
        SortByPlace(order_);
        for (auto* o : order_) updateSingleAabb(o);
    }
    void performDiscreteCollisionDetection() override {
        if (!fast_) return btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        updateAabbs();
        computeOverlappingPairs();
        // Bullet's walk over every pair does nothing with a pair of two sleepers (or a sleeper
        // and a static): the pairs of awake objects alone, in the order of the pair array.
        pairOrder_.clear();
        btBroadphasePair* all = pairs_->getOverlappingPairArrayPtr();
        if (Walk(pairs_->getNumOverlappingPairs())) {
            for (int i = 0; i < pairs_->getNumOverlappingPairs(); ++i)
                if (static_cast<btCollisionObject*>(all[i].m_pProxy0->m_clientObject)->isActive() ||
                    static_cast<btCollisionObject*>(all[i].m_pProxy1->m_clientObject)->isActive())
                    pairOrder_.push_back(i);
        } else {
            for (auto* o : live_) {
                if (!o->isActive()) continue;
                pairs_->ForEachPair(o->getBroadphaseHandle(), [&](btBroadphasePair& pair) {
                    pairOrder_.push_back(pairs_->IndexOf(pair));
                });
            }
            std::sort(pairOrder_.begin(), pairOrder_.end());
            pairOrder_.erase(std::unique(pairOrder_.begin(), pairOrder_.end()), pairOrder_.end());
        }
        auto* dispatcher = static_cast<btCollisionDispatcher*>(m_dispatcher1);
        for (int index : pairOrder_)
            (*dispatcher->getNearCallback())(all[index], *dispatcher, m_dispatchInfo);
    }

  protected:
    void predictUnconstraintMotion(btScalar dt) override {
        if (!fast_) return btDiscreteDynamicsWorld::predictUnconstraintMotion(dt);
        for (size_t k = 0; k < live_.size(); ++k) {
            btRigidBody* body = Moving(live_[k]);
            if (!body || body->isStaticOrKinematicObject()) continue;
            still_[k] = body->getActivationState() == ISLAND_SLEEPING &&
                        body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero();
            body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }
    void createPredictiveContacts(btScalar dt) override {
        if (!fast_) return btDiscreteDynamicsWorld::createPredictiveContacts(dt);
        // Without continuous collision (Fast) this only sets hit fractions.
        releasePredictiveContacts();
        for (auto* o : live_)
            if (Moving(o)) o->setHitFraction(1);
    }
    void integrateTransforms(btScalar dt) override {
        if (!fast_) return btDiscreteDynamicsWorld::integrateTransforms(dt);
        btTransform predicted;
        for (auto* o : live_) {
            btRigidBody* body = Moving(o);
            if (!body) continue;
            body->setHitFraction(1);
            if (body->isActive() && !body->isStaticOrKinematicObject()) {
                body->predictIntegratedTransform(dt, predicted);
                body->proceedToTransform(predicted);
            }
        }
    }
    void updateActivationState(btScalar dt) override {
        if (!fast_) return btDiscreteDynamicsWorld::updateActivationState(dt);
        // A vehicle's friction may have pushed the body under a wheel.
        for (auto* car : vehicles_)
            for (int w = 0; w < car->getNumWheels(); ++w)
                if (auto* ground = static_cast<btRigidBody*>(
                        car->getWheelInfo(w).m_raycastInfo.m_groundObject))
                    Touch(ground);
        for (auto* o : live_) {
            btRigidBody* body = Moving(o);
            if (!body) continue;
            body->updateDeactivation(dt);
            if (body->wantsSleeping()) {
                if (body->isStaticOrKinematicObject()) {
                    body->setActivationState(ISLAND_SLEEPING);
                } else {
                    if (body->getActivationState() == ACTIVE_TAG)
                        body->setActivationState(WANTS_DEACTIVATION);
                    if (body->getActivationState() == ISLAND_SLEEPING) {
                        body->setAngularVelocity(btVector3(0, 0, 0));
                        body->setLinearVelocity(btVector3(0, 0, 0));
                    }
                }
            } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }

    void calculateSimulationIslands() override {
        if (!fast_) return btDiscreteDynamicsWorld::calculateSimulationIslands();
        FindIslands();
    }
    void solveConstraints(btContactSolverInfo& info) override {
        if (!fast_) return btDiscreteDynamicsWorld::solveConstraints(info);
        SolveIslands(info);
    }

  private:
    static constexpr int kUntracked = -1;
    void Track(btRigidBody* body, int before) {
        body->setUserIndex2(m_nonStaticRigidBodies.size() > before ? before : kUntracked);
        if (body->isKinematicObject() &&
            kinematicSlot_.emplace(body, kinematicBodies_.size()).second)
            kinematicBodies_.push_back(body);
    }
    void Untrack(btRigidBody* body) {
        const auto it = kinematicSlot_.find(body);
        if (it == kinematicSlot_.end()) return;
        const size_t slot = it->second;
        kinematicSlot_.erase(it);
        kinematicBodies_[slot] = kinematicBodies_.back();
        kinematicBodies_.pop_back();
        if (slot < kinematicBodies_.size()) kinematicSlot_[kinematicBodies_[slot]] = slot;
    }
    // Static objects, and kinematic bodies (Bullet marks a body of no mass static too).
    static bool Fixed(const btCollisionObject* o) { return o->isStaticObject(); }
    // A body Bullet counts among its moving ones.
    static btRigidBody* Moving(btCollisionObject* o) {
        btRigidBody* body = btRigidBody::upcast(o);
        return body && !body->isStaticObject() ? body : nullptr;
    }
    // Bullet swaps the last object into the place of the one it takes out.
    void RemoveObject(btCollisionObject* object) {
        Forget(object);
        const int i = object->getWorldArrayIndex();
        btCollisionWorld::removeCollisionObject(object);
        const int n = m_collisionObjects.size();
        auto& fixed = places_.fixed;
        if (fixed.size() != static_cast<size_t>(n) + 1 || i < 0 || i > n ||
            (i < n && m_collisionObjects[i]->getWorldArrayIndex() != i)) {
            Reclassify();
            return;
        }
        // The object at place n (the last) now stands at place i. When both move, the list
        // loses its last place and keeps i where it was, so nothing in between is shifted.
        const bool goneMoves = !fixed[static_cast<size_t>(i)];
        const bool lastMoves = i < n && !fixed.back();
        if (goneMoves && lastMoves && places_.moving.back() == n) {
            places_.moving.pop_back();  // n, the largest place
        } else {
            if (goneMoves) places_.Unmark(i);
            if (lastMoves) {
                places_.Unmark(n);
                places_.Mark(i);
            }
        }
        fixed[static_cast<size_t>(i)] = fixed.back();
        fixed.pop_back();
    }
    void Reclassify() {
        auto& fixed = places_.fixed;
        fixed.resize(static_cast<size_t>(m_collisionObjects.size()));
        places_.moving.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            fixed[static_cast<size_t>(i)] = Fixed(m_collisionObjects[i]);
            if (fixed[static_cast<size_t>(i)])
                IslandManager::SetFixedTags(m_collisionObjects[i]);
            else
                places_.moving.push_back(i);
        }
    }

    // ---- the live objects
    void Forget(btCollisionObject* o) {
        const int slot = o->getUserIndex3();
        o->setUserIndex3(-1);
        if (slot < 0 || slot >= static_cast<int>(live_.size()) || live_[slot] != o) return;
        const auto k = static_cast<size_t>(slot);
        live_[k] = live_.back();
        still_[k] = still_.back();
        live_[k]->setUserIndex3(slot);
        live_.pop_back();
        still_.pop_back();
    }
    // The live objects' path holds while nothing asks for Bullet's own passes over every object.
    bool Fast() const {
        if (!pairs_ || places_.fixed.size() != static_cast<size_t>(m_collisionObjects.size()) ||
            m_constraints.size() > 0 || m_synchronizeAllMotionStates ||
            m_applySpeculativeContactRestitution || m_forceUpdateAllAabbs ||
            !m_islandManager->getSplitIslands() || m_predictiveManifolds.size() > 0)
            return false;
        for (auto* o : live_)
            if (o->getCcdSquareMotionThreshold() != 0) return false;
        return true;
    }
    // After a step of the live objects: those that slept through it still, with nothing left
    // to clear, drop out.
    void Settle() {
        for (size_t k = live_.size(); k-- > 0;) {
            if (!still_[k]) continue;
            btRigidBody* body = btRigidBody::upcast(live_[k]);
            if (!body || body->isStaticOrKinematicObject() ||
                body->getActivationState() != ISLAND_SLEEPING ||
                !body->getLinearVelocity().isZero() || !body->getAngularVelocity().isZero() ||
                !body->getTotalForce().isZero() || !body->getTotalTorque().isZero() ||
                body->getHitFraction() != 1)
                continue;
            settled_.push_back(body);
            Forget(body);
        }
    }
    // After a step of Bullet's own passes, which may have woken anything: all are live.
    void TouchAll() {
        for (int i = 0; i < m_collisionObjects.size(); ++i) Touch(m_collisionObjects[i]);
    }
    static void SortByPlace(std::vector<btCollisionObject*>& v) {
        std::sort(v.begin(), v.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
    }

    // ---- islands
    // The islands of the awake objects, whole, and those a moving kinematic object shares a
    // pair with (it wakes what it touches): Bullet's union of every pair's objects, restricted
    // to them. Each member's island tag is the place of its island's root among the members,
    // which orders the islands as Bullet's tags (the root's place among all objects) do.
    void FindIslands() {
        ++epoch_;
        if (seen_.size() < static_cast<size_t>(m_collisionObjects.size()))
            seen_.resize(static_cast<size_t>(m_collisionObjects.size()), 0);
        members_.clear();
        kinematic_.clear();
        for (auto* o : live_) {
            if (!o->isStaticOrKinematicObject()) {
                if (o->getActivationState() != ISLAND_SLEEPING) Visit(o);
                continue;
            }
            kinematic_.push_back(o);
            if (!Fixed(o)) {  // the others keep the tags they got on coming into the world
                o->setIslandTag(-1);
                o->setCompanionId(-2);
                o->setHitFraction(1);
            }
            if (o->getActivationState() == ISLAND_SLEEPING || !o->hasContactResponse()) continue;
            pairs_->ForEachPair(o->getBroadphaseHandle(), [&](btBroadphasePair& pair) {
                auto* other = static_cast<btCollisionObject*>(
                    (pair.m_pProxy0->m_clientObject == o ? pair.m_pProxy1 : pair.m_pProxy0)
                        ->m_clientObject);
                if (!other->isStaticOrKinematicObject()) Visit(other);
            });
        }
        SortByPlace(members_);
        for (size_t k = 0; k < members_.size(); ++k) {
            members_[k]->setIslandTag(static_cast<int>(k));
            members_[k]->setCompanionId(-1);
            members_[k]->setHitFraction(1);
        }
        parent_.resize(members_.size());
        for (size_t k = 0; k < members_.size(); ++k) parent_[k] = static_cast<int>(k);
        // The members' pairs, each once (from its first object), in the order of the array.
        pairOrder_.clear();
        const btBroadphasePair* all = pairs_->getOverlappingPairArrayPtr();
        if (Walk(pairs_->getNumOverlappingPairs())) {
            for (int i = 0; i < pairs_->getNumOverlappingPairs(); ++i) {
                auto* a = static_cast<btCollisionObject*>(all[i].m_pProxy0->m_clientObject);
                auto* b = static_cast<btCollisionObject*>(all[i].m_pProxy1->m_clientObject);
                if (a->mergesSimulationIslands() && b->mergesSimulationIslands() && Member(a))
                    pairOrder_.push_back(i);
            }
        } else {
            for (auto* o : members_) {
                if (!o->mergesSimulationIslands()) continue;
                pairs_->ForEachPair(o->getBroadphaseHandle(), [&](btBroadphasePair& pair) {
                    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                    if (a == o && b->mergesSimulationIslands())
                        pairOrder_.push_back(pairs_->IndexOf(pair));
                });
            }
            std::sort(pairOrder_.begin(), pairOrder_.end());
            pairOrder_.erase(std::unique(pairOrder_.begin(), pairOrder_.end()), pairOrder_.end());
        }
        for (int index : pairOrder_) {
            const btBroadphasePair& pair = all[index];
            Unite(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getIslandTag(),
                  static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getIslandTag());
        }
        for (size_t k = 0; k < members_.size(); ++k)
            members_[k]->setIslandTag(Find(static_cast<int>(k)));
    }
    bool Member(const btCollisionObject* o) const {
        const int i = o->getWorldArrayIndex();
        return i >= 0 && static_cast<size_t>(i) < seen_.size() &&
               seen_[static_cast<size_t>(i)] == epoch_;
    }
    void Visit(btCollisionObject* start) {
        auto seen = [this](btCollisionObject* o) {
            auto& mark = seen_[static_cast<size_t>(o->getWorldArrayIndex())];
            if (mark == epoch_) return true;
            mark = epoch_;
            return false;
        };
        if (seen(start)) return;
        stack_.clear();
        stack_.push_back(start);
        while (!stack_.empty()) {
            btCollisionObject* o = stack_.back();
            stack_.pop_back();
            members_.push_back(o);
            if (!o->mergesSimulationIslands()) continue;
            pairs_->ForEachPair(o->getBroadphaseHandle(), [&](btBroadphasePair& pair) {
                auto* other = static_cast<btCollisionObject*>(
                    (pair.m_pProxy0->m_clientObject == o ? pair.m_pProxy1 : pair.m_pProxy0)
                        ->m_clientObject);
                if (other->mergesSimulationIslands() && !seen(other)) stack_.push_back(other);
            });
        }
    }
    // Bullet's union-find: the root of the second side's set becomes the root of both.
    int Find(int x) {
        while (x != parent_[static_cast<size_t>(x)]) {
            const int up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(x)])];
            parent_[static_cast<size_t>(x)] = up;
            x = up;
        }
        return x;
    }
    void Unite(int p, int q) {
        const int i = Find(p), j = Find(q);
        if (i != j) parent_[static_cast<size_t>(i)] = j;
    }
    static int IslandOf(const btPersistentManifold* m) {
        const int tag = m->getBody0()->getIslandTag();
        return tag >= 0 ? tag : m->getBody1()->getIslandTag();
    }
    struct ByIsland {
        bool operator()(const btPersistentManifold* a, const btPersistentManifold* b) const {
            return IslandOf(a) < IslandOf(b);
        }
    };

    // Bullet's building and solving of islands over the members: sleeping or waking each island
    // whole, the contacts that take part, sorted by island as Bullet sorts them, and each awake
    // island handed to the solver in batches as Bullet's own callback does.
    void SolveIslands(btContactSolverInfo& info) {
        // Islands in the order of their tags, members in the order of their places.
        byIsland_.resize(members_.size());
        for (size_t k = 0; k < members_.size(); ++k) byIsland_[k] = static_cast<int>(k);
        std::sort(byIsland_.begin(), byIsland_.end(), [this](int a, int b) {
            const int ta = members_[static_cast<size_t>(a)]->getIslandTag();
            const int tb = members_[static_cast<size_t>(b)]->getIslandTag();
            return ta != tb ? ta < tb : a < b;
        });
        auto islandEnd = [this](size_t start) {
            const int id = members_[static_cast<size_t>(byIsland_[start])]->getIslandTag();
            size_t end = start + 1;
            while (end < byIsland_.size() &&
                   members_[static_cast<size_t>(byIsland_[end])]->getIslandTag() == id)
                ++end;
            return end;
        };
        for (size_t start = 0, end; start < byIsland_.size(); start = end) {
            end = islandEnd(start);
            bool allSleeping = true;
            for (size_t k = start; k < end; ++k) {
                const int state = members_[static_cast<size_t>(byIsland_[k])]->getActivationState();
                if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION) {
                    allSleeping = false;
                    break;
                }
            }
            for (size_t k = start; k < end; ++k) {
                btCollisionObject* o = members_[static_cast<size_t>(byIsland_[k])];
                if (allSleeping) {
                    o->setActivationState(ISLAND_SLEEPING);
                } else if (o->getActivationState() == ISLAND_SLEEPING) {
                    o->setActivationState(WANTS_DEACTIVATION);
                    o->setDeactivationTime(0);
                }
            }
        }
        // The contacts Bullet's walk over every manifold would take: those of the members and
        // of kinematic objects, in the order of the dispatcher's array.
        manifolds_.clear();
        const int numAll = m_dispatcher1->getNumManifolds();
        if (Walk(numAll)) {  // the others have two sleepers, which the loop below passes by
            for (int i = 0; i < numAll; ++i)
                manifolds_.push_back(m_dispatcher1->getManifoldByIndexInternal(i));
        } else {
            for (auto* list : {&members_, &kinematic_})
                for (auto* o : *list)
                    ForEachManifold(o,
                                    [this](btPersistentManifold* m) { manifolds_.push_back(m); });
            SortByIndex(manifolds_);
        }
        islandManifolds_.resize(0);
        for (auto* m : manifolds_) {
            auto* a = const_cast<btCollisionObject*>(m->getBody0());
            auto* b = const_cast<btCollisionObject*>(m->getBody1());
            if (a->getActivationState() == ISLAND_SLEEPING &&
                b->getActivationState() == ISLAND_SLEEPING)
                continue;
            // Kinematic objects do not join islands but wake what they touch.
            if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING &&
                a->hasContactResponse()) {
                b->activate();
                Touch(b);
            }
            if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING &&
                b->hasContactResponse()) {
                a->activate();
                Touch(a);
            }
            if (m_dispatcher1->needsResponse(a, b)) islandManifolds_.push_back(m);
        }
        islandManifolds_.quickSort(ByIsland());

        m_sortedConstraints.resize(0);
        m_constraintSolver->prepareSolve(getNumCollisionObjects(),
                                         m_dispatcher1->getNumManifolds());
        batchBodies_.resize(0);
        batchManifolds_.resize(0);
        const int numManifolds = islandManifolds_.size();
        int startManifold = 0;
        for (size_t start = 0, end; start < byIsland_.size(); start = end) {
            end = islandEnd(start);
            const int id = members_[static_cast<size_t>(byIsland_[start])]->getIslandTag();
            bool sleeping = true;
            islandBodies_.resize(0);
            for (size_t k = start; k < end; ++k) {
                btCollisionObject* o = members_[static_cast<size_t>(byIsland_[k])];
                islandBodies_.push_back(o);
                if (o->isActive()) sleeping = false;
            }
            int count = 0;
            btPersistentManifold** first = nullptr;
            if (startManifold < numManifolds && IslandOf(islandManifolds_[startManifold]) == id) {
                first = &islandManifolds_[startManifold];
                int endManifold = startManifold + 1;
                while (endManifold < numManifolds && IslandOf(islandManifolds_[endManifold]) == id)
                    ++endManifold;
                count = endManifold - startManifold;
            }
            if (!sleeping) {
                for (int k = 0; k < islandBodies_.size(); ++k) Touch(islandBodies_[k]);
                if (info.m_minimumSolverBatchSize <= 1) {
                    m_constraintSolver->solveGroup(&islandBodies_[0], islandBodies_.size(), first,
                                                   count, nullptr, 0, info, m_debugDrawer,
                                                   m_dispatcher1);
                } else {
                    for (int k = 0; k < islandBodies_.size(); ++k)
                        batchBodies_.push_back(islandBodies_[k]);
                    for (int k = 0; k < count; ++k) batchManifolds_.push_back(first[k]);
                    if (batchManifolds_.size() > info.m_minimumSolverBatchSize) SolveBatch(info);
                }
            }
            if (count) startManifold += count;
        }
        SolveBatch(info);
        m_constraintSolver->allSolved(info, m_debugDrawer);
    }
    void SolveBatch(btContactSolverInfo& info) {
        m_constraintSolver->solveGroup(
            batchBodies_.size() ? &batchBodies_[0] : nullptr, batchBodies_.size(),
            batchManifolds_.size() ? &batchManifolds_[0] : nullptr, batchManifolds_.size(), nullptr,
            0, info, m_debugDrawer, m_dispatcher1);
        batchBodies_.resize(0);
        batchManifolds_.resize(0);
    }

    Places places_;
    PairCache* pairs_;
    bool fast_ = false;
    std::vector<btCollisionObject*> live_, settled_;
    std::vector<btRigidBody*> kinematicBodies_;  // in the world, in no order
    std::unordered_map<btRigidBody*, size_t> kinematicSlot_;
    std::vector<btRaycastVehicle*> vehicles_;  // the actions that are vehicles
    std::vector<uint8_t> still_;  // per live object: asleep and still when predicted this step
    std::vector<btCollisionObject*> order_;
    std::vector<int> pairOrder_;
    std::vector<uint32_t> seen_;  // per place: the epoch of the last visit
    uint32_t epoch_ = 0;
    std::vector<btCollisionObject*> members_, kinematic_, stack_;
    std::vector<int> parent_, byIsland_;
    std::vector<btPersistentManifold*> manifolds_;
    btManifoldArray manifoldScratch_;
    btAlignedObjectArray<btPersistentManifold*> islandManifolds_;
    btAlignedObjectArray<btCollisionObject*> islandBodies_, batchBodies_;
    btAlignedObjectArray<btPersistentManifold*> batchManifolds_;
};

struct TriggerEntry {
    uint64_t s, o;
    int part;
    Body* sensor;
    Body* other;
    bool operator<(const TriggerEntry& x) const {
        if (s != x.s) return s < x.s;
        if (o != x.o) return o < x.o;
        return part < x.part;
    }
    bool SameKey(const TriggerEntry& x) const { return s == x.s && o == x.o && part == x.part; }
};

struct ContactEntry {
    uint64_t a, b;
    ContactEvent ev;
    float best;  // impulse of the manifold whose points are kept
    bool operator<(const ContactEntry& x) const { return a != x.a ? a < x.a : b < x.b; }
    bool SameKey(const ContactEntry& x) const { return a == x.a && b == x.b; }
};

// A pair of bodies that touched in the last step.
struct ContactKey {
    uint64_t a, b;
    Body* ba;
    Body* bb;
    bool Before(const ContactEntry& x) const { return a != x.a ? a < x.a : b < x.b; }
    bool SameKey(const ContactEntry& x) const { return a == x.a && b == x.b; }
    bool operator<(const ContactKey& x) const { return a != x.a ? a < x.a : b < x.b; }
};

// Notes when a contact manifold goes, since a pair at rest can then lose its contact
// without either body waking.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void releaseManifold(btPersistentManifold* manifold) override {
        released = true;
        btCollisionDispatcher::releaseManifold(manifold);
    }
    bool released = false;
};

}  // namespace

struct Body::Shapes {
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> children;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    bt::CompoundPairCreateFunc compoundPairs;
    Dispatcher dispatcher{&config};
    PairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::unique_ptr<Body>> graveyard;
    std::vector<RaycastCar*> cars;
    uint64_t nextId = 1;
    uint64_t steps = 0;

    bool purge = false;  // bodies were removed: drop their overlaps before the next step
    std::vector<btCollisionObject*> touching;  // what a body being removed touched
    std::vector<TriggerEntry> trigPrev, trigCur, trigNext;
    std::vector<ContactKey> conPrev, conNext;
    std::vector<ContactEntry> conCur;
    std::vector<TriggerEvent> trigEvents;
    std::vector<ContactEvent> conEvents;
    std::vector<btPersistentManifold*> manifolds;
    // Overlaps and contacts of pairs whose bodies are both out of the live list (sleeping
    // untouched, or static) are parked apart, in no order: they stay as they are until one of
    // their bodies is live again, so a step does not walk them. Per body, how many it has there.
    std::vector<TriggerEntry> trigParked, trigMoved;
    std::vector<ContactKey> conParked, conMoved;
    std::unordered_map<const Body*, int> parkedCount;

    Impl() {
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                               &compoundPairs);
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
    }

    void Collect();

    bool Live(const Body* b) const { return world.IsLive(b->object()); }
    void Count(const Body* b, int delta) {
        auto it = parkedCount.try_emplace(b, 0).first;
        if ((it->second += delta) <= 0) parkedCount.erase(it);
    }
    static std::pair<Body*, Body*> Sides(const TriggerEntry& e) { return {e.sensor, e.other}; }
    static std::pair<Body*, Body*> Sides(const ContactKey& e) { return {e.ba, e.bb}; }
    // Entries of pairs with no live body go to the parked list.
    template <typename E>
    void Park(std::vector<E>& list, std::vector<E>& parked) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            auto [x, y] = Sides(list[r]);
            if (Live(x) || Live(y)) {
                list[w++] = list[r];
                continue;
            }
            parked.push_back(list[r]);
            Count(x, 1);
            Count(y, 1);
        }
        list.resize(w);
    }
    // Parked entries (all, or those with a live body) back into the sorted list.
    template <typename E>
    void Unpark(std::vector<E>& parked, std::vector<E>& list, std::vector<E>& moved, bool all) {
        moved.clear();
        size_t w = 0;
        for (size_t r = 0; r < parked.size(); ++r) {
            auto [x, y] = Sides(parked[r]);
            if (!all && !Live(x) && !Live(y)) {
                parked[w++] = parked[r];
                continue;
            }
            moved.push_back(parked[r]);
            Count(x, -1);
            Count(y, -1);
        }
        parked.resize(w);
        if (moved.empty()) return;
        std::sort(moved.begin(), moved.end());
        const size_t mid = list.size();
        list.insert(list.end(), moved.begin(), moved.end());
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid),
                           list.end());
    }
};

// ---- Body -------------------------------------------------------------------------------

Body::Body(PhysicsWorld& world, uint64_t id) : world_(world), id_(id) {}

Body::~Body() {
    if (inWorld_) RemoveFromWorld();
    delete object_;
}

btRigidBody* Body::rigid() const {
    return btRigidBody::upcast(object_);
}

void Body::Build(const BodyDesc& d) {
    kind_ = d.kind;
    sensor_ = d.sensor;
    sensorsOnly_ = d.sensor && d.sensorsOnly;
    if (sensor_ && kind_ == BodyKind::Dynamic) kind_ = BodyKind::Kinematic;
    useGravity_ = d.useGravity;
    mass_ = std::isfinite(d.mass) ? std::max(d.mass, 1e-3f) : 1.0f;
    user = d.user;
    group = d.group;
    shapesImpl_ = std::make_unique<Shapes>();
    shapesImpl_->compound = std::make_unique<btCompoundShape>(true, 1);
    if (sensor_) {
        object_ = new btCollisionObject();
        object_->setCollisionShape(shapesImpl_->compound.get());
        object_->setCollisionFlags(object_->getCollisionFlags() |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(kind_ == BodyKind::Dynamic ? mass_ : 0.0f,
                                                      nullptr, shapesImpl_->compound.get());
        info.m_friction = d.friction;
        info.m_restitution = d.restitution;
        info.m_linearDamping = d.linearDamping;
        info.m_angularDamping = d.angularDamping;
        object_ = new btRigidBody(info);
    }
    object_->setUserPointer(this);
    object_->setWorldTransform(bt::T(d.pose));
    object_->setInterpolationWorldTransform(bt::T(d.pose));
    SetShapes(d.shapes);
    SetKind(kind_);
}

void Body::SetShapes(const std::vector<ShapeDesc>& shapes) {
    bool wasIn = inWorld_;
    if (wasIn) RemoveFromWorld();
    shapes_ = shapes;
    auto& s = *shapesImpl_;
    // A fresh compound each time: Bullet caches child data inside it.
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
    std::vector<std::unique_ptr<btCollisionShape>> children;
    for (const auto& d : shapes) {
        std::unique_ptr<btCollisionShape> c;
        switch (d.kind) {
            case ShapeDesc::Kind::Box:
                c = std::make_unique<btBoxShape>(bt::V(Vector3{std::max(d.halfExtents.x, 1e-3f),
                                                               std::max(d.halfExtents.y, 1e-3f),
                                                               std::max(d.halfExtents.z, 1e-3f)}));
                break;
            case ShapeDesc::Kind::Sphere:
                c = std::make_unique<btSphereShape>(std::max(d.radius, 1e-3f));
                break;
            case ShapeDesc::Kind::Cylinder:
                c = std::make_unique<btCylinderShapeX>(btVector3(std::max(d.halfExtents.x, 1e-3f),
                                                                 std::max(d.radius, 1e-3f),
                                                                 std::max(d.radius, 1e-3f)));
                break;
        }
        compound->addChildShape(bt::T({d.center, d.rotation}), c.get());
        children.push_back(std::move(c));
    }
    object_->setCollisionShape(compound.get());
    s.compound = std::move(compound);
    s.children = std::move(children);
    ApplyMassProps();
    if (wasIn) AddToWorld();
}

void Body::ApplyMassProps() {
    auto* rb = rigid();
    if (!rb) return;
    btVector3 inertia(0, 0, 0);
    if (kind_ == BodyKind::Dynamic && !shapes_.empty())
        shapesImpl_->compound->calculateLocalInertia(mass_, inertia);
    else if (kind_ == BodyKind::Dynamic)
        inertia = btVector3(mass_, mass_, mass_) * 0.4f;  // no shapes yet: a unit ball
    rb->setMassProps(kind_ == BodyKind::Dynamic ? mass_ : 0, inertia);
    rb->updateInertiaTensor();
}

void Body::SetKind(BodyKind kind) {
    if (sensor_ && kind == BodyKind::Dynamic) kind = BodyKind::Kinematic;
    bool wasIn = inWorld_;
    if (wasIn) RemoveFromWorld();
    kind_ = kind;
    int flags = object_->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kind_ == BodyKind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kind_ == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    object_->setCollisionFlags(flags);
    ApplyMassProps();
    if (auto* rb = rigid(); rb && kind_ != BodyKind::Dynamic) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (wasIn) AddToWorld();
}

void Body::AddToWorld() {
    if (inWorld_ || removed_) return;
    auto& w = world_.impl_->world;
    if (auto* rb = rigid()) {
        if (!useGravity_ || kind_ != BodyKind::Dynamic) {
            rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        } else {
            rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        }
        w.addRigidBody(rb);
    } else {
        w.addCollisionObject(object_);
    }
    if (kind_ == BodyKind::Static) {
        object_->forceActivationState(ISLAND_SLEEPING);
    } else if (kind_ == BodyKind::Kinematic) {
        object_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        object_->forceActivationState(neverSleep_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        object_->setDeactivationTime(0);
    }
    w.updateSingleAabb(object_);
    wasAwake_ = kind_ != BodyKind::Static;
    inWorld_ = true;
}

void Body::RemoveFromWorld() {
    if (!inWorld_) return;
    auto& w = world_.impl_->world;
    if (auto* rb = rigid())
        w.removeRigidBody(rb);
    else
        w.removeCollisionObject(object_);
    inWorld_ = false;
}

bool Body::awake() const {
    return object_->isActive();
}

Pose Body::pose() const {
    return bt::P(object_->getWorldTransform());
}

void Body::SetPose(const Pose& p) {
    btTransform t = bt::T(p);
    object_->setWorldTransform(t);
    object_->setInterpolationWorldTransform(t);
    if (auto* rb = rigid()) {
        rb->setCenterOfMassTransform(t);
        rb->setInterpolationLinearVelocity(rb->getLinearVelocity());
    }
    if (kind_ == BodyKind::Dynamic) object_->activate(true);
    if (inWorld_) {
        world_.impl_->world.updateSingleAabb(object_);
        world_.impl_->world.Touch(object_);
    }
}

void Body::MoveTo(const Pose& p) {
    if (kind_ != BodyKind::Kinematic) {
        SetPose(p);
        return;
    }
    object_->setWorldTransform(bt::T(p));
    if (inWorld_) world_.impl_->world.updateSingleAabb(object_);
}

Vector3 Body::velocity() const {
    auto* rb = rigid();
    return rb ? bt::V(rb->getLinearVelocity()) : Vector3{};
}
void Body::velocity(Vector3 v) {
    if (auto* rb = rigid(); rb && kind_ == BodyKind::Dynamic) {
        rb->setLinearVelocity(bt::V(v));
        rb->activate(true);
        Touched();
    }
}
Vector3 Body::angularVelocity() const {
    auto* rb = rigid();
    return rb ? bt::V(rb->getAngularVelocity()) : Vector3{};
}
void Body::angularVelocity(Vector3 v) {
    if (auto* rb = rigid(); rb && kind_ == BodyKind::Dynamic) {
        rb->setAngularVelocity(bt::V(v));
        rb->activate(true);
        Touched();
    }
}
Vector3 Body::PointVelocity(Vector3 worldPoint) const {
    auto* rb = rigid();
    if (!rb) return {};
    return bt::V(rb->getVelocityInLocalPoint(bt::V(worldPoint) -
                                             rb->getCenterOfMassTransform().getOrigin()));
}
void Body::AddForce(Vector3 f) {
    if (auto* rb = rigid(); rb && kind_ == BodyKind::Dynamic) {
        rb->applyCentralForce(bt::V(f));
        rb->activate(true);
        Touched();
    }
}
void Body::AddImpulse(Vector3 impulse) {
    if (auto* rb = rigid(); rb && kind_ == BodyKind::Dynamic) {
        rb->applyCentralImpulse(bt::V(impulse));
        rb->activate(true);
        Touched();
    }
}
void Body::AddImpulse(Vector3 impulse, Vector3 worldPoint) {
    if (auto* rb = rigid(); rb && kind_ == BodyKind::Dynamic) {
        rb->applyImpulse(bt::V(impulse),
                         bt::V(worldPoint) - rb->getCenterOfMassTransform().getOrigin());
        rb->activate(true);
        Touched();
    }
}
void Body::SetMass(float mass) {
    if (!std::isfinite(mass)) return;
    mass_ = std::max(mass, 1e-3f);
    ApplyMassProps();
}
void Body::SetGravityEnabled(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (inWorld_) {
        RemoveFromWorld();
        AddToWorld();
    }
}
void Body::SetDamping(float linear, float angular) {
    if (auto* rb = rigid()) rb->setDamping(linear, angular);
}
void Body::SetNeverSleep(bool on) {
    neverSleep_ = on;
    if (inWorld_ && kind_ == BodyKind::Dynamic) {
        object_->forceActivationState(on ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        Touched();
    }
}

void Body::Touched() {
    if (inWorld_) world_.impl_->world.Touch(object_);
}
void Body::SetGroup(const void* g) {
    if (g == group) return;
    bool wasIn = inWorld_;
    if (wasIn) RemoveFromWorld();
    group = g;
    if (wasIn) AddToWorld();
}
void Body::SetFriction(float friction) {
    object_->setFriction(friction);
}

// ---- PhysicsWorld -----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_((bt::UseBlockPool(), std::make_unique<Impl>())) {}

PhysicsWorld::~PhysicsWorld() {
    auto cars = impl_->cars;
    for (auto* c : cars) c->WorldGone();
    impl_->cars.clear();
    impl_->graveyard.clear();
    impl_->bodies.clear();
}

btDiscreteDynamicsWorld& PhysicsWorld::bt() {
    return impl_->world;
}

Body* PhysicsWorld::AddBody(const BodyDesc& desc) {
    auto body = std::unique_ptr<Body>(new Body(*this, impl_->nextId++));
    body->Build(desc);
    body->AddToWorld();
    Body* raw = body.get();
    raw->slot_ = impl_->bodies.size();
    impl_->bodies.push_back(std::move(body));
    // Room for every body to be removed before the next step, made now: removing never
    // grows the list (a large allocation amid many frees is what costs malloc most).
    if (impl_->graveyard.capacity() < impl_->bodies.capacity())
        impl_->graveyard.reserve(impl_->bodies.capacity());
    return raw;
}

void PhysicsWorld::RemoveBody(Body* body) {
    if (!body || body->removed_) return;
    auto& cars = impl_->cars;
    for (size_t i = cars.size(); i-- > 0;)
        if (i < cars.size() && &cars[i]->chassis() == body) cars[i]->WorldGone();
    // What rested on a solid body that goes starts falling at once instead of sleeping on in
    // the air: the bodies it touched wake (found among its own pairs). A trigger that goes
    // wakes nothing, as one moved away wakes nothing.
    auto& touching = impl_->touching;
    touching.clear();
    if (!body->sensor_) impl_->pairCache.touching = &touching;
    body->RemoveFromWorld();
    impl_->pairCache.touching = nullptr;
    for (btCollisionObject* o : touching) {
        o->activate();
        impl_->world.Touch(o);
    }
    body->removed_ = true;
    impl_->purge = true;
    auto& bodies = impl_->bodies;
    const size_t slot = body->slot_;
    if (slot < bodies.size() && bodies[slot].get() == body) {
        impl_->graveyard.push_back(std::move(bodies[slot]));
        if (slot + 1 < bodies.size()) {
            bodies[slot] = std::move(bodies.back());
            bodies[slot]->slot_ = slot;
        }
        bodies.pop_back();
    }
}

void PhysicsWorld::AheadOfRemoval(const Body* body, int step) const {
    btCollisionObject* o = body->object_;
    if (!o || !body->inWorld_) return;
    if (step == 0) {  // the fields past its transforms: its proxy, flags, places and indices
        PrefetchSpan(reinterpret_cast<const unsigned char*>(o) + 128,
                     sizeof(btCollisionObject) - 128);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy) return;
    auto& pairs = impl_->pairCache;
    const btDbvtNode* leaf = step > 2 ? proxy->leaf : nullptr;
    switch (step) {
        case 1:
            PrefetchSpan(proxy, sizeof(btDbvtProxy));
            pairs.Ahead(proxy, 0);
            return;
        case 2:
            if (proxy->leaf) Prefetch(proxy->leaf);
            pairs.Ahead(proxy, 1);
            return;
        case 3:
            if (leaf && leaf->parent) Prefetch(leaf->parent);
            pairs.Ahead(proxy, 2);
            return;
        case 4:
            // The broadphase's tree: the leaf's sibling takes its parent's place.
            if (leaf && leaf->parent) {
                const btDbvtNode* parent = leaf->parent;
                Prefetch(parent->childs[parent->childs[0] == leaf ? 1 : 0]);
                if (parent->parent) Prefetch(parent->parent);
            }
            pairs.Ahead(proxy, 3);
            return;
        default:
            break;
    }
    btBroadphasePair* pair = pairs.Ahead(proxy, 4);
    if (!pair || !pair->m_algorithm) return;
    if (step == 5)
        PrefetchSpan(reinterpret_cast<const unsigned char*>(pair->m_algorithm) - bt::kBlockLead,
                     bt::kBlockLead + 128);
    else
        bt::AheadOfFree(pair->m_algorithm, step - 6);
}

void PhysicsWorld::CarCreated(RaycastCar* car) {
    impl_->cars.push_back(car);
}
void PhysicsWorld::CarGone(RaycastCar* car) {
    auto& c = impl_->cars;
    c.erase(std::remove(c.begin(), c.end(), car), c.end());
}

void PhysicsWorld::Step(float dt) {
    auto& m = *impl_;
    if (m.purge) {
        // Overlaps of removed bodies end without events.
        std::erase_if(m.trigPrev, [](const TriggerEntry& e) {
            return e.sensor->removed() || e.other->removed();
        });
        std::erase_if(m.conPrev,
                      [](const ContactKey& e) { return e.ba->removed() || e.bb->removed(); });
        auto gone = [&m](Body* x, Body* y) {
            if (!x->removed() && !y->removed()) return false;
            m.Count(x, -1);
            m.Count(y, -1);
            return true;
        };
        std::erase_if(m.trigParked, [&](const TriggerEntry& e) { return gone(e.sensor, e.other); });
        std::erase_if(m.conParked, [&](const ContactKey& e) { return gone(e.ba, e.bb); });
        for (auto it = m.parkedCount.begin(); it != m.parkedCount.end();)
            it = it->first->removed() ? m.parkedCount.erase(it) : std::next(it);
        m.purge = false;
    }
    m.graveyard.clear();
    m.trigEvents.clear();
    m.conEvents.clear();
    if (!(dt > 0)) return;
    // A body that is not live sleeps untouched: its velocity is zero and it was asleep.
    for (auto* o : m.world.live()) {
        Body* b = BodyOf(o);
        if (!b || b->sensor()) continue;
        b->prevVelocity_ = b->velocity();
        b->wasAwake_ = b->awake();
    }
    m.world.stepSimulation(dt, 0, dt);
    ++m.steps;
    m.Collect();
}

void PhysicsWorld::Impl::Collect() {
    trigCur.clear();
    conCur.clear();
    // A pair whose bodies both slept through the step (or never move) kept its manifolds as
    // they were: its overlaps and contacts are those of the last step, carried over unread.
    // When a manifold went since the last step, every pair is read again.
    const bool readAll = dispatcher.released;
    dispatcher.released = false;
    auto resting = [readAll](const Body* x, const Body* y) {
        return !readAll && !x->wasAwake_ && !y->wasAwake_ && !x->awake() && !y->awake();
    };
    // The manifolds to read: every one, or those of the bodies awake in the step (a pair at
    // rest has none), in the order of the dispatcher's array.
    manifolds.clear();
    if (readAll || world.Walk(dispatcher.getNumManifolds())) {
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            manifolds.push_back(dispatcher.getManifoldByIndexInternal(i));
    } else {
        for (auto* o : world.live())
            if (Body* b = BodyOf(o); b && (b->wasAwake_ || b->awake()))
                world.ForEachManifold(o,
                                      [this](btPersistentManifold* m) { manifolds.push_back(m); });
        DynamicsWorld::SortByIndex(manifolds);
    }
    for (btPersistentManifold* man : manifolds) {
        int np = man->getNumContacts();
        if (np == 0) continue;
        Body* b0 = BodyOf(man->getBody0());
        Body* b1 = BodyOf(man->getBody1());
        if (!b0 || !b1 || b0->removed() || b1->removed()) continue;
        if (resting(b0, b1)) continue;
        if (b0->sensor() || b1->sensor()) {
            int deepest = -1;
            float minD = 0;
            for (int k = 0; k < np; ++k) {
                float d = man->getContactPoint(k).getDistance();
                if (d <= minD) {
                    minD = d;
                    deepest = k;
                }
            }
            if (deepest < 0) continue;
            const auto& pt = man->getContactPoint(deepest);
            bool firstIsSensor = b0->sensor() && (!b1->sensor() || b0->id() < b1->id());
            TriggerEntry e;
            e.sensor = firstIsSensor ? b0 : b1;
            e.other = firstIsSensor ? b1 : b0;
            e.s = e.sensor->id();
            e.o = e.other->id();
            e.part = std::max(0, firstIsSensor ? pt.m_index1 : pt.m_index0);
            trigCur.push_back(e);
            continue;
        }
        float sum = 0, minD = 1e30f;
        btVector3 imp(0, 0, 0);
        for (int k = 0; k < np; ++k) {
            const auto& pt = man->getContactPoint(k);
            sum += pt.getAppliedImpulse();
            imp += pt.m_normalWorldOnB * pt.getAppliedImpulse();
            minD = std::min(minD, pt.getDistance());
        }
        if (!(minD <= 0 || sum > 0)) continue;
        bool aFirst = b0->id() < b1->id();
        ContactEntry e;
        e.ev.a = aFirst ? b0 : b1;
        e.ev.b = aFirst ? b1 : b0;
        e.a = e.ev.a->id();
        e.b = e.ev.b->id();
        float sign = aFirst ? 1.0f : -1.0f;  // Bullet's normal points from body 1 to body 0
        e.ev.impulse = bt::V(imp) * sign;
        e.ev.impulseMagnitude = sum;
        e.best = sum;
        const auto& p0 = man->getContactPoint(0);
        e.ev.partA = std::max(0, aFirst ? p0.m_index0 : p0.m_index1);
        e.ev.partB = std::max(0, aFirst ? p0.m_index1 : p0.m_index0);
        e.ev.pointCount = std::min(np, 4);
        for (int k = 0; k < e.ev.pointCount; ++k) {
            const auto& pt = man->getContactPoint(k);
            auto& out = e.ev.points[static_cast<size_t>(k)];
            out.point = bt::V(aFirst ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            out.normal = bt::V(pt.m_normalWorldOnB) * sign;
            out.separation = pt.getDistance();
            out.impulse = pt.getAppliedImpulse();
        }
        e.ev.relativeVelocity = e.ev.a->previousVelocity() - e.ev.b->previousVelocity();
        conCur.push_back(e);
    }

    std::sort(trigCur.begin(), trigCur.end());
    trigCur.erase(
        std::unique(trigCur.begin(), trigCur.end(),
                    [](const TriggerEntry& x, const TriggerEntry& y) { return x.SameKey(y); }),
        trigCur.end());
    std::sort(conCur.begin(), conCur.end());
    // Compound bodies meet through one manifold per pair of parts: merge them per body pair.
    size_t w = 0;
    for (size_t r = 0; r < conCur.size(); ++r) {
        if (w > 0 && conCur[w - 1].SameKey(conCur[r])) {
            auto& dst = conCur[w - 1];
            const auto& src = conCur[r];
            dst.ev.impulse += src.ev.impulse;
            dst.ev.impulseMagnitude += src.ev.impulseMagnitude;
            if (src.best > dst.best) {
                dst.best = src.best;
                dst.ev.partA = src.ev.partA;
                dst.ev.partB = src.ev.partB;
                dst.ev.pointCount = src.ev.pointCount;
                dst.ev.points = src.ev.points;
            }
        } else {
            conCur[w++] = conCur[r];
        }
    }
    conCur.resize(w);

    // Parked entries whose body is live again (or all, when every pair is read) take part.
    bool unpark = readAll;
    for (size_t i = 0; i < world.live().size() && !unpark && !parkedCount.empty(); ++i)
        if (Body* b = BodyOf(world.live()[i]); b && parkedCount.count(b)) unpark = true;
    if (unpark) {
        Unpark(trigParked, trigPrev, trigMoved, readAll);
        Unpark(conParked, conPrev, conMoved, readAll);
    }

    // Differences against the last step: enters, exits and new contacts. Pairs at rest are
    // in neither list read this step; they stay as they were.
    {
        trigNext.clear();
        size_t i = 0, j = 0;
        while (i < trigPrev.size() || j < trigCur.size()) {
            if (j == trigCur.size() || (i < trigPrev.size() && trigPrev[i] < trigCur[j])) {
                const TriggerEntry& p = trigPrev[i++];
                if (resting(p.sensor, p.other))
                    trigNext.push_back(p);
                else
                    trigEvents.push_back({false, p.sensor, p.other, p.part});
            } else if (i == trigPrev.size() || trigCur[j] < trigPrev[i]) {
                trigEvents.push_back({true, trigCur[j].sensor, trigCur[j].other, trigCur[j].part});
                trigNext.push_back(trigCur[j++]);
            } else {
                trigNext.push_back(trigCur[j]);
                ++i;
                ++j;
            }
        }
    }
    {
        conNext.clear();
        auto key = [](const ContactEntry& e) { return ContactKey{e.a, e.b, e.ev.a, e.ev.b}; };
        size_t i = 0, j = 0;
        while (i < conPrev.size() || j < conCur.size()) {
            if (j == conCur.size() || (i < conPrev.size() && conPrev[i].Before(conCur[j]))) {
                const ContactKey& p = conPrev[i++];
                if (resting(p.ba, p.bb)) conNext.push_back(p);
            } else if (i < conPrev.size() && conPrev[i].SameKey(conCur[j])) {
                conNext.push_back(key(conCur[j]));
                ++i;
                ++j;
            } else {
                conEvents.push_back(conCur[j].ev);
                conNext.push_back(key(conCur[j]));
                ++j;
            }
        }
    }
    std::swap(trigPrev, trigNext);
    std::swap(conPrev, conNext);
    Park(trigPrev, trigParked);
    Park(conPrev, conParked);
}

void PhysicsWorld::ChangedBodies(std::vector<Body*>& out) const {
    out.clear();
    for (auto* list : {&impl_->world.live(), &impl_->world.settled()})
        for (auto* o : *list)
            if (Body* b = BodyOf(o); b && !b->removed()) out.push_back(b);
}

const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const {
    return impl_->trigEvents;
}
const std::vector<ContactEvent>& PhysicsWorld::contactEvents() const {
    return impl_->conEvents;
}

bool PhysicsWorld::Raycast(Vector3 from, Vector3 to, RayHit& hit, bool hitSensors,
                           const void* ignoreGroup) const {
    auto accept = [&](const btCollisionObject* o) {
        Body* b = BodyOf(o);
        if (b && b->removed()) return false;
        if (b && b->sensor() && !hitSensors) return false;
        return !(b && ignoreGroup && b->group == ignoreGroup);
    };
    bt::ExactRayResult r;
    if (!bt::ExactRaycast(impl_->world, bt::V(from), bt::V(to), accept, r)) return false;
    hit.body = BodyOf(r.object);
    hit.part = r.part;
    hit.point = bt::V(r.point);
    hit.normal = bt::V(r.normal.normalized());
    hit.distance = (to - from).magnitude() * r.fraction;
    return true;
}

Vector3 PhysicsWorld::gravity() const {
    return bt::V(impl_->world.getGravity());
}
void PhysicsWorld::gravity(Vector3 g) {
    impl_->world.setGravity(bt::V(g));
}
size_t PhysicsWorld::bodyCount() const {
    return impl_->bodies.size();
}
uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

}  // namespace wy
