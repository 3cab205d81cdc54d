// The garage and crusher shop through their buttons: action row, upgrade tracks, buying,
// mode switches, previews.

#include <gtest/gtest.h>

#include <functional>

#include "MenuFixture.h"
#include "core/GameDefault.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/session/VehiclesHealth.h"
#include "platform/physics/Vehicle.h"
#include "platform/physics/VehicleCamera.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

using test::MenuTest;

// Both accessors read ui on each call, so they reach the new scene's objects after LoadMenu has
// refilled it.
class GarageTest : public MenuTest {
  protected:
    UIMenuControler& g() { return *ui.garage; }
    MainMenu& menu() { return *ui.menu; }
    // Browses with the list button of vehicle n.
    void PickVehicle(int n) { Press(g().listCar.at(n)->GetComponent<Button>()); }
    // An index past the list throws from at(), while an entry without a Button fails in Press.
    void PickCrusher(int n) { Press(g().listCrusher.at(n)->GetComponent<Button>()); }
    // Collects whatever is visible in a fixed order, so one comparison checks both what shows and
    // that the other parts are hidden. An empty vector means that none of the four shows, and a
    // plate carries its text after the colon.
    std::vector<std::string> Row() {
        std::vector<std::string> shown;
        if (Shown(g().btnPlay)) shown.push_back("play");
        if (Shown(g().btnBuy)) shown.push_back("buy");
        if (Shown(g().btnAds)) shown.push_back("video");
        if (Shown(g().comimgsoon)) shown.push_back("plate:" + g().comingsoonText->text);
        return shown;
    }
};

TEST_F(GarageTest, ActionRowFollowsOwnershipAndBuyType) {
    // The shipped catalogue: 0 Free, 1 Coins 1200, 3 Ads, 5 Gift, 9 None.
    garvo->vehiclesData->vehicle[4].buyType = BuyType::Free;
    struct Case {
        int vehicle;
        std::vector<std::string> row;
    };
    // Vehicles 0 and 4 are both Free here, yet only 0 expects "play". Vehicle 4 has not been
    // opened, and a free vehicle that is not owned offers no button and no plate, hence its empty
    // row.
    for (const auto& c : std::vector<Case>{{0, {"play"}},
                                           {1, {"buy"}},
                                           {3, {"video"}},
                                           {4, {}},
                                           {5, {"plate:Gift Level 1"}},
                                           {9, {"plate:Coming soon"}}}) {
        PickVehicle(c.vehicle);
        EXPECT_EQ(Row(), c.row) << "vehicle " << c.vehicle;
    }
    // Once the gift reward counts as taken, the plate of a gift vehicle still not owned changes
    // from "Gift Level 1" to "Coming soon". The vehicle is picked again so that the row is read
    // after a refresh.
    GameDefault::RewardVehicleComplete(1);
    PickVehicle(5);
    EXPECT_EQ(Row(), (std::vector<std::string>{"plate:Coming soon"}));
    EXPECT_EQ(GameDefault::SelectVehicle(), 0) << "browsing to items not owned keeps the choice";
}

TEST_F(GarageTest, BuyButtonIsEnabledOnlyWhenTheBalanceSuffices) {
    // One coin below the price of 1200, the edge at which the button must still refuse. Click is
    // called directly below because Press would fail the test on a refused click.
    GameDefault::Coins(1199);
    PickVehicle(1);
    EXPECT_EQ(g().priceTxt->text, "1200");
    EXPECT_FALSE(g().btnBuy->Click()) << "disabled at 1199";
    GameDefault::Coins(1200);  // the balance event re-enables it
    Press(g().btnBuy);
    // The price is taken in full: 1200 - 1200 = 0. The purchase also opens the vehicle, selects it
    // and turns the row to "play" without another pick.
    EXPECT_EQ(GameDefault::Coins(), 0);
    EXPECT_EQ(GameDefault::GetVehicleOpen(1), 1);
    EXPECT_EQ(GameDefault::SelectVehicle(), 1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"play"}));
    EXPECT_FALSE(Shown(g().listCar[1]->objLock));
    // Buying straight through the menu never drives the balance negative either.
    PickVehicle(2);
    // Goes round the button and its enabled state, so the balance check inside BuyVehicle itself
    // is what keeps vehicle 2 closed at 0 coins.
    menu().BuyVehicle();
    EXPECT_EQ(GameDefault::GetVehicleOpen(2), 0);
    EXPECT_EQ(GameDefault::Coins(), 0);
}

