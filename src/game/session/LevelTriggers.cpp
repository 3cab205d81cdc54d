/*
 * Turns the vehicle's entry into and exit from level volumes into progress. Each handler ignores
 * objects not tagged "Player", then acts through the live controller or manager, if there is one.
 */
#include "game/session/LevelTriggers.h"

#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "game/session/GameManager.h"
#include "game/session/LevelControler.h"
#include "game/session/SessionServices.h"

namespace wy {

void CheckPoint::Enter(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* lc = LevelControler::Instance.get()) lc->SetPos(transform().position());
}

void CheckPoint::Exit(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* lc = LevelControler::Instance.get()) lc->CheckPointOut(transform().position());
}

void LevelFailTrigger::Enter(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    auto* gm = GameManager::Instance.get();
    // isOver stays set until PutBack ends, so touching another fail zone meanwhile starts no
    // second respawn.
    if (!gm || gm->isOver) return;
    gm->isOver = true;
    StartRoutine(PutBack());
}

Routine LevelFailTrigger::PutBack() {
    co_await Seconds(1);
    // Looked up again, since the manager may have gone during the wait.
    if (auto* gm = GameManager::Instance.get()) {
        gm->ReSpawnVehicle();
        gm->isOver = false;
    }
}

void LevelEndTrigger::Enter(GameObject& other) {
    if (!other.CompareTag("Player") || isComplete) return;
    if (confetties) confetties->SetActive(true);
    isComplete = true;
    if (auto* g = GarvoData::Instances.get())
        SessionServices::Get().PlayClip(g->soundComplete, false, Vector3::zero(), 100, 1, 0);
    StartRoutine(CompleteLater());
    // Must run before the selection advances, as it compares the level just played. Selection 5
    // with 5 open gives 6 and 6; replaying 3 with 6 open only moves the selection to 4. On the
    // last level the selection stays.
    if (GameDefault::LevelSelection() >= GameDefault::LevelOpen())
        GameDefault::LevelOpen(GameDefault::LevelOpen() + 1);
    int total = GarvoData::Instances ? GarvoData::Instances->totalLevel : 0;
    if (GameDefault::LevelSelection() < total)
        GameDefault::LevelSelection(GameDefault::LevelSelection() + 1);
}

Routine LevelEndTrigger::CompleteLater() {
    co_await Seconds(2);
    if (auto* gm = GameManager::Instance.get()) gm->ShowInterstitial();
    GameStateManager::Complete({});
}

}  // namespace wy
