/*
 * Names the save file after the package id, keeping the current name when that setting is empty,
 * and wipes stored state.
 */
#include "data/DataManagerBase.h"

#include "platform/PlayerPrefs.h"
#include "platform/Settings.h"

namespace wy {

void DataManagerBase::Awake() {
    const std::string packageId = Settings::GetString("app.package_id");
    if (!packageId.empty()) SAVEFILE = packageId;
}

void DataManagerBase::Reset() {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    FileData::Delete(SAVEFILE);
}

}  // namespace wy
