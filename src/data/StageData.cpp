/*
 * Turns the level settings into a progress threshold and spends that threshold on each level-up.
 */
#include "data/StageData.h"

namespace wy {

int32_t LevelData::processComplete() const {
    return WrapAdd(processBase,
                   FloorToInt(processScale * static_cast<float>(WrapMul(processStep, level()))));
}

float LevelData::currentProcessPercent() const {
    return process() / static_cast<float>(processComplete());
}

void LevelData::LevelUp() {
    if (!isLevelUp()) return;
    const int32_t current = level();
    // Must precede the _level change, because processComplete() depends on the level.
    process(process() - static_cast<float>(processComplete()));
    _level = WrapAdd(current, 1);
}

}  // namespace wy
