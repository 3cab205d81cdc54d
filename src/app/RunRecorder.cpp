/*
 * Builds a record of each level from game events and from per-frame polling, and writes happenings
 * as JSON lines along the way. Begin takes a baseline of coins and holdings and subscribes; the
 * handlers then add coins and ads to the open span, while Tick looks for purchases, level starts,
 * checkpoints and falls. StartLevel opens a record, and CloseLevel copies the span's totals into
 * it and clears the span for what follows. Tick and End do nothing before Begin, and End drops the
 * subscriptions.
 */
#include "app/RunRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ads/AdsManager.h"
#include "ads/networks/AdRunCounters.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/session/GameManager.h"
#include "game/session/LevelBuilder.h"
#include "game/session/LevelControler.h"
#include "game/session/VehiclesHealth.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

namespace wy {

namespace {

constexpr const char* kLevelScene = "GameScene";

float GroundDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Rounded for the files people read: centimetres and hundredths of a second are plenty.
double Round2(double v) {
    // For example 12.346 becomes 1234.6, rounds to 1235 and comes back as 12.35.
    return std::round(v * 100) / 100;
}

nlohmann::json Point3(Vector3 p) {
    return {Round2(p.x), Round2(p.y), Round2(p.z)};
}

// "inter" or "reward" for the full-screen kinds the summary counts, else null.
const char* FullScreenKind(AdType type) {
    // The kind follows from the counter that a successful show of this type would raise. A type
    // without such a counter gives null, and the ad handlers then ignore it.
    const char* counter = AdRunCounters::CounterFor(type, AdEvent::ShowSuccess);
    if (!counter) return nullptr;
    return std::string_view(counter) == AdRunCounters::kRewardShown ? "reward" : "inter";
}

}  // namespace

float RunRecorder::GroundLength(const std::vector<Vector3>& line) {
    float total = 0;
    for (size_t i = 1; i < line.size(); ++i) total += GroundDistance(line[i - 1], line[i]);
    return total;
}

float RunRecorder::DistanceAlong(const std::vector<Vector3>& line, Vector3 p) {
    if (line.empty()) return 0;
    // The first point is the starting candidate, so a one-point line gives 0. The strict
    // comparison below keeps the earlier place when two are equally near.
    float best = GroundDistance(line.front(), p);
    float bestAlong = 0;
    float start = 0;  // distance along the line to the segment's first point
    for (size_t i = 1; i < line.size(); ++i) {
        const float ax = line[i - 1].x, az = line[i - 1].z;
        const float dx = line[i].x - ax, dz = line[i].z - az;
        const float len2 = dx * dx + dz * dz;
        const float len = std::sqrt(len2);
        // Projects p onto the segment; u is the share of the segment passed, and clamping keeps
        // the result between its ends. A segment of zero length takes u = 0 instead of dividing by
        // zero. With ground points (0,0), (10,0), (10,10) and p at (12,4), the first segment
        // clamps 1.2 to 1 and is about 4.47 away; the second has u = 0.4 and is 2 away, so the
        // result is 10 + 4 = 14.
        float u = len2 > 0 ? ((p.x - ax) * dx + (p.z - az) * dz) / len2 : 0;
        u = std::clamp(u, 0.0f, 1.0f);
        const float d = std::hypot(p.x - (ax + u * dx), p.z - (az + u * dz));
        if (d < best) {
            best = d;
            bestAlong = start + u * len;
        }
        start += len;
    }
    return bestAlong;
}

RunRecorder::~RunRecorder() {
    Unsubscribe();
}

// The handlers capture this, so they must be disconnected before the object goes away. Both End
// and the destructor come through here.
void RunRecorder::Unsubscribe() {
    stateChanged_.Disconnect();
    sceneChanged_.Disconnect();
    coinChanged_.Disconnect();
    adStateChanged_.Disconnect();
    adRequested_.Disconnect();
}

bool RunRecorder::OpenEvents(const std::string& path) {
    events_.open(path, std::ios::trunc);
    return static_cast<bool>(events_);
}

void RunRecorder::Emit(const std::string& name, nlohmann::json fields) {
    // Without an events file only the lines are dropped; the level and purchase records are still
    // built.
    if (!events_.is_open()) return;
    nlohmann::json line = {{"event", name}, {"t", Round2(Time::time())}};
    // A key in fields replaces one of the same name set above.
    line.update(fields);
    // One line at a time and flushed: a run that dies leaves everything before it.
    events_ << line.dump() << '\n' << std::flush;
}

void RunRecorder::Begin(nlohmann::json run) {
    if (begun_) return;
    begun_ = true;
    // The baseline for all later differences, taken before any handler is connected.
    held_ = Snapshot();
    balance_ = GameDefault::Coins();
    run["coins"] = balance_;
    Emit("run_start", std::move(run));
    stateChanged_ = GameStateManager::OnGameStateChanged.Add(
        [this](GameState current, GameState, const StateData&) { OnState(current); });
    sceneChanged_ = SceneManager::sceneLoaded().Add([this](const Scene& s) {
        // Whatever the last scene's screens handed out belongs to its span.
        NotePurchases();
        // Purchases have to be noted before this, because CloseLevel copies the span into the
        // record and clears it. A load that was still waiting for its level also comes here, and
        // then only the flag is reset.
        if (inLevel_ || sceneLoaded_) CloseLevel();
        sceneLoaded_ = s.name == kLevelScene;
    });
    coinChanged_ = GameDefault::OnCoinChanged.Add([this](int balance) { OnCoins(balance); });
    adStateChanged_ = AdsManager::OnStateChanged.Add(
        [this](AdType type, AdEvent event, const std::string& placement, const std::string&) {
            OnAdStatus(type, event, placement);
        });
    adRequested_ = AdsManager::OnRequested.Add(
        [this](AdType type, const std::string& placement) { OnAdRequest(type, placement); });
}

void RunRecorder::OnCoins(int balance) {
    // Only the new balance is reported, so the change is taken against the last one seen. Going
    // from 500 to 350 and then to 400 adds 150 to spent and 50 to earned, not a net 100 spent.
    const int delta = balance - balance_;
    balance_ = balance;
    if (delta > 0) span_.earned += delta;
    if (delta < 0) span_.spent -= delta;
    // The purchase's own writes may follow the coin write: look once the frame is over.
    holdingsDirty_ = true;
}

void RunRecorder::OnState(GameState current) {
    // Only the first Complete inside a level counts. Time and health are fixed at that moment, and
    // CloseLevel leaves them alone, so the time on the result screens is not added.
    if (current != GameState::Complete || !inLevel_ || completed_) return;
    completed_ = true;
    lastCompleted_ = level_.value("level", 0);
    level_["completed"] = true;
    level_["game_seconds"] = Round2(Time::time() - levelStart_);
    level_["health"] = Round2(GameDefault::hpVehicleFinish);
}

void RunRecorder::OnAdRequest(AdType type, const std::string& placement) {
    const char* kind = FullScreenKind(type);
    if (!kind) return;
    (type == AdType::Reward ? span_.rewardRequested : span_.interRequested) += 1;
    Emit("ad_request", {{"kind", kind}, {"placement", placement}});
}

void RunRecorder::OnAdStatus(AdType type, AdEvent event, const std::string& placement) {
    const char* kind = FullScreenKind(type);
    if (!kind) return;
    // Show restarts the held time, ShowSuccess counts the ad and keeps its description, and Close
    // joins the two into one event.
    if (event == AdEvent::Show) {
        adOnScreen_ = true;
        adHeld_ = 0;
    } else if (event == AdEvent::ShowSuccess) {
        (std::string_view(kind) == "reward" ? span_.rewardShown : span_.interShown) += 1;
        adShown_ = {{"kind", kind}, {"type", std::string(Name(type))}, {"placement", placement}};
    } else if (event == AdEvent::Close) {
        CloseAd();
    }
}

void RunRecorder::CloseAd() {
    // An interstitial counts as shown when it opens, a video when it pays; either way the time
    // it cost the player is the time the game stood still for it.
    adOnScreen_ = false;
    const double held = std::exchange(adHeld_, 0.0);
    // Null means that no ad has counted as shown since the last close. An ad closed without
    // ShowSuccess therefore adds neither seconds nor an event, and End can call this with no ad
    // open.
    if (adShown_.is_null()) return;
    span_.adSeconds += held;
    adShown_["watch_s"] = Round2(held);
    Emit("ad_shown", std::exchange(adShown_, nullptr));
}

RunRecorder::Holdings RunRecorder::Snapshot() {
    Holdings h;
    auto* g = GarvoData::Instances.get();
    // Without the game data both counts are 0 and the lists stay empty. The vehicle lists are
    // filled together, so one index means the same vehicle in all of them.
    const int vehicles = g ? g->VehicleCount() : 0;
    const int crushers = g ? g->CrusherCount() : 0;
    for (int n = 0; n < vehicles; ++n) {
        h.vehicleOpen.push_back(GameDefault::GetVehicleOpen(n));
        h.health.push_back(GameDefault::GetLevelHpVehicle(n));
        h.bonus.push_back(GameDefault::GetLevelBonusVehicle(n));
        h.speed.push_back(GameDefault::GetLevelSpeedVehicle(n));
    }
    for (int n = 0; n < crushers; ++n) {
        h.crusherOpen.push_back(GameDefault::GetCrusherOpen(n));
        h.crusherUp.push_back(GameDefault::GetCrusherUp(n));
    }
    return h;
}

void RunRecorder::Purchase(nlohmann::json what, int price) {
    what["price"] = price;
    what["after_level"] = lastCompleted_;
    span_.purchases += 1;
    // Stored as a copy first, because the next line moves the object away.
    purchases_.push_back(what);
    Emit("purchase", std::move(what));
}

// Finds purchases by comparing what is owned now with the last snapshot. An early return leaves
// held_ as it was, so a later call can still find the difference.
void RunRecorder::NotePurchases() {
    holdingsDirty_ = false;
    auto* g = GarvoData::Instances.get();
    if (!g || !g->vehiclesData || !g->crusherData) return;
    Holdings now = Snapshot();
    const auto& vehicles = g->vehiclesData->vehicle;
    const auto& crushers = g->crusherData->crusher;
    // Stops at the shorter of the two snapshots, so an item that is missing from either is not
    // compared.
    for (size_t n = 0; n < now.vehicleOpen.size() && n < held_.vehicleOpen.size(); ++n) {
        const auto& v = vehicles[n];
        // Only a change to 1 counts as opening the vehicle. The price is recorded for a coin
        // purchase; any other way of getting it is written with price 0.
        if (now.vehicleOpen[n] == 1 && held_.vehicleOpen[n] != 1)
            Purchase({{"kind", "vehicle"},
                      {"item", n},
                      {"name", v.Name()},
                      {"how", std::string(Name(v.buyType))}},
                     v.buyType == BuyType::Coins ? v.price : 0);
        const std::pair<UpVehicleType, const std::vector<int>*> tracks[] = {
            {UpVehicleType::Health, &now.health},
            {UpVehicleType::Bonus, &now.bonus},
            {UpVehicleType::Speed, &now.speed}};
        // Must stay in the same order as tracks, since one index reads both.
        const std::vector<int>* before[] = {&held_.health, &held_.bonus, &held_.speed};
        for (int t = 0; t < 3; ++t) {
            const auto& upgrades = v.Track(tracks[t].first).upgrades;
            // One entry for each level gained, each with its own price: a track going from 1 to 3
            // gives entries for levels 2 and 3. A level outside the upgrade table is recorded with
            // price 0.
            for (int l = (*before[t])[n] + 1; l <= (*tracks[t].second)[n]; ++l)
                Purchase(
                    {{"kind", "vehicle_upgrade"},
                     {"item", n},
                     {"name", v.Name()},
                     {"track", std::string(Name(tracks[t].first))},
                     {"to_level", l}},
                    l >= 0 && l < static_cast<int>(upgrades.size()) ? upgrades[l].coinsUpgrade : 0);
        }
    }
    for (size_t n = 0; n < now.crusherOpen.size() && n < held_.crusherOpen.size(); ++n) {
        const auto& c = crushers[n];
        if (now.crusherOpen[n] == 1 && held_.crusherOpen[n] != 1)
            Purchase({{"kind", "crusher"},
                      {"item", n},
                      {"name", c.name},
                      {"how", std::string(Name(c.buyType))}},
                     c.buyType == BuyType::Coins ? c.price : 0);
        // Works like the vehicle tracks above, with one entry for each step gained.
        for (int l = held_.crusherUp[n] + 1; l <= now.crusherUp[n]; ++l)
            Purchase({{"kind", "crusher_upgrade"}, {"item", n}, {"name", c.name}, {"to_level", l}},
                     l >= 0 && l < static_cast<int>(c.upgradeInfores.size())
                         ? c.upgradeInfores[l].coinsUpgrade
                         : 0);
    }
    // Moving the baseline forward keeps the same purchase from being reported again.
    held_ = std::move(now);
}

void RunRecorder::StartLevel() {
    // gm and gm->levels are used without a check here; Tick calls this only when both exist.
    auto* gm = GameManager::Instance.get();
    auto* g = GarvoData::Instances.get();
    sceneLoaded_ = false;
    inLevel_ = true;
    completed_ = false;
    wasOver_ = false;
    checkpoints_ = 0;
    levelStart_ = Time::time();
    line_.clear();
    if (auto* path = gm->levels->GetComponent<LevelPath>(); path && path->points.size() >= 2) {
        for (const auto& p : path->points) line_.push_back(p.position);
    } else {
        // no marked centre line: the checkpoints in driving order stand in for it
        for (int i = 0; i < gm->levels->PointCount(); ++i) {
            Vector3 p;
            // Points that PointAt cannot supply are left out, so the line may have fewer points
            // than PointCount.
            if (gm->levels->PointAt(i, p)) line_.push_back(p);
        }
    }
    lineLength_ = GroundLength(line_);
    const int vehicle = GameDefault::SelectVehicle();
    // The selection counts from 0 and the record from 1, so selection 0 is level 1. The checkpoint
    // total is two less than the number of points, so 10 points give 8, and it never goes below 0.
    level_ = {
        {"level", GameDefault::LevelSelection() + 1},
        {"vehicle", vehicle},
        {"vehicle_name", g ? g->VehicleName(vehicle) : ""},
        {"crusher", GameDefault::SelectionCrusher()},
        {"completed", false},
        {"coins_before", balance_},
        {"checkpoints_total", std::max(0, gm->levels->PointCount() - 2)},
        {"length_m", Round2(lineLength_)},
        {"falls", nlohmann::json::array()},
    };
    Emit("level_start", {{"level", level_["level"]},
                         {"vehicle", vehicle},
                         {"vehicle_name", level_["vehicle_name"]},
                         {"coins", balance_}});
}

void RunRecorder::CloseLevel() {
    if (sceneLoaded_ && !inLevel_) {
        // The span is not cleared on this path, so its coins, ads and purchases pass to the next
        // level that does start.
        sceneLoaded_ = false;  // the level never came up
        return;
    }
    inLevel_ = false;
    // A completed level already holds its time and health from OnState. Otherwise both are taken
    // now, and health stays 0 when there is no player or no health component.
    if (!completed_) {
        level_["game_seconds"] = Round2(Time::time() - levelStart_);
        // Health left when the level was given up, for comparison with the finishes.
        float health = 0;
        if (auto* gm = GameManager::Instance.get(); gm && gm->player)
            if (auto* h = gm->player->GetComponent<VehiclesHealth>()) health = h->GetHealth();
        level_["health"] = Round2(health);
    }
    level_["checkpoints"] = checkpoints_;
    level_["coins_after"] = balance_;
    level_["coins_earned"] = span_.earned;
    level_["coins_spent"] = span_.spent;
    level_["purchases"] = span_.purchases;
    level_["ads_requested"] = {{"inter", span_.interRequested}, {"reward", span_.rewardRequested}};
    level_["ads_shown"] = {{"inter", span_.interShown}, {"reward", span_.rewardShown}};
    level_["ad_seconds"] = Round2(span_.adSeconds);
    // Cleared only after the totals above are copied; whatever happens from here on belongs to the
    // next span.
    span_ = {};
    levels_.push_back(level_);
    Emit("level_end", level_);
}

void RunRecorder::Tick() {
    if (!begun_ || ended_) return;
    // Counts only frames in which the ad is up and the game is stopped. Unscaled time is needed
    // because scaled time does not advance at time scale 0.
    if (adOnScreen_ && Time::timeScale() == 0) adHeld_ += Time::unscaledDeltaTime();
    if (holdingsDirty_) NotePurchases();
    auto* gm = GameManager::Instance.get();
    // A loaded scene may not have its level yet, so this waits until the level exists. StartLevel
    // clears sceneLoaded_, which makes it run once for each load.
    if (sceneLoaded_ && gm && gm->levels) StartLevel();
    if (!inLevel_ || !gm || !gm->levels) return;
    // Only a new highest value is reported. If the number jumps from 2 to 4 between two ticks, a
    // single event with index 4 is written.
    if (gm->levels->numberPos > checkpoints_) {
        checkpoints_ = gm->levels->numberPos;
        Emit("checkpoint", {{"level", level_["level"]},
                            {"index", checkpoints_},
                            {"level_t", Round2(Time::time() - levelStart_)}});
    }
    // A fall is the moment a fail zone takes the vehicle; the put-back follows a second later.
    const bool over = gm->isOver;
    // Only the step from not over to over is a fall, so the frames that stay over add nothing.
    // Nothing is counted once the level is completed or while isCheckSaw is set.
    if (over && !wasOver_ && !completed_ && !gm->isCheckSaw && gm->player) {
        const Vector3 at = gm->player->transform().position();
        // The distance is stored in metres and as a share of the line: 150 on a line of 600 gives
        // 0.25. A line of length 0 gives a share of 0.
        const float along = DistanceAlong(line_, at);
        nlohmann::json fall = {
            {"level_t", Round2(Time::time() - levelStart_)},
            {"along_m", Round2(along)},
            {"along", lineLength_ > 0 ? Round2(along / lineLength_) : 0.0},
            {"checkpoint", gm->levels->numberPos},
            {"position", Point3(at)},
        };
        // The copy inside the level record needs no level number; it is added afterwards for the
        // event alone.
        level_["falls"].push_back(fall);
        fall["level"] = level_["level"];
        Emit("fall", std::move(fall));
    }
    wasOver_ = over;
}

void RunRecorder::End() {
    if (!begun_ || ended_) return;
    // The order matters: the open ad's seconds and any late purchases must be in the span before
    // CloseLevel copies it. The subscriptions go last.
    CloseAd();
    NotePurchases();
    if (inLevel_ || sceneLoaded_) CloseLevel();
    ended_ = true;
    Unsubscribe();
    // What came after the last level (its garage visit) belongs to no level.
    Emit("run_end",
         {{"coins", balance_},
          {"levels_completed",
           static_cast<int>(std::count_if(levels_.begin(), levels_.end(),
                                          [](const auto& l) { return l["completed"] == true; }))},
          {"coins_earned_after", span_.earned},
          {"coins_spent_after", span_.spent}});
}

}  // namespace wy
