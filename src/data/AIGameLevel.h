#pragma once
// Computer opponents' difficulty from the player's rating: a line-up of opponents in three
// strength tiers, each with a booster rate and a speed scale, and a tuning curve over a race's
// progress. A resident component with static operations over the live one; without one the
// operations use the default tuning.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/LiveInstance.h"

namespace wy {

enum class AILevelType : int32_t { LOW = 0, MEDIUM = 1, HIGH = 2 };

std::string_view Name(AILevelType type);

struct AILevelData {
    float boosterRate = 0;
    float scaleValue = 1;
    float pointRate = 0;   // a tier: the rating from which it is used
    float pointExtra = 0;  // a tier: added to the rating before its opponents' values
    AILevelType type = AILevelType::LOW;
};

// A float-to-float curve through keys, linear between them and flat beyond the ends; an empty
// curve reads 0.
struct AnimationCurve {
    struct Key {
        float time;
        float value;
    };
    std::vector<Key> keys;  // by time
    float Evaluate(float time) const;
};

class AIGameLevel : public Component {
  public:
    static constexpr float kScaleUp = 0.15f;
    static constexpr float kScaleDown = 1;
    static constexpr float kLevelPointMin = 0;
    static constexpr float kLevelPointMax = 1.5f;

    AnimationCurve realTimeCurve;
    float _scaleUp = kScaleUp;
    float _scaleDown = kScaleDown;
    float _levelPointMin = kLevelPointMin;
    float _levelPointMax = kLevelPointMax;
    AILevelData levelHigh{0, 1, 0.8f, 0, AILevelType::HIGH};
    AILevelData levelMedium{0, 1, 0.5f, 0, AILevelType::MEDIUM};
    AILevelData levelLow{0, 1, 0.2f, 0, AILevelType::LOW};

    // The component created last.
    static inline LiveInstance<AIGameLevel> instance;

    // The live component's tuning (the defaults without one; writes need one).
    static float scaleUp();
    static void scaleUp(float value);
    static float scaleDown();
    static void scaleDown(float value);
    static float levelPointMin();
    static void levelPointMin(float value);
    static float levelPointMax();
    static void levelPointMax(float value);

    // The tiers' thresholds from the first three values: high, medium, low.
    static void SetAILevel(const std::vector<float>& pointRates);
    // `take` opponents for a player rated `playerLevelPoint`: strong first (one or two), then
    // middle (at most half), then weak.
    static std::vector<AILevelData> GetAIList(float playerLevelPoint, int32_t take);
    static float GetScaleValue(float playerLevelPoint);
    static float GetBosterRate(float playerLevelPoint);
    // The curve at `process`, clamped; 1 without a live component.
    static float GetScaleValueRealTime(float process, float minValue, float maxValue);

    void Awake() override;

  private:
    static float Clamped(float point);
};

}  // namespace wy
