/*
 * Fills the catalogue holder from JSON resources and answers vehicle-name lookups. Awake publishes
 * the newest component as the shared holder, and LoadFromResources replaces its catalogues, with
 * null where a load fails. Until a vehicle catalogue is set, the vehicle count is 0 and names are
 * empty.
 */
#include "core/GarvoData.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace wy {

void GarvoData::Awake() {
    Instances.Replace(this);
    DontDestroyOnLoad(&gameObject());
}

std::string GarvoData::VehicleName(int n) const {
    if (!vehiclesData || n < 0 || n >= VehicleCount()) return "";
    return vehiclesData->vehicle[static_cast<size_t>(n)].vehicles;
}

namespace {
template <typename T>
std::shared_ptr<T> LoadCatalogue(const std::string& path) {
    auto j = Resources::LoadJson(path);
    if (!j) return nullptr;
    try {
        auto out = std::make_shared<T>(j->template get<T>());
        // Problems reported by Validate are only logged and the catalogue is still returned; an
        // exception gives null instead.
        for (auto& p : Validate(*out)) Log::Warning("[GarvoData] " + path + ": " + p);
        return out;
    } catch (const std::exception& e) {
        Log::Error("[GarvoData] " + path + " is malformed: " + e.what());
        return nullptr;
    }
}
}  // namespace

bool GarvoData::LoadFromResources() {
    vehiclesData = LoadCatalogue<VehiclesDataKelt>("Data/Vehicles");
    crusherData = LoadCatalogue<CrusherDataKelt>("Data/Crushers");
    auto game = Resources::LoadJson("Data/Game");
    // The three loads have run by now, so one call can report several bad resources.
    bool ok = vehiclesData && crusherData && game;
    if (game) {
        try {
            // A missing totalLevel throws, while a missing sound becomes an empty text.
            totalLevel = game->at("totalLevel").get<int>();
            soundButonClick = game->value("soundButonClick", "");
            soundBrokenCar = game->value("soundBrokenCar", "");
            soundComplete = game->value("soundComplete", "");
        } catch (const std::exception& e) {
            Log::Error(std::string("[GarvoData] Data/Game is malformed: ") + e.what());
            ok = false;
        }
    }
    return ok;
}

}  // namespace wy
