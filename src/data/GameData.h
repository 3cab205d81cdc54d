/*
 * Gathers the configuration, the player profile and the record lists under one object. Each part
 * sits behind a shared pointer that starts non-null, so a new root can be used at once, and copies
 * of the root point at the same parts.
 */
#pragma once
// The root of everything the save file holds.

#include <memory>

#include "data/GameConfig.h"
#include "data/RecordList.h"
#include "data/StageData.h"
#include "data/UserData.h"
#include "data/VehicleData.h"

namespace wy {

class GameData {
  public:
    // The member initialisers below run before this body, so userData already exists here.
    GameData() { userData->name = std::string("YOU"); }

    std::shared_ptr<GameConfig> gameConfig = std::make_shared<GameConfig>();
    std::shared_ptr<UserData> userData = std::make_shared<UserData>();
    std::shared_ptr<RecordList<StageData>> stageDatas = std::make_shared<RecordList<StageData>>();
    std::shared_ptr<RecordList<VehicleData>> vehicleDatas =
        std::make_shared<RecordList<VehicleData>>();
    std::shared_ptr<RecordList<ItemData>> wheelDatas = std::make_shared<RecordList<ItemData>>();
    std::shared_ptr<RecordList<ItemData>> paintDatas = std::make_shared<RecordList<ItemData>>();
    std::shared_ptr<RecordList<ItemData>> characterDatas = std::make_shared<RecordList<ItemData>>();

    // A new root sharing this one's configuration, profile and lists.
    std::shared_ptr<GameData> Clone() const { return std::make_shared<GameData>(*this); }
};

}  // namespace wy
