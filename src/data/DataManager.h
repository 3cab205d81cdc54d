#pragma once
// The data root: builds the live player data from the scene's template and the save file,
// publishes it through statics, saves it on request and at the save moments, counts plays, wins
// and completions from the game states, and fills the version labels and the debug summary.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "data/DataManagerBase.h"
#include "data/GameData.h"
#include "debug/VersionInfo.h"
#include "platform/Event.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace wy {

// The working copies of the stage, vehicle, wheel and paint catalogues the data root keeps.
// Their own issue provides them; until then the default keeps the saved lists as they are.
class DataCatalogues {
  public:
    virtual ~DataCatalogues() = default;
    virtual void MakeWorkingCopies() { made_ = true; }
    virtual void ApplySaved(GameData&) {}
    virtual void RefreshSaveLists(GameData&) {}
    virtual void ResetTemplates() {}
    virtual bool HasVehicles() const { return made_; }
    virtual bool HasStages() const { return made_; }
    virtual std::string CurrentStageName() const { return {}; }
    virtual std::string CurrentLevelName() const { return {}; }

  private:
    bool made_ = false;
};

class DataManager : public DataManagerBase {
  public:
    DataManager();

    int32_t bundleVersion = 0;
    std::vector<Ref<VersionInfo>> versions;
    // The template data; a fresh root unless the scene sets other values.
    std::shared_ptr<wy::GameData> _gameData = std::make_shared<wy::GameData>();
    ActionList onLoadCompleted;
    Ref<Text> playerInfo;

    // The catalogue working copies live with the data, across scene loads and roots.
    static inline std::unique_ptr<DataCatalogues> catalogues = std::make_unique<DataCatalogues>();
    static inline DataManager* instance = nullptr;
    static Event<> OnLoaded;

    static const std::shared_ptr<wy::GameData>& GameData() { return gameData_; }
    static const std::shared_ptr<wy::GameConfig>& GameConfig() { return gameConfig_; }
    static const std::shared_ptr<wy::UserData>& UserData() { return userData_; }
    static bool IsLoaded() { return isLoaded_; }
    static int32_t BundleVersion() { return instance ? instance->bundleVersion : 0; }
    static bool InReview() { return false; }

    // Saves the live graph; without a data root or before loading, nothing is written.
    static void Save();
    // Loads through the data root (waiting for one to exist), then waits until loaded.
    static Routine DOLoad();
    static Routine WaitDataLoaded();

    // Builds the live data from the template and the save file, once.
    void Load();
    void ResetData();
    void UpdateVersionInfo();
    void UpdateInfo();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Forgets the live data (between tests and runs in one process).
    static void ResetStatics();

    using DataManagerBase::Load;
    using DataManagerBase::Save;

  private:
    void OnGameStateChanged(GameState current, GameState last, const StateData& data);
    void LevelUp();

    static inline std::shared_ptr<wy::GameData> gameData_;
    static inline std::shared_ptr<wy::GameConfig> gameConfig_;
    static inline std::shared_ptr<wy::UserData> userData_;
    static inline bool isLoaded_ = false;
};

}  // namespace wy
