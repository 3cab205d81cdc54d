/*
 * Navigates, numbers, names, copies and saves the catalogue of stages, and pays out achievement
 * rewards. Numbering gives the levels one running index across the stages, and navigation compares
 * those indices, so they must be refreshed after the lists change. Save records are tied to stages
 * and levels by id instead, and the naming passes rewrite those ids. Selection is held twice, as a
 * pointer in the stage and a flag on the level, and the stage's accessors keep the two in step.
 */
#include "data/StageDatas.h"

#include <algorithm>

#include "platform/Format.h"
#include "platform/Log.h"
#include "util/StringExtend.h"

namespace wy {

std::string_view Name(GameMode mode) {
    switch (mode) {
        case GameMode::Time:
            return "Time";
        case GameMode::Destroy:
            return "Destroy";
        case GameMode::Trial:
            return "Trial";
        case GameMode::Jump:
            return "Jump";
        case GameMode::Pvp:
            return "Pvp";
        case GameMode::Free:
            return "Free";
        case GameMode::All:
            return "All";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return {};
}

std::string_view ModeLabel(GameMode mode) {
    switch (mode) {
        case GameMode::Time:
            return "TIME";
        case GameMode::Destroy:
            return "BOOMB";
        case GameMode::Trial:
            return "STUNT";
        case GameMode::Jump:
            return "FLY";
        case GameMode::Pvp:
            return "RACE";
        // Free, All and unknown values share this label.
        default:
            return "FREE";
    }
}

std::string RewardData::id() const {
    std::string text = StringExtend::ToLower(name);
    // Replaces one for one, so two spaces in a row give two underscores.
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

// A default-built mission already holds these two rewards, so code supplying its own list has to
// clear it first. Copying a mission does not run this body.
Mission::Mission() {
    rewards.push_back(std::make_shared<Reward>(CurrencyType::Soft, 1000.0f));
    rewards.push_back(std::make_shared<Reward>(CurrencyType::Level, 100.0f));
}

// --- Levels and stages -------------------------------------------------------------------

std::shared_ptr<Mission> StageLevel::GetMission(int32_t value) {
    // List order decides, not closeness: with targets 10, 20 and 30, a value of 15 selects 20,
    // while 35 reaches no target and falls back to 10. Targets should therefore be listed in
    // ascending order.
    currentMission_ = nullptr;
    for (const auto& m : missions) {
        if (m && m->target >= value) {
            currentMission_ = m;
            break;
        }
    }
    // The front entry may itself be null, which leaves the level without a current mission.
    if (!currentMission_ && !missions.empty()) currentMission_ = missions.front();
    return currentMission_;
}

// Depends on an earlier GetMission() call; until one has selected a mission the answer is 0.
float StageLevel::GetRewardValue(CurrencyType type) const {
    if (!currentMission_) return 0;
    for (const auto& r : currentMission_->rewards)
        if (r && r->type == type) return r->value;
    return 0;
}

std::shared_ptr<StageLevel> StageLevel::Clone() const {
    // The member-wise copy still shares its missions with the source, so the list and the current
    // mission are rebuilt below.
    auto copy = std::make_shared<StageLevel>(*this);
    copy->missions.clear();
    copy->currentMission_ = nullptr;
    for (const auto& m : missions) {
        if (!m) {
            // Null entries are kept so that positions in the copy match the source.
            copy->missions.push_back(nullptr);
            continue;
        }
        auto mission = std::make_shared<Mission>(*m);
        // The copied mission shares its reward objects with the source as well, so they are
        // duplicated one by one.
        mission->rewards.clear();
        for (const auto& r : m->rewards)
            mission->rewards.push_back(r ? std::make_shared<Reward>(*r) : nullptr);
        copy->missions.push_back(mission);
        // Points the copy at its own version of the current mission. A current mission that is not
        // in the list leaves the copy with none.
        if (m == currentMission_) copy->currentMission_ = mission;
    }
    return copy;
}

namespace {

// Dereferences the level unchecked, so callers test for null first.
bool IdEmpty(const std::shared_ptr<StageLevel>& level) {
    return !level->id || level->id->empty();
}

std::string IdText(const std::shared_ptr<StageLevel>& level) {
    return level ? level->id.value_or("") : std::string("NULL");
}

// What a level's save record carries besides its id: the item state, rank, record, trial time and
// play counters.
void CopyLevelState(StageLevelData& from, StageLevelData& to) {
    // Serves both directions, catalogue to record when saving and record to catalogue when
    // restoring, so a field added here is covered on both sides.
    CopySavedState(from, to);
    to.currentRank(from.currentRank());
    to.bestRecord = from.bestRecord;
    to.timeTrial(from.timeTrial());
    to.totalPlay = from.totalPlay;
    to.totalComplete = from.totalComplete;
    to.totalWin = from.totalWin;
    to.totalLose = from.totalLose;
}

// All is a wildcard only as the requested mode; a level whose own mode is All matches no other
// request.
bool ModeMatches(const StageLevel& level, GameMode mode) {
    return mode == GameMode::All || level.mode == mode;
}

}  // namespace

// Reading can change state: the result is cached and marked selected. A cached level is reused
// only while it has a non-empty id; otherwise the search runs again on each call.
std::shared_ptr<StageLevel> Stage::currentLevel() {
    if (!_currentLevel || IdEmpty(_currentLevel)) {
        auto selected = [](const std::shared_ptr<StageLevel>& l) { return l && l->isSelected; };
        auto first = std::find_if(levels.begin(), levels.end(), selected);
        _currentLevel = first == levels.end() ? nullptr : *first;
        // With two selected levels whose ids are "" and "b", the first search finds the one
        // without an id and this one moves on to "b". When a single level is selected, both
        // searches find it, and it is kept even without an id.
        if (!_currentLevel || IdEmpty(_currentLevel)) {
            auto last = std::find_if(levels.rbegin(), levels.rend(), selected);
            if (last != levels.rend())
                _currentLevel = *last;
            else if (!levels.empty())
                _currentLevel = levels.front();
        }
    }
    if (_currentLevel) _currentLevel->isSelected = true;
    return _currentLevel;
}

void Stage::currentLevel(const std::shared_ptr<StageLevel>& value) {
    // Cleared before the new flag is set, so assigning the same level again leaves it selected.
    // Flags on other levels are not touched.
    if (_currentLevel) _currentLevel->isSelected = false;
    // Null is stored too; the next read then chooses a level again.
    _currentLevel = value;
    if (!value) return;
    value->isSelected = true;
    Log::Info("StageLevelData Changed: " + id.value_or("") + " - " + value->id.value_or(""));
}

std::shared_ptr<Stage> Stage::Clone() const {
    auto copy = std::make_shared<Stage>(*this);
    // The member-wise copy would share the source's records, so the clone gets its own empty list.
    copy->saveLevels = std::make_shared<RecordList<StageLevelData>>();
    copy->levels.clear();
    copy->_currentLevel = nullptr;
    for (const auto& level : levels) {
        copy->levels.push_back(level ? level->Clone() : nullptr);
        // The current level is remapped to its clone; keeping the old pointer would let selection
        // in the copy alter the source.
        if (level && level == _currentLevel) copy->_currentLevel = copy->levels.back();
    }
    return copy;
}

// --- The catalogue -------------------------------------------------------------------------

std::shared_ptr<StageLevel> StageDatas::currentLevel() {
    auto stage = current();
    return stage ? stage->currentLevel() : nullptr;
}

void StageDatas::currentLevel(const std::shared_ptr<StageLevel>& value) {
    if (!value) return;
    auto stage = current();
    if (stage && stage->currentLevel() == value) return;
    // Finds the stage by number, not by pointer. With stages holding levels 0-4 and 5-9, a level
    // numbered 7 lands in the second, because that is the first stage reaching 7. This needs
    // indices that ascend through the catalogue.
    auto holder = First([&](const Stage& s) {
        return std::any_of(s.levels.begin(), s.levels.end(),
                           [&](const auto& l) { return l && l->index >= value->index; });
    });
    // An index above the last level finds no stage, and nothing changes.
    if (!holder) return;
    current(holder);
    holder->isOwner = true;
    holder->currentLevel(value);
    value->isOwner = true;
}

int32_t StageDatas::totalLevel() const {
    int32_t total = 0;
    for (const auto& stage : list)
        if (stage) total += static_cast<int32_t>(stage->levels.size());
    return total;
}

// Looks at the first stage only; if that is null or has no levels the result is null, even when
// later stages have some.
std::shared_ptr<StageLevel> StageDatas::FirstLevel() const {
    if (list.empty() || !list.front() || list.front()->levels.empty()) return nullptr;
    return list.front()->levels.front();
}

std::shared_ptr<StageLevel> StageDatas::GetNextLevel(const std::shared_ptr<StageLevel>& current,
                                                     GameMode mode) {
    std::shared_ptr<StageLevel> result;
    const int32_t total = totalLevel();
    if (current && total > 0) {
        // Widened to 64 bits so the addition cannot overflow. With 10 levels, index 9 wraps to 0.
        const int32_t n = static_cast<int32_t>((int64_t{current->index} + 1) % total);
        // The mode only steers which stage is searched. The level is then taken by its exact
        // number n, and a stage without that number leads to FirstLevel().
        auto holder = First([&](const Stage& s) {
            return std::any_of(s.levels.begin(), s.levels.end(), [&](const auto& l) {
                return l && l->index >= n && ModeMatches(*l, mode);
            });
        });
        if (holder) {
            auto it = std::find_if(holder->levels.begin(), holder->levels.end(),
                                   [&](const auto& l) { return l && l->index == n; });
            if (it != holder->levels.end()) result = *it;
        }
    }
    if (!result) result = FirstLevel();
    Log::Info("Get Next Level: " + IdText(current) + " --> " + IdText(result));
    return result;
}

// The stage is recognised by index and mode, not by pointer. There is no fallback to a first
// level: UpdateFromSaveData() relies on null meaning that nothing comes before.
std::shared_ptr<StageLevel> StageDatas::GetPrevLevel(const std::shared_ptr<StageLevel>& current,
                                                     GameMode mode) {
    std::shared_ptr<StageLevel> result;
    if (current) {
        std::shared_ptr<Stage> holder;
        for (auto it = list.rbegin(); it != list.rend() && !holder; ++it) {
            const auto& s = *it;
            if (s && std::any_of(s->levels.begin(), s->levels.end(), [&](const auto& l) {
                    return l && l->index == current->index && ModeMatches(*l, mode);
                }))
                holder = s;
        }
        if (holder) {
            // Walking backwards over ascending indices makes the first hit the nearest one. In a
            // stage numbered 5-9, level 7 gives 6 and level 5 gives null, when the modes match.
            for (auto it = holder->levels.rbegin(); it != holder->levels.rend(); ++it) {
                if (*it && (*it)->index < current->index && ModeMatches(**it, mode)) {
                    result = *it;
                    break;
                }
            }
        }
    }
    Log::Info("Get Prev Level: " + IdText(current) + " --> " + IdText(result));
    return result;
}

std::shared_ptr<StageLevel> StageDatas::GetLevelById(const std::string& id, GameMode mode) {
    std::shared_ptr<StageLevel> result;
    auto matches = [&](const std::shared_ptr<StageLevel>& l) {
        // A level without an id never matches, not even an empty search text.
        return l && l->id == id && ModeMatches(*l, mode);
    };
    auto holder = First(
        [&](const Stage& s) { return std::any_of(s.levels.begin(), s.levels.end(), matches); });
    if (holder) {
        auto it = std::find_if(holder->levels.begin(), holder->levels.end(),
                               [&](const auto& l) { return l && l->id == id; });
        if (it != holder->levels.end()) result = *it;
    }
    if (!result) result = FirstLevel();
    auto stage = current();
    Log::Info("Get Level By Id: " + (stage ? stage->id.value_or("") : std::string()) + " --> " +
              IdText(result));
    return result;
}

// Builds new records on each call. Null stages and levels are skipped, so a record's position may
// differ from its place in the catalogue, which is why restoring goes by id.
std::shared_ptr<RecordList<StageData>> StageDatas::saveDataList() const {
    auto records = std::make_shared<RecordList<StageData>>();
    for (const auto& stage : list) {
        if (!stage) continue;
        auto s = std::make_shared<StageData>();
        s->id = stage->id;
        CopySavedState(*stage, *s);
        for (const auto& level : stage->levels) {
            if (!level) continue;
            auto l = std::make_shared<StageLevelData>();
            l->id = level->id;
            CopyLevelState(*level, *l);
            s->saveLevels->Add(l);
        }
        records->Add(s);
    }
    return records;
}

void StageDatas::UpdateFromSaveData(const RecordList<StageData>* stages) {
    if (!stages) return;
    for (const auto& saved : *stages) {
        if (!saved) continue;
        // Records whose id is no longer in the catalogue are ignored, and stages without a record
        // keep their present state.
        auto stage = First([&](const Stage& s) { return s.id == saved->id; });
        if (!stage) continue;
        CopySavedState(*saved, *stage);
        if (!saved->saveLevels) continue;
        // Order matters: each unlock decision reads the previous level's rank, which must already
        // be restored. saveDataList() writes levels in catalogue order, which provides this.
        for (const auto& r : *saved->saveLevels) {
            if (!r) continue;
            auto it = std::find_if(stage->levels.begin(), stage->levels.end(),
                                   [&](const auto& l) { return l && l->id == r->id; });
            if (it == stage->levels.end()) continue;
            const auto& level = *it;
            CopyLevelState(*r, *level);
            // A level opens by progress, whatever the record says.
            auto prev = GetPrevLevel(level, level->mode);
            // The previous level is the nearest lower one of the same mode. For modes Time, Jump,
            // Time at 5, 6 and 7, level 7 waits for a rank on 5, while 5 and 6 open at once.
            level->isUnlocked = !prev || level->index == 0 || prev->currentRank() != 0;
        }
    }
}

void StageDatas::UnlockAll() {
    for (const auto& stage : list) {
        if (!stage) continue;
        stage->isUnlocked = true;
        stage->isOwner = true;
        for (const auto& level : stage->levels) {
            if (!level) continue;
            level->isUnlocked = true;
            // A nonzero rank also keeps the following level open when UpdateFromSaveData() later
            // recomputes the locks from saved ranks.
            level->currentRank(3);
        }
    }
}

void StageDatas::ResetData() {
    UpdateIndex();
    ItemDatas::ResetData();
    // This loop leaves ranks, best records and play counters alone.
    for (const auto& stage : list) {
        if (!stage) continue;
        stage->isUnlocked = false;
        stage->count = 0;
        stage->isOwner = false;
        for (const auto& level : stage->levels) {
            if (!level) continue;
            level->isUnlocked = false;
            level->count = 0;
            level->isOwner = false;
            // Only reported; the level has been reset like the others.
            if (level->prefab.empty()) Log::Error(level->name.value_or("") + " NULL!");
        }
    }
}

// Levels are counted across stages, skipping nulls: stages of 3 and 2 levels get 0-2 and 3-4.
// Stages and missions take their list position instead, so a null entry leaves a gap in theirs.
template <class Fn>
void StageDatas::Number(Fn level) {
    int32_t running = 0;
    for (size_t s = 0; s < list.size(); ++s) {
        if (!list[s]) continue;
        list[s]->index = static_cast<int32_t>(s);
        for (const auto& l : list[s]->levels) {
            if (!l) continue;
            l->index = running;
            for (size_t m = 0; m < l->missions.size(); ++m)
                if (l->missions[m]) l->missions[m]->index = static_cast<int32_t>(m);
            // Runs after the level and its missions have their indices, so the callback may read
            // them.
            level(*l, running);
            ++running;
        }
    }
}

void StageDatas::UpdateIndex() {
    Number([](StageLevel&, int32_t) {});
}

// Renumbers the catalogue as a side effect.
void StageDatas::UpdateThumb() {
    Number([this](StageLevel& l, int32_t running) {
        // Sprites repeat in order: with 4 sprites, level 6 gets sprite 2. The check also prevents
        // a modulo by zero.
        if (!thumbSprites.empty())
            l.thumbnail = thumbSprites[static_cast<size_t>(running) % thumbSprites.size()];
    });
}

// Reads the stage index, so numbering must be current. It replaces ids, and records saved under
// different ids will no longer be matched on restore.
template <class Fn>
void StageDatas::NameAll(Fn nameLevel) {
    for (const auto& stage : list) {
        if (!stage) continue;
        stage->name = "STAGE " + std::to_string(int64_t{stage->index} + 1);
        stage->id = StringExtend::RegexToId(*stage->name);
        for (size_t p = 0; p < stage->levels.size(); ++p) {
            const auto& level = stage->levels[p];
            if (!level) continue;
            // The position is the slot within the stage, null slots included, and restarts at 0 in
            // each stage.
            nameLevel(*stage, *level, p);
            for (const auto& m : level->missions)
                if (m) m->id = StringExtend::RegexToId(m->name);
        }
    }
}

// Levels sharing a prefab end up with the same id, and a lookup by id then finds the first of
// them.
void StageDatas::UpdateIdByName() {
    NameAll([](Stage&, StageLevel& level, size_t position) {
        level.name = level.prefab;
        level.id = StringExtend::RegexToId(level.prefab);
        level.description = std::string(ModeLabel(level.mode)) + " " +
                            Format::Number(static_cast<int64_t>(position + 1), "000");
    });
}

// The third slot of the second stage becomes "TRACK 2-3". Prefab and description stay as they
// were.
void StageDatas::UpdateNameByIndex() {
    NameAll([](Stage& stage, StageLevel& level, size_t position) {
        level.name = "TRACK " + std::to_string(int64_t{stage.index} + 1) + "-" +
                     std::to_string(position + 1);
        level.id = StringExtend::RegexToId(*level.name);
    });
}

std::shared_ptr<StageDatas> StageDatas::Clone() const {
    // Starts from a fresh catalogue instead of a member-wise copy, so a field added to StageDatas
    // must be copied here explicitly.
    auto copy = std::make_shared<StageDatas>();
    copy->thumbSprites = thumbSprites;
    copy->CopyItemsFrom(*this, [](const Stage& s) { return s.Clone(); });
    return copy;
}

// --- Achievements --------------------------------------------------------------------------

void AchievementData::process(float value) {
    if (value == _process) return;
    // Stored before the event, so handlers read the new value.
    _process = value;
    OnAchievementChanged(this);
}

// Grows in step with the level: with the defaults, level 1 pays 1000 * 2 * 1 = 2000 and level 3
// pays 6000.
std::shared_ptr<Reward> AchievementData::reward() const {
    return std::make_shared<Reward>(
        rewardBase.type, rewardBase.value * scaleRewardOnNextLevel * static_cast<float>(level()));
}

// Repeats the steps of LevelUp() because that one calls the base setter, which raises no event.
// One level is paid per call: at a threshold of 1000, progress 2500 drops to 1500 and can be
// claimed again.
std::shared_ptr<Reward> AchievementData::Claim() {
    if (!canClaimp()) return nullptr;
    // Computed before the level rises, so the reward belongs to the level just completed.
    auto claimed = reward();
    const int32_t current = level();
    // The event fires here, while the level is still the old one.
    process(process() - static_cast<float>(processComplete()));
    _level = WrapAdd(current, 1);
    return claimed;
}

}  // namespace wy
