/*
 * Keeps saved values behind small accessors. level() caps what it reads at levelMax, and the
 * threshold, the progress ratio and LevelUp() all work from that capped level.
 */
#pragma once
// Saved state of stages and their levels, and the player's level progress record.

#include <cstdint>
#include <memory>

#include "data/ItemData.h"
#include "data/RecordList.h"

namespace wy {

class LevelData {
  public:
    float _process = 0;
    int32_t _level = 1;
    int32_t levelMax = 10;
    int32_t processBase = 1000;
    int32_t processStep = 0;
    float processScale = 1;

    float process() const { return _process; }
    void process(float value) {
        if (value != _process) _process = value;
    }
    // The cap applies on reading only: with levelMax 10, a stored 12 reads as 10 and stays 12.
    int32_t level() const { return _level < levelMax ? _level : levelMax; }
    void level(int32_t value) { _level = value; }

    int32_t processComplete() const;
    float currentProcessPercent() const;
    bool isLevelUp() const { return currentProcessPercent() >= 1; }
    void LevelUp();
};

class StageLevelData : public ItemData {
  public:
    int32_t _currentRank = 0;
    float bestRecord = 0;
    int32_t totalLose = 0;
    int32_t totalWin = 0;
    int32_t totalPlay = 0;
    int32_t totalComplete = 0;

    int32_t currentRank() const { return _currentRank; }
    void currentRank(int32_t value) { _currentRank = value; }
};

class StageData : public ItemData {
  public:
    // A member-wise copy shares this list with its source, so a copy needing its own records must
    // replace the pointer.
    std::shared_ptr<RecordList<StageLevelData>> saveLevels =
        std::make_shared<RecordList<StageLevelData>>();
};

}  // namespace wy
