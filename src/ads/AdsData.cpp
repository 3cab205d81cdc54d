#include "ads/AdsData.h"

namespace wy {

namespace {
AdsDataSource gSource;
}

void AdsData::Bind(AdsDataSource source) {
    gSource = std::move(source);
}
void AdsData::Unbind() {
    gSource = {};
}
std::shared_ptr<AdsUserData> AdsData::LiveUserData() {
    return gSource.userData ? gSource.userData() : nullptr;
}
std::shared_ptr<AdsGameConfig> AdsData::LiveGameConfig() {
    return gSource.gameConfig ? gSource.gameConfig() : nullptr;
}
bool AdsData::Save() {
    if (!gSource.save) return false;
    gSource.save();
    return true;
}

bool AdsData::IsLoaded() {
    return gSource.isLoaded && gSource.isLoaded();
}

}  // namespace wy
