/*
 * Carries the player data from template to live copy to save file and back. The constructor reads
 * the catalogue templates, Awake subscribes to game events and Start loads. Load clones the
 * templates, lays the save file over the clones and then sets isLoaded_, which Save and the
 * waiting routines check. The live objects are static, so a later root finds them loaded and goes
 * on with them, while the templates belong to each root. Save goes the other way and rebuilds the
 * catalogue records from the working copies before the file is written.
 */
#include "data/DataManager.h"

#include "analytics/FirebaseManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "data/CatalogueJson.h"
#include "data/SaveGraph.h"
#include "fakeplayers/FakePlayerDataManager.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

namespace wy {

Event<> DataManager::OnLoaded;

DataManager::DataManager() {
    bundleVersion = Settings::GetInt("app.bundle_version", 0);
    LoadCatalogueTemplates();
}

bool DataManager::LoadCatalogueTemplates() {
    stageDatas = Resources::Load<wy::StageDatas>("Data/StageDatas");
    // Without this asset the pointer stays null, and ForceLevelVarial falls back to the default
    // stages.
    stageDatas_A = Resources::Exists("Data/StageDatas_A")
                       ? Resources::Load<wy::StageDatas>("Data/StageDatas_A")
                       : nullptr;
    vehicleDatas = Resources::Load<wy::VehicleDatas>("Data/VehicleDatas");
    wheelDatas = Resources::Load<wy::WheelDatas>("Data/WheelDatas");
    painDatas = Resources::Load<wy::PaintDatas>("Data/PaintDatas");
    return HasCatalogueTemplates();
}

void DataManager::Awake() {
    // The base sets SAVEFILE here, so it has to run before anything loads or saves.
    DataManagerBase::Awake();
    instance.Replace(this);
    stateChanged_ =
        GameStateManager::OnGameStateChanged.Add(this, &DataManager::OnGameStateChanged);
    upgradeChanged_ =
        VehicleBase::OnUpgradeChanged.Add(this, &DataManager::OnVehicleUpgradeChanged);
    // These hooks capture nothing and read through the statics, so they stay valid after this root
    // is gone.
    VersionInfo::bundleVersionSource = [] { return DataManager::BundleVersion(); };
    FirebaseManager::profileExists = [] { return DataManager::UserData() != nullptr; };
    FirebaseManager::gameConfigJson = [] {
        return DataManager::GameConfig() ? SaveGraph::Json(*DataManager::GameConfig())
                                         : std::string("null");
    };
}

void DataManager::Start() {
    // isLoaded_ is static: a root created by a later scene does not load the file over data
    // already in play.
    if (loadOnStart && !isLoaded_) Load();
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused && saveOnPause) Save();
}

void DataManager::OnApplicationQuit() {
    if (saveOnQuit) Save();
}

const ClassState DataManager::classState([] {
    gameData_.reset();
    gameConfig_.reset();
    userData_.reset();
    // Cleared together with the pointers, so the next root's Start loads again.
    isLoaded_ = false;
    stageDatas_.reset();
    vehicleDatas_.reset();
    wheelDatas_.reset();
    paintDatas_.reset();
    fakeInfo_.reset();
});

