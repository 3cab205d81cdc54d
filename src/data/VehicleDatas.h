#pragma once
// The vehicle, wheel and paint catalogues: vehicles with four upgradable stats and three special
// parts, their save records, the pair of vehicles suggested for unlocking next, and the
// authoring tools that generate prices, grades and stat ranges.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/ItemDatas.h"
#include "data/VehicleData.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace wy {

class WheelBase : public ItemBase {
  public:
    static constexpr std::string_view kTypeName = "WheelBase";
};

class PaintBase : public ItemBase {
  public:
    static constexpr std::string_view kTypeName = "PaintBase";
    Color color = Color::white();
    std::string material;
};

class VehicleBase : public VehicleData {
  public:
    static constexpr std::string_view kTypeName = "VehicleBase";
    // An upgrade of one of a vehicle's stats.
    static inline Event<std::shared_ptr<UpgradeItem>> OnUpgradeChanged;

    std::string thumbnail;  // sprite name
    std::string prefab;     // vehicle template name
    std::shared_ptr<UpgradeItem> _topSpeed, _acceleration, _handling, _nitro;
    std::shared_ptr<SpecialItem> _wheel, _paint, _glass;

    // The stats by their ids "top_speed", "acceleration", "handling" and "nitro" (an error
    // line when the vehicle has none).
    std::shared_ptr<UpgradeItem> topSpeed();
    std::shared_ptr<UpgradeItem> acceleration();
    std::shared_ptr<UpgradeItem> handling();
    std::shared_ptr<UpgradeItem> nitro();
    float topSpeedValue();
    float accelerationValue();
    float handlingValue();
    float nitroValue();
    std::shared_ptr<UpgradeItem> GetUpgrade(const std::string& id);
    // Sums over the stats; 1 for a vehicle without stats.
    int32_t totalUpgradeLevel();
    int32_t totalMaxUpgradeLevel();
    bool isUpgradeMax() { return totalUpgradeLevel() >= totalMaxUpgradeLevel(); }

    // The parts by their ids "wheel", "paint" and "glass"; a write replaces the cached part.
    std::shared_ptr<SpecialItem> wheel();
    void wheel(const std::shared_ptr<SpecialItem>& value);
    std::shared_ptr<SpecialItem> paint();
    void paint(const std::shared_ptr<SpecialItem>& value);
    std::shared_ptr<SpecialItem> glass();
    void glass(const std::shared_ptr<SpecialItem>& value);
    // The wheel and paint the parts name in the live catalogues (their first item when the part
    // names none); marked owned when the vehicle is. Null without the live catalogue.
    std::shared_ptr<WheelBase> wheelPrefab();
    std::shared_ptr<PaintBase> paintPrefab();

    // Gives the vehicle object's wheel and paint listeners this vehicle's wheel and paint.
    void SetOptionsChanged(GameObject& vehicle);
    void SetListener(GameObject& vehicle, bool value);
    void SetUpgradeChanged(const std::shared_ptr<UpgradeItem>& item) { OnUpgradeChanged(item); }

    // Forgets the cached stats and parts (after the lists were replaced).
    void ClearCaches();
    std::shared_ptr<VehicleBase> Clone() const;

  private:
    std::shared_ptr<UpgradeItem> Stat(std::shared_ptr<UpgradeItem>& cache, const char* id);
    std::shared_ptr<SpecialItem> Part(std::shared_ptr<SpecialItem>& cache, const char* id);
    static void Part(std::shared_ptr<SpecialItem>& cache,
                     const std::shared_ptr<SpecialItem>& value);
};

class VehicleDatas : public ItemDatas<VehicleBase> {
  public:
    static constexpr const char* kSuggestionKey00 = "newVehicleUnlocked_00";
    static constexpr const char* kSuggestionKey01 = "newVehicleUnlocked_01";

    int32_t totalUnlock = 1;
    std::optional<std::string> _newVehicleUnlocked_00;
    std::optional<std::string> _newVehicleUnlocked_01;
    int32_t unlockType = 1;
    int32_t priceBase = 500;
    int32_t upgradePriceBase = 100;
    float speedBase = 190, speedMax = 210;
    float accelerationBase = 30, accelerationMax = 40;
    float handlingBase = 40, handlingMax = 50;
    float nitroBase = 20, nitroMax = 30;
    float scaleUpgradeValue = 0.1f;
    float scaleUpgradeLevelMax = 1;

    // Records of the vehicles that are owned, unlocked or partly paid, sharing their stat and
    // part lists.
    std::shared_ptr<RecordList<VehicleData>> saveDataList() const;
    // A saved false never locks a vehicle; saved stat and part lists replace the authored ones.
    void UpdateFromSaveData(const RecordList<VehicleData>* records);

    // The suggested vehicles, kept in the preference store.
    std::shared_ptr<VehicleBase> newVehicleUnlocked_00();
    void newVehicleUnlocked_00(const std::shared_ptr<VehicleBase>& value);
    std::shared_ptr<VehicleBase> newVehicleUnlocked_01();
    void newVehicleUnlocked_01(const std::shared_ptr<VehicleBase>& value);
    // Picks the next not-owned vehicle after the current one and a better one.
    void SetSuggestionUnlock();
    void ResetSuggestionUnlock();
    bool IsShowSuggestion();

    // Owned, unlocked, its wheel and paint owned too, and current.
    void SetOwner(const std::shared_ptr<VehicleBase>& vehicle);
    // The first `totalUnlock` vehicles owned and unlocked, the rest locked; nothing selected.
    void ResetData() override;
    // Authoring: grades, prices and stat ranges by catalogue position.
    void ForceData(int32_t unlockType);
    void UpdateNameByPrefabName();

    std::shared_ptr<VehicleDatas> Clone() const;

  private:
    std::shared_ptr<VehicleBase> Suggestion(const char* key);
    void Suggestion(const char* key, std::optional<std::string>& cache,
                    const std::shared_ptr<VehicleBase>& value);
};

class WheelDatas : public ItemDatas<WheelBase> {
  public:
    int32_t priceBase = 250;
    // Numbered and locked again, counts cleared.
    void ResetData() override;
    void ForceData(int32_t unlockType);
    std::shared_ptr<WheelDatas> Clone() const;
};

class PaintDatas : public ItemDatas<PaintBase> {
  public:
    int32_t priceBase = 100;
    void ResetData() override;
    void ForceData(int32_t unlockType);
    // Authoring: each paint is named after its picture.
    void UpdateByMaterial();
    std::shared_ptr<PaintDatas> Clone() const;
};

// The template of a wheel item: an object named after it, mounted on a wheel point.
Prefab WheelItemPrefab(const WheelBase& wheel);
// The template of a catalogue vehicle: the vehicle template as an inert vehicle, with a wheel
// listener over its wheel points and a paint listener over its body panels and parts; an empty
// template when it has none.
Prefab VehicleItemPrefab(const VehicleBase& vehicle);

}  // namespace wy
