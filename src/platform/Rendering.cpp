/*
 * Picks the camera and the sun by scanning the live components on each call, hands off-screen
 * rendering to the graphics device, and evaluates colour gradients.
 */
#include "platform/Rendering.h"

#include "platform/Graphics.h"
#include "platform/Log.h"

namespace wy {

Camera* Camera::main() {
    Camera* best = nullptr;
    for (auto* c : FindObjectsOfType<Camera>()) {
        // A camera with a target texture never counts as the main one.
        if (!c->isActiveAndEnabled() || c->targetTexture) continue;
        // On equal depth the later one found wins; Light::Sun() keeps the first of equals instead.
        if (!best || c->depth >= best->depth) best = c;
    }
    return best;
}

bool Camera::Render() {
    if (!targetTexture) {
        Log::Warning("[Camera] " + name() + ": Render() needs a target texture");
        return false;
    }
    auto* device = Graphics::Device();
    if (!device) {
        static bool warned = false;
        if (!warned) Log::Warning("[Camera] no graphics device: nothing is rendered");
        warned = true;
        return false;
    }
    return device->RenderCamera(*this, *targetTexture);
}

Light* Light::Sun() {
    Light* best = nullptr;
    for (auto* l : FindObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled() || l->type != Type::Directional) continue;
        if (!best || l->intensity > best->intensity) best = l;
    }
    return best;
}

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    // Relies on keys sorted by ascending time. With keys at 0.2 and 0.6, t = 0.3 gives u = 0.25;
    // past the last key its colour holds.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
            return Color::Lerp(keys[i - 1].color, keys[i].color, u);
        }
    }
    return keys.back().color;
}

const ClassState RenderSettings::classState([] { Reset(); });

// These values repeat the initialisers in the header, so a new default must be set in both places.
void RenderSettings::Reset() {
    skyTop = {0.25f, 0.5f, 0.9f, 1};
    skyHorizon = {0.75f, 0.85f, 0.95f, 1};
    groundColor = {0.32f, 0.5f, 0.22f, 1};
    groundHeight = 0;
    ground = true;
    ambientSky = {0.55f, 0.62f, 0.75f, 1};
    ambientGround = {0.3f, 0.27f, 0.22f, 1};
    fogDensity = 0.004f;
}

}  // namespace wy
