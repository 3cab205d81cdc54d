#pragma once
// The catalogue templates as authored JSON (assets/Data/StageDatas.json and its siblings). Every
// key is optional and takes the record's default when left out; a key the record does not know,
// a value of the wrong type or an unknown enumeration name is refused, so a typo in authored
// content fails its load instead of being ignored.

#include <nlohmann/json_fwd.hpp>

#include "data/StageDatas.h"
#include "data/VehicleDatas.h"

namespace wy {

void from_json(const nlohmann::json& j, CurrencyType& v);
void from_json(const nlohmann::json& j, GameMode& v);
void from_json(const nlohmann::json& j, UpgradeItem& v);
void from_json(const nlohmann::json& j, SpecialItem& v);
void from_json(const nlohmann::json& j, Reward& v);
void from_json(const nlohmann::json& j, Mission& v);
void from_json(const nlohmann::json& j, StageLevel& v);
void from_json(const nlohmann::json& j, Stage& v);
void from_json(const nlohmann::json& j, StageDatas& v);
void from_json(const nlohmann::json& j, VehicleBase& v);
void from_json(const nlohmann::json& j, VehicleDatas& v);
void from_json(const nlohmann::json& j, WheelBase& v);
void from_json(const nlohmann::json& j, WheelDatas& v);
void from_json(const nlohmann::json& j, PaintBase& v);
void from_json(const nlohmann::json& j, PaintDatas& v);

}  // namespace wy
