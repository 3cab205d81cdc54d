#pragma once
// The animated number label: counts a text from one value to another, then pops its scale.

#include <functional>
#include <string>

#include "platform/UI.h"

namespace wy {

class TextExtension {
  public:
    static constexpr float kDefaultDuration = 0.5f;

    // Over 0.5 s of game time, as whole numbers.
    static void DONumber(Text* target, float startValue, float endValue,
                         std::function<void()> actionOnDone = {});
    // Finishes any animation still running on the label first, so two never write it together.
    static void DONumber(Text* target, float startValue, float endValue, float duration,
                         const std::string& format, std::function<void()> actionOnDone = {});
};

}  // namespace wy
