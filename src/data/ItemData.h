#pragma once
// The saved state common to every unlockable item, and the small records vehicles carry: the
// upgradable stats and the special parts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/CurrencyType.h"

namespace wy {

// 32-bit arithmetic that wraps on overflow, as the saved numbers' original platform does.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Floors a single-precision value to a 32-bit integer without undefined behaviour.
int32_t FloorToInt(float value);

class ItemData {
  public:
    static constexpr std::string_view kTypeName = "ItemData";
    virtual ~ItemData() = default;

    std::optional<std::string> name;
    std::optional<std::string> id;
    std::optional<std::string> idThumb;
    int32_t index = 0;
    std::optional<std::string> description;
    bool isPublish = true;
    CurrencyType unlock = CurrencyType::Level;
    int32_t unlockPrice = 1;
    bool isUnlocked = false;
    CurrencyType currencyType = CurrencyType::Soft;
    int32_t price = 1;
    CurrencyType isOwnerBy = CurrencyType::Soft;
    int32_t isOwnerPay = 0;
    bool isOwner = false;
    bool isSelected = false;
    int32_t count = -1;
    // End of a trial period in date-time ticks (100 ns since 0001-01-01); 0 means none.
    int64_t _timeTrial = 0;

    // The trial end as ticks; with none stored, taken from the preference under the item's id.
    int64_t timeTrial();
    void timeTrial(int64_t ticks) { _timeTrial = ticks; }
    // The trial end lies after the current local time.
    bool isTrial() { return timeTrial() > NowTicks(); }

    // The current local date-time in ticks.
    static int64_t NowTicks();
};

// Copies the state a save record carries for an item (not its id): unlocked, owned, selected,
// count, and what was paid and how.
void CopySavedState(const ItemData& from, ItemData& to);

// An item with a picture and a template object (wheels and paints).
class ItemBase : public ItemData {
  public:
    std::string thumbnail;  // sprite name
    std::string prefab;     // template name
};

class SpecialItem {
  public:
    std::optional<std::string> id;
    std::optional<std::string> prefabName;
};

class UpgradeItemSave {
  public:
    virtual ~UpgradeItemSave() = default;

    std::optional<std::string> name = std::string();
    std::optional<std::string> id = std::string();
    int32_t _currentLevel = 0;

    int32_t currentLevel() const { return _currentLevel; }
    void currentLevel(int32_t value) {
        if (value != _currentLevel) _currentLevel = value;
    }
};

// One upgradable stat of a vehicle.
class UpgradeItem : public UpgradeItemSave {
  public:
    int32_t maxLevel = 10;
    CurrencyType updateType = CurrencyType::Soft;
    int32_t priceBase = 1000;
    int32_t priceStep = 100;
    float priceScale = 1;
    int32_t _price = 0;
    int32_t pay = 1;
    CurrencyType currencyType = CurrencyType::Soft;
    float valueBase = 250;
    float valueMax = 270;
    int32_t rewardPointBase = 50;

    // Computed in single precision and floored; also kept in _price.
    int32_t price();
    float valueStep() const;
    float currentValue() const;
    float nextValue() const;
    float maxValue() const;
    float changedValue() const;
    int32_t rewardPoint() const { return WrapMul(_currentLevel, rewardPointBase); }
    bool isMax() const { return _currentLevel >= maxLevel; }
};

}  // namespace wy
