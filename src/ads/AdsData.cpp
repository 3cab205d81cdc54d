/*
 * Supplies the ad code with player data, configuration, saving and load state, from DataManager or
 * from a bound source. The gBound flag alone picks the route: once Bind has run, a missing
 * callback means null, false or no save, and DataManager is not consulted until Unbind.
 */
#include "ads/AdsData.h"

#include "data/DataManager.h"

namespace wy {

namespace {
bool gBound = false;
AdsDataSource gSource;
}  // namespace

void AdsData::Bind(AdsDataSource source) {
    gSource = std::move(source);
    gBound = true;
}
void AdsData::Unbind() {
    gSource = {};
    gBound = false;
}
std::shared_ptr<AdsUserData> AdsData::LiveUserData() {
    if (!gBound) return DataManager::UserData();
    return gSource.userData ? gSource.userData() : nullptr;
}
std::shared_ptr<AdsGameConfig> AdsData::LiveGameConfig() {
    if (!gBound) return DataManager::GameConfig();
    return gSource.gameConfig ? gSource.gameConfig() : nullptr;
}
void AdsData::Save() {
    if (!gBound) {
        // Nothing to write while the data root has not published any player data.
        if (DataManager::UserData()) DataManager::Save();
        return;
    }
    if (gSource.save) gSource.save();
}
bool AdsData::IsLoaded() {
    if (!gBound) return DataManager::IsLoaded();
    return gSource.isLoaded && gSource.isLoaded();
}

}  // namespace wy
