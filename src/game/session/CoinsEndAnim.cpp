/*
 * Moves a label upwards with a sideways sway, and puts it back at the position Awake stored
 * whenever OnEnable runs.
 */
#include "game/session/CoinsEndAnim.h"

#include <fmt/format.h>

#include <string>

#include "platform/Time.h"

namespace wy {

void CoinsEndAnim::SetText(int n) {
    if (!number) return;
    if (auto* t = number->GetComponent<Text>()) t->text = fmt::format("+{}", n);
}

void CoinsEndAnim::Awake() {
    if (number) startPos_ = number->transform().localPosition();
}

void CoinsEndAnim::OnEnable() {
    if (number) number->transform().localPosition(startPos_);
}

void CoinsEndAnim::Update() {
    if (!number) return;
    auto& t = number->transform();
    float dt = Time::deltaTime();
    // moves in its own axes
    t.localPosition(t.localPosition() + t.localRotation() * Vector3{change * dt, dt, 0});
    timeChange -= dt;
    // With the defaults the label drifts 0.1 one way in a second, then the sign flips and it
    // drifts back.
    if (timeChange <= 0) {
        timeChange = 1;
        change = -change;
    }
}

}  // namespace wy
