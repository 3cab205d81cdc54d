/*
 * Chains three tweens: a count that rewrites the label, a growth to 1.1 and a return to 1.0. The
 * caller's callback is handed to the last one, so it runs after the pop, and each stage first
 * checks that the label still exists.
 */
#include "util/TextExtension.h"

#include "platform/Format.h"
#include "platform/Tween.h"
#include "util/TransformExtend.h"

namespace wy {

void TextExtension::DONumber(Text* target, float startValue, float endValue,
                             std::function<void()> actionOnDone) {
    DONumber(target, startValue, endValue, kDefaultDuration, "#0", std::move(actionOnDone));
}

void TextExtension::DONumber(Text* target, float startValue, float endValue, float duration,
                             const std::string& format, std::function<void()> actionOnDone) {
    if (!target) return;
    Tweens::Kill(target, true);
    // The count is registered under the label but the pop under its game object, so both targets
    // have to be ended.
    Tweens::Kill(&target->gameObject(), true);
    Ref<Text> label(target);
    Tweens::Value(startValue, endValue, duration,
                  [label, format](float value) {
                      if (label) label->text = Format::Number(value, format);
                  })
        .SetTarget(target)
        .OnComplete([label, done = std::move(actionOnDone)] {
            // A label that is gone ends the chain here, and the caller's callback does not run.
            if (!label) return;
            Transform& t = label->transform();
            TransformExtend::DOLocalScale(
                t, 1.1f, 0.125f,
                [label, done] {
                    if (!label) return;
                    TransformExtend::DOLocalScale(label->transform(), 1.0f, 0.25f, done,
                                                  Ease::OutCubic);
                },
                Ease::InCubic);
        });
}

}  // namespace wy
