#include "data/ItemData.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

namespace wy {

int32_t FloorToInt(float value) {
    const float floored = std::floor(value);
    // Out of range (or NaN) gives the value the original platform's conversion gives.
    if (!(floored >= -2147483648.0f && floored < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(floored);
}

int64_t ItemData::timeTrial() {
    if (_timeTrial == 0) {
        const std::string text = PlayerPrefs::GetString(id.value_or(""), "0");
        int64_t ticks = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
        if (ec != std::errc() || end != text.data() + text.size()) {
            Log::Warning("Trial time of " + id.value_or("") + " is not a number: " + text);
            ticks = 0;
        }
        _timeTrial = ticks;
    }
    return _timeTrial;
}

int64_t ItemData::NowTicks() {
    constexpr int64_t kUnixEpochTicks = 621355968000000000;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    return kUnixEpochTicks + (micros + int64_t{local.tm_gmtoff} * 1000000) * 10;
}

int32_t UpgradeItem::price() {
    const float value = static_cast<float>(priceBase) +
                        priceScale * static_cast<float>(WrapMul(_currentLevel, priceStep));
    _price = FloorToInt(value);
    return _price;
}

float UpgradeItem::valueStep() const {
    return (valueMax - valueBase) / static_cast<float>(maxLevel);
}

float UpgradeItem::currentValue() const {
    return valueBase + valueStep() * static_cast<float>(_currentLevel);
}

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
