/*
 * Plays the menus and result screens by reading what is shown and clicking buttons. StartLevel,
 * FinishCompletion and LeaveLevel are polled: a call makes what progress the screen allows and
 * returns, and the next call reads the screen afresh, so animations get time to run. Shop is
 * different and makes its purchases in a single call, each chosen by Cheapest. The flags that make
 * a step happen once per visit live in the pilot, and Reset has to clear them before a new visit.
 * Screen lookups are cached by Keep.
 */
#include "app/MenuPilot.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "ads/networks/AdsSplash.h"
#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/ResultScreens.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "game/scenes/SplashBuilder.h"
#include "game/session/DriveControls.h"
#include "game/session/GameManager.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "ui/UIAnim.h"

namespace wy {

namespace {

// Records the action only when the click was accepted, so lastAction() names the last press that
// worked. A null button counts as a refused click, which lets callers chain presses with && and
// stop at the first failure.
bool Press(Button* b, std::string& last, const std::string& what) {
    if (!b || !b->Click()) return false;
    last = what;
    return true;
}
bool Press(const Ref<Button>& b, std::string& last, const std::string& what) {
    return Press(b.get(), last, what);
}
// False for a null reference, and also for an object that is active itself but sits under an
// inactive parent.
template <typename C>
bool Visible(const Ref<C>& c) {
    return c && c->gameObject().activeInHierarchy();
}

// One affordable purchase: its price and the presses that make it.
struct Purchase {
    // Starts at the largest int so that the first affordable offer beats it.
    int price = std::numeric_limits<int>::max();
    std::string what;
    // Empty when nothing is affordable; callers test this, not the price.
    std::function<bool(UIMenuControler&, std::string&)> make;
};

int TrackLevel(UpVehicleType t, int n) {
    switch (t) {
        case UpVehicleType::Health:
            return GameDefault::GetLevelHpVehicle(n);
        case UpVehicleType::Bonus:
            return GameDefault::GetLevelBonusVehicle(n);
        case UpVehicleType::Speed:
            return GameDefault::GetLevelSpeedVehicle(n);
    }
    return 0;
}

// True when the garage is already in vehicle mode or the press that leads there was accepted. The
// purchase steps go on to their next press in the same call.
bool ToVehicleMode(UIMenuControler& g, std::string& last) {
    if (!g.crusherMode()) return true;
    return Press(g.btnBackCrusher, last, "back to vehicles");
}

bool ToCrusherMode(UIMenuControler& g, std::string& last) {
    if (g.crusherMode()) return true;
    return Press(g.btnPlay, last, "crusher mode");
}

// The cheapest purchase the balance allows, if any.
Purchase Cheapest() {
    // Looks at vehicles, then upgrades of the selected vehicle, then the selected crusher's
    // upgrade, then new crushers. Nothing is pressed here: the winner carries its presses in
    // `make`, to be run later.
    Purchase best;
    auto* data = GarvoData::Instances.get();
    if (!data || !data->vehiclesData || !data->crusherData) return best;
    const int coins = GameDefault::Coins();
    auto consider = [&](int price, std::string what,
                        std::function<bool(UIMenuControler&, std::string&)> make) {
        // The strict comparison lets the earlier offer win a tie. With 500 coins and prices 600,
        // 300 and 300, the first is out of reach and the second is kept.
        if (price <= coins && price < best.price) best = {price, std::move(what), std::move(make)};
    };
    const auto& vehicles = data->vehiclesData->vehicle;
    for (int n = 0; n < static_cast<int>(vehicles.size()); ++n) {
        if (vehicles[n].buyType != BuyType::Coins || GameDefault::GetVehicleOpen(n) == 1) continue;
        // n is captured by value because the presses run after this loop has ended.
        consider(vehicles[n].price, "buy vehicle " + std::to_string(n),
                 [n](UIMenuControler& g, std::string& last) {
                     return ToVehicleMode(g, last) &&
                            Press(g.listCar.at(n)->GetComponent<Button>(), last, "preview") &&
                            Press(g.btnBuy, last, "buy vehicle " + std::to_string(n));
                 });
    }
    const int v = GameDefault::SelectVehicle();
    // The stored selection is used as an index below, so it is checked against the list first.
    if (v >= 0 && v < static_cast<int>(vehicles.size()) && GameDefault::GetVehicleOpen(v) == 1) {
        for (auto t : {UpVehicleType::Health, UpVehicleType::Bonus, UpVehicleType::Speed}) {
            const auto& track = vehicles[v].Track(t);
            const int level = TrackLevel(t, v);
            // The entry at level + 1 holds the price of the next step. A track with 5 entries at
            // level 4 has none left and is skipped.
            if (level + 1 >= static_cast<int>(track.upgrades.size())) continue;
            consider(track.upgrades[level + 1].coinsUpgrade,
                     "upgrade " + std::string(Name(t)) + " of vehicle " + std::to_string(v),
                     [v, t](UIMenuControler& g, std::string& last) {
                         if (!ToVehicleMode(g, last) ||
                             !Press(g.listCar.at(v)->GetComponent<Button>(), last, "preview"))
                             return false;
                         auto* info = g.carInfomation.get();
                         if (!info) return false;
                         auto* row = t == UpVehicleType::Health  ? info->healthView.get()
                                     : t == UpVehicleType::Bonus ? info->bonusView.get()
                                                                 : info->maxSpeedView.get();
                         return row && Press(row->btnUpgrade, last, "upgrade");
                     });
        }
    }
    const auto& crushers = data->crusherData->crusher;
    const int c = GameDefault::SelectionCrusher();
    if (c >= 0 && c < static_cast<int>(crushers.size()) && GameDefault::GetCrusherOpen(c) == 1) {
        const int level = GameDefault::GetCrusherUp(c);
        if (level + 1 < static_cast<int>(crushers[c].upgradeInfores.size())) {
            consider(crushers[c].upgradeInfores[level + 1].coinsUpgrade,
                     "upgrade crusher " + std::to_string(c),
                     [c](UIMenuControler& g, std::string& last) {
                         return ToCrusherMode(g, last) &&
                                Press(g.listCrusher.at(c)->GetComponent<Button>(), last,
                                      "preview crusher") &&
                                g.crusherInfomation &&
                                Press(g.crusherInfomation->btnBonusUpgrade, last, "upgrade");
                     });
        }
    }
    // Starts at 1 because each candidate is judged by the crusher before it, and crusher 0 has
    // none.
    for (int n = 1; n < static_cast<int>(crushers.size()); ++n) {
        if (crushers[n].buyType != BuyType::Coins || GameDefault::GetCrusherOpen(n) == 1) continue;
        // The shop sells a crusher once the one before it is fully upgraded.
        if (GameDefault::GetCrusherUp(n - 1) < crushers[n - 1].MaxLevel()) continue;
        consider(crushers[n].price, "buy crusher " + std::to_string(n),
                 [n](UIMenuControler& g, std::string& last) {
                     return ToCrusherMode(g, last) &&
                            Press(g.listCrusher.at(n)->GetComponent<Button>(), last,
                                  "preview crusher") &&
                            Press(g.btnBuy, last, "buy crusher " + std::to_string(n));
                 });
    }
    return best;
}

}  // namespace

// Returns the cached parts while the scene handle is unchanged and every guarded object is still
// alive; otherwise runs `find` again and replaces the guards.
template <typename Parts, typename... Members>
const Parts& MenuPilot::Keep(Found<Parts>& found, Parts (*find)(), Members Parts::*... members) {
    const int scene = SceneManager::GetActiveScene().handle;
    bool stale = !found.valid || found.scene != scene;
    for (const auto& g : found.guards) stale = stale || g.expired();
    if (!stale) return found.parts;
    found.parts = find();
    found.scene = scene;
    found.valid = true;
    found.guards.clear();
    auto guard = [&](Object* part) {
        // A part that was not found gets no guard. It stays null in the cache until the scene
        // changes or one of the guarded parts goes away.
        if (part) found.guards.push_back(part->weak_from_this());
    };
    (guard(found.parts.*members), ...);
    return found.parts;
}

const MenuUI& MenuPilot::Menu() {
    // Only the members listed here are watched. A pointer added to MenuUI and used by the pilot
    // belongs in this list too, or it could dangle once its object is destroyed.
    return Keep(menu_, &FindMenuUI, &MenuUI::menu, &MenuUI::garage, &MenuUI::garageAnim,
                &MenuUI::levels, &MenuUI::levelsAnim, &MenuUI::settings, &MenuUI::settingsAnim,
                &MenuUI::language, &MenuUI::languageAnim, &MenuUI::coins, &MenuUI::btnSettings,
                &MenuUI::btnPrevious, &MenuUI::btnNext, &MenuUI::soundToggle, &MenuUI::musicToggle);
}

const ResultScreenParts& MenuPilot::Screens() {
    using P = ResultScreenParts;
    return Keep(screens_, &FindResultScreens, &P::binding, &P::complete, &P::completeAnim,
                &P::tripleAnim, &P::fail, &P::failAnim, &P::pause, &P::pauseAnim, &P::soundToggle,
                &P::musicToggle, &P::coins);
}

const PersistentUI& MenuPilot::Persistent() {
    return Keep(persistent_, &FindPersistentUI, &PersistentUI::instance, &PersistentUI::loading,
                &PersistentUI::reward, &PersistentUI::rewardAnim);
}

const GameSceneHud& MenuPilot::Hud() {
    return Keep(hud_, &FindGameSceneHud, &GameSceneHud::manager, &GameSceneHud::controls,
                &GameSceneHud::flip, &GameSceneHud::repair, &GameSceneHud::pause);
}

// Differs from !Hidden: in any state other than shown or hidden both answer false, which is how
// callers know to wait. A null animation is hidden and not settled.
bool MenuPilot::Settled(const UIAnim* a) {
    return a && a->status() == UIAnimStatus::IsShow;
}

bool MenuPilot::Hidden(const UIAnim* a) {
    return !a || a->status() == UIAnimStatus::IsHide;
}

bool MenuPilot::CanAffordSomething() {
    return static_cast<bool>(Cheapest().make);
}

// Without this, paused_ would stay set after one LeaveLevel and the next would wait for a pause
// screen it never opened. languageDone_ is kept on purpose of lasting across visits.
void MenuPilot::Reset() {
    shopped_ = false;
    giftTaken_ = false;
    tripleTried_ = false;
    paused_ = false;
}

int MenuPilot::Shop() {
    const auto& ui = Menu();
    if (!ui.garage) return 0;
    int made = 0;
    // The offers are worked out again each round, since a purchase changes both the balance and
    // what is for sale. The bound ends the loop after 100 rounds at the latest.
    for (int guard = 0; guard < 100; ++guard) {
        Purchase p = Cheapest();
        if (!p.make) break;
        const int before = GameDefault::Coins();
        // Accepted clicks are not proof of a purchase, so the balance must have dropped as well.
        // Stopping here matters: with nothing changed, Cheapest would pick the same offer again.
        if (!p.make(*ui.garage, last_) || GameDefault::Coins() >= before) {
            Log::Warning("[Bot] could not " + p.what + " in the garage");
            break;
        }
        Log::Infof("[Bot] {} for {} coins ({} left)", p.what, p.price, GameDefault::Coins());
        ++made;
    }
    return made;
}

void MenuPilot::Splash() {
    auto* splash = FindSplash();
    if (!splash || !splash->actionScreen || !splash->actionScreen->activeInHierarchy()) return;
    // One press per call: while tempAge is 0 it goes to the year button, and a later call that
    // finds another value confirms.
    if (splash->tempAge == 0) {
        Press(splash->yearPrevButton, last_, "splash: a birth year");
        return;
    }
    Press(splash->yearConfirmButton, last_, "splash: confirm the year");
}

MenuPilot::Result MenuPilot::StartLevel(int number) {
    const auto& ui = Menu();
    if (!ui.garage || !ui.garageAnim || !ui.levels) return Result::Working;
    if (UILoading::IsShown()) return Result::Working;
    // The first run opens the language popup: keep English and close it.
    if (ui.languageAnim && !Hidden(ui.languageAnim)) {
        if (!Settled(ui.languageAnim)) return Result::Working;
        if (!languageDone_ && !ui.language->buttons.empty())
            Press(ui.language->buttons.front()->btn, last_, "English");
        // Set even if the press was refused, so the language is tried once while the close button
        // is pressed on each call until the popup starts to go.
        languageDone_ = true;
        Press(ui.language->btnClose, last_, "close language");
        return Result::Working;
    }
    if (Settled(ui.garageAnim)) {
        // Shopping comes before the switch to crusher mode and is marked done even when it is
        // turned off or bought nothing.
        if (!shopped_) {
            if (shopping_) Shop();
            shopped_ = true;
        }
        // btnPlay has two jobs: in vehicle mode it leads to crusher mode, and in crusher mode it
        // opens the level list.
        if (!ui.garage->crusherMode()) {
            Press(ui.garage->btnPlay, last_, "crusher mode");
            return Result::Working;
        }
        Press(ui.garage->btnPlay, last_, "level list");
        return Result::Working;
    }
    if (Settled(ui.levelsAnim)) {
        // Levels count from 1 and buttons from 0, so level 1 is button 0. A number outside the
        // list fails at once, as waiting would not help.
        const int i = number - 1;
        if (i < 0 || i >= static_cast<int>(ui.levels->levelButtons.size())) return Result::Failed;
        auto& b = *ui.levels->levelButtons[i];
        if (!b.isUnlocked()) {
            Log::Error("[Bot] level " + std::to_string(number) + " is locked");
            return Result::Failed;
        }
        // A refused click is tried again on the next call. Only an accepted one clears shopped_,
        // so that the next menu visit shops again.
        if (!Press(b.btn, last_, "level " + std::to_string(number))) return Result::Working;
        shopped_ = false;
        return Result::Requested;
    }
    return Result::Working;  // something is still moving
}

std::optional<bool> MenuPilot::FinishCompletion(const std::function<bool()>& wantNext) {
    const auto& screens = Screens();
    if (!screens.complete || !Settled(screens.completeAnim)) return std::nullopt;
    const auto& persistent = Persistent();
    // The gift offer sits above the completion screen the first time.
    if (persistent.rewardAnim && !Hidden(persistent.rewardAnim)) {
        auto* r = persistent.reward;
        if (!Settled(persistent.rewardAnim)) return std::nullopt;
        // The flag follows the result of the press, so a refused click is repeated. A negative
        // intSelect() is required, so no card is pressed once one is selected.
        if (!giftTaken_ && r->isActivate() && r->intSelect() < 0) {
            giftTaken_ = Press(r->btnCar1, last_, "gift card");
            if (giftTaken_) Log::Infof("[Bot] took gift vehicle {}", GameDefault::SelectVehicle());
        }
        if (Visible(r->Hide)) Press(r->Hide, last_, "close gift");
        return std::nullopt;
    }
    if (!screens.complete->finished()) return std::nullopt;
    // When the triple button is not showing, this step is passed over and the flag stays false.
    if (!tripleTried_ && Visible(screens.complete->btnX3)) {
        tripleTried_ = Press(screens.complete->btnX3, last_, "triple");
        tripleAt_ = Time::unscaledTime();
        return std::nullopt;
    }
    // A video takes its time; give it a while before moving on without it.
    if (tripleTried_ && Visible(screens.complete->btnX3) && Time::unscaledTime() - tripleAt_ < 12)
        return std::nullopt;
    if (!Hidden(screens.tripleAnim) && !Settled(screens.tripleAnim)) return std::nullopt;
    // Asked only after all the waits, so the answer fits the moment of the press. If that press is
    // refused the question is put again on the next call, so wantNext has to bear being called
    // repeatedly.
    const bool next = wantNext();
    const bool pressed = next ? Press(screens.complete->btnNext, last_, "next level")
                              : Press(screens.complete->btnHome, last_, "home");
    if (!pressed) return std::nullopt;
    return next;
}

bool MenuPilot::LeaveLevel() {
    const auto& screens = Screens();
    if (!screens.pause) return false;
    // Takes at least two calls: one presses pause, and a later one presses Home once the pause
    // screen has come to rest. A refused pause press leaves paused_ false and is repeated.
    if (!paused_) {
        paused_ = Press(Hud().pause, last_, "pause");
        return false;
    }
    if (!Settled(screens.pauseAnim)) return false;
    return Press(screens.pause->btnHome, last_, "leave level");
}

}  // namespace wy
