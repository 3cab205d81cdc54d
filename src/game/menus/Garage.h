/*
 * Declares the components of a panel where vehicles and crushers are browsed, previewed, upgraded
 * and bought. UIMenuControler holds the mode flag, plus one button list and one information view
 * for each kind of item. Each list button carries the id of its own item, and ShowInfomation takes
 * the id of the item to display. A vehicle's three upgrade tracks are drawn by three instances of
 * one small view, while a crusher's single bonus track is laid out directly in its view.
 * Components that listen to events keep the Connection as a member, so the listener can be dropped
 * later.
 */
#pragma once
// The garage panel: vehicle mode (list, information with three upgrade tracks, preview) and
// crusher mode (list, information, preview), with one action row for both.

#include <string>
#include <vector>

#include "core/Catalogues.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class CarSelectButton;
class CrusherSelectButton;
class CarInfomationView;
class CrusherInfomationView;

// Rounds halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
int RoundHalfEven(float v);

// Draws a single upgrade track. CarInfomationView holds three of these, so SetInfore is told which
// track and which vehicle it is drawing instead of assuming either.
class CarItemInforemationView : public Component {
  public:
    Ref<GameObject> View;  // children are the level pips
    Ref<Text> defaltTxt;
    Ref<Text> upgradeTxt;
    Ref<Text> priceUpgradeTxt;
    Ref<Button> btnUpgrade;
    Ref<GameObject> lockObj;
    // CrusherInfomationView repeats this grey and amber pair with the same values; change both
    // places to keep the two panels alike.
    Color nonColor{0.35f, 0.35f, 0.4f, 1};
    Color upColor{1.0f, 0.78f, 0.1f, 1};
    void SetInfore(UpVehicleType type, const VehicleItemInfor& track, int id);
};

class CarInfomationView : public Component {
  public:
    Ref<Image> bgVehicle;
    Ref<Text> nameVehicleTxt;
    Ref<Text> stateTxt;
    Ref<CarItemInforemationView> healthView;
    Ref<CarItemInforemationView> bonusView;
    Ref<CarItemInforemationView> maxSpeedView;
    int ID = 0;
    void ShowInfomation(int id);
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Upgrade(UpVehicleType type);
    // Click handlers are bound as member functions with no room for an extra argument, so each
    // track gets a thin wrapper that supplies its type to the shared Upgrade.
    void ListenerUpgradeHealth() { Upgrade(UpVehicleType::Health); }
    void ListenerUpgradeBonus() { Upgrade(UpVehicleType::Bonus); }
    void ListenerUpgradeSpeed() { Upgrade(UpVehicleType::Speed); }
    std::vector<Connection> clicks_;
};

class CrusherInfomationView : public Component {
  public:
    Ref<Image> bgCrusher;
    Ref<Text> nameCrusherTxt;
    Ref<Text> stateTxt;
    Color nonColor{0.35f, 0.35f, 0.4f, 1};
    Color upColor{1.0f, 0.78f, 0.1f, 1};
    Ref<GameObject> bonusView;
    Ref<Text> defaltBonusTxt;
    Ref<Text> bonusUpgradeTxt;
    Ref<Text> priceBonusUpgradeTxt;
    Ref<Button> btnBonusUpgrade;
    Ref<GameObject> lockBonus;
    int ID = 0;
    void ShowInfomation(int id);
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ListenerUpgrade();
    Connection upgradeClick_;
};

class CarSelectButton : public Component {
  public:
    int IdVehicle = 0;
    Ref<Image> image;
    Ref<GameObject> objLock;
    void InitButton(int n);
    void CheckUnlock();

  private:
    void OnClick();
    Connection click_;
};

class CrusherSelectButton : public Component {
  public:
    int IdCrusher = 0;
    Ref<Image> image;
    Ref<GameObject> objLock;
    void InitButton(int id);
    void CheckUnlock();

  private:
    void OnClick();
    Connection click_;
};

// Scales the vehicle list's buttons by where they sit between two markers.
class CarSelectScroll : public Component {
  public:
    Ref<ScrollRect> scroll;
    Ref<GameObject> pos1;
    Ref<GameObject> pos2;
    void OnScroll();
    void OnEnable() override;
    void OnDisable() override;

  private:
    // Adapter for the scroll event: it drops the Vector2 so that OnScroll, which needs no
    // argument, can also be called directly without an event.
    void OnScrollChanged(Vector2) { OnScroll(); }
    Connection scrolled_;
};

// Brings the previewed vehicle's button into view when the list shows.
class ScrollCarCheck : public Component {
  public:
    Ref<GameObject> contentCarSelect;
    Ref<CarSelectScroll> carScroll;
    void OnEnable() override;

  private:
    Routine Later();
    void Place(int index);
};

class UIMenuControler : public Component {
  public:
    // Reached from other screens through get(), whose result must be tested for null, as the level
    // list does before touching it.
    static inline LiveInstance<UIMenuControler> Instance;
    // Set from outside: the level list's back button raises it before hiding itself and showing
    // the main menu.
    bool isBackSelect = false;
    Ref<Button> btnBuy;
    Ref<Text> priceTxt;
    Ref<Button> btnPlay;
    Ref<Button> btnAds;
    Ref<Button> btnBackCrusher;
    Ref<GameObject> comimgsoon;
    Ref<Text> comingsoonText;
    Prefab carSelect;
    Ref<GameObject> contentCarSelect;
    std::vector<Ref<CarSelectButton>> listCar;
    Ref<CarInfomationView> carInfomation;
    Prefab cursherSelect;
    Ref<GameObject> contentCrusherSelect;
    std::vector<Ref<CrusherSelectButton>> listCrusher;
    Ref<CrusherInfomationView> crusherInfomation;

    void CheckVehicleInfore();
    void CheckCrusherInfore();
    // Read-only on purpose of access: the flag is private, so outside code can ask for the mode
    // but cannot flip it without the panels.
    bool crusherMode() const { return crusherMode_; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The price of the item previewed in the current mode.
    int PreviewPrice() const;

  private:
    void ListenerPlay();
    void ListenerBackCrusher();
    void ListenerBuy();
    void ListenerAds();
    void OnCoinChanged(int coins);
    void SwitchToCrusherMode();
    void ShowModePanels(bool crusher);
    // Static because it works from the content object alone and needs no controller state.
    static GameObject* ListPanel(const Ref<GameObject>& content);
    bool crusherMode_ = false;
    bool built_ = false;
    Connection coinChanged_;
    std::vector<Connection> clicks_;
};

}  // namespace wy
