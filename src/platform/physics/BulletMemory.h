#pragma once
// Where Bullet's memory comes from: its objects (bodies, shapes, broadphase proxies and tree
// nodes, collision algorithms, contact manifolds, its arrays) are blocks of the runtime's block
// pool (platform/BlockPool.h) instead of malloc's. Those of one size lie together in the order
// they were made, and freeing one puts it on a free list: removing many bodies at once no longer
// spends its time in malloc's merging of the freed memory with its neighbours.

#include <cstddef>

namespace wy::bt {

// The bytes a pooled block of Bullet's carries before what Bullet gets (the size it was asked
// for and a mark).
inline constexpr std::size_t kBlockLead = 16;

// Routes Bullet's aligned allocations to the pool from now on (again, if something reset
// them). Blocks Bullet took before are still freed the way they were taken.
void UseBlockPool();

}  // namespace wy::bt
