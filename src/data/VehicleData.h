#pragma once
// Saved state of one vehicle: its grade, its upgradable stats and its special parts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/ItemData.h"
#include "data/RecordList.h"

namespace wy {

class VehicleData : public ItemData {
  public:
    int32_t star = 1;
    std::optional<std::string> _rank = std::string();
    std::shared_ptr<UpgradeItem> _current;
    std::shared_ptr<RecordList<UpgradeItem>> _upgradeList;
    std::shared_ptr<RecordList<SpecialItem>> _specialList;

    // Grade letter from the star count, cached once computed.
    const std::string& rank();
    // The stat and part lists, created empty on first read.
    RecordList<UpgradeItem>& upgrade();
    RecordList<SpecialItem>& specialList();
    // The selected stat, or the first one (which becomes selected); null without stats.
    std::shared_ptr<UpgradeItem> current();

    std::shared_ptr<UpgradeItem> GetUpgradeById(const std::string& value);
    void UpdateById(const std::string& value);
    void Update(UpgradeItem& itemUpdate);
    std::shared_ptr<SpecialItem> SetSpecialItem(const std::string& id,
                                                const std::string& prefabName);
    void UpdateItemUpdateIdByName();
};

}  // namespace wy
