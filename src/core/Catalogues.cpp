/*
 * Turns the authored JSON into the vehicle and crusher catalogues and checks the result.
 * nlohmann::json finds the from_json overloads by argument type, so reading a VehiclesDataKelt or
 * CrusherDataKelt descends through the nested ones. Keys read with at() are required and throw
 * when missing; those read with value() fall back to a default. Validate works on the parsed data
 * and returns its findings as text instead of throwing.
 */
#include "core/Catalogues.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace wy {

// ParseBuyType matches the JSON text against these strings, so changing one changes the accepted
// file format.
std::string_view Name(BuyType t) {
    switch (t) {
        case BuyType::None:
            return "None";
        case BuyType::Ads:
            return "Ads";
        case BuyType::Coins:
            return "Coins";
        case BuyType::Gift:
            return "Gift";
        case BuyType::Free:
            return "Free";
    }
    return "None";
}

std::string_view Name(UpVehicleType t) {
    switch (t) {
        case UpVehicleType::Health:
            return "Health";
        case UpVehicleType::Bonus:
            return "Bonus";
        case UpVehicleType::Speed:
            return "Speed";
    }
    return "Health";
}

UpgradeVehicleInfore VehicleItemInfor::At(int level) const {
    // An empty track has MaxLevel() -1, and std::clamp must not get an upper bound below its lower
    // one.
    if (upgrades.empty()) return {};
    // With 5 entries MaxLevel() is 4, so level 9 reads entry 4 and level -2 reads entry 0.
    return upgrades[static_cast<size_t>(std::clamp(level, 0, MaxLevel()))];
}

const VehicleItemInfor& VehicleInfomation::Track(UpVehicleType t) const {
    switch (t) {
        case UpVehicleType::Health:
            return health;
        case UpVehicleType::Bonus:
            return Bonus;
        case UpVehicleType::Speed:
            return maxSpeed;
    }
    return health;
}

// Entry 0 of a track is not bought, so for filled tracks this counts the upgrade steps: lengths 5,
// 5 and 4 give 14 - 3 = 11.
int VehicleInfomation::Stage() const {
    return static_cast<int>(health.upgrades.size() + Bonus.upgrades.size() +
                            maxSpeed.upgrades.size()) -
           3;
}

namespace {
// Accepts the enum number or its exact, case-sensitive name: 2 and "Coins" both give
// BuyType::Coins. Anything else throws, which ends the parse of the whole catalogue.
BuyType ParseBuyType(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        // Checked before the cast, which would otherwise yield a value with no enumerator.
        if (v < 0 || v > 4)
            throw std::invalid_argument("buyType out of range: " + std::to_string(v));
        return static_cast<BuyType>(v);
    }
    auto s = j.get<std::string>();
    for (BuyType t : {BuyType::None, BuyType::Ads, BuyType::Coins, BuyType::Gift, BuyType::Free})
        if (Name(t) == s) return t;
    throw std::invalid_argument("unknown buyType: " + s);
}
}  // namespace

void from_json(const nlohmann::json& j, UpgradeVehicleInfore& v) {
    v.number = j.at("number").get<float>();
    v.coinsUpgrade = j.value("coinsUpgrade", 0);
}
void from_json(const nlohmann::json& j, VehicleItemInfor& v) {
    j.at("upgrades").get_to(v.upgrades);
}
void from_json(const nlohmann::json& j, VehicleInfomation& v) {
    v.vehicles = j.at("vehicles").get<std::string>();
    v.SpriteVehicle = j.value("SpriteVehicle", "");
    v.buyType = ParseBuyType(j.at("buyType"));
    v.price = j.value("price", 0);
    j.at("health").get_to(v.health);
    j.at("Bonus").get_to(v.Bonus);
    j.at("maxSpeed").get_to(v.maxSpeed);
}
void from_json(const nlohmann::json& j, VehiclesDataKelt& v) {
    j.at("vehicle").get_to(v.vehicle);
}
void from_json(const nlohmann::json& j, UpgradeInfore& v) {
    v.bonus = j.at("bonus").get<float>();
    v.coinsUpgrade = j.value("coinsUpgrade", 0);
}
void from_json(const nlohmann::json& j, CrusherUpgrade& v) {
    v.name = j.value("name", "");
    v.sprite = j.value("sprite", "");
    j.at("crusherUp").get_to(v.crusherUp);
    v.buyType = ParseBuyType(j.at("buyType"));
    v.price = j.value("price", 0);
    j.at("upgradeInfores").get_to(v.upgradeInfores);
}
void from_json(const nlohmann::json& j, CrusherDataKelt& v) {
    j.at("crusher").get_to(v.crusher);
}

// Collects the problems of the whole list instead of stopping at the first; the index in a message
// counts from 0, as in the array.
std::vector<std::string> Validate(const VehiclesDataKelt& v) {
    std::vector<std::string> problems;
    if (v.vehicle.size() < 8) problems.push_back("the gift offer needs at least 8 vehicles");
    for (size_t i = 0; i < v.vehicle.size(); ++i) {
        auto& e = v.vehicle[i];
        for (auto t : {UpVehicleType::Health, UpVehicleType::Bonus, UpVehicleType::Speed})
            if (e.Track(t).upgrades.empty())
                problems.push_back("vehicle " + std::to_string(i) + " has an empty " +
                                   std::string(Name(t)) + " track");
        if (e.vehicles.empty())
            problems.push_back("vehicle " + std::to_string(i) + " has no template");
    }
    return problems;
}

std::vector<std::string> Validate(const CrusherDataKelt& c) {
    std::vector<std::string> problems;
    if (c.crusher.empty()) problems.push_back("no crusher");
    for (size_t i = 0; i < c.crusher.size(); ++i) {
        auto& e = c.crusher[i];
        if (e.upgradeInfores.empty())
            problems.push_back("crusher " + std::to_string(i) + " has no upgrade table");
        if (e.crusherUp.empty())
            problems.push_back("crusher " + std::to_string(i) + " has no model");
        // One table entry means MaxLevel() 0 and needs a single model; two entries mean level 1
        // exists and a second model is required.
        if (e.MaxLevel() > 0 && e.crusherUp.size() < 2)
            problems.push_back("crusher " + std::to_string(i) +
                               " needs a second model for its top level");
    }
    return problems;
}

}  // namespace wy
