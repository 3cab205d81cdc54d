#pragma once
// The particles of every ParticleEffect in the scene, emitted and moved on the CPU from what the
// effect component holds. Decoration only: it has its own random source and never touches the
// game's state, so a run's outcome is the same drawn or not.

#include <random>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Rendering.h"

namespace wy::render {

struct Particle {
    Vector3 position, velocity;
    float age = 0, life = 1, size = 0.2f;
    Color start, end;
};

// One drawable particle: where, how big, what colour.
struct ParticleSprite {
    Vector3 position;
    float size;
    Color color;
};

class ParticleField {
  public:
    // Advances every effect by dt seconds of game time; density scales how many are emitted.
    void Update(float dt, float density);
    void Collect(std::vector<ParticleSprite>& out) const;
    size_t alive() const;

  private:
    struct Emitter {
        Ref<ParticleEffect> effect;
        int plays = 0;
        float pending = 0;  // particles owed to a looping effect
        std::vector<Particle> particles;
    };
    void Emit(Emitter& e, const ParticleEffect& fx, int count);
    std::unordered_map<const ParticleEffect*, Emitter> emitters_;
    std::minstd_rand rng_{12345};
};

}  // namespace wy::render
