/*
 * Getters that correct a stored tuning value at the moment it is read. Each hands its field, a
 * test for bad values and a replacement to Repaired, which overwrites the field before returning
 * it. Reading can therefore change the object, which is why none of these getters is const.
 */
#include "data/GameConfig.h"

namespace wy {

namespace {
// Writes the repair value into the field when the condition holds, as the getters do.
template <class T, class Bad>
T Repaired(T& field, Bad bad, T value) {
    if (bad(field)) field = value;
    return field;
}
}  // namespace

int32_t GameConfigBase::adShowFromLevel() {
    return Repaired(
        _adShowFromLevel, [](int32_t v) { return v < 0; }, 0);
}
int32_t GameConfigBase::reviceCountDown() {
    return Repaired(
        _reviceCountDown, [](int32_t v) { return v < 0; }, 5);
}
// Zero passes the test and is also the replacement, so -1 reads as 0 and not as the field's
// initial 3.
int32_t GameConfigBase::reviceCountMax() {
    return Repaired(
        _reviceCountMax, [](int32_t v) { return v < 0; }, 0);
}
int32_t GameConfigBase::reviceNoThankCountDown() {
    return Repaired(
        _reviceNoThankCountDown, [](int32_t v) { return v < 0; }, 2);
}

int32_t GameConfig::rewardLevel() {
    return Repaired(
        _rewardLevel, [](int32_t v) { return v <= 0; }, 10);
}
// The field starts at 0, which counts as bad here, so the first read on a fresh object stores and
// returns 2.
int32_t GameConfig::sugessionOnLoseStreak() {
    return Repaired(
        _sugessionOnLoseStreak, [](int32_t v) { return v <= 0; }, 2);
}
int32_t GameConfig::vehiclePriceBase() {
    return Repaired(
        _vehiclePriceBase, [](int32_t v) { return v <= 0; }, 500);
}
float GameConfig::controlSpeedIdle() {
    return Repaired(
        _controlSpeedIdle, [](float v) { return v < 0; }, 0.0f);
}
float GameConfig::aiSpeedScaleDelta() {
    return Repaired(
        _aiSpeedScaleDelta, [](float v) { return v < 0; }, 0.1f);
}
int32_t GameConfig::adBoosterReward() {
    return Repaired(
        _adBoostReward, [](int32_t v) { return v <= 0; }, 1);
}
int32_t GameConfig::rankCompele() {
    return Repaired(
        _rankCompele, [](int32_t v) { return v <= 0; }, 6);
}

}  // namespace wy
