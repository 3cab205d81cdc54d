#pragma once
// Particle effects and colour gradients as plain state: the session starts, stops and sizes
// them; the windowed renderer draws them later.
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace wy {

class ParticleEffect : public Component {
  public:
    int maxParticles = 100;  // the particles of one burst
    bool playOnAwake = false;
    float lifetime = 1.2f;  // seconds each particle lives
    Color startColor{1, 0.85f, 0.3f, 1};
    Color endColor{1, 0.4f, 0.1f, 0};
    bool multicolour = false;  // each particle takes a hue of its own (confetti)
    void Play() {
        playing_ = true;
        ++plays_;
    }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_ && gameObject().activeInHierarchy(); }
    int plays() const { return plays_; }
    void Awake() override {
        if (playOnAwake) Play();
    }

  private:
    bool playing_ = false;
    int plays_ = 0;
};

// Colour keys at times 0..1, blended linearly.
struct Gradient {
    struct Key {
        float time;
        Color color;
    };
    std::vector<Key> keys;
    Color Evaluate(float t) const {
        if (keys.empty()) return Color::white();
        if (t <= keys.front().time) return keys.front().color;
        for (size_t i = 1; i < keys.size(); ++i) {
            if (t <= keys[i].time) {
                float span = keys[i].time - keys[i - 1].time;
                float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
                return Color::Lerp(keys[i - 1].color, keys[i].color, u);
            }
        }
        return keys.back().color;
    }
};

}  // namespace wy
