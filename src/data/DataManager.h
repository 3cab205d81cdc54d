#pragma once
// The data root: builds the live player data from the scene's template and the save file,
// publishes it through statics, saves it on request and at the save moments, counts plays, wins
// and completions from the game states, and fills the version labels and the debug summary. It
// also keeps working copies of the stage, vehicle, wheel and paint catalogues, restored from the
// save file and written back at every save.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "data/DataManagerBase.h"
#include "data/GameData.h"
#include "data/StageDatas.h"
#include "data/VehicleDatas.h"
#include "debug/VersionInfo.h"
#include "fakeplayers/FakePlayerData.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/LiveInstance.h"
#include "platform/Routine.h"
#include "platform/UI.h"

namespace wy {

class DataManager : public DataManagerBase {
  public:
    DataManager();

    int32_t bundleVersion = 0;
    std::vector<Ref<VersionInfo>> versions;
    // The template data; a fresh root unless the scene sets other values.
    std::shared_ptr<wy::GameData> _gameData = std::make_shared<wy::GameData>();
    ActionList onLoadCompleted;
    Ref<Text> playerInfo;

    // The catalogue templates (the shipped ones unless the scene sets others); loading stops
    // without any of the four. The variant "A" of the stages is optional.
    std::shared_ptr<wy::StageDatas> stageDatas;
    std::shared_ptr<wy::StageDatas> stageDatas_A;
    std::shared_ptr<wy::VehicleDatas> vehicleDatas;
    std::shared_ptr<wy::WheelDatas> wheelDatas;
    std::shared_ptr<wy::PaintDatas> painDatas;

    static inline LiveInstance<DataManager> instance;
    static Event<> OnLoaded;

    static const std::shared_ptr<wy::GameData>& GameData() { return gameData_; }
    static const std::shared_ptr<wy::GameConfig>& GameConfig() { return gameConfig_; }
    static const std::shared_ptr<wy::UserData>& UserData() { return userData_; }
    static bool IsLoaded() { return isLoaded_; }
    static int32_t BundleVersion() { return instance ? instance->bundleVersion : 0; }
    static bool InReview() { return false; }

    // The working copies of the catalogue templates with the saved state applied; null until
    // loading has made them. They live with the data, across scene loads and roots.
    static const std::shared_ptr<wy::StageDatas>& StageDatas() { return stageDatas_; }
    static const std::shared_ptr<wy::VehicleDatas>& VehicleDatas() { return vehicleDatas_; }
    static const std::shared_ptr<wy::WheelDatas>& WheelDatas() { return wheelDatas_; }
    static const std::shared_ptr<wy::PaintDatas>& PaintDatas() { return paintDatas_; }
    // The player's own entry among fake players: made on first read from the profile's name and
    // country, with its country's flag; a write also gives the profile its name and country.
    static std::shared_ptr<FakePlayerBase> FakeInfo();
    static void FakeInfo(std::shared_ptr<FakePlayerBase> value);
    // A fresh working copy of the stage variant ("A") or of the default stages, with the saved
    // stage records applied.
    static void ForceLevelVarial(const std::string& varial);
    // Unlocks every entry of the four working catalogues.
    void UnlockAll();
    // Reads the shipped templates from assets/Data (StageDatas, StageDatas_A when present,
    // VehicleDatas, WheelDatas, PaintDatas); false when a required one is missing or malformed.
    bool LoadCatalogueTemplates();
    bool HasCatalogueTemplates() const {
        return stageDatas && vehicleDatas && wheelDatas && painDatas;
    }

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
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Forgets the live data (a new run in the same process).
    static const ClassState classState;

    using DataManagerBase::Load;
    using DataManagerBase::Save;

  private:
    void OnGameStateChanged(GameState current, GameState last, const StateData& data);
    void OnVehicleUpgradeChanged(std::shared_ptr<UpgradeItem> item);
    void LevelUp();
    // Loading's catalogue steps; false when a template is missing (loading stops).
    bool MakeWorkingCopies();
    static void ApplySavedCatalogues(wy::GameData& data);
    static void RefreshSaveLists(wy::GameData& data);
    void ResetTemplates();

    bool reportedMissingTemplate_ = false;

    static inline std::shared_ptr<wy::GameData> gameData_;
    static inline std::shared_ptr<wy::GameConfig> gameConfig_;
    static inline std::shared_ptr<wy::UserData> userData_;
    static inline bool isLoaded_ = false;
    static inline std::shared_ptr<wy::StageDatas> stageDatas_;
    static inline std::shared_ptr<wy::VehicleDatas> vehicleDatas_;
    static inline std::shared_ptr<wy::WheelDatas> wheelDatas_;
    static inline std::shared_ptr<wy::PaintDatas> paintDatas_;
    static inline std::shared_ptr<FakePlayerBase> fakeInfo_;
    Connection stateChanged_, upgradeChanged_;
};

}  // namespace wy
