/*
 * Pulses a transform's scale between startSc and startSc * scale, with Update moving sc and Rest
 * ending each pause.
 */
#include "game/session/ButtonZfix.h"

#include "platform/Time.h"

namespace wy {

void ButtonZfix::Awake() {
    sc = startSc = transform().localScale().x;
    if (speed == 0) speed = 0.3f;
    if (scale == 0) scale = 1.2f;
    step = 1;
}

Routine ButtonZfix::Rest() {
    co_await Seconds(3);
    isDelay = false;
    delayTime = 5;
}

void ButtonZfix::Update() {
    if (!activace) {
        transform().localScale(Vector3::one());
        return;
    }
    delayTime -= Time::deltaTime();
    if (delayTime < 0 && !isDelay) {
        isDelay = true;
        StartRoutine(Rest());
    }
    if (isDelay) return;
    // With the default speed and factor and a start scale of 1, growing to 1.2 takes 0.2 / 0.3,
    // about 0.67 s.
    float d = Time::deltaTime() * speed;
    if (step == 0) {
        sc += d;
        if (sc > startSc * scale) step = 1;
    } else {
        sc -= d;
        if (sc < startSc) step = 0;
    }
    transform().localScale({sc, sc, 1});
}

}  // namespace wy
