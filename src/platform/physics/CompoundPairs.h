#pragma once
// Every body is a compound of its shapes, so every pair of bodies meets through Bullet's
// compound-against-compound algorithm. That one works out the children's world poses and bounds
// again for every child pair it tests and again when it looks for pairs that have parted, finds
// each pair in a hash table, and walks even two one-leaf trees on a stack of 128 entries. This one
// makes the same tests in the same order on the same numbers, working out each child's pose and
// bounds once a step, keeps the child pairs in the order Bullet's cache keeps them, and hands each
// pair to the same child algorithm: the contacts, the manifolds and their order stay Bullet's,
// bit for bit. A pair of a trigger volume for triggers only and a solid body keeps its child pairs,
// algorithms and manifolds as well, but no contact is worked out for it.

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

#include <memory>

namespace wy::bt {

// A pair's algorithm is one block with room for a child pair or two; what it works with during
// a test (its walk of the trees, its children's poses and bounds) is shared by every algorithm of
// the create func. Outlives the algorithms it makes (the world).
struct CompoundPairCreateFunc : btCollisionAlgorithmCreateFunc {
    CompoundPairCreateFunc();
    ~CompoundPairCreateFunc() override;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
    struct Scratch;

  private:
    std::unique_ptr<Scratch> scratch_;
};

// A hint ahead of freeing a pair's algorithm (its pair cleaned as a body goes): asks for the
// memory of its child pairs' algorithms (step 0), then of their contact manifolds (step 1, which
// reads what step 0 asked for). Changes nothing; does nothing for an algorithm of Bullet's.
void AheadOfFree(btCollisionAlgorithm* algorithm, int step);

}  // namespace wy::bt
