#pragma once
// The authored game content: vehicles with their three upgrade tracks, crushers with their
// upgrade tables and models. The array index of a vehicle or crusher is its number in every
// preference key and selection.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// How a vehicle or crusher is obtained.
enum class BuyType : int { None = 0, Ads = 1, Coins = 2, Gift = 3, Free = 4 };
// The three vehicle upgrade tracks.
enum class UpVehicleType : int { Health = 0, Bonus = 1, Speed = 2 };

std::string_view Name(BuyType t);
std::string_view Name(UpVehicleType t);

struct UpgradeVehicleInfore {
    float number = 0;      // max health points, bonus percent, or top speed in km/h
    int coinsUpgrade = 0;  // price of reaching this entry from the one below
};

// Entry 0 is the stock value; the highest level is the length minus 1.
struct VehicleItemInfor {
    std::vector<UpgradeVehicleInfore> upgrades;
    int MaxLevel() const { return static_cast<int>(upgrades.size()) - 1; }
    // The entry at `level`, clamped into the track (an empty track reads as zeros).
    UpgradeVehicleInfore At(int level) const;
};

struct VehicleInfomation {
    std::string vehicles;       // the vehicle template; its name is the display name
    std::string SpriteVehicle;  // picture for the list button and the information panel
    BuyType buyType = BuyType::Coins;
    int price = 0;
    VehicleItemInfor health;
    VehicleItemInfor Bonus;
    VehicleItemInfor maxSpeed;

    const std::string& Name() const { return vehicles; }
    const VehicleItemInfor& Track(UpVehicleType t) const;
    // Sum of the three track lengths minus 3.
    int Stage() const;
};

struct VehiclesDataKelt {
    std::vector<VehicleInfomation> vehicle;
};

struct UpgradeInfore {
    float bonus = 0;       // a completion adds bonus x 20 coins
    int coinsUpgrade = 0;  // price of reaching this level from the one below
};

struct CrusherUpgrade {
    std::string name;
    std::string sprite;
    std::vector<std::string> crusherUp;  // model templates: normal first, upgraded after
    BuyType buyType = BuyType::Coins;
    int price = 0;
    std::vector<UpgradeInfore> upgradeInfores;
    int MaxLevel() const { return static_cast<int>(upgradeInfores.size()) - 1; }
};

struct CrusherDataKelt {
    std::vector<CrusherUpgrade> crusher;
};

void from_json(const nlohmann::json& j, UpgradeVehicleInfore& v);
void from_json(const nlohmann::json& j, VehicleItemInfor& v);
void from_json(const nlohmann::json& j, VehicleInfomation& v);
void from_json(const nlohmann::json& j, VehiclesDataKelt& v);
void from_json(const nlohmann::json& j, UpgradeInfore& v);
void from_json(const nlohmann::json& j, CrusherUpgrade& v);
void from_json(const nlohmann::json& j, CrusherDataKelt& v);

// Checks the shapes the game relies on; returns the problems found (empty when sound).
std::vector<std::string> Validate(const VehiclesDataKelt& v);
std::vector<std::string> Validate(const CrusherDataKelt& c);

}  // namespace wy
