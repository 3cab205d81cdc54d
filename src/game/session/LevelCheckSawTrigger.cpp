/*
 * Runs the end-of-level crusher scene. Awake builds the crusher and gathers the objects that hold
 * the vehicle up, which may be null. Enter then starts the camera change, the lift and two
 * independent timed routines, one for the coin bursts and one that switches the holding colliders
 * off. Bursts are pooled in listObjCoin_: CoinSequence takes them out and ReturnBurst puts them
 * back.
 */
#include "game/session/LevelCheckSawTrigger.h"

#include <cmath>

#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/session/CoinsEndAnim.h"
#include "game/session/CrusherModels.h"
#include "game/session/GameManager.h"
#include "game/session/LevelPhysics.h"
#include "game/session/VehicleBridge.h"
#include "game/session/VehiclesHealth.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace wy {

namespace {
// Follows child indices down from the root, so {0, 1, 1} is the first child, its second child,
// then that one's second child. A null root or a null child on the way gives null.
GameObject* ChildPath(GameObject* root, std::initializer_list<size_t> path) {
    Transform* t = root ? &root->transform() : nullptr;
    for (size_t i : path) {
        if (!t) return nullptr;
        t = t->GetChild(i);
    }
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

void LevelCheckSawTrigger::Awake() {
    int c = GameDefault::SelectionCrusher();
    auto* g = GarvoData::Instances.get();
    std::string model;
    if (g && c >= 0 && c < g->CrusherCount()) {
        const auto& crusher = g->crusherData->crusher[c];
        int level = GameDefault::GetCrusherUp(c);
        // The last upgrade level uses the second model, every lower one the first: with five
        // upgrades, level 4 gives entry 1 and levels 0 to 3 give entry 0. The cast keeps the
        // subtraction signed when the list is empty.
        size_t entry = level == static_cast<int>(crusher.upgradeInfores.size()) - 1 ? 1 : 0;
        if (entry < crusher.crusherUp.size()) model = crusher.crusherUp[entry];
    }
    Transform* at = spawnPos ? &spawnPos->transform() : &transform();
    if (!model.empty()) saw_ = CrusherModels::Create(model, at->position(), at->rotation(), at);
    // A missing model does not stop the setup: ChildPath accepts a null root and DropLater skips
    // null entries.
    if (!saw_) {
        Log::Warningf("[Crusher] model \"{}\" could not be built", model);
    } else {
        saw_->transform().localScale({1.3f, 1.3f, 1.3f});
    }
    listObj_.clear();
    listObj_.push_back(objStop);
    listObj_.emplace_back(ChildPath(saw_.get(), {0, 1, 1}));
    listObj_.emplace_back(ChildPath(saw_.get(), {0, 2, 1}));
    if (!endCoinsEff) endCoinsEff = DefaultCoinBurst();
}

void LevelCheckSawTrigger::Enter(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* gm = GameManager::Instance.get()) gm->FinishCamera(camera.get());
    Vector3 target =
        (objStop ? objStop->transform().position() : transform().position()) + Vector3{0, 3.5f, 0};
    // The tween and the coin routine outlive this call, so they hold a Ref and test it before each
    // use in case the vehicle is gone.
    Ref<GameObject> v(&other);
    Tweens::To([v] { return v ? v->transform().position() : Vector3{}; },
               [v](Vector3 p) {
                   if (v) VehicleBridge::Teleport(*v, p, v->transform().rotation());
               },
               target, 2)
        .SetTarget(&other);
    StartRoutine(CoinSequence(v));
    StartRoutine(DropLater());
}

void LevelCheckSawTrigger::Exit(GameObject& other) {
    if (!other.CompareTag("Player")) return;
    LevelPhysics::SetTrigger(gameObject(), false);
}

// The wait runs from the vehicle's entry. The last burst comes at about 3 + 20 * 0.3 = 9 seconds
// too, so the supports give way as the coins end.
Routine LevelCheckSawTrigger::DropLater() {
    co_await Seconds(9);
    for (auto& o : listObj_)
        if (o) LevelPhysics::SetCollidersEnabled(*o, false);
}

// Level 3 gives a base of 50 * 3 + 450 = 600. With a vehicle bonus of 10, finish health 0.5 and a
// crusher bonus of 2, the total is 600 + 60 + 300 + 40 = 1000. Missing data or an index out of
// range leaves that bonus at 0.
int LevelCheckSawTrigger::BurstTotal() {
    int L = GameDefault::LevelSelection();
    int B = 50 * L + 450;
    auto* g = GarvoData::Instances.get();
    int vehicleBonus = 0, crusherPart = 0;
    int n = GameDefault::SelectVehicle();
    if (g && n >= 0 && n < g->VehicleCount()) {
        float bonus =
            g->vehiclesData->vehicle[n].Bonus.At(GameDefault::GetLevelBonusVehicle(n)).number;
        vehicleBonus = static_cast<int>(bonus * static_cast<float>(B) / 100.0f);
    }
    int healthPart = static_cast<int>(GameDefault::hpVehicleFinish * static_cast<float>(B));
    int c = GameDefault::SelectionCrusher();
    if (g && c >= 0 && c < g->CrusherCount()) {
        const auto& ups = g->crusherData->crusher[c].upgradeInfores;
        int level = GameDefault::GetCrusherUp(c);
        if (level >= 0 && level < static_cast<int>(ups.size()))
            crusherPart = static_cast<int>(ups[level].bonus * 20.0f);
    }
    return B + vehicleBonus + healthPart + crusherPart;
}

int LevelCheckSawTrigger::BurstValue() {
    // The integer division comes first, so the value is a multiple of 5: 1000 / 210 is 4, giving
    // 20. Totals under 210 give 0.
    return (BurstTotal() / 210) * 5;
}

Routine LevelCheckSawTrigger::CoinSequence(Ref<GameObject> v) {
    co_await Seconds(1);
    int total = BurstTotal();
    co_await Seconds(2);
    // Repeats BurstValue's formula on the total taken two seconds earlier, so the two must change
    // together. All bursts of one run show this same number.
    int n = (total / 210) * 5;
    for (int i = 0; i <= 20; ++i) {
        Ref<GameObject> burst;
        // Takes the oldest pooled burst and discards entries whose object is gone. With a burst
        // every 0.3 seconds and a return after 2, about seven objects serve all 21 showings.
        while (!listObjCoin_.empty() && !burst) {
            burst = listObjCoin_.front();
            listObjCoin_.erase(listObjCoin_.begin());
        }
        if (!burst) {
            burst = Instantiate(endCoinsEff, transform().position(), transform().rotation(),
                                &transform());
            ++burstsCreated_;
        }
        if (burst) {
            if (auto* anim = burst->GetComponent<CoinsEndAnim>()) anim->SetText(n);
            if (v) burst->transform().position(v->transform().position());
            burst->transform().rotation(transform().rotation());
            // The effect is looked up on the first child only, so a burst prefab must keep it
            // there. Stopping it before activation and playing it after restarts a reused burst.
            ParticleEffect* fx = nullptr;
            if (auto* first = burst->transform().GetChild(0))
                fx = first->gameObject().GetComponent<ParticleEffect>();
            if (fx) fx->Stop();
            burst->SetActive(true);
            if (fx) fx->Play();
            ++burstsShown_;
            StartRoutine(ReturnBurst(burst));
        }
        // First true at the 17th burst, about 7.8 seconds after entry. The flag is never reset
        // here, so DamageEnd is called at most once by this trigger.
        if (i >= 16 && !detachableParts_) {
            detachableParts_ = true;
            if (v)
                if (auto* h = v->GetComponent<VehiclesHealth>()) h->DamageEnd();
        }
        co_await Seconds(0.3);
    }
}

Routine LevelCheckSawTrigger::ReturnBurst(Ref<GameObject> burst) {
    co_await Seconds(2);
    if (!burst) co_return;
    // Joins the back of the queue, while CoinSequence takes from the front.
    listObjCoin_.push_back(burst);
    burst->SetActive(false);
}

Prefab LevelCheckSawTrigger::DefaultCoinBurst() {
    return Prefab{"Coin Burst", [](GameObject& root) {
                      // Must be created before the label, because CoinSequence expects the
                      // particle effect on child 0.
                      auto* fx = GameObject::Create("Sparkles", &root.transform());
                      auto* sparkle = fx->AddComponent<ParticleEffect>();
                      // coins thrown out sideways and up, clear of the crusher's head
                      sparkle->maxParticles = 30;
                      sparkle->startColor = {1, 0.85f, 0.2f, 1};
                      sparkle->endColor = {1, 0.75f, 0.1f, 0};
                      sparkle->speed = 7;
                      sparkle->spread = 1;
                      sparkle->size = 0.35f;
                      sparkle->lifetime = 1.5f;
                      auto* label = GameObject::Create("Number", &root.transform());
                      label->transform().localPosition({0, 1.5f, 0});
                      auto* text = label->AddComponent<Text>();
                      text->color = Color{1, 0.85f, 0.2f, 1};
                      auto* anim = root.AddComponent<CoinsEndAnim>();
                      anim->number = label;
                  }};
}

}  // namespace wy
