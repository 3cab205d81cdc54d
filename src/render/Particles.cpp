/*
 * Simulates particles on the CPU, with one emitter per effect component. Update first emits for
 * the effects found in the scene, then ages and moves all particles and drops the expired ones;
 * Collect afterwards turns the survivors into sprites. Emitters are keyed by the effect's address
 * but also hold a reference to it, which tells a live effect from one that has gone.
 */
#include "render/Particles.h"

#include <algorithm>
#include <cmath>

namespace wy::render {

namespace {
Color Hue(float h) {
    // Each channel is a clamped ramp around the colour wheel: h = 0 gives red, h = 1/3 green.
    float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
    return {Clamp01(r), Clamp01(g), Clamp01(b), 1};
}
}  // namespace

void ParticleField::Update(float dt, float density) {
    for (auto* fx : FindObjectsOfType<ParticleEffect>()) {
        auto [it, fresh] = emitters_.try_emplace(fx);
        Emitter& e = it->second;
        // A new effect can sit at the address of a destroyed one; the reference then differs, and
        // the old emitter's state is discarded.
        if (fresh || e.effect.get() != fx) {
            e = Emitter{};
            e.effect = fx;
        }
        int cap = std::max(0, static_cast<int>(fx->maxParticles * density));
        // A one-shot effect bursts once when its play count has changed, however many plays were
        // added since the last update.
        if (fx->plays() != e.plays) {
            if (!fx->looping) Emit(e, *fx, cap);
            e.plays = fx->plays();
        }
        if (fx->looping && fx->isPlaying() && fx->lifetime > 0) {
            // Emits cap particles per lifetime and carries the fraction over. With cap 100,
            // lifetime 2 and dt 0.01 that is half a particle a step, so one appears every second
            // step.
            e.pending += dt * static_cast<float>(cap) / fx->lifetime;
            int n = static_cast<int>(e.pending);
            e.pending -= static_cast<float>(n);
            // Can turn negative when the cap drops below the number alive, hence the check that
            // follows. Particles that find no room are forgotten, not owed.
            n = std::min(n, cap - static_cast<int>(e.particles.size()));
            if (n > 0) Emit(e, *fx, n);
        }
    }
    const Vector3 gravity{0, -9.81f, 0};
    for (auto it = emitters_.begin(); it != emitters_.end();) {
        Emitter& e = it->second;
        auto* fx = e.effect.get();
        float g = fx ? fx->gravity : 1;
        for (auto& p : e.particles) {
            p.age += dt;
            p.velocity += gravity * (g * dt);
            p.velocity = p.velocity * std::max(0.0f, 1 - 0.8f * dt);  // air drag
            p.position += p.velocity * dt;
        }
        std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
        // Particles outlive their effect and fall with gravity scale 1; the emitter is removed
        // once the last has expired.
        if (!fx && e.particles.empty())
            it = emitters_.erase(it);
        else
            ++it;
    }
}

void ParticleField::Emit(Emitter& e, const ParticleEffect& fx, int count) {
    std::uniform_real_distribution<float> u(-1, 1), u01(0, 1);
    const Transform& t = fx.transform();
    Vector3 origin = t.position(), up = t.up();
    for (int i = 0; i < count; ++i) {
        // The direction is normalised below, so spread changes only the angle; speed varies
        // separately, from 60 to 100 percent.
        Vector3 dir = up + Vector3{u(rng_), u(rng_), u(rng_)} * (fx.spread * 1.5f);
        Particle p;
        p.position = origin + Vector3{u(rng_), u(rng_), u(rng_)} * 0.15f;
        p.velocity = dir.normalized() * (fx.speed * (0.6f + 0.4f * u01(rng_)));
        p.life = fx.lifetime * (0.7f + 0.3f * u01(rng_));
        p.size = fx.size * (0.7f + 0.6f * u01(rng_));
        p.start = fx.multicolour ? Hue(u01(rng_)) : fx.startColor;
        p.end = fx.multicolour ? Color{p.start.r, p.start.g, p.start.b, 0} : fx.endColor;
        e.particles.push_back(p);
    }
}

void ParticleField::Collect(std::vector<ParticleSprite>& out) const {
    for (const auto& [key, e] : emitters_)
        for (const auto& p : e.particles) {
            // Runs from 0 at birth towards 1 at the end of life, blending start into end; the test
            // avoids dividing by a zero life.
            float k = p.life > 0 ? p.age / p.life : 1;
            out.push_back({p.position, p.size, Color::Lerp(p.start, p.end, k)});
        }
}

size_t ParticleField::alive() const {
    size_t n = 0;
    for (const auto& [key, e] : emitters_) n += e.particles.size();
    return n;
}

}  // namespace wy::render