// Starts from clones of the templates and replaces them with the saved graph when there is one. A
// missing or unreadable file gives null from the base Load, and the cloned defaults stay in use.
void DataManager::Load() {
    UpdateVersionInfo();
    gameData_ = _gameData->Clone();
    gameConfig_ = gameData_->gameConfig;
    userData_ = gameData_->userData;
    // On a first load a missing template leaves isLoaded_ false, so Save writes nothing and DOLoad
    // tries again next frame.
    if (!MakeWorkingCopies()) return;

    if (auto loaded = DataManagerBase::Load<wy::GameData>()) {
        // A file may lack parts a valid graph can leave out; those start from the defaults.
        if (!loaded->gameConfig) {
            Log::Warning("[LoadData] " + SAVEFILE + ": no configuration saved, using the defaults");
            loaded->gameConfig = std::make_shared<wy::GameConfig>();
        }
        if (!loaded->userData) {
            Log::Warning("[LoadData] " + SAVEFILE + ": no profile saved, using a new one");
            loaded->userData = wy::GameData().userData;
        }
        if (!loaded->userData->levelData) {
            Log::Warning("[LoadData] " + SAVEFILE + ": no level progress saved, using a new one");
            loaded->userData->levelData = wy::UserData().levelData;
        }
        gameData_ = loaded;
        gameConfig_ = loaded->gameConfig;
        userData_ = loaded->userData;
        userData_->isFirstTime(false);
        ApplySavedCatalogues(*gameData_);
    }

    // An install version of 0 marks a profile that has not been started before. With bundle
    // version 12 the first load stores 12, and once that is saved the next load takes the upper
    // branch.
    if (userData_->versionInstall() != 0) {
        userData_->isFirstTime(false);
        userData_->isNew(false);
    } else {
        userData_->isFirstTime(true);
        userData_->isNew(true);
        userData_->versionInstall(bundleVersion);
    }
    userData_->versionCurrent(bundleVersion);

    // Set before the event because handlers may change data and save, and Save returns early while
    // this is false.
    isLoaded_ = true;
    OnLoaded();
    VersionInfo::OnDataLoaded();
    onLoadCompleted.Invoke();
}

void DataManager::Save() {
    if (!instance) {
        Log::Error("DataManager NULL");
        return;
    }
    if (!isLoaded_ || !gameData_) return;
    // The graph is pointed at the live configuration and profile again, so the file gets exactly
    // what the accessors hand out.
    gameData_->gameConfig = gameConfig_;
    gameData_->userData = userData_;
    RefreshSaveLists(*gameData_);
    // The handler is empty because FileData::Save already logs a failure; the game goes on with
    // the data in memory.
    instance->Save(*gameData_, [](const std::exception&) {});
}

Routine DataManager::DOLoad() {
    while (!isLoaded_) {
        // Load can return without loading, so it is called again each frame until it succeeds.
        if (instance) instance->Load();
        if (!isLoaded_) co_await NextFrame();
    }
}

Routine DataManager::WaitDataLoaded() {
    while (!isLoaded_) co_await NextFrame();
}

// Reports the selected level and vehicle after GameOver as well as Complete; the vehicle name is
// empty without GarvoData.
void DataManager::LevelUp() {
    const std::string vehicle =
        GarvoData::Instances ? GarvoData::Instances->VehicleName(GameDefault::SelectVehicle())
                             : std::string();
    FirebaseManager::LogLevelUp(GameDefault::LevelSelection(), vehicle);
}

namespace {
// Play after these states goes on with the run under way; after any other it starts a new one
// (from the menu, a restart, the next level, a finished or failed level).
bool ContinuesRun(GameState last) {
    switch (last) {
        case GameState::Pause:
        case GameState::ReviceContinue:
        case GameState::ReviceCheckPoint:
        case GameState::WaitGameOver:
        case GameState::WaitComplete:
            return true;
        default:
            return false;
    }
}
}  // namespace

void DataManager::OnGameStateChanged(GameState current, GameState last, const StateData&) {
    // State changes can arrive before loading has made the data; those are not counted.
    if (!gameConfig_ || !userData_ || !vehicleDatas_) return;
    if (current == GameState::GameOver) {
        // totalComplete counts finished runs, won or not: two wins and one loss give 2 wins and 3
        // completions.
        userData_->totalComplete = WrapAdd(userData_->totalComplete, 1);
        LevelUp();
    } else if (current == GameState::Complete) {
        userData_->totalWin = WrapAdd(userData_->totalWin, 1);
        userData_->totalComplete = WrapAdd(userData_->totalComplete, 1);
        LevelUp();
    } else if (current == GameState::Play && !ContinuesRun(last)) {
        // Main to Play adds one; Pause to Play does not.
        userData_->totalPlay(userData_->totalPlay() + 1);
    }
    UpdateInfo();
}

