#pragma once
// What one run did, level by level, for the people who tune the game: per level its vehicle,
// game time, coins earned and spent, checkpoints passed, falls into fail zones and where along
// the level they happened, health at the finish, ads asked for and shown; and every purchase,
// upgrade and gift. It watches the game from outside (state changes, scene loads, the coin
// balance, the ad hub, the level session) and changes nothing.
//
// A level's span runs from leaving the level before it (or the start of the run) to leaving it:
// the garage visit before it, the level itself and its result screens. Its coins, ads and
// purchases are those of its span. An ad's watch time is the time the game stood still for it.
// Each happening is also written, as it happens, to an events file (one JSON object a line, with
// the game time "t"), so a run that dies leaves its trail.

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "ads/AdsTypes.h"
#include "core/GameState.h"
#include "platform/Event.h"
#include "platform/Math.h"

namespace wy {

class RunRecorder {
  public:
    RunRecorder() = default;
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Writes the events to `path` from now on (truncated first). False when it cannot be opened.
    bool OpenEvents(const std::string& path);
    // Starts watching. Call once the game has booted and the bot has set the player up, so
    // what was there at the start is not taken for a purchase; `run` goes into the first event.
    void Begin(nlohmann::json run);
    // Every frame after the engine step.
    void Tick();
    // Closes the open level and writes the last event; the results stay readable.
    void End();

    // One record per level played (a retried level has one per attempt), in order.
    const nlohmann::json& levelResults() const { return levels_; }
    const nlohmann::json& purchases() const { return purchases_; }

    // Metres along the polyline `line` to the point of it nearest to `p`, measured on the
    // ground plane (a vehicle falling below the road still belongs where it left it).
    static float DistanceAlong(const std::vector<Vector3>& line, Vector3 p);
    // The polyline's length on the ground plane.
    static float GroundLength(const std::vector<Vector3>& line);

  private:
    // What the player owns, to tell purchases, upgrades and gifts from the balance alone.
    struct Holdings {
        std::vector<int> vehicleOpen, health, bonus, speed, crusherOpen, crusherUp;
    };
    struct Span {
        int earned = 0;
        int spent = 0;
        int purchases = 0;
        int interRequested = 0, rewardRequested = 0, interShown = 0, rewardShown = 0;
        double adSeconds = 0;
    };

    static Holdings Snapshot();
    void NotePurchases();
    void Purchase(nlohmann::json what, int price);
    void StartLevel();
    void CloseLevel();
    void Emit(const std::string& name, nlohmann::json fields);
    void OnState(GameState current);
    void OnCoins(int balance);
    void OnAdStatus(AdType type, AdEvent event, const std::string& placement);
    void OnAdRequest(AdType type, const std::string& placement);
    void CloseAd();
    void Unsubscribe();

    std::ofstream events_;
    nlohmann::json levels_ = nlohmann::json::array();
    nlohmann::json purchases_ = nlohmann::json::array();
    Holdings held_;
    Span span_;
    int balance_ = 0;
    bool holdingsDirty_ = false;
    bool begun_ = false;
    bool ended_ = false;
    int lastCompleted_ = 0;    // the last level completed in this run, 0 before any
    bool adOnScreen_ = false;  // a full-screen ad is between its show and its close
    double adHeld_ = 0;        // unscaled seconds the game has stood still for it
    nlohmann::json adShown_;   // the ad on screen once it counts as shown, until it closes

    // The level on now.
    bool sceneLoaded_ = false;  // a level scene came up and its level is not built yet
    bool inLevel_ = false;
    nlohmann::json level_;
    double levelStart_ = 0;
    bool completed_ = false;
    bool wasOver_ = false;
    int checkpoints_ = 0;
    std::vector<Vector3> line_;
    float lineLength_ = 0;

    Connection stateChanged_, sceneChanged_, coinChanged_, adStateChanged_, adRequested_;
};

}  // namespace wy