TEST_F(GarageTest, VideoUnlocksOnlyOnSuccess) {
    PickVehicle(3);
    // AnsweredAds reads this flag at each request, so the same button can first fail and then
    // succeed within one test. The failed request must leave the vehicle closed.
    videoSucceeds = false;
    Press(g().btnAds);
    EXPECT_EQ(GameDefault::GetVehicleOpen(3), 0);
    videoSucceeds = true;
    Press(g().btnAds);
    // Both requests are recorded, so back() is the second one. The placement name ends in the
    // vehicle's index.
    EXPECT_EQ(videos.back(), "VideoBuyVehicle3");
    EXPECT_EQ(GameDefault::GetVehicleOpen(3), 1);
    EXPECT_EQ(GameDefault::SelectVehicle(), 3);
    EXPECT_EQ(Row(), (std::vector<std::string>{"play"}));
}

TEST_F(GarageTest, UpgradeTrackShowsValuesGainsPricesAndPips) {
    auto& health = garvo->vehiclesData->vehicle[0].health;
    // Each pair is a value and its price, with the first entry as stock. The row shows the gain
    // over stock: at level 0 that is 100 - 100 = 0, with 150 - 100 = +50 on offer for 300.
    health.upgrades = {{100, 0}, {150, 300}, {200, 600}};
    auto* row = g().carInfomation->healthView.get();
    GameDefault::Coins(250);
    PickVehicle(0);
    EXPECT_EQ(row->defaltTxt->text, "0");
    EXPECT_EQ(row->upgradeTxt->text, "+50");
    EXPECT_EQ(row->priceUpgradeTxt->text, "300");
    // Unlike the buy button, this one accepts a click when the balance is too low: 250 is below
    // 300, so Press passes while level and coins stay as they were.
    Press(row->btnUpgrade);  // too few coins: nothing bought
    EXPECT_EQ(GameDefault::GetLevelHpVehicle(0), 0);
    EXPECT_EQ(GameDefault::Coins(), 250);

    // The event hands over the vehicle's index, not its new level. Starting at -1 tells "not
    // raised" apart from vehicle 0.
    int raised = -1;
    auto token = GameDefault::onHpLevelChanged.Add([&](int n) { raised = n; });
    GameDefault::Coins(1000);
    Press(row->btnUpgrade);
    token.Disconnect();
    EXPECT_EQ(raised, 0);
    // 1000 - 300 = 700. At level 1 the row shows 150 - 100 = 50, and the next step adds 200 - 150
    // = 50 for 600.
    EXPECT_EQ(GameDefault::Coins(), 700);
    EXPECT_EQ(GameDefault::GetLevelHpVehicle(0), 1);
    EXPECT_EQ(row->defaltTxt->text, "50");
    EXPECT_EQ(row->upgradeTxt->text, "+50");
    EXPECT_EQ(row->priceUpgradeTxt->text, "600");
    // Pips: one per level above stock, lit up to the level.
    auto& pips = row->View->transform().children();
    // The track holds six pip objects, and those beyond the available upgrades are switched off.
    // Two upgrades above stock leave two active, and level 1 lights only the first.
    std::vector<bool> shown, lit;
    for (auto* p : pips) {
        shown.push_back(p->gameObject().activeSelf());
        lit.push_back(p->gameObject().GetComponent<Image>()->color == row->upColor);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(lit[0], true);
    EXPECT_EQ(lit[1], false);

    // The remaining 700 coins cover the 600 for the last level. With no further entry the gain
    // reads "MAX" and the button is hidden.
    Press(row->btnUpgrade);
    EXPECT_EQ(row->upgradeTxt->text, "MAX");
    EXPECT_FALSE(Shown(row->btnUpgrade));
    EXPECT_EQ(g().carInfomation->stateTxt->text, "STAGE 2/8");
}

TEST_F(GarageTest, UpgradesReportTheUpgradeBeforeTheSpend) {
    // Enough for all four upgrades, so no case fails for want of coins.
    GameDefault::Coins(100000);
    auto& info = *g().carInfomation;
    // Keeps only the upgrade and spend lines, in log order, so other messages don't matter but a
    // swapped pair fails the comparison.
    auto reports = [&] {
        std::vector<std::string> out;
        for (auto& t : log.Texts())
            if (t.starts_with("Ts_Upgrade") || t.starts_with("Ts_Spend_Coins")) out.push_back(t);
        return out;
    };
    // The button is fetched through a function when its case runs, since the crusher's button is
    // reached only after the garage has changed mode.
    struct Case {
        std::function<Button*()> button;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {[&] { return info.healthView->btnUpgrade.get(); },
         {"Ts_UpgradeCar  Car: 0", "Ts_Spend_Coins  number: 200 position: UpgradeHpCar0"}},
        {[&] { return info.bonusView->btnUpgrade.get(); },
         {"Ts_UpgradeCar  Car: 0", "Ts_Spend_Coins  number: 150 position: UpgradeBonusCar0"}},
        {[&] { return info.maxSpeedView->btnUpgrade.get(); },
         {"Ts_UpgradeCar  Car: 0", "Ts_Spend_Coins  number: 200 position: UpgradeSpeedCar0"}},
        {[&] {
             // Pressed only when the garage still shows vehicles, because a second press in
             // crusher mode would lead on to the level list.
             if (!g().crusherMode()) Press(g().btnPlay);
             return g().crusherInfomation->btnBonusUpgrade.get();
         },
         {"Ts_UpgradeCrusher  Crusher: 0",
          "Ts_Spend_Coins  number: 500 position: UpgradeUpgradeShredder0"}},
    };
    for (const auto& c : cases) {
        // The order matters: fetching the button may press Play, and clearing the log afterwards
        // leaves only what the upgrade itself reports.
        auto* button = c.button();
        log.Clear();
        Press(button);
        EXPECT_EQ(reports(), c.lines);
    }
}

TEST_F(GarageTest, BonusTrackAndUnknownVehicles) {
    auto* bonus = g().carInfomation->bonusView.get();
    PickVehicle(1);  // Dune Hopper: bonus 5, 10, ...; not owned
    // The bonus row shows the bonus itself, not a gain over stock as the health row does: 5 at
    // level 0, then 10 - 5 = +5.
    EXPECT_EQ(bonus->defaltTxt->text, "5%");
    EXPECT_EQ(bonus->upgradeTxt->text, "+5%");
    EXPECT_TRUE(Shown(bonus->lockObj));
    EXPECT_FALSE(Shown(bonus->btnUpgrade));
    PickVehicle(9);  // kind None
    for (auto* row : {g().carInfomation->healthView.get(), g().carInfomation->bonusView.get(),
                      g().carInfomation->maxSpeedView.get()}) {
        // Only the first character is compared, so a row may put a unit after the question mark.
        EXPECT_EQ(row->defaltTxt->text.substr(0, 1), "?");
        EXPECT_EQ(row->upgradeTxt->text, "+?%");
    }
}

TEST_F(GarageTest, PreviousAndNextWrapAndShowOnePreview) {
    // The last index is 10, so there are eleven vehicles. Stepping back from 0 must land on 10,
    // and stepping on from there must return to 0.
    const int last = menu().vehicleAmount - 1;
    ASSERT_EQ(last, 10);
    Press(ui.btnPrevious);
    EXPECT_EQ(menu().previewVehicleIndex, last);
    Press(ui.btnNext);
    EXPECT_EQ(menu().previewVehicleIndex, 0);
    // Counting over the whole list catches a preview left switched on by either step, which
    // looking at vehicle 0 alone would miss.
    int active = 0;
    for (auto& v : menu().spawnedVehicles) active += v->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(menu().spawnedVehicles[0]->activeSelf());
}

TEST_F(GarageTest, PreviewsAreInertVehiclesWearingTheBoughtArmour) {
    const auto& list = garvo->vehiclesData->vehicle;
    // Previews and catalogue share their indices, which the loop below and the later lookups by
    // vehicle number rely on.
    ASSERT_EQ(menu().spawnedVehicles.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        auto* v = menu().spawnedVehicles[i].get();
        ASSERT_NE(v, nullptr) << list[i].vehicles;
        auto* car = v->GetComponent<VehicleController>();
        ASSERT_NE(car, nullptr) << list[i].vehicles;
        EXPECT_EQ(car->vehicleTemplate()->name, list[i].vehicles);
        EXPECT_NE(v->tag, "Player");
        EXPECT_FALSE(car->engineRunning);
        EXPECT_FALSE(car->canControl);
        EXPECT_NE(v->GetComponent<VehiclesHealth>(), nullptr);
    }
    // With none of the previews tagged as the player or running, no vehicle may count as the
    // active one while the menu is open.
    EXPECT_EQ(VehicleController::ActivePlayer(), nullptr);
    auto* showroom = menu().menuCamera->GetComponent<ShowroomCamera>();
    ASSERT_NE(showroom, nullptr);
    EXPECT_TRUE(showroom->selectionMode());

    // The shown preview stands still; a health upgrade puts its armour on.
    auto* shown = menu().spawnedVehicles[0]->GetComponent<VehicleController>();
    const Vector3 at = shown->transform().position();
    RunFor(2);
    EXPECT_EQ(shown->transform().position(), at);
    // Two pieces are needed because the steps below follow the change from the first to the
    // second.
    ASSERT_GE(shown->armour.size(), 2u);
    auto worn = [](VehicleController* c) {
        std::vector<bool> on;
        for (auto& a : c->armour) on.push_back(a->activeSelf());
        return on;
    };
    EXPECT_EQ(worn(shown), std::vector<bool>(shown->armour.size(), false));
    GameDefault::Coins(600);  // levels 1 and 2: 200 + 400
    Press(g().carInfomation->healthView->btnUpgrade);
    // Armour pieces replace each other instead of adding up: level 1 wears piece 0, and level 2
    // takes it off and puts on piece 1.
    EXPECT_TRUE(shown->armour[0]->activeSelf());
    Press(g().carInfomation->healthView->btnUpgrade);
    EXPECT_FALSE(shown->armour[0]->activeSelf());
    EXPECT_TRUE(shown->armour[1]->activeSelf());
    LoadMenu();
    // LoadMenu builds a new set of previews, so the controller is fetched again instead of using
    // the pointer into the old scene.
    shown = menu().spawnedVehicles[0]->GetComponent<VehicleController>();
    EXPECT_TRUE(shown->armour[1]->activeSelf()) << "a new menu shows the bought level";
    EXPECT_FALSE(
        menu().spawnedVehicles[1]->GetComponent<VehicleController>()->armour[0]->activeSelf());
    // A preview first shown long after the menu built it (switched off) wears its bought
    // armour and stands as still as the first one.
    GameDefault::SetLevelHpVehicle(1);
    LoadMenu();
    auto* later = menu().spawnedVehicles[1]->GetComponent<VehicleController>();
    ASSERT_FALSE(later->armour.empty());
    // Shown looks at the whole hierarchy, so the armour counts as hidden while its preview is
    // switched off. Picking the vehicle must make both visible.
    EXPECT_FALSE(Shown(later->armour[0]));
    PickVehicle(1);
    EXPECT_TRUE(Shown(later->armour[0]));
    ASSERT_NE(later->rigidbody(), nullptr);
    EXPECT_TRUE(later->rigidbody()->isKinematic());
    const Vector3 stands = later->transform().position();
    RunFor(1);
    EXPECT_EQ(later->transform().position(), stands);

    // Starting a level hands the chosen preview to the car-physics package.
    GameDefault::SetVehicleOpen(2);
    PickVehicle(2);
    menu().Play();
    auto* chosen = menu().spawnedVehicles[2].get();
    EXPECT_EQ(VehicleController::ActivePlayer(), chosen->GetComponent<VehicleController>());
    EXPECT_EQ(chosen->tag, "Player");
    EXPECT_TRUE(chosen->GetComponent<VehicleController>()->engineRunning);
    EXPECT_TRUE(chosen->GetComponent<VehicleController>()->canControl);
    // Exactly the chosen preview stays active. This is checked before the next frame because the
    // level scene loads only then.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(menu().spawnedVehicles[i]->activeSelf(), i == 2);
    EXPECT_FALSE(menu().menuCamera->GetComponent<ShowroomCamera>()->selectionMode());
    // Play only asks for the scene; one frame carries the load out, and the registered builder
    // counts it.
    RunFrames(1);
    EXPECT_EQ(gameSceneLoads, 1);
}

TEST_F(GarageTest, CrusherPreviewsAreTheModelsAtASmallScale) {
    const auto& crushers = garvo->crusherData->crusher;
    // The previews form a list per crusher with one model per upgrade level, so the first index is
    // the crusher and the second its level.
    ASSERT_EQ(menu().SpawnedCrusher.size(), crushers.size());
    for (size_t i = 0; i < crushers.size(); ++i) {
        ASSERT_EQ(menu().SpawnedCrusher[i].size(), crushers[i].crusherUp.size());
        for (size_t k = 0; k < crushers[i].crusherUp.size(); ++k) {
            auto* copy = menu().SpawnedCrusher[i][k].get();
            ASSERT_NE(copy, nullptr) << crushers[i].crusherUp[k];
            // The catalogue stores resource paths while the copy keeps just the model's name, so
            // the folder is put in front before comparing.
            EXPECT_EQ("Crushers/" + copy->name, crushers[i].crusherUp[k]);
            EXPECT_EQ(copy->transform().localScale(), Vector3(0.3f, 0.3f, 0.3f));
            auto* frame = copy->transform().GetChild(0);
            ASSERT_NE(frame, nullptr);
            ASSERT_GE(frame->childCount(), 2u);
            EXPECT_FALSE(frame->GetChild(0)->gameObject().activeSelf());
            EXPECT_TRUE(frame->GetChild(1)->gameObject().activeSelf());
            EXPECT_EQ(copy->GetComponentInChildren<Collider>(true), nullptr) << "for show only";
        }
    }
}

TEST_F(GarageTest, PlayLeadsThroughCrusherModeToTheLevelListAndBack) {
    EXPECT_FALSE(g().crusherMode());
    EXPECT_FALSE(Shown(g().btnBackCrusher));
    // The first press of Play only moves from vehicles to crushers; the second, further down,
    // opens the level list.
    Press(g().btnPlay);
    EXPECT_TRUE(g().crusherMode());
    EXPECT_TRUE(Shown(g().crusherInfomation));
    EXPECT_FALSE(Shown(g().carInfomation));
    EXPECT_TRUE(Shown(g().btnBackCrusher));
    // Counts over all crushers and all their levels, since two levels of one crusher showing
    // together would be as wrong as two crushers.
    int crushers = 0;
    for (auto& list : menu().SpawnedCrusher)
        for (auto& c : list) crushers += c->activeSelf() ? 1 : 0;
    EXPECT_EQ(crushers, 1);
    for (auto& v : menu().spawnedVehicles) EXPECT_FALSE(v->activeSelf());

    Press(g().btnPlay);
    // Gives the panels' animations time to end; the states checked next are the settled ones.
    RunFor(0.5);
    EXPECT_EQ(ui.garageAnim->status(), UIAnimStatus::IsHide);
    EXPECT_EQ(ui.levelsAnim->status(), UIAnimStatus::IsShow);

    Press(ui.levels->btnBack);
    RunFor(0.5);
    EXPECT_EQ(ui.garageAnim->status(), UIAnimStatus::IsShow);
    EXPECT_TRUE(g().crusherMode()) << "the garage reopens in crusher mode";
    EXPECT_FALSE(g().isBackSelect);
    Press(g().btnBackCrusher);
    EXPECT_FALSE(g().crusherMode());
    EXPECT_TRUE(menu().spawnedVehicles[0]->activeSelf());
}

TEST_F(GarageTest, CrusherPanelStatesAndTheUpgradeToGold) {
    Press(g().btnPlay);  // crusher mode
    auto& view = *g().crusherInfomation;
    EXPECT_EQ(view.nameCrusherTxt->text, "Crusher 0");
    EXPECT_EQ(view.stateTxt->text, "STATE 0/4");
    EXPECT_EQ(view.defaltBonusTxt->text, "0%");
    EXPECT_EQ(view.bonusUpgradeTxt->text, "+5%");
    EXPECT_EQ(view.priceBonusUpgradeTxt->text, "500");
    int pips = 0;
    for (auto* p : view.bonusView->transform().children()) pips += p->gameObject().activeSelf();
    EXPECT_EQ(pips, 4);

    // The second crusher waits for the first one at its top level: one below is not enough.
    PickCrusher(1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"plate:Upgrade\nmax previous"}));
    PickCrusher(0);
    // Pays for exactly three upgrades: the first costs 500 and the next two 3000 together, so the
    // balance checked below is 0. Two presses stop at level 2 of 3, one short of what the second
    // crusher waits for.
    GameDefault::Coins(3500);
    for (int i = 0; i < 2; ++i) Press(view.btnBonusUpgrade);
    PickCrusher(1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"plate:Upgrade\nmax previous"}))
        << "first crusher at level " << GameDefault::GetCrusherUp(0) << " of 3";
    PickCrusher(0);
    Press(view.btnBonusUpgrade);
    EXPECT_EQ(GameDefault::Coins(), 0);
    EXPECT_EQ(view.bonusUpgradeTxt->text, "MAX");
    EXPECT_FALSE(Shown(view.btnBonusUpgrade));
    // Models are ordered by level, so back() is the top one and front() the stock one that must
    // have made way.
    EXPECT_TRUE(menu().SpawnedCrusher[0].back()->activeSelf()) << "the gold model shows";
    EXPECT_FALSE(menu().SpawnedCrusher[0].front()->activeSelf());

    PickCrusher(1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"buy"}));
    EXPECT_EQ(g().priceTxt->text, "3000");
    // The offer is visible as soon as the previous crusher is at its top, but with 0 coins against
    // a price of 3000 the button stays disabled until the balance is set.
    EXPECT_FALSE(g().btnBuy->interactable);
    GameDefault::Coins(3000);
    Press(g().btnBuy);
    EXPECT_EQ(GameDefault::GetCrusherOpen(1), 1);
    EXPECT_EQ(GameDefault::SelectionCrusher(), 1);
    EXPECT_EQ(Row(), (std::vector<std::string>{"play"}));

    // Changed before the pick, because picking is what refreshes the panel. A crusher of this kind
    // shows question marks in place of its numbers.
    garvo->crusherData->crusher[2].buyType = BuyType::None;
    PickCrusher(2);
    EXPECT_EQ(view.defaltBonusTxt->text, "?%");
    EXPECT_EQ(view.bonusUpgradeTxt->text, "?%");
}

TEST_F(GarageTest, CrusherOfferedForAVideoIsUnlockedByIt) {
    // The video button serves both lists, so crusher mode has to be on for it to ask for a
    // crusher.
    Press(g().btnPlay);
    PickCrusher(2);  // kind Ads
    EXPECT_EQ(Row(), (std::vector<std::string>{"video"}));
    Press(g().btnAds);
    EXPECT_EQ(videos.back(), "VideoBuyCrusher2");
    EXPECT_EQ(GameDefault::GetCrusherOpen(2), 1);
    // As with vehicles, unlocking by video also selects the item. videoSucceeds is left at its
    // default of true.
    EXPECT_EQ(GameDefault::SelectionCrusher(), 2);
}

}  // namespace
}  // namespace wy
