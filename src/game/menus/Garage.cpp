/*
 * Runs the garage, where vehicles and crushers are browsed, bought, unlocked by video and
 * upgraded. UIMenuControler builds one button per catalogue item. A tap passes the item to
 * MainMenu, and CheckVehicleInfore or CheckCrusherInfore then reads the preview index back from
 * there to redraw locks, details and the Play, Buy or Ads choice. The catalogue comes from
 * GarvoData, while coins, levels and ownership come from GameDefault, so the views are redrawn
 * after a change instead of tracking it. crusherMode_ decides which half the shared buttons act
 * on.
 */
#include "game/menus/Garage.h"

#include <fmt/format.h>

#include <cmath>

#include "audio/SoundManager.h"
#include "core/GameDefault.h"
#include "core/GarvoData.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuServices.h"
#include "game/menus/SmallScreens.h"
#include "game/session/FireBaseLog.h"
#include "platform/Tween.h"
#include "ui/UIAnim.h"

namespace wy {

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

namespace {

// Null stands for both "no data yet" and "no such index", so callers test the result instead of
// checking the range. The pointer refers into the shared catalogue and is not the caller's to
// free.
const VehicleInfomation* Vehicle(int n) {
    auto* g = GarvoData::Instances.get();
    if (!g || !g->vehiclesData || n < 0 || n >= g->VehicleCount()) return nullptr;
    return &g->vehiclesData->vehicle[n];
}

const CrusherUpgrade* Crusher(int n) {
    auto* g = GarvoData::Instances.get();
    if (!g || !g->crusherData || n < 0 || n >= g->CrusherCount()) return nullptr;
    return &g->crusherData->crusher[n];
}

// The level is an index into the track's upgrades, where 0 is the state before the first upgrade.
int TrackLevel(UpVehicleType type, int id) {
    switch (type) {
        case UpVehicleType::Health:
            return GameDefault::GetLevelHpVehicle(id);
        case UpVehicleType::Bonus:
            return GameDefault::GetLevelBonusVehicle(id);
        case UpVehicleType::Speed:
            return GameDefault::GetLevelSpeedVehicle(id);
    }
    return 0;
}

// These helpers ignore an unset reference, so a panel may lack some of its widgets.
void SetShown(const Ref<GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}
template <typename C>
void SetShown(const Ref<C>& c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}
void SetText(const Ref<Text>& t, const std::string& s) {
    if (t) t->text = s;
}
// A text the player reads, from the string table.
void SetKey(const Ref<Text>& t, const char* key, std::vector<std::string> args = {}) {
    if (t) t->SetKey(key, std::move(args));
}

// Shows child k of `view` when k < shown, coloured by k < level.
void Pips(GameObject* view, int shown, int level, Color on, Color off) {
    if (!view) return;
    // With 4 shown and level 2, children 0 to 3 are visible, 0 and 1 in the "on" colour and 2 and
    // 3 in the "off" colour. Children from 4 on are hidden.
    auto& kids = view->transform().children();
    for (size_t k = 0; k < kids.size(); ++k) {
        auto& go = kids[k]->gameObject();
        const bool visible = static_cast<int>(k) < shown;
        go.SetActive(visible);
        if (auto* img = go.GetComponent<Image>())
            img->color = static_cast<int>(k) < level ? on : off;
    }
}

void ResetSiblingScales(Transform& self) {
    auto* parent = self.parent();
    if (!parent) return;
    // A sibling scaled to zero or less keeps its scale, so it does not reappear through this
    // reset.
    for (auto* sib : parent->children())
        if (sib->localScale().x > 0) sib->localScale(Vector3::one());
    // Has to come after the loop, since this object is among its parent's children and was just
    // reset to 1.
    self.localScale({1.1f, 1.1f, 1.1f});
}

}  // namespace

// ---- vehicle information ----

void CarItemInforemationView::SetInfore(UpVehicleType type, const VehicleItemInfor& track, int id) {
    // May be null for an unknown id; the code below then works from the track alone.
    const auto* info = Vehicle(id);
    const bool owned = GameDefault::GetVehicleOpen(id) == 1;
    SetShown(btnUpgrade, owned);
    SetShown(lockObj, !owned);
    const int len = static_cast<int>(track.upgrades.size());
    const int a = TrackLevel(type, id);
    const bool unknown = info && info->buyType == BuyType::None;
    const std::string pct = type == UpVehicleType::Bonus ? "%" : "";
    float v = track.At(a).number;
    // Health is displayed as the gain over the starting value: with 100 at level 0 and 130 at the
    // current level, the text is 30. The other tracks show the value itself.
    if (type == UpVehicleType::Health) v = track.At(a).number - track.At(0).number;
    SetText(defaltTxt, (unknown ? std::string("?") : std::to_string(RoundHalfEven(v))) + pct);
    // The last valid index is len - 1, so there is no next entry to price. This has to follow the
    // ownership test above, because it hides the button that an owned vehicle has just been given.
    if (a >= len - 1) {
        SetKey(upgradeTxt, "garage.max");
        SetShown(btnUpgrade, false);
    } else {
        // Gain and price both belong to the next entry: going from 10 to 15 on the bonus track
        // reads "+5%".
        const float gain = track.At(a + 1).number - track.At(a).number;
        SetText(upgradeTxt,
                unknown ? std::string("+?%") : fmt::format("+{}{}", RoundHalfEven(gain), pct));
        SetText(priceUpgradeTxt, std::to_string(track.At(a + 1).coinsUpgrade));
    }
    // Entry 0 is the starting state and gets no pip: five entries give four pips, and level 2
    // lights two of them.
    Pips(View.get(), len - 1, a, upColor, nonColor);
}

void CarInfomationView::ShowInfomation(int id) {
    // Stored before the lookup, as Upgrade acts on this ID. For an unknown id the panel keeps its
    // previous contents.
    ID = id;
    const auto* info = Vehicle(id);
    if (!info) return;
    if (bgVehicle) bgVehicle->sprite = info->SpriteVehicle;
    SetText(nameVehicleTxt, info->vehicles);
    // The stage text compares the sum of the three track levels with the vehicle's Stage(): levels
    // 2, 1 and 3 give 6.
    const int level = GameDefault::GetLevelHpVehicle(id) + GameDefault::GetLevelBonusVehicle(id) +
                      GameDefault::GetLevelSpeedVehicle(id);
    SetKey(stateTxt, "garage.stage", {std::to_string(level), std::to_string(info->Stage())});
    if (healthView) healthView->SetInfore(UpVehicleType::Health, info->health, id);
    if (bonusView) bonusView->SetInfore(UpVehicleType::Bonus, info->Bonus, id);
    if (maxSpeedView) maxSpeedView->SetInfore(UpVehicleType::Speed, info->maxSpeed, id);
}

void CarInfomationView::OnEnable() {
    // The connections are collected in clicks_ and dropped in OnDisable, so each enabling starts
    // from a fresh set.
    const auto wire = [this](CarItemInforemationView* view, void (CarInfomationView::*listener)()) {
        if (view && view->btnUpgrade)
            clicks_.push_back(view->btnUpgrade->onClick.Add(this, listener));
    };
    wire(healthView.get(), &CarInfomationView::ListenerUpgradeHealth);
    wire(bonusView.get(), &CarInfomationView::ListenerUpgradeBonus);
    wire(maxSpeedView.get(), &CarInfomationView::ListenerUpgradeSpeed);
}

void CarInfomationView::OnDisable() {
    clicks_.clear();
}

void CarInfomationView::Upgrade(UpVehicleType type) {
    SoundManager::PlayButonClick();
    const auto* info = Vehicle(ID);
    // Ownership is tested again here and not left to the hidden button; a vehicle that is not open
    // just gets its panel redrawn.
    if (!info || GameDefault::GetVehicleOpen(ID) != 1) {
        ShowInfomation(ID);
        return;
    }
    const auto& track = info->Track(type);
    const int level = TrackLevel(type, ID);
    // The next entry must exist before its price is read. At level 3 of a track with four entries,
    // 4 < 4 fails and nothing is charged.
    if (level + 1 < static_cast<int>(track.upgrades.size())) {
        const int price = track.upgrades[level + 1].coinsUpgrade;
        // Having exactly the price is enough. All conditions are settled by this point, so the
        // payment and the level change below happen together.
        if (GameDefault::Coins() >= price) {
            GameDefault::Coins(GameDefault::Coins() - price);
            const char* spent = "";
            switch (type) {
                case UpVehicleType::Health:
                    GameDefault::SetLevelHpVehicle(ID);  // raises onHpLevelChanged
                    spent = "UpgradeHpCar";
                    break;
                case UpVehicleType::Bonus:
                    GameDefault::SetLevelBonusVehicle(ID);
                    spent = "UpgradeBonusCar";
                    break;
                case UpVehicleType::Speed:
                    GameDefault::SetLevelSpeedVehicle(ID);
                    spent = "UpgradeSpeedCar";
                    break;
            }
            FireBaseLog::LogUpgradeCar(ID, type);
            // The prefix chosen in the switch is joined to the id, for example "UpgradeHpCar3" for
            // vehicle 3.
            FireBaseLog::LogSpendMoney(spent + std::to_string(ID), price);
        }
    }
    // Redraws whether or not anything was bought, so the next level and price match what is
    // stored.
    ShowInfomation(ID);
}

// ---- crusher information ----

void CrusherInfomationView::ShowInfomation(int id) {
    ID = id;
    const auto* c = Crusher(id);
    if (!c) return;
    const int level = GameDefault::GetCrusherUp(id);
    const int len = static_cast<int>(c->upgradeInfores.size());
    // Gives a default entry for an index outside the list, so the texts below can ask for a level
    // without their own range test.
    auto entry = [&](int k) { return k >= 0 && k < len ? c->upgradeInfores[k] : UpgradeInfore{}; };
    if (bgCrusher) bgCrusher->sprite = c->sprite;
    SetKey(nameCrusherTxt, "garage.crusher_name", {std::to_string(id)});
    SetKey(stateTxt, "garage.state", {std::to_string(level), std::to_string(len)});
    SetText(defaltBonusTxt, std::to_string(RoundHalfEven(entry(level).bonus)) + "%");
    // Both start hidden, so what an earlier crusher left visible does not carry over to this one.
    SetShown(btnBonusUpgrade, false);
    SetShown(lockBonus, false);
    if (level < len - 1) {
        SetText(bonusUpgradeTxt,
                fmt::format("+{}%", RoundHalfEven(entry(level + 1).bonus - entry(level).bonus)));
        SetShown(btnBonusUpgrade, true);
        SetText(priceBonusUpgradeTxt, std::to_string(entry(level + 1).coinsUpgrade));
    } else {
        SetKey(bonusUpgradeTxt, "garage.max");
    }
    // Comes after the upgrade block on purpose: a locked crusher still shows its next bonus, but
    // loses the button that the block may have shown.
    if (GameDefault::GetCrusherOpen(id) != 1) {
        SetShown(lockBonus, true);
        SetShown(btnBonusUpgrade, false);
    }
    // Last, so the question marks replace the figures written above for a crusher that cannot be
    // obtained yet.
    if (c->buyType == BuyType::None) {
        SetText(defaltBonusTxt, "?%");
        SetText(bonusUpgradeTxt, "?%");
    }
    Pips(bonusView.get(), len, level, upColor, nonColor);
}

void CrusherInfomationView::OnEnable() {
    if (btnBonusUpgrade)
        upgradeClick_ = btnBonusUpgrade->onClick.Add(this, &CrusherInfomationView::ListenerUpgrade);
}

void CrusherInfomationView::OnDisable() {
    upgradeClick_.Disconnect();
}

void CrusherInfomationView::ListenerUpgrade() {
    SoundManager::PlayButonClick();
    const auto* c = Crusher(ID);
    const int level = GameDefault::GetCrusherUp(ID);
    // The same conditions as for vehicles: the crusher exists, is open and has a next entry. The
    // price is again that of the entry being bought.
    if (c && GameDefault::GetCrusherOpen(ID) == 1 &&
        level + 1 < static_cast<int>(c->upgradeInfores.size())) {
        const int price = c->upgradeInfores[level + 1].coinsUpgrade;
        if (GameDefault::Coins() >= price) {
            GameDefault::Coins(GameDefault::Coins() - price);
            GameDefault::SetCrusherUp(ID);
            FireBaseLog::LogUpgradeCrusher(ID);
            FireBaseLog::LogSpendMoney("UpgradeUpgradeShredder" + std::to_string(ID), price);
        }
    }
    ShowInfomation(ID);
    // Runs on every tap, including those that bought nothing.
    if (auto* m = MainMenu::Intances.get()) m->SpawnCrusher();
}

// ---- list buttons ----

void CarSelectButton::InitButton(int n) {
    // Set first, because CheckUnlock reads it.
    IdVehicle = n;
    if (const auto* info = Vehicle(n); info && image) image->sprite = info->SpriteVehicle;
    CheckUnlock();
    const float s = n == GameDefault::SelectVehicle() ? 1.1f : 1.0f;
    transform().localScale({s, s, s});
    // InitButton runs when the list is built and again whenever the panel is enabled; this test
    // keeps a later run from adding a second listener.
    if (!click_) {
        if (auto* b = GetComponent<Button>())
            click_ = b->onClick.Add(this, &CarSelectButton::OnClick);
    }
}

void CarSelectButton::CheckUnlock() {
    SetShown(objLock, GameDefault::GetVehicleOpen(IdVehicle) != 1);
}

void CarSelectButton::OnClick() {
    SoundManager::PlayButonClick();
    ResetSiblingScales(transform());
    // The order matters: CheckVehicleInfore takes the item to describe from MainMenu's preview
    // index, so the tap has to reach MainMenu first.
    if (auto* m = MainMenu::Intances.get()) m->SelectCustomVehicle(IdVehicle);
    if (auto* g = UIMenuControler::Instance.get()) g->CheckVehicleInfore();
}

void CrusherSelectButton::InitButton(int id) {
    IdCrusher = id;
    if (const auto* c = Crusher(id); c && image) image->sprite = c->sprite;
    CheckUnlock();
    const float s = id == GameDefault::SelectionCrusher() ? 1.1f : 1.0f;
    transform().localScale({s, s, s});
    // As with the vehicle buttons, repeated runs keep the first connection.
    if (!click_) {
        if (auto* b = GetComponent<Button>())
            click_ = b->onClick.Add(this, &CrusherSelectButton::OnClick);
    }
}

void CrusherSelectButton::CheckUnlock() {
    SetShown(objLock, GameDefault::GetCrusherOpen(IdCrusher) != 1);
}

void CrusherSelectButton::OnClick() {
    SoundManager::PlayButonClick();
    ResetSiblingScales(transform());
    // MainMenu comes first here too, since CheckCrusherInfore reads its preview index.
    if (auto* m = MainMenu::Intances.get()) m->SelectCustomCrusher(IdCrusher);
    if (auto* g = UIMenuControler::Instance.get()) g->CheckCrusherInfore();
}

// ---- list scrolling ----

void CarSelectScroll::OnEnable() {
    if (auto* s = scroll.get())
        scrolled_ = s->onValueChanged.Add(this, &CarSelectScroll::OnScrollChanged);
}

void CarSelectScroll::OnDisable() {
    scrolled_.Disconnect();
}

void CarSelectScroll::OnScroll() {
    // Both markers and the content are needed, as the children are judged by where they stand
    // relative to pos1 and pos2.
    if (!scroll || !scroll->content || !pos1 || !pos2) return;
    const float x1 = pos1->transform().position().x;
    const float x2 = pos2->transform().position().x;
    // Without a MainMenu, the first child counts as the previewed one.
    const int preview = MainMenu::Intances ? MainMenu::Intances->previewVehicleIndex : 0;
    auto& kids = scroll->content->transform().children();
    for (size_t k = 0; k < kids.size(); ++k) {
        const float x = kids[k]->position().x;
        float s;
        if (x < x1) {
            s = x - 500 != 0 ? x2 / (x - 500) : 1.0f;
        } else if (x > x2) {
            s = x2 != 0 ? (x + 500) / x2 : 1.0f;
        } else {
            s = static_cast<int>(k) == preview ? 1.1f : 1.0f;
        }
        Tweens::DOScale(*kids[k], s, 0.5f).SetTarget(&kids[k]->gameObject());
    }
}

void ScrollCarCheck::OnEnable() {
    // With no MainMenu to ask, the placing is put off by half a second and then uses the stored
    // selection instead of the preview.
    if (MainMenu::Intances) {
        Place(MainMenu::Intances->previewVehicleIndex);
    } else {
        StartRoutine(Later());
    }
}

Routine ScrollCarCheck::Later() {
    co_await Seconds(0.5);
    Place(GameDefault::SelectVehicle());
}

void ScrollCarCheck::Place(int index) {
    if (contentCarSelect && carScroll && carScroll->pos1) {
        auto& t = contentCarSelect->transform();
        // The target moves left by one marker distance per item: with pos1 at x = 120 and index 3,
        // it is 50 - 360 = -310.
        const float x = 50 - carScroll->pos1->transform().position().x * static_cast<float>(index);
        // Through the scroll view, which keeps the list within its bounds.
        auto* rect = contentCarSelect->GetComponent<RectTransform>();
        if (auto* scroll = carScroll->scroll.get(); scroll && rect && scroll->content == rect) {
            Vector2 offset = rect->anchoredPosition;
            // The offset changes by the distance still to go: for a target of -310 and a current x
            // of 50, -360 is added.
            offset.x += x - t.position().x;
            scroll->SetContentOffset(offset);
        } else {
            // When the content does not belong to the scroll view, it is moved directly and just
            // its x changes.
            Vector3 p = t.position();
            p.x = x;
            t.position(p);
        }
    }
    // Runs after the move, because the item scales depend on the new positions.
    if (carScroll) carScroll->OnScroll();
}

// ---- the garage panel ----

void UIMenuControler::Awake() {
    Instance.Replace(this);
}

void UIMenuControler::Start() {
    Instance.Replace(this);
    auto* g = GarvoData::Instances.get();
    // Without catalogue data no lists are built, and built_ stays as it was.
    if (!g) return;
    if (carSelect && contentCarSelect) {
        for (int n = 0; n < g->VehicleCount(); ++n) {
            auto* go = Instantiate(carSelect, contentCarSelect->transform().position(),
                                   Quaternion::identity(), &contentCarSelect->transform());
            go->name = "Vehicle" + std::to_string(n);
            auto* b = go->GetComponent<CarSelectButton>();
            // The template may come without the script, so it is added when missing.
            if (!b) b = go->AddComponent<CarSelectButton>();
            // The loop index is both the catalogue id and the position in listCar. OnEnable relies
            // on that when it initialises the buttons again by position, so nothing may be skipped
            // or reordered here.
            b->InitButton(n);
            listCar.emplace_back(b);
        }
    }
    if (cursherSelect && contentCrusherSelect) {
        for (int n = 0; n < g->CrusherCount(); ++n) {
            auto* go = Instantiate(cursherSelect, contentCrusherSelect->transform().position(),
                                   Quaternion::identity(), &contentCrusherSelect->transform());
            go->name = "Crusher" + std::to_string(n);
            auto* b = go->GetComponent<CrusherSelectButton>();
            if (!b) b = go->AddComponent<CrusherSelectButton>();
            b->InitButton(n);
            listCrusher.emplace_back(b);
        }
    }
    // Tells OnEnable that the lists exist and that it may refresh the purchase buttons itself. The
    // first refresh is done at the end of this method.
    built_ = true;
    if (carInfomation) carInfomation->ShowInfomation(GameDefault::SelectVehicle());
    if (crusherInfomation) crusherInfomation->ShowInfomation(GameDefault::SelectionCrusher());
    if (crusherMode_) {
        CheckCrusherInfore();
    } else {
        CheckVehicleInfore();
    }
}

// The panel to switch is two levels above the list content; null is returned when either level is
// missing.
GameObject* UIMenuControler::ListPanel(const Ref<GameObject>& content) {
    if (!content) return nullptr;
    auto* p = content->transform().parent();
    auto* gp = p ? p->parent() : nullptr;
    return gp ? &gp->gameObject() : nullptr;
}

void UIMenuControler::ShowModePanels(bool crusher) {
    // The flag and the panels change together here, so the shared buttons act on the list that is
    // visible.
    crusherMode_ = crusher;
    if (auto* p = ListPanel(contentCarSelect)) p->SetActive(!crusher);
    if (auto* p = ListPanel(contentCrusherSelect)) p->SetActive(crusher);
    SetShown(carInfomation, !crusher);
    SetShown(crusherInfomation, crusher);
    SetShown(btnBackCrusher, crusher);
}

void UIMenuControler::OnEnable() {
    Instance.Replace(this);
    MenuServices::Get().ShowBanner();
    coinChanged_ = GameDefault::OnCoinChanged.Add(this, &UIMenuControler::OnCoinChanged);
    if (btnPlay) clicks_.push_back(btnPlay->onClick.Add(this, &UIMenuControler::ListenerPlay));
    if (btnBackCrusher)
        clicks_.push_back(btnBackCrusher->onClick.Add(this, &UIMenuControler::ListenerBackCrusher));
    if (btnBuy) clicks_.push_back(btnBuy->onClick.Add(this, &UIMenuControler::ListenerBuy));
    if (btnAds) clicks_.push_back(btnAds->onClick.Add(this, &UIMenuControler::ListenerAds));
    // Initialising again brings locks and the enlarged selection up to date with changes made
    // while the panel was closed. Before the lists are built these loops have nothing to do.
    for (size_t i = 0; i < listCar.size(); ++i)
        if (listCar[i]) listCar[i]->InitButton(static_cast<int>(i));
    for (size_t i = 0; i < listCrusher.size(); ++i)
        if (listCrusher[i]) listCrusher[i]->InitButton(static_cast<int>(i));
    if (auto* m = MainMenu::Intances.get()) {
        // Clears the stage before the model for the chosen half is spawned.
        m->HideAllVehicleCrusher();
        if (isBackSelect) {
            m->SpawnCrusher();
        } else {
            m->SpawnVehicle();
        }
    }
    ShowModePanels(isBackSelect);
    if (carInfomation) carInfomation->ShowInfomation(GameDefault::SelectVehicle());
    if (crusherInfomation) crusherInfomation->ShowInfomation(GameDefault::SelectionCrusher());
    // A request to open in crusher mode holds for one opening. It is cleared after its last use
    // above, so the next opening starts with vehicles.
    isBackSelect = false;
    if (built_) {
        if (crusherMode_) {
            CheckCrusherInfore();
        } else {
            CheckVehicleInfore();
        }
    }
}

void UIMenuControler::OnDisable() {
    coinChanged_.Disconnect();
    clicks_.clear();
}

void UIMenuControler::ListenerPlay() {
    SoundManager::PlayButonClick();
    // Play works in two steps: from the vehicle list it leads to the crushers, and from there to
    // the level selection.
    if (crusherMode_) {
        if (auto* self = GetComponent<UIAnim>()) self->Hide();
        if (auto* ui = UIInstance::instance.get(); ui && ui->selectLevelUI) {
            // The level list's own Show() is preferred; the general one of the screen is used when
            // that component is absent.
            if (auto* list = ui->selectLevelUI->GetComponent<LevelSelectionController>()) {
                list->Show();
            } else {
                ui->selectLevelUI->Show();
            }
        }
    } else {
        SwitchToCrusherMode();
    }
}

void UIMenuControler::SwitchToCrusherMode() {
    SoundManager::PlayButonClick();
    // MainMenu shows the crusher before CheckCrusherInfore asks it for the preview index.
    if (auto* m = MainMenu::Intances.get()) {
        m->HideAllVehicleCrusher();
        m->SpawnCrusher();
    }
    ShowModePanels(true);
    CheckCrusherInfore();
}

void UIMenuControler::ListenerBackCrusher() {
    SoundManager::PlayButonClick();
    if (auto* m = MainMenu::Intances.get()) {
        m->HideAllVehicleCrusher();
        m->SpawnVehicle();
    }
    ShowModePanels(false);
    CheckVehicleInfore();
}

void UIMenuControler::ListenerBuy() {
    FireBaseLog::LogHomeClick("Buy");
    SoundManager::PlayButonClick();
    auto* m = MainMenu::Intances.get();
    if (!m) return;
    if (crusherMode_) {
        // The purchase is left to MainMenu. The check afterwards runs whatever the outcome and
        // offers Play if the item is now open.
        m->BuyCrusher();
        CheckCrusherInfore();
    } else {
        m->BuyVehicle();
        CheckVehicleInfore();
    }
}

void UIMenuControler::ListenerAds() {
    FireBaseLog::LogHomeClick("BuyVehicleAds");
    SoundManager::PlayButonClick();
    auto* m = MainMenu::Intances.get();
    if (!m) return;
    // The video can outlast this panel, so the callbacks hold a Ref and test it before redrawing.
    // The unlock itself does not depend on the panel.
    Ref<UIMenuControler> self(this);
    if (crusherMode_) {
        // A crusher offered for a video is unlocked by that video.
        const int c = m->previewCrusherIndex;
        // The index is copied at the tap, so the reward goes to the crusher that was offered even
        // if the preview changes during the video.
        MenuServices::Get().ShowVideoReward(
            [self, c](bool success) {
                if (!success) return;
                GameDefault::SetCrusherOpen(c);
                if (self) self->CheckCrusherInfore();
            },
            "VideoBuyCrusher" + std::to_string(c), "default");
        return;
    }
    const int n = m->previewVehicleIndex;
    MenuServices::Get().ShowVideoReward(
        [self, n](bool success) {
            // A video that did not succeed leaves ownership and the panel as they were.
            if (!success) return;
            // Opened first, since CheckVehicleInfore reads the ownership to decide between Play
            // and the purchase buttons.
            GameDefault::SetVehicleOpen(n);
            if (auto* menu = MainMenu::Intances.get()) menu->SelectVehicle();
            if (self) self->CheckVehicleInfore();
        },
        "VideoBuyVehicle" + std::to_string(n), "default");
}

int UIMenuControler::PreviewPrice() const {
    // The price is 0 when there is no menu or no catalogue entry for the previewed item.
    auto* m = MainMenu::Intances.get();
    if (!m) return 0;
    if (crusherMode_) {
        const auto* c = Crusher(m->previewCrusherIndex);
        return c ? c->price : 0;
    }
    const auto* v = Vehicle(m->previewVehicleIndex);
    return v ? v->price : 0;
}

void UIMenuControler::OnCoinChanged(int) {
    // Reads the balance again instead of using the event's argument. With 500 coins, a price of
    // 500 enables the button and 501 disables it.
    if (btnBuy) btnBuy->interactable = GameDefault::Coins() >= PreviewPrice();
}

void UIMenuControler::CheckVehicleInfore() {
    auto* m = MainMenu::Intances.get();
    for (auto& b : listCar)
        if (b) b->CheckUnlock();
    // The previewed vehicle takes precedence; the stored selection stands in when there is no
    // MainMenu.
    const int n = m ? m->previewVehicleIndex : GameDefault::SelectVehicle();
    if (carInfomation) carInfomation->ShowInfomation(n);
    SetKey(comingsoonText, "garage.coming_soon");
    // Everything is hidden first, so the branches below just have to show what applies.
    SetShown(btnPlay, false);
    SetShown(btnBuy, false);
    SetShown(btnAds, false);
    SetShown(comimgsoon, false);
    if (GameDefault::GetVehicleOpen(n) == 1) {
        // Browsing to an open vehicle also selects it, so Play needs no separate confirmation.
        if (m) m->SelectVehicle();
        SetShown(btnPlay, true);
        return;
    }
    const auto* info = Vehicle(n);
    if (!info) return;
    switch (info->buyType) {
        case BuyType::None:
            SetShown(comimgsoon, true);
            break;
        case BuyType::Ads:
            SetShown(btnAds, true);
            break;
        case BuyType::Coins:
            SetShown(btnBuy, true);
            SetText(priceTxt, std::to_string(info->price));
            if (btnBuy) btnBuy->interactable = GameDefault::Coins() >= info->price;
            break;
        case BuyType::Gift:
            SetShown(comimgsoon, true);
            // A gift vehicle cannot be bought here. The hint names the gift until
            // RewardVehicleComplete() is 1 and then falls back to the general text.
            SetKey(comingsoonText, GameDefault::RewardVehicleComplete() != 1
                                       ? "garage.gift_level_1"
                                       : "garage.coming_soon");
            break;
        // A free vehicle that is not open gets no button and no hint.
        case BuyType::Free:
            break;
    }
}

void UIMenuControler::CheckCrusherInfore() {
    auto* m = MainMenu::Intances.get();
    for (auto& b : listCrusher)
        if (b) b->CheckUnlock();
    const int n = m ? m->previewCrusherIndex : GameDefault::SelectionCrusher();
    if (crusherInfomation) crusherInfomation->ShowInfomation(n);
    SetShown(btnBuy, false);
    SetShown(btnAds, false);
    SetShown(comimgsoon, false);
    if (GameDefault::GetCrusherOpen(n) == 1) {
        // As with vehicles, an open crusher becomes the selected one as soon as it is previewed.
        if (m) m->SelectCrusher();
        SetShown(btnPlay, true);
        return;
    }
    SetShown(btnPlay, false);
    SetKey(comingsoonText, "garage.coming_soon");
    const auto* c = Crusher(n);
    if (!c) return;
    switch (c->buyType) {
        case BuyType::None:
        case BuyType::Gift:
            SetShown(comimgsoon, true);
            break;
        case BuyType::Ads:
            SetShown(btnAds, true);
            break;
        case BuyType::Coins: {
            const auto* prev = Crusher(n - 1);
            // Crushers are sold in order: number 3 can be bought once the upgrade level of number
            // 2 has reached its MaxLevel(). The first has no predecessor, and testing n == 0 first
            // keeps index -1 out of the level lookup.
            if (n == 0 || (prev && GameDefault::GetCrusherUp(n - 1) >= prev->MaxLevel())) {
                SetShown(btnBuy, true);
                SetText(priceTxt, std::to_string(c->price));
                if (btnBuy) btnBuy->interactable = GameDefault::Coins() >= c->price;
            } else {
                // The hint replaces the general text set above and tells the player to finish
                // upgrading the previous crusher.
                SetShown(comimgsoon, true);
                SetKey(comingsoonText, "garage.upgrade_max_previous");
            }
            break;
        }
        case BuyType::Free:
            break;
    }
}

}  // namespace wy
