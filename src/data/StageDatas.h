#pragma once
// The stage catalogue: stages of levels with game modes, missions and rewards, level navigation
// across the whole catalogue, numbering and naming tools for authoring, and the save records of
// stages and levels. Also the achievement progress record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/ItemDatas.h"
#include "data/StageData.h"
#include "platform/Event.h"

namespace wy {

enum class GameMode : int32_t {
    Time = 0,
    Destroy = 1,
    Trial = 2,
    Jump = 3,
    Pvp = 4,
    Free = 5,
    All = 999,  // matches any mode in searches
};

std::string_view Name(GameMode mode);
// The label level descriptions use: "TIME", "BOOMB", "STUNT", "FLY", "RACE", else "FREE".
std::string_view ModeLabel(GameMode mode);

class RewardData {
  public:
    virtual ~RewardData() = default;
    std::string name;
    bool isClaimed = false;
    // The name lower-cased with " " as "_".
    std::string id() const;
};

class Reward : public RewardData {
  public:
    Reward() = default;
    Reward(CurrencyType t, float v) : type(t), value(v) {}
    std::string thumbnail;
    CurrencyType type = CurrencyType::Soft;
    float value = 1000;
};

class Mission {
  public:
    Mission();
    std::string name;
    std::string id;
    std::string thumbnail;
    int32_t index = 0;
    int32_t target = 1;
    std::vector<std::shared_ptr<Reward>> rewards;
};

class StageLevel : public StageLevelData {
  public:
    static constexpr std::string_view kTypeName = "StageLevel";

    GameMode mode = GameMode::Time;
    std::string thumbnail;
    std::string prefab;  // the level's template name ("Level 3" is the resource "Levels/Level 3")
    std::vector<std::shared_ptr<Mission>> missions;

    const std::shared_ptr<Mission>& currentMission() const { return currentMission_; }
    // The first mission whose target is at least `value`, else the first; it becomes current.
    std::shared_ptr<Mission> GetMission(int32_t value);
    // The value of the current mission's first reward of that kind; 0 when there is none.
    float GetRewardValue(CurrencyType type) const;

    std::shared_ptr<StageLevel> Clone() const;

  private:
    std::shared_ptr<Mission> currentMission_;
};

class Stage : public StageData {
  public:
    static constexpr std::string_view kTypeName = "Stage";

    std::string thumbnail;
    std::string icon;
    std::vector<std::shared_ptr<StageLevel>> levels;
    std::shared_ptr<StageLevel> _currentLevel;

    // The current level: the first selected one, else the last selected one, else the first;
    // it is marked selected. Null only for a stage without levels.
    std::shared_ptr<StageLevel> currentLevel();
    void currentLevel(const std::shared_ptr<StageLevel>& value);

    std::shared_ptr<Stage> Clone() const;
};

class StageDatas : public ItemDatas<Stage> {
  public:
    std::vector<std::string> thumbSprites;

    // The current level of the current stage.
    std::shared_ptr<StageLevel> currentLevel();
    // Makes the stage holding the level's place current and the level its current level.
    void currentLevel(const std::shared_ptr<StageLevel>& value);

    // The level after `current` across the catalogue (the last wraps to the first).
    std::shared_ptr<StageLevel> GetNextLevel(const std::shared_ptr<StageLevel>& current,
                                             GameMode mode);
    // The level before `current` within its own stage; null at the start of a stage.
    std::shared_ptr<StageLevel> GetPrevLevel(const std::shared_ptr<StageLevel>& current,
                                             GameMode mode);
    // The first level with this id; the first level of the first stage when none has it.
    std::shared_ptr<StageLevel> GetLevelById(const std::string& id, GameMode mode);
    int32_t totalLevel() const;

    // Records of every stage with every level.
    std::shared_ptr<RecordList<StageData>> saveDataList() const;
    // Applies saved stage and level records by id, then unlocks each restored level only when it
    // starts its stage or follows a ranked level.
    void UpdateFromSaveData(const RecordList<StageData>* stages);

    void UnlockAll();
    void ResetData() override;
    void UpdateIndex() override;
    void UpdateThumb();
    void UpdateIdByName() override;
    void UpdateNameByIndex();

    // A deep copy: changes to the copy never reach this catalogue.
    std::shared_ptr<StageDatas> Clone() const;

  private:
    std::shared_ptr<StageLevel> FirstLevel() const;
    // Numbers stages, levels across the catalogue and missions within their level; calls
    // `level` with each level and its running number.
    template <class Fn>
    void Number(Fn level);
    // Names stages and mission ids, and each level with `nameLevel(stage, level, position)`.
    template <class Fn>
    void NameAll(Fn nameLevel);
};

// Progress towards an achievement with a growing reward per level; the level and progress rules
// are the player's level record's.
class AchievementData : public LevelData {
  public:
    static inline Event<AchievementData*> OnAchievementChanged;

    std::string name;
    std::string id;
    Reward rewardBase{CurrencyType::Soft, 1000};
    float scaleRewardOnNextLevel = 2;

    float process() const { return LevelData::process(); }
    // A change raises OnAchievementChanged.
    void process(float value);
    bool canClaimp() const { return isLevelUp(); }
    std::shared_ptr<Reward> reward() const;
    // Takes the reward when it can be claimed and moves to the next level; null otherwise.
    std::shared_ptr<Reward> Claim();
};

}  // namespace wy
