/*
 * Fills in a vehicle's saved state on demand, making the grade letter and the two lists on first
 * read. Upgrades go by id: UpdateById selects a stat through GetUpgradeById, then Update raises it
 * one level unless it is at its maximum. The selection lives in _current, which the id search
 * overwrites.
 */
#include "data/VehicleData.h"

#include "util/StringExtend.h"

#include <algorithm>

namespace wy {

// Star 1 gives C and star 5 gives SS; outside 0 to 5 the grade is a dash. A later change of star
// shows only once _rank is emptied.
const std::string& VehicleData::rank() {
    if (!_rank || _rank->empty()) {
        static const char* const kLetters[] = {"D", "C", "B", "A", "S", "SS"};
        _rank = (star >= 0 && star <= 5) ? kLetters[star] : "-";
    }
    return *_rank;
}

RecordList<UpgradeItem>& VehicleData::upgrade() {
    if (!_upgradeList) _upgradeList = std::make_shared<RecordList<UpgradeItem>>();
    return *_upgradeList;
}

RecordList<SpecialItem>& VehicleData::specialList() {
    if (!_specialList) _specialList = std::make_shared<RecordList<SpecialItem>>();
    return *_specialList;
}

std::shared_ptr<UpgradeItem> VehicleData::current() {
    if (!_current) {
        auto& list = upgrade();
        if (!list.empty()) _current = list[0];
    }
    return _current;
}

// Drops the old selection first, so an unknown id falls back through current() to the first stat.
std::shared_ptr<UpgradeItem> VehicleData::GetUpgradeById(const std::string& value) {
    _current = nullptr;
    for (auto& item : upgrade()) {
        if (item && item->id == value) {
            _current = item;
            break;
        }
    }
    return current();
}

void VehicleData::UpdateById(const std::string& value) {
    auto item = GetUpgradeById(value);
    if (item) Update(*item);
}

void VehicleData::Update(UpgradeItem& itemUpdate) {
    if (!itemUpdate.isMax()) itemUpdate.currentLevel(WrapAdd(itemUpdate.currentLevel(), 1));
}

std::shared_ptr<SpecialItem> VehicleData::SetSpecialItem(const std::string& id,
                                                         const std::string& prefabName) {
    for (auto& part : specialList()) {
        if (part && part->id == id) {
            part->prefabName = prefabName;
            return part;
        }
    }
    return nullptr;
}

// Turns "Top Speed" into "top_speed", the form the stat getters search for; a null name gives an
// empty id.
void VehicleData::UpdateItemUpdateIdByName() {
    for (auto& item : upgrade()) {
        if (!item) continue;
        std::string text = StringExtend::ToLower(item->name.value_or(""));
        std::replace(text.begin(), text.end(), ' ', '_');
        item->id = StringExtend::Trim(text);
    }
}

}  // namespace wy
