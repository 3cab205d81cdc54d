/*
 * Turns a player's rating into a line-up of opponents and the numbers that drive them. GetAIList
 * picks a tier for each opponent, adds the tier's extra to the rating and passes the sum through
 * the booster and scale formulas, which clamp it first. The formulas read their tuning through
 * static getters, so they work on the defaults without a live component, whereas the line-up is
 * then empty.
 */
#include "data/AIGameLevel.h"

#include <algorithm>
#include <cmath>

namespace wy {

std::string_view Name(AILevelType type) {
    switch (type) {
        case AILevelType::LOW:
            return "LOW";
        case AILevelType::MEDIUM:
            return "MEDIUM";
        case AILevelType::HIGH:
            return "HIGH";
    }
    return {};
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    // The first key at or after the time ends the segment. With keys (0, 1) and (1, 3), time 0.25
    // reads 1 + 2 * 0.25 = 1.5.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float t = span > 0 ? (time - keys[i - 1].time) / span : 1;
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * t;
        }
    }
    return keys.back().value;
}

void AIGameLevel::Awake() {
    instance.Replace(this);
    if (!transform().parent()) DontDestroyOnLoad(&gameObject());
}

float AIGameLevel::scaleUp() {
    return instance ? instance->_scaleUp : kScaleUp;
}
void AIGameLevel::scaleUp(float value) {
    if (instance) instance->_scaleUp = value;
}
float AIGameLevel::scaleDown() {
    return instance ? instance->_scaleDown : kScaleDown;
}
void AIGameLevel::scaleDown(float value) {
    if (instance) instance->_scaleDown = value;
}
float AIGameLevel::levelPointMin() {
    return instance ? instance->_levelPointMin : kLevelPointMin;
}
void AIGameLevel::levelPointMin(float value) {
    if (instance) instance->_levelPointMin = value;
}
float AIGameLevel::levelPointMax() {
    return instance ? instance->_levelPointMax : kLevelPointMax;
}
void AIGameLevel::levelPointMax(float value) {
    if (instance) instance->_levelPointMax = value;
}

float AIGameLevel::Clamped(float point) {
    // std::clamp needs its upper bound not to be below the lower one, so a maximum tuned under the
    // minimum is raised to it.
    return std::clamp(point, levelPointMin(), std::max(levelPointMin(), levelPointMax()));
}

float AIGameLevel::GetBosterRate(float playerLevelPoint) {
    const float c = Clamped(playerLevelPoint);
    // With the default tuning a rating of 1 gives 1.15, and a rating of 2 is clamped to 1.5 and
    // gives 1.725.
    return c * scaleDown() + c * scaleUp();
}

float AIGameLevel::GetScaleValue(float playerLevelPoint) {
    const float c = Clamped(playerLevelPoint);
    // With the defaults, rating 0 gives 1 - 0.15 + 0.1 = 0.95 and rating 1 gives 1.1.
    return 1 - (scaleDown() - c) * scaleUp() + scaleDown() * 0.1f;
}

float AIGameLevel::GetScaleValueRealTime(float process, float minValue, float maxValue) {
    if (!instance) return 1;
    return std::clamp(instance->realTimeCurve.Evaluate(process), minValue,
                      std::max(minValue, maxValue));
}

void AIGameLevel::SetAILevel(const std::vector<float>& pointRates) {
    // A list shorter than three changes nothing, so the tiers never end up half updated.
    if (!instance || pointRates.size() < 3) return;
    instance->levelHigh.pointRate = pointRates[0];
    instance->levelMedium.pointRate = pointRates[1];
    instance->levelLow.pointRate = pointRates[2];
}

std::vector<AILevelData> AIGameLevel::GetAIList(float p, int32_t take) {
    std::vector<AILevelData> list;
    if (!instance) return list;
    const AIGameLevel& ai = *instance.get();
    // Halves go to the even neighbour, as the rounding of the original tuning does.
    const float ratio = p / ai.levelHigh.pointRate;
    // A zero threshold makes the ratio infinite or NaN, which counts as one strong opponent.
    const float strong = std::isfinite(ratio) ? std::clamp(std::nearbyint(ratio), 1.0f, 2.0f) : 1;
    int high = 0, medium = 0;
    while (static_cast<int32_t>(list.size()) < take) {
        const AILevelData* tier = &ai.levelLow;
        // Strong places are filled first, then middle ones while their count is below half of
        // take. With the default thresholds, rating 1.3 and take 6 give two high, three medium and
        // one low.
        if (p >= ai.levelHigh.pointRate && static_cast<float>(high) < strong) {
            tier = &ai.levelHigh;
            ++high;
        } else if (p >= ai.levelMedium.pointRate &&
                   static_cast<float>(medium) < static_cast<float>(take) * 0.5f) {
            tier = &ai.levelMedium;
            ++medium;
        }
        AILevelData entry;
        entry.type = tier->type;
        entry.boosterRate = GetBosterRate(tier->pointExtra + p);
        entry.scaleValue = GetScaleValue(tier->pointExtra + p);
        list.push_back(entry);
    }
    return list;
}

}  // namespace wy