void DataManager::UpdateInfo() {
    if (!playerInfo || !userData_ || !stageDatas_) return;
    auto stage = stageDatas_->current();
    auto level = stageDatas_->currentLevel();
    const auto& u = *userData_;
    playerInfo->text =
        "PLAYER INFO:\nWin - Compelete - Play: " + std::to_string(u.totalWin) + " - " +
        std::to_string(u.totalComplete) + " - " + std::to_string(u.totalPlay()) +
        "\nWin - Lose Streak: " + std::to_string(u.winStreak()) + " - " +
        std::to_string(u.loseStreak()) + "\nPoint: " + Format::Float(u.levelPoint()) +
        "\nStage - Level: " + (stage ? stage->name.value_or("") : "") + " - " +
        (level ? level->name.value_or("") : "");
}

void DataManager::UpdateVersionInfo() {
    // Rebuilt on each call, so labels of an earlier scene drop out of the list.
    versions.clear();
    Engine::ForEachComponent([this](Component* c) {
        if (auto* label = dynamic_cast<VersionInfo*>(c)) versions.emplace_back(label);
    });
    // Version 1.4 with bundle 27 reads "VERSION 1.4 [27]".
    const std::string text = "VERSION " + Settings::GetString("app.version") + " [" +
                             std::to_string(bundleVersion) + "]";
    for (auto& label : versions)
        if (label) label->text(text);
}

void DataManager::ResetData() {
    Reset();
    ResetTemplates();
    UpdateVersionInfo();
    Log::Info("ResetData DONE!");
}

std::shared_ptr<FakePlayerBase> DataManager::FakeInfo() {
    if (!fakeInfo_) {
        fakeInfo_ = std::make_shared<FakePlayerBase>();
        fakeInfo_->isPlayer = true;
        if (userData_) {
            fakeInfo_->name = userData_->name.value_or("");
            fakeInfo_->countryCode = userData_->countryCode.value_or("");
        }
        fakeInfo_->avatar = FakePlayerDataManager::GetFlagCountry(fakeInfo_->countryCode);
    }
    return fakeInfo_;
}

// Passing null drops the entry, and the next read builds a new one from the profile.
void DataManager::FakeInfo(std::shared_ptr<FakePlayerBase> value) {
    fakeInfo_ = std::move(value);
    if (!fakeInfo_ || !userData_) return;
    userData_->name = fakeInfo_->name;
    userData_->countryCode = fakeInfo_->countryCode;
}

void DataManager::OnVehicleUpgradeChanged(std::shared_ptr<UpgradeItem>) {
    UpdateInfo();
}

// --- Catalogues ----------------------------------------------------------------------------

bool DataManager::MakeWorkingCopies() {
    // All four are checked before the first clone, so a failure leaves the working copies as they
    // were.
    const std::pair<bool, const char*> required[] = {{stageDatas != nullptr, "Data/StageDatas"},
                                                     {vehicleDatas != nullptr, "Data/VehicleDatas"},
                                                     {wheelDatas != nullptr, "Data/WheelDatas"},
                                                     {painDatas != nullptr, "Data/PaintDatas"}};
    for (const auto& [present, name] : required) {
        if (present) continue;
        // DOLoad may come through here every frame; the flag keeps the error to one line per root.
        if (!reportedMissingTemplate_)
            Log::Error(std::string("[LoadData] No catalogue template ") + name +
                       ": the player data cannot load");
        reportedMissingTemplate_ = true;
        return false;
    }
    // Play changes the clones, so the templates keep their own state for the next load or a change
    // of stage variant.
    stageDatas_ = stageDatas->Clone();
    vehicleDatas_ = vehicleDatas->Clone();
    wheelDatas_ = wheelDatas->Clone();
    paintDatas_ = painDatas->Clone();
    return true;
}

// Uses the working copies unchecked, so MakeWorkingCopies must have returned true first.
void DataManager::ApplySavedCatalogues(wy::GameData& data) {
    stageDatas_->UpdateFromSaveData(data.stageDatas.get());
    vehicleDatas_->UpdateFromSaveData(data.vehicleDatas.get());
    wheelDatas_->UpdateFromSaveData(data.wheelDatas.get());
    paintDatas_->UpdateFromSaveData(data.paintDatas.get());
}

