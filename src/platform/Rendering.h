#pragma once
// What the world is drawn as: cameras, box and mesh renderers with materials, lights, particle
// effects and the scene's sky, ground and fog. All of it is plain state that game code sets; the
// render layer reads it every frame, and headless runs never look at it.

#include <memory>
#include <string>
#include <vector>

#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace wy {

class RenderTexture;

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1500;
    float depth = 0;
    Color backgroundColor{0.2f, 0.3f, 0.4f, 1};
    // When set, Render() draws into this texture instead of the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // The camera that draws the scene (the last enabled one with the highest depth).
    static Camera* main();
    // Draws the scene as this camera sees it into targetTexture now, and reads the pixels back
    // into it. False (with a warning) when there is no graphics device or no target.
    bool Render();
};

struct Material {
    Color color = Color::white();  // alpha below 1 draws translucent
    float smoothness = 0.3f;       // 0 matte .. 1 glossy highlight
    float emission = 0;            // 0 lit .. 1 glows in its own colour
};

// A box of `size` centred on its object (level pieces, crusher machinery).
class BoxVisual : public Component {
  public:
    Vector3 size{1, 1, 1};
    Color color = Color::white();
};

// A named mesh scaled to `size` on its object. A deformable mesh on the same object (the
// vehicle package's panels) is drawn in place of the named one.
class MeshRenderer : public Component {
  public:
    // "cube", "cylinder" and "wheel" (both about the x axis, size = width, diameter, diameter),
    // "sphere". Any other name is drawn as a cube, with a warning once.
    std::string mesh = "cube";
    Vector3 size{1, 1, 1};
    Material material;
    bool castShadows = true;
};

class Light : public Component {
  public:
    enum class Type { Directional };
    enum class Shadows { None, Hard, Soft };
    Type type = Type::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    Shadows shadows = Shadows::Hard;
    float shadowStrength = 0.75f;  // 1: no light in the shadow but the ambient term
    // The light that lights the scene: the brightest active directional light.
    static Light* Sun();
};

// Particles as plain state: the game starts, stops and sizes an effect; the renderer emits and
// moves the particles themselves (they are decoration and never touch the game's state). A
// burst effect throws maxParticles at every Play; a looping one keeps maxParticles alive while
// it plays.
class ParticleEffect : public Component {
  public:
    int maxParticles = 100;
    bool playOnAwake = false;
    bool looping = false;
    float lifetime = 1.2f;  // seconds
    float speed = 4;        // metres per second at emission
    float spread = 0.6f;    // 0 straight up .. 1 every direction
    float size = 0.2f;      // metres
    float gravity = 1;      // share of the world's gravity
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
    Color Evaluate(float t) const;
};

// The scene's surroundings. Scene builders set them; Reset gives the daylight defaults.
struct RenderSettings {
    static inline Color skyTop{0.25f, 0.5f, 0.9f, 1};
    static inline Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    static inline Color groundColor{0.32f, 0.5f, 0.22f, 1};
    static inline float groundHeight = 0;  // the plane that runs to the horizon
    static inline bool ground = true;
    static inline Color ambientSky{0.55f, 0.62f, 0.75f, 1};
    static inline Color ambientGround{0.3f, 0.27f, 0.22f, 1};
    static inline float fogDensity = 0.004f;  // per metre, exponential
    static void Reset();
    static const ClassState classState;  // a fresh run starts from the defaults
};

}  // namespace wy
