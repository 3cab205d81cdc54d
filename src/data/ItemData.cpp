/*
 * Implements trial times, the copying of saved item state, and the price and value curves of
 * upgrades. The curves are linear in the current level and are worked out on each call.
 */
#include "data/ItemData.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "util/DateTimeConverter.h"

namespace wy {

int32_t FloorToInt(float value) {
    // Floor and a plain cast differ below zero: -2.5 gives -3 here, where a cast alone would give
    // -2.
    const float floored = std::floor(value);
    // Out of range (or NaN) gives the value the original platform's conversion gives.
    if (!(floored >= -2147483648.0f && floored < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(floored);
}

int64_t ItemData::timeTrial() {
    if (_timeTrial == 0) {
        // Zero doubles as "not loaded", so while the result stays 0 each call reads the preference
        // again; any other value is kept and returned directly.
        const std::string text = PlayerPrefs::GetString(id.value_or(""), "0");
        int64_t ticks = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
        // The whole text must be a number that fits: "12x" parses as 12 but stops early, so it is
        // logged and counts as 0.
        if (ec != std::errc() || end != text.data() + text.size()) {
            Log::Warning("Trial time of " + id.value_or("") + " is not a number: " + text);
            ticks = 0;
        }
        _timeTrial = ticks;
    }
    return _timeTrial;
}

void CopySavedState(const ItemData& from, ItemData& to) {
    to.isUnlocked = from.isUnlocked;
    to.isOwner = from.isOwner;
    to.isSelected = from.isSelected;
    to.count = from.count;
    to.isOwnerPay = from.isOwnerPay;
    to.isOwnerBy = from.isOwnerBy;
}

int64_t ItemData::NowTicks() {
    return DateTimeConverter::NowTicks();
}

int32_t UpgradeItem::price() {
    // With the initial settings, level 3 costs 1000 + 1 * (3 * 100) = 1300. The integer product
    // wraps before it is scaled.
    const float value = static_cast<float>(priceBase) +
                        priceScale * static_cast<float>(WrapMul(_currentLevel, priceStep));
    _price = FloorToInt(value);
    return _price;
}

// With the initial settings this is (270 - 250) / 10 = 2 per level, so level 3 has the value 256.
float UpgradeItem::valueStep() const {
    return (valueMax - valueBase) / static_cast<float>(maxLevel);
}

float UpgradeItem::currentValue() const {
    return valueBase + valueStep() * static_cast<float>(_currentLevel);
}

// The level is not capped at maxLevel.
float UpgradeItem::nextValue() const {
    return valueBase + valueStep() * static_cast<float>(WrapAdd(_currentLevel, 1));
}

float UpgradeItem::maxValue() const {
    return valueBase + valueStep() * static_cast<float>(maxLevel);
}

float UpgradeItem::changedValue() const {
    return nextValue() - currentValue();
}

}  // namespace wy