namespace {

// Matches by id alone; null entries in the catalogue are skipped.
bool Known(const std::shared_ptr<ItemData>& record, const auto& items) {
    return std::any_of(items.begin(), items.end(),
                       [&](const auto& item) { return item && item->id == record->id; });
}

// Saved records of items a catalogue no longer has are carried into its new save list, so an
// item left out of one version keeps its state for a version that brings it back.
template <class Record>
void CarryUnknown(RecordList<Record>& fresh, const RecordList<Record>* saved, const auto& items) {
    // With A and B saved and only A left in the catalogue, B is appended after the fresh records.
    // Without a saved list there is nothing to carry.
    if (!saved) return;
    for (const auto& record : *saved)
        if (record && !Known(record, items)) fresh.Add(record);
}

}  // namespace

// Each list is rebuilt from its working copy, takes over the unknown records of the old list, and
// only then replaces it, since the old list is the only source of those records. A catalogue
// without a working copy leaves its saved list untouched.
void DataManager::RefreshSaveLists(wy::GameData& data) {
    if (stageDatas_) {
        auto fresh = stageDatas_->saveDataList();
        if (data.stageDatas) {
            // Levels are nested one step deeper: a stage that still exists may have lost some of
            // its levels, so old and new records are paired by stage id and their level lists are
            // merged first.
            for (const auto& record : *fresh) {
                auto stage = stageDatas_->TryGetById(record->id.value_or(""));
                for (const auto& old : *data.stageDatas)
                    if (stage && old && old->id == record->id)
                        CarryUnknown(*record->saveLevels, old->saveLevels.get(), stage->levels);
            }
        }
        // Stages gone from the catalogue are carried whole, levels included. This follows the loop
        // because it appends to the list the loop walks.
        CarryUnknown(*fresh, data.stageDatas.get(), stageDatas_->list);
        data.stageDatas = fresh;
    }
    if (vehicleDatas_) {
        auto fresh = vehicleDatas_->saveDataList();
        CarryUnknown(*fresh, data.vehicleDatas.get(), vehicleDatas_->list);
        data.vehicleDatas = fresh;
    }
    if (wheelDatas_) {
        auto fresh = wheelDatas_->saveList();
        CarryUnknown(*fresh, data.wheelDatas.get(), wheelDatas_->list);
        data.wheelDatas = fresh;
    }
    if (paintDatas_) {
        auto fresh = paintDatas_->saveList();
        CarryUnknown(*fresh, data.paintDatas.get(), paintDatas_->list);
        data.paintDatas = fresh;
    }
}

void DataManager::ForceLevelVarial(const std::string& varial) {
    if (!instance) {
        Log::Error("DataManager NULL");
        return;
    }
    // Any name but "A", or "A" without its asset, selects the default stages.
    const auto& source =
        varial == "A" && instance->stageDatas_A ? instance->stageDatas_A : instance->stageDatas;
    if (!source) return;
    stageDatas_ = source->Clone();
    // The records are those of the last load or save, not the state of the copy just replaced.
    if (gameData_) stageDatas_->UpdateFromSaveData(gameData_->stageDatas.get());
}

void DataManager::UnlockAll() {
    if (stageDatas_) stageDatas_->UnlockAll();
    if (vehicleDatas_) vehicleDatas_->UnlockAll();
    if (wheelDatas_) wheelDatas_->UnlockAll();
    if (paintDatas_) paintDatas_->UnlockAll();
}

// Resets the templates and leaves the live working copies alone. The vehicle template's unlockType
// is applied to wheels and paint too, so without that template both are skipped.
void DataManager::ResetTemplates() {
    if (stageDatas) stageDatas->ResetData();
    if (!vehicleDatas) return;
    vehicleDatas->ResetData();
    vehicleDatas->ForceData(vehicleDatas->unlockType);
    if (wheelDatas) {
        wheelDatas->ResetData();
        wheelDatas->ForceData(vehicleDatas->unlockType);
    }
    if (painDatas) {
        painDatas->ResetData();
        painDatas->ForceData(vehicleDatas->unlockType);
    }
}

}  // namespace wy
