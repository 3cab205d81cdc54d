/*
 * Keeps one process-wide record of keys and pads, which the setters write and the getters read. A
 * setter compares the new state with the held one and marks an edge only on a change. BeginFrame
 * wipes those edges, so it has to run before the frame's events or their presses would be lost.
 * Nothing here locks, so feeding and reading must not run on different threads at once.
 */
#include "platform/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace wy {

namespace {

constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
constexpr size_t kButtons = static_cast<size_t>(PadButton::Count);
constexpr size_t kAxes = static_cast<size_t>(PadAxis::Count);

struct Pad {
    std::array<bool, kButtons> held{};
    std::array<bool, kButtons> down{};
    std::array<float, kAxes> axes{};
};

struct State {
    std::array<bool, kKeys> held{};
    std::array<bool, kKeys> down{};
    std::array<bool, kKeys> up{};
    std::map<int, Pad> pads;
    int keysHeld = 0;  // how many entries of `held` are set
};

State& S() {
    static State s;
    return s;
}

// A negative code casts to a huge size_t, so it fails the bound as well and lands on slot 0, the
// one for None.
size_t Index(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < kKeys ? i : 0;
}

}  // namespace

std::string_view Name(KeyCode k) {
    // Looked up by position, so the order must follow KeyCode exactly; an entry missing at the end
    // would compile and read as an empty name.
    static constexpr std::array<std::string_view, kKeys> names{
        "None",       "Backspace", "Tab",        "Return",      "Escape",
        "Space",      "Alpha0",    "Alpha1",     "Alpha2",      "Alpha3",
        "Alpha4",     "Alpha5",    "Alpha6",     "Alpha7",      "Alpha8",
        "Alpha9",     "A",         "B",          "C",           "D",
        "E",          "F",         "G",          "H",           "I",
        "J",          "K",         "L",          "M",           "N",
        "O",          "P",         "Q",          "R",           "S",
        "T",          "U",         "V",          "W",           "X",
        "Y",          "Z",         "UpArrow",    "DownArrow",   "LeftArrow",
        "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
        "F1",         "F2",        "F3",         "F4",          "F5",
        "F6",         "F7",        "F8",         "F9",          "F10",
        "F11",        "F12"};
    return names[Index(k)];
}

bool Input::GetKey(KeyCode k) {
    return k != KeyCode::None && S().held[Index(k)];
}
bool Input::GetKeyDown(KeyCode k) {
    return k != KeyCode::None && S().down[Index(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return k != KeyCode::None && S().up[Index(k)];
}
bool Input::anyKeyDown() {
    const auto& d = S().down;
    // Starts past slot 0, which stands for None.
    return std::any_of(d.begin() + 1, d.end(), [](bool b) { return b; });
}

bool Input::GetButton(PadButton b) {
    const auto i = static_cast<size_t>(b);
    if (i >= kButtons) return false;
    for (auto& [id, pad] : S().pads)
        if (pad.held[i]) return true;
    return false;
}

bool Input::GetButtonDown(PadButton b) {
    const auto i = static_cast<size_t>(b);
    if (i >= kButtons) return false;
    for (auto& [id, pad] : S().pads)
        if (pad.down[i]) return true;
    return false;
}

// Picks the largest magnitude and keeps its sign; on a tie the lower pad id wins. With the dead
// zone at 0.2, -0.6 gives -(0.6 - 0.2) / 0.8 = -0.5, and 0.2 itself gives 0, so there is no jump
// at the edge.
float Input::GetAxis(PadAxis a) {
    const auto i = static_cast<size_t>(a);
    if (i >= kAxes) return 0;
    float best = 0;
    for (auto& [id, pad] : S().pads)
        if (std::fabs(pad.axes[i]) > std::fabs(best)) best = pad.axes[i];
    if (std::fabs(best) < kDeadZone) return 0;
    // Rescaled past the dead zone, so the stick still reaches full travel.
    const float sign = best < 0 ? -1.0f : 1.0f;
    return sign * std::min(1.0f, (std::fabs(best) - kDeadZone) / (1 - kDeadZone));
}

int Input::padCount() {
    return static_cast<int>(S().pads.size());
}

bool Input::NothingHeld() {
    const auto& s = S();
    return s.keysHeld == 0 && s.pads.empty();
}

void Input::BeginFrame() {
    auto& s = S();
    s.down.fill(false);
    s.up.fill(false);
    for (auto& [id, pad] : s.pads) pad.down.fill(false);
}

// A repeated press of a held key marks no new edge. A press and release within one frame leave
// both down and up set while held is false, so a quick tap is still seen.
void Input::SetKey(KeyCode k, bool down) {
    if (k == KeyCode::None || k == KeyCode::Count) return;
    auto& s = S();
    const size_t i = Index(k);
    if (down && !s.held[i]) {
        s.down[i] = true;
        ++s.keysHeld;
    }
    if (!down && s.held[i]) {
        s.up[i] = true;
        --s.keysHeld;
    }
    s.held[i] = down;
}

void Input::PadConnected(int id) {
    S().pads.try_emplace(id);
}

void Input::PadDisconnected(int id) {
    S().pads.erase(id);
}

void Input::SetPadButton(int id, PadButton b, bool down) {
    const auto i = static_cast<size_t>(b);
    if (i >= kButtons) return;
    // An unknown id gets a pad here, which then counts in padCount.
    auto& pad = S().pads[id];
    if (down && !pad.held[i]) pad.down[i] = true;
    pad.held[i] = down;
}

void Input::SetPadAxis(int id, PadAxis a, float value) {
    const auto i = static_cast<size_t>(a);
    // NaN would pass through clamp unchanged, so it is dropped here and the axis keeps its last
    // value.
    if (i >= kAxes || !std::isfinite(value)) return;
    S().pads[id].axes[i] = std::clamp(value, -1.0f, 1.0f);
}

void Input::ReleaseAll() {
    auto& s = S();
    for (size_t i = 1; i < kKeys; ++i)
        if (s.held[i]) SetKey(static_cast<KeyCode>(i), false);
    for (auto& [id, pad] : s.pads) {
        pad.held.fill(false);
        pad.axes.fill(0);
    }
}

// Unlike ReleaseAll this marks no releases, so keysHeld has to be zeroed by hand along with held.
const ClassState Input::classState([] {
    auto& s = S();
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.pads.clear();
    s.keysHeld = 0;
});

}  // namespace wy
