#include "data/DataManager.h"

#include "analytics/FirebaseManager.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "data/SaveGraph.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace wy {

Event<> DataManager::OnLoaded;

DataManager::DataManager() {
    bundleVersion = Settings::GetInt("app.bundle_version", 0);
}

void DataManager::Awake() {
    DataManagerBase::Awake();
    instance = this;
    GameStateManager::OnGameStateChanged.Add(this, &DataManager::OnGameStateChanged);
    VersionInfo::bundleVersionSource = [] { return DataManager::BundleVersion(); };
    FirebaseManager::profileExists = [] { return DataManager::UserData() != nullptr; };
    FirebaseManager::gameConfigJson = [] {
        return DataManager::GameConfig() ? SaveGraph::Json(*DataManager::GameConfig())
                                         : std::string("null");
    };
}

void DataManager::Start() {
    if (loadOnStart && !isLoaded_) Load();
}

void DataManager::OnDestroy() {
    GameStateManager::OnGameStateChanged.Remove(this, &DataManager::OnGameStateChanged);
    if (instance == this) instance = nullptr;
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused && saveOnPause) Save();
}

void DataManager::OnApplicationQuit() {
    if (saveOnQuit) Save();
}

void DataManager::ResetStatics() {
    gameData_.reset();
    gameConfig_.reset();
    userData_.reset();
    isLoaded_ = false;
    instance = nullptr;
    catalogues = std::make_unique<DataCatalogues>();
}

void DataManager::Load() {
    UpdateVersionInfo();
    gameData_ = _gameData->Clone();
    gameConfig_ = gameData_->gameConfig;
    userData_ = gameData_->userData;
    catalogues->MakeWorkingCopies();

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
        catalogues->ApplySaved(*gameData_);
    }

    if (userData_->versionInstall() != 0) {
        userData_->isFirstTime(false);
        userData_->isNew(false);
    } else {
        userData_->isFirstTime(true);
        userData_->isNew(true);
        userData_->versionInstall(bundleVersion);
    }
    userData_->versionCurrent(bundleVersion);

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
    if (!gameData_) return;
    gameData_->gameConfig = gameConfig_;
    gameData_->userData = userData_;
    catalogues->RefreshSaveLists(*gameData_);
    instance->Save(*gameData_, [](const std::exception&) {});
}

Routine DataManager::DOLoad() {
    while (!isLoaded_) {
        if (instance) instance->Load();
        if (!isLoaded_) co_await NextFrame();
    }
}

Routine DataManager::WaitDataLoaded() {
    while (!isLoaded_) co_await NextFrame();
}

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
    if (!gameConfig_ || !userData_ || !catalogues->HasVehicles()) return;
    if (current == GameState::GameOver) {
        userData_->totalComplete = WrapAdd(userData_->totalComplete, 1);
        LevelUp();
    } else if (current == GameState::Complete) {
        userData_->totalWin = WrapAdd(userData_->totalWin, 1);
        userData_->totalComplete = WrapAdd(userData_->totalComplete, 1);
        LevelUp();
    } else if (current == GameState::Play && !ContinuesRun(last)) {
        userData_->totalPlay(userData_->totalPlay() + 1);
    }
    UpdateInfo();
}

void DataManager::UpdateInfo() {
    if (!playerInfo || !userData_ || !catalogues->HasStages()) return;
    const auto& u = *userData_;
    playerInfo->text =
        "PLAYER INFO:\nWin - Compelete - Play: " + std::to_string(u.totalWin) + " - " +
        std::to_string(u.totalComplete) + " - " + std::to_string(u.totalPlay()) +
        "\nWin - Lose Streak: " + std::to_string(u.winStreak()) + " - " +
        std::to_string(u.loseStreak()) + "\nPoint: " + Format::Float(u.levelPoint()) +
        "\nStage - Level: " + catalogues->CurrentStageName() + " - " +
        catalogues->CurrentLevelName();
}

void DataManager::UpdateVersionInfo() {
    versions.clear();
    Engine::ForEachComponent([this](Component* c) {
        if (auto* label = dynamic_cast<VersionInfo*>(c)) versions.emplace_back(label);
    });
    const std::string text = "VERSION " + Settings::GetString("app.version") + " [" +
                             std::to_string(bundleVersion) + "]";
    for (auto& label : versions)
        if (label) label->text(text);
}

void DataManager::ResetData() {
    Reset();
    catalogues->ResetTemplates();
    UpdateVersionInfo();
    Log::Info("ResetData DONE!");
}

}  // namespace wy
