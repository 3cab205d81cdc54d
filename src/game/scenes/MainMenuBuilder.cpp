/*
 * Builds the main menu scene in code, along with the interface that is shared between scenes, from
 * screen layouts loaded by name. Each screen is instantiated, its elements are looked up by path
 * into a small view struct, and a build function then adds the behaviour components and hands them
 * those elements. BuildMainMenu runs first the persistent part, then the garage, level list,
 * settings and debug panel, and last connects the pieces that need several screens at once, such
 * as the arrows, the sound and music toggles and the quality controls. The same view structs serve
 * CheckMenuScreenAssets, which binds them without building a menu, so a path changed in a Bind is
 * checked too. The Find functions at the end look up the finished objects again for outside
 * callers.
 */
#include "game/scenes/MainMenuBuilder.h"

#include "ads/AdsBannerArea.h"
#include "ads/AdsManager.h"
#include "ads/AdsManagerUI.h"
#include "audio/AudioListenerTarget.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/GarvoData.h"
#include "debug/DebugMode.h"
#include "debug/VersionInfo.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/ResultScreens.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "platform/Audio.h"
#include "platform/Localization.h"
#include "platform/Resources.h"
#include "platform/UIAsset.h"
#include "platform/physics/VehicleCamera.h"
#include "quality/Quality.h"
#include "ui/UIAnim.h"
#include "util/ScreenUtils.h"

namespace wy {

namespace {

// Gives a screen root its animator and navigation type. Only the garage passes true for atStart,
// as it is the screen the menu opens with; the others wait for a Show.
UIAnim* AddAnim(GameObject* go, NavigationType nav, bool atStart = false) {
    auto* a = go->AddComponent<UIAnim>();
    a->navigation = nav;
    a->playAnimAtStart = atStart;
    return a;
}

// The handler lives as long as the button.
void OnClick(Button* b, std::function<void()> fn) {
    // The click sound is played before the action, so it is requested even when the action hides
    // the button or leaves the screen. The button must not be null.
    b->onClick
        .Add([fn = std::move(fn)] {
            SoundManager::PlayButonClick();
            fn();
        })
        .Detach();
}

// The tips in the current language, "tip.1" onwards.
std::vector<std::string> LoadTips() {
    std::vector<std::string> tips;
    // The English table alone decides how many tips there are, while the text comes from the
    // current language. Keys must run without a gap: with tip.1, tip.2 and tip.4 present, the loop
    // stops at 3 and returns two tips.
    for (int n = 1; Localization::Has("English", "tip." + std::to_string(n)); ++n)
        tips.push_back(Localization::Get("tip." + std::to_string(n)));
    return tips;
}

// ---- the screens' elements, by path ----

struct LoadingView {
    Image *background, *bar;
    Text* tip;
    // The braces fill the members by position, so their order must follow the declarations above.
    // The same holds for the other views that return a braced list.
    static LoadingView Bind(const UIView& v) {
        return {v.Get<Image>("Background"), v.Get<Image>("BarFrame/Bar"), v.Get<Text>("Tip")};
    }
};

// Elements of the gift offer, where index k stands for the element numbered k + 1: cards[0] is
// "Card1", its picture is "Card1/Car" and its video button is "Videos/Video1".
struct RewardView {
    Button* cards[3];
    Image* cars[3];
    Button* videos[3];
    GameObject *videoRow, *claimedRow, *confetti[3];
    Button* close;
    static RewardView Bind(const UIView& v) {
        RewardView r{};
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k + 1);
            r.cards[k] = v.Get<Button>("Card" + n);
            r.cars[k] = v.Get<Image>("Card" + n + "/Car");
            r.videos[k] = v.Get<Button>("Videos/Video" + n);
            r.confetti[k] = v.Object("Confetti" + n);
            // The result is dropped on purpose: no component needs this text, but looking it up
            // makes the asset check cover it.
            v.Get<Text>("Claimed/Claimed" + n);
        }
        r.videoRow = v.Object("Videos");
        r.claimedRow = v.Object("Claimed");
        r.close = v.Get<Button>("Close");
        return r;
    }
};

// One upgrade row, used for the three vehicle tracks and the crusher bonus. Paths are relative to
// the row, so the view passed in must already be narrowed with Sub.
struct TrackRowView {
    GameObject *pips, *lock;
    Text *value, *gain, *price;
    Button* upgrade;
    // "Price" sits inside the upgrade button, hence its longer path. Value, gain and price share a
    // type, so swapping two of them would compile and show the wrong text.
    static TrackRowView Bind(const UIView& v) {
        return {v.Object("Pips"),
                v.Object("Lock"),
                v.Get<Text>("Value"),
                v.Get<Text>("Gain"),
                v.Get<Text>("Upgrade/Price"),
                v.Get<Button>("Upgrade")};
    }
};

// Holds the elements of both garage modes, since vehicles and crushers live in one asset and share
// the action row.
struct GarageView {
    Button *play, *buy, *video, *backCrusher, *settings, *previous, *next, *rate, *moreGames;
    Text *price, *comingSoonText;
    GameObject* comingSoon;
    UIView coins;
    // Vehicle mode.
    ScrollRect* vehicleScroll;
    GameObject *vehicleContent, *marker1, *marker2;
    Image* vehiclePicture;
    Text *vehicleName, *vehicleStage;
    TrackRowView health, bonus, speed;
    // Crusher mode.
    ScrollRect* crusherScroll;
    GameObject* crusherContent;
    Image* crusherPicture;
    Text *crusherName, *crusherState;
    TrackRowView crusherBonus;

    // Long runs of entries have the same type, so the compiler will not notice one out of place. A
    // new member must be added at the same position in the declarations and in this list.
    static GarageView Bind(const UIView& v) {
        return {v.Get<Button>("Actions/Play"),
                v.Get<Button>("Actions/Buy"),
                v.Get<Button>("Actions/Video"),
                v.Get<Button>("BackToVehicles"),
                v.Get<Button>("Settings"),
                v.Get<Button>("Previous"),
                v.Get<Button>("Next"),
                v.Get<Button>("Rate"),
                v.Get<Button>("MoreGames"),
                v.Get<Text>("Actions/Buy/Price"),
                v.Get<Text>("Actions/ComingSoon/Text"),
                v.Object("Actions/ComingSoon"),
                v.Sub("TopBar/CoinBalance"),
                v.Get<ScrollRect>("VehicleList"),
                v.Object("VehicleList/Viewport/Content"),
                v.Object("VehicleList/Marker1"),
                v.Object("VehicleList/Marker2"),
                v.Get<Image>("VehicleInfo/Picture"),
                v.Get<Text>("VehicleInfo/Name"),
                v.Get<Text>("VehicleInfo/Stage"),
                TrackRowView::Bind(v.Sub("VehicleInfo/Health")),
                TrackRowView::Bind(v.Sub("VehicleInfo/Bonus")),
                TrackRowView::Bind(v.Sub("VehicleInfo/MaxSpeed")),
                v.Get<ScrollRect>("CrusherList"),
                v.Object("CrusherList/Viewport/Content"),
                v.Get<Image>("CrusherInfo/Picture"),
                v.Get<Text>("CrusherInfo/Name"),
                v.Get<Text>("CrusherInfo/State"),
                TrackRowView::Bind(v.Sub("CrusherInfo/Bonus"))};
    }
};

// Shared by the vehicle and crusher list entries, whose two templates must therefore offer the
// same element paths.
struct SelectButtonView {
    Image* picture;
    GameObject* lock;
    static SelectButtonView Bind(const UIView& v) {
        // Looked up for the check only; the view does not keep it, because the button component
        // added by the template is given just the picture and the lock.
        v.Get<Button>("");
        return {v.Get<Image>("Picture"), v.Object("Lock")};
    }
};

struct LevelButtonView {
    Image *background, *icon;
    Text* text;
    GameObject* lock;
    static LevelButtonView Bind(const UIView& v) {
        v.Get<Button>("");
        return {v.Get<Image>(""), v.Get<Image>("Icon"), v.Get<Text>("Text"), v.Object("Lock")};
    }
};

struct LevelListView {
    GameObject* levels;
    Button* back;
    static LevelListView Bind(const UIView& v) {
        // The panel is kept as a plain object below, so this lookup is what demands that it also
        // carries a layout group.
        v.Get<LayoutGroup>("Levels");
        return {v.Object("Levels"), v.Get<Button>("Back")};
    }
};

struct SettingsView {
    Toggle *sound, *music;
    Button *language, *close, *version;
    Text* versionText;
    Text* qualityStatus;
    Button *qualityPrev, *qualityNext, *qualityReset;
    static SettingsView Bind(const UIView& v) {
        return {v.Get<Toggle>("Sound"),        v.Get<Toggle>("Music"),
                v.Get<Button>("Language"),     v.Get<Button>("Close"),
                v.Get<Button>("Version"),      v.Get<Text>("Version/Text"),
                v.Get<Text>("Quality/Status"), v.Get<Button>("Quality/Prev"),
                v.Get<Button>("Quality/Next"), v.Get<Button>("Quality/Reset")};
    }
};

// The three arrays run in parallel: index k means the same language in choices, ticks and kOrder.
// BuildSettings relies on this when it gives each button its language.
struct LanguageView {
    Button* choices[4];
    Image* ticks[4];
    Button* close;
    static constexpr ELanguage kOrder[4] = {ELanguage::English, ELanguage::French,
                                            ELanguage::Japanese, ELanguage::Spanish};
    static LanguageView Bind(const UIView& v) {
        LanguageView l{};
        for (int k = 0; k < 4; ++k) {
            // The element name is built from the language's own name, so renaming a language or
            // its element in the asset breaks the lookup. Index 3, for example, takes the name of
            // Spanish for the choice and adds "/Tick" for its mark.
            const std::string path = "Choices/" + std::string(Name(kOrder[k]));
            l.choices[k] = v.Get<Button>(path);
            l.ticks[k] = v.Get<Image>(path + "/Tick");
        }
        l.close = v.Get<Button>("Close");
        return l;
    }
};

// ---- persistent interface ----

void BuildLoading(Transform* root) {
    auto* go = UIAssets::Instantiate("Loading", root);
    const auto view = LoadingView::Bind(UIView("Loading", *go));
    auto* anim = go->AddComponent<UIAnim>();
    anim->animationIn = AnimType::FadeIn;
    anim->animationOut = AnimType::FadeOut;
    // Both ends of the movement are the parent's position, so the screen stays in place and only
    // fades, 0.2 each way.
    anim->positionStart = anim->positionOut = MovePosition::ParentPosition;
    anim->timeAnimationIn = 0.2f;
    anim->timeAnimationOut = 0.2f;
    auto* l = go->AddComponent<UILoading>();
    // Registers the loading screen at once, so that code running before the component wakes can
    // already reach it.
    UILoading::instance.Replace(l);
    l->anim = anim;
    l->imageBackground = view.background;
    l->imageFill = view.bar;
    l->status = view.tip;
    l->sprites = {"ui/loading_0", "ui/loading_1", "ui/loading_2"};
    // The tips are read once here, in the language current at this moment; this function does not
    // refresh them on a later language change.
    l->tipTricks = LoadTips();
}

void BuildRewardOffer(Transform* root) {
    auto* go = UIAssets::Instantiate("RewardVehicle", root);
    const auto view = RewardView::Bind(UIView("RewardVehicle", *go));
    auto* anim = AddAnim(go, NavigationType::Popup);
    anim->timeAnimationIn = 0.35f;
    auto* r = go->AddComponent<UIRewardCarControler>();
    // The controller has separate numbered fields where the view has arrays. These tables of field
    // addresses let one loop fill them: k = 0 writes btnCar1, car1 and btnAds1 from the elements
    // of "Card1" and "Video1".
    Ref<Button>* cards[3] = {&r->btnCar1, &r->btnCar2, &r->btnCar3};
    Ref<Image>* cars[3] = {&r->car1, &r->car2, &r->car3};
    Ref<Button>* ads[3] = {&r->btnAds1, &r->btnAds2, &r->btnAds3};
    for (int k = 0; k < 3; ++k) {
        *cards[k] = view.cards[k];
        *cars[k] = view.cars[k];
        *ads[k] = view.videos[k];
        // A confetti burst over each card when the pick is made.
        auto* fx = view.confetti[k]->AddComponent<ParticleEffect>();
        fx->maxParticles = 90;
        fx->lifetime = 2.5f;
        fx->multicolour = true;
        fx->startColor = {1, 1, 1, 1};
        // Start and end colour differ only in alpha, so the pieces fade out over their life
        // instead of vanishing at full strength.
        fx->endColor = {1, 1, 1, 0};
        // Added in card order, so particles[k] belongs to the same card as cards[k].
        r->particles.emplace_back(fx);
    }
    r->objVideo = view.videoRow;
    r->objClaim = view.claimedRow;
    r->Hide = view.close;
    r->confetti = AudioClip::Load("Sounds/confetti");
    go->SetActive(false);  // wakes when first shown
}

}  // namespace

void EnsurePersistentUI() {
    // The registered instance marks the work as done, which makes repeated calls harmless: each
    // menu build calls this again and returns here.
    if (UIInstance::instance) return;
    Engine::BuildScope scope;
    auto* root = UIAssets::Instantiate("PersistentCanvas", nullptr);
    auto* canvas = root->GetComponent<Canvas>();
    auto* ui = root->AddComponent<UIInstance>();
    UIInstance::instance.Replace(ui);  // scene builders run before anything wakes
    auto* cam = GameObject::Create("UICamera", &root->transform())->AddComponent<Camera>();
    cam->depth = -10;  // draws the canvases only; never the scene's main camera
    cam->enabled(false);
    ui->cameraUI = cam;
    canvas->worldCamera = cam;
    BuildRewardOffer(&root->transform());
    BuildLoading(&root->transform());
    // Must come after BuildRewardOffer, which creates the child looked up here. The name has to
    // match the instantiated object, as the result of Find is used without a null test.
    ui->rewardVehicle =
        root->transform().Find("RewardVehicle")->gameObject().GetComponent<UIAnim>();

    // An existing listening point is kept, so a second one is not added beside it.
    if (!FindObjectOfType<AudioListenerTarget>(true)) {
        auto* listener = GameObject::Create("AudioListener");
        listener->AddComponent<AudioListener>();
        listener->AddComponent<AudioListenerTarget>();
    }
}

namespace {

// ---- garage ----

void WireTrackRow(CarItemInforemationView& row, const TrackRowView& v) {
    // Copies one bound row into its component. The vehicle rows go through here; the crusher's
    // single row has no such component and is wired field by field in BuildGarage.
    row.View = v.pips;
    row.defaltTxt = v.value;
    row.upgradeTxt = v.gain;
    row.priceUpgradeTxt = v.price;
    row.btnUpgrade = v.upgrade;
    row.lockObj = v.lock;
}

// Makes a prefab whose copies are built on demand by the lambda, not cloned from a finished
// object. ButtonT must have image and objLock members that accept the bound picture and lock.
template <typename ButtonT>
Prefab SelectButtonTemplate(const char* name, const char* asset) {
    // The asset name is captured as a bare pointer, so it must outlive the prefab. The callers
    // pass string literals, which do; a temporary string's c_str() would not.
    return Prefab{name, [asset](GameObject& go) {
                      UIAssets::BuildInto(go, asset);
                      const auto v = SelectButtonView::Bind(UIView(asset, go));
                      auto* b = go.AddComponent<ButtonT>();
                      b->image = v.picture;
                      b->objLock = v.lock;
                  }};
}

// What BuildMainMenu still needs after the garage is built: the animator for UIInstance and the
// buttons whose actions lie outside the garage component.
struct GarageParts {
    UIAnim* anim = nullptr;
    UIMenuControler* garage = nullptr;
    Button* settings = nullptr;
    Button* previous = nullptr;
    Button* next = nullptr;
    Button* rate = nullptr;
    Button* moreGames = nullptr;
};

// The version label; ten taps on it switch the hidden debug mode.
void VersionLabel(Button* button, Text* text) {
    auto* info = button->gameObject().AddComponent<VersionInfo>();
    info->version = text;
    info->button = button;
}

// The ad layer's test switches and requests, by their hook names.
constexpr const char* kAdTestSwitches[] = {
    AdsManager::TestForceBackupName, AdsManager::AdUseTestIdName, AdsManager::AdUseBackupName,
    AdsManager::AdUseBackupRewardInterName, AdsManager::AdUseBackupBannerInterName};
// Each hook name serves twice, as the element's name in the panel asset and as the event name
// given to AdsManagerUI, so the two must stay identical.
constexpr const char* kAdTestButtons[] = {AdsManager::TestInterstitialName,
                                          AdsManager::TestVideoRewardName};

// Does the same lookups as BuildAdsDebugPanel without adding components. A switch or button added
// to the tables above is covered by both.
void BindAdsDebugPanel(const UIView& root) {
    root.Get<Button>("Open");
    const UIView v = root.Sub("Panel");
    for (const char* hook : kAdTestSwitches) v.Get<Toggle>(hook);
    for (const char* hook : kAdTestButtons) v.Get<Button>(hook);
}

// The test panel's button is there only while the debug mode is on; it opens and closes the
// panel, which would otherwise cover the garage.
void BuildAdsDebugPanel(Transform* canvas) {
    auto* panel = UIAssets::Instantiate("AdsDebugPanel", canvas);
    const UIView root("AdsDebugPanel", *panel);
    const UIView v = root.Sub("Panel");
    // The inner panel is what the open button flips. The outer object, which also holds that
    // button, is switched separately by the debug mode below.
    Ref<GameObject> tests(root.Object("Panel"));
    OnClick(root.Get<Button>("Open"), [tests] {
        if (tests) tests->SetActive(!tests->activeSelf());
    });
    for (const char* hook : kAdTestSwitches) {
        auto* ui = v.Object(hook)->AddComponent<AdsManagerUI>();
        ui->toggle = v.Get<Toggle>(hook);
        ui->eventName = hook;
    }
    for (const char* hook : kAdTestButtons) {
        auto* ui = v.Object(hook)->AddComponent<AdsManagerUI>();
        ui->button = v.Get<Button>(hook);
        ui->eventName = hook;
    }
    // Sets the starting state directly, as the two events below are handlers for later switches
    // and the mode may already be on when the menu is built.
    panel->SetActive(DebugMode::IsOn());
    // Placed under the canvas and not under the panel: the panel is inactive while debug mode is
    // off, and the listener must still be able to switch it on then.
    auto* listener =
        GameObject::Create("DebugModeListenner", canvas)->AddComponent<DebugModeListenner>();
    // The listener's own events: the handlers go with it.
    Ref<GameObject> ref(panel);
    listener->debugIsOn
        .Add([ref] {
            if (ref) ref->SetActive(true);
        })
        .Detach();
    listener->debugIsOff
        .Add([ref] {
            if (ref) ref->SetActive(false);
        })
        .Detach();
}

GarageParts BuildGarage(Transform* canvas) {
    GarageParts parts;
    auto* go = UIAssets::Instantiate("Garage", canvas);
    const auto v = GarageView::Bind(UIView("Garage", *go));
    go->AddComponent<AdsBannerArea>();
    // The version elements are bound apart from GarageView, which is why CheckMenuScreenAssets
    // lists them separately as well.
    const UIView view("Garage", *go);
    VersionLabel(view.Get<Button>("Version"), view.Get<Text>("Version/Text"));
    parts.anim = AddAnim(go, NavigationType::Screen, true);
    auto* g = parts.garage = go->AddComponent<UIMenuControler>();
    BindCoinBalance(v.coins);
    parts.settings = v.settings;
    parts.previous = v.previous;
    parts.next = v.next;
    parts.rate = v.rate;
    parts.moreGames = v.moreGames;

    // Vehicle mode.
    auto* carList = &v.vehicleScroll->gameObject();
    auto* carScroll = carList->AddComponent<CarSelectScroll>();
    carScroll->scroll = v.vehicleScroll;
    carScroll->pos1 = v.marker1;
    carScroll->pos2 = v.marker2;
    // The check sits on the list's content object but reports to the scroll component on the list
    // itself, so carScroll has to exist before this.
    auto* check = v.vehicleContent->AddComponent<ScrollCarCheck>();
    check->contentCarSelect = v.vehicleContent;
    check->carScroll = carScroll;
    g->carSelect = SelectButtonTemplate<CarSelectButton>("CarSelect", "Templates/CarSelect");
    g->contentCarSelect = v.vehicleContent;

    // The picture's parent is the "VehicleInfo" block, so the component lands on the block as a
    // whole and not on the picture. The crusher block below is found the same way.
    auto* civ =
        v.vehiclePicture->transform().parent()->gameObject().AddComponent<CarInfomationView>();
    civ->bgVehicle = v.vehiclePicture;
    civ->nameVehicleTxt = v.vehicleName;
    civ->stateTxt = v.vehicleStage;
    // The rows and the fields that receive them are paired by index: 0 is health, 1 is bonus, 2 is
    // maximum speed. Both tables must keep the same order.
    const TrackRowView* rows[3] = {&v.health, &v.bonus, &v.speed};
    Ref<CarItemInforemationView>* views[3] = {&civ->healthView, &civ->bonusView,
                                              &civ->maxSpeedView};
    for (int k = 0; k < 3; ++k) {
        // The view holds no pointer to the row itself, so it is reached as the parent of its pips:
        // "VehicleInfo/Health/Pips" leads to "VehicleInfo/Health". Nesting the pips deeper in the
        // asset would put the component on the wrong object.
        auto* row = rows[k]
                        ->pips->transform()
                        .parent()
                        ->gameObject()
                        .AddComponent<CarItemInforemationView>();
        WireTrackRow(*row, *rows[k]);
        *views[k] = row;
    }
    g->carInfomation = civ;

    // Crusher mode.
    g->cursherSelect =
        SelectButtonTemplate<CrusherSelectButton>("CrusherSelect", "Templates/CrusherSelect");
    g->contentCrusherSelect = v.crusherContent;
    auto* crv =
        v.crusherPicture->transform().parent()->gameObject().AddComponent<CrusherInfomationView>();
    crv->bgCrusher = v.crusherPicture;
    crv->nameCrusherTxt = v.crusherName;
    crv->stateTxt = v.crusherState;
    crv->bonusView = v.crusherBonus.pips;
    crv->defaltBonusTxt = v.crusherBonus.value;
    crv->bonusUpgradeTxt = v.crusherBonus.gain;
    crv->priceBonusUpgradeTxt = v.crusherBonus.price;
    crv->btnBonusUpgrade = v.crusherBonus.upgrade;
    crv->lockBonus = v.crusherBonus.lock;
    g->crusherInfomation = crv;
    g->btnBackCrusher = v.backCrusher;

    // The action row serves both modes.
    g->btnPlay = v.play;
    g->btnBuy = v.buy;
    g->priceTxt = v.price;
    g->btnAds = v.video;
    g->comimgsoon = v.comingSoon;
    g->comingsoonText = v.comingSoonText;
    return parts;
}

// ---- level list ----

Prefab LevelButtonTemplate() {
    // Level buttons have their own template because they also carry a background, a text and a
    // choice of icons. Like the select buttons, each copy is built when the prefab is
    // instantiated.
    return Prefab{"LevelButton", [](GameObject& go) {
                      UIAssets::BuildInto(go, "Templates/LevelButton");
                      const auto v = LevelButtonView::Bind(UIView("Templates/LevelButton", go));
                      auto* b = go.AddComponent<LevelButtonController>();
                      b->bgImage = v.background;
                      b->iconImage = v.icon;
                      b->levelTxt = v.text;
                      b->iconO = v.lock;
                      b->iconLevel = {"ui/level_icon_0", "ui/level_icon_1", "ui/level_icon_2"};
                  }};
}

// Returns the screen's animator and hands the controller back through out, as the caller needs
// both. The pointer is set before the fields are filled, but the function returns only once it is
// fully wired.
UIAnim* BuildLevelList(Transform* canvas, LevelSelectionController*& out) {
    auto* go = UIAssets::Instantiate("LevelList", canvas);
    go->AddComponent<AdsBannerArea>();
    const auto v = LevelListView::Bind(UIView("LevelList", *go));
    auto* anim = AddAnim(go, NavigationType::Screen);
    // Entry and exit use the same edge, so the list leaves to the right, where it came from.
    anim->positionStart = anim->positionOut = MovePosition::RightScreenEdge;
    auto* l = out = go->AddComponent<LevelSelectionController>();
    l->UIAnim_ = anim;
    l->levelsPanel = v.levels;
    l->levelButton = LevelButtonTemplate();
    l->btnBack = v.back;
    // Done last, once everything is wired; the list stays hidden until its animator shows it.
    go->SetActive(false);
    return anim;
}

// ---- settings and language ----

struct SettingsParts {
    UISettingControler* settings = nullptr;
    UIAnim* anim = nullptr;
    PopupSelectLanguageController* language = nullptr;
    UIAnim* languageAnim = nullptr;
    Text* qualityStatus = nullptr;
    Button *qualityPrev = nullptr, *qualityNext = nullptr, *qualityReset = nullptr;
};

// Settings and language popup are built together because the settings component holds the popup's
// animator. The quality controls are only passed on, since the component that drives them is
// created in BuildMainMenu.
SettingsParts BuildSettings(Transform* canvas) {
    SettingsParts parts;
    auto* go = UIAssets::Instantiate("Settings", canvas);
    const auto v = SettingsView::Bind(UIView("Settings", *go));
    parts.anim = AddAnim(go, NavigationType::Popup);
    parts.anim->positionStart = parts.anim->positionOut = MovePosition::TopScreenEdge;
    auto* s = parts.settings = go->AddComponent<UISettingControler>();
    s->soundToggle = v.sound;
    s->musicToggle = v.music;
    s->btnLanguage = v.language;
    s->btnClose = v.close;
    VersionLabel(v.version, v.versionText);
    parts.qualityStatus = v.qualityStatus;
    parts.qualityPrev = v.qualityPrev;
    parts.qualityNext = v.qualityNext;
    parts.qualityReset = v.qualityReset;

    auto* lang = UIAssets::Instantiate("Language", canvas);
    const auto lv = LanguageView::Bind(UIView("Language", *lang));
    parts.languageAnim = AddAnim(lang, NavigationType::Popup);
    parts.languageAnim->positionStart = parts.languageAnim->positionOut =
        MovePosition::TopScreenEdge;
    auto* popup = parts.language = lang->AddComponent<PopupSelectLanguageController>();
    // Ties each choice to its language by the index shared with LanguageView::Bind. The button
    // gets the popup and the popup lists the button, so the popup component has to be made first.
    for (int k = 0; k < 4; ++k) {
        auto* sb = lv.choices[k]->gameObject().AddComponent<SelectLanguageBtn>();
        sb->language = LanguageView::kOrder[k];
        sb->btn = lv.choices[k];
        sb->popup = popup;
        sb->tickIcon = lv.ticks[k];
        popup->buttons.emplace_back(sb);
    }
    popup->btnClose = lv.close;
    s->languagePopup = parts.languageAnim;
    go->SetActive(false);
    lang->SetActive(false);
    return parts;
}

}  // namespace

// Binds the views from the asset names alone, with no instantiated object. A new screen or an
// element looked up outside a Bind must be added here by hand, or its absence shows only when the
// menu is built.
void CheckMenuScreenAssets() {
    LoadingView::Bind(UIView("Loading"));
    RewardView::Bind(UIView("RewardVehicle"));
    GarageView::Bind(UIView("Garage"));
    UIView("Garage").Get<Button>("Version");
    UIView("Garage").Get<Text>("Version/Text");
    BindAdsDebugPanel(UIView("AdsDebugPanel"));
    BindCoinBalance(UIView("Garage").Sub("TopBar/CoinBalance"));
    SelectButtonView::Bind(UIView("Templates/CarSelect"));
    SelectButtonView::Bind(UIView("Templates/CrusherSelect"));
    LevelButtonView::Bind(UIView("Templates/LevelButton"));
    LevelListView::Bind(UIView("LevelList"));
    SettingsView::Bind(UIView("Settings"));
    LanguageView::Bind(UIView("Language"));
    UIView("MenuCanvas").Get<Canvas>("");
    UIView("PersistentCanvas").Get<Canvas>("");
}

void BuildMainMenu(const Scene&) {
    // Comes first because the end of the build stores the garage and level list animators in
    // UIInstance.
    EnsurePersistentUI();
    // Also records who still has to bind the toggle: it is cleared below when a new music manager
    // takes it, so the rebinding at the end runs only for one that already existed.
    Toggle* musicToggle = nullptr;
    {
        Engine::BuildScope scope;
        auto* garvo = GarvoData::Instances.get();
        RenderSettings::Reset();
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->transform().rotation(Quaternion::Euler(55, 130, 0));
        auto* cam = GameObject::Create("MenuCamera")->AddComponent<Camera>();
        cam->transform().position({0, 2.2f, -7});
        cam->transform().LookAt(Vector3{0, 0.6f, 0});
        // Circles the vehicle on show while the garage is open.
        auto* showroom = cam->gameObject().AddComponent<ShowroomCamera>();
        // Looking below the vehicle keeps it in the upper half of a portrait screen, clear of
        // the information panel.
        showroom->pivot = {0, -1.6f, 0};
        showroom->distance = 11;
        showroom->height = 3.6f;
        auto* spawn = GameObject::Create("SpawnPosition");
        spawn->transform().rotation(Quaternion::Euler(0, 150, 0));

        auto* canvasGo = UIAssets::Instantiate("MenuCanvas", nullptr);
        auto* canvas = canvasGo->GetComponent<Canvas>();
        canvasGo->AddComponent<UIAnimManager>();
        auto* screen = canvasGo->AddComponent<ScreenUtils>();

        auto* menuGo = GameObject::Create("MainMenu");
        auto* menu = menuGo->AddComponent<MainMenu>();
        // Without the game data the menu is still built, with a count of zero vehicles.
        menu->vehicleAmount = garvo ? garvo->VehicleCount() : 0;
        menu->spawnPosition = spawn;
        menu->menuCamera = &cam->gameObject();
        menu->canvas = canvas;

        auto* ct = &canvasGo->transform();
        auto garage = BuildGarage(ct);
        LevelSelectionController* levels = nullptr;
        auto* levelsAnim = BuildLevelList(ct, levels);
        auto settings = BuildSettings(ct);
        BuildAdsDebugPanel(ct);
        musicToggle = settings.settings->musicToggle.get();
        // Always active, so that the level is decided when the menu first loads.
        auto* quality = GameObject::Create("QualityManager")->AddComponent<QualityManager>();
        quality->status = settings.qualityStatus;
        quality->prev = settings.qualityPrev;
        quality->next = settings.qualityNext;
        quality->reset = settings.qualityReset;

        // A separate object, because BuildSettings has already deactivated the language popup and
        // something active is needed to bring it up.
        auto* first = GameObject::Create("FirstRunLanguage", ct);
        first->AddComponent<ShowLocallizationFirstTime>()->settingLocalizationTf =
            &settings.languageAnim->gameObject();

        auto* sound = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        sound->soundToogle = settings.settings->soundToggle;
        sound->loadAllSoundsAtStart = true;

        // The music starts with the first menu, whose settings toggle it binds at its start;
        // it outlives the scene from then on.
        if (!MusicManager::instance) {
            auto* music = GameObject::Create("MusicManager");
            music->AddComponent<AudioSource>();
            auto* mm = music->AddComponent<MusicManager>();
            mm->defaultClip = AudioClip::Load("Sounds/music");
            mm->musicToogle = musicToggle;
            // The new manager now owns the binding, so the call after the build scope must be
            // skipped.
            musicToggle = nullptr;
            MusicManager::instance.Claim(mm);  // the Main state, raised as the menu wakes, finds it
        }

        auto* settingsAnim = settings.anim;
        // A plain pointer is enough here: the settings screen and the garage button hang under the
        // same menu canvas.
        OnClick(garage.settings, [settingsAnim] { settingsAnim->Show(); });
        // The menu is looked up at each click and not captured, so a click with no menu present
        // does nothing.
        OnClick(garage.previous, [] {
            if (auto* m = MainMenu::Intances.get()) m->PreviousVehicle();
        });
        OnClick(garage.next, [] {
            if (auto* m = MainMenu::Intances.get()) m->NextVehicle();
        });
        // The vehicle arrows grow on squarer screens (tablets).
        Ref<Button> prev(garage.previous), next(garage.next);
        // The same handler is added to all four aspect bands, so whichever one reports sets the
        // size. The factor replaces the scale and does not multiply it: 1.2 gives both arrows a
        // scale of 1.2, however often it is reported.
        for (auto* band : {&screen->is43, &screen->is169, &screen->is189, &screen->is219})
            band->Add([prev, next](float factor) {
                    for (const auto& b : {prev, next})
                        if (b) b->transform().localScale({factor, factor, 1});
                })
                .Detach();  // as long as the menu's screen watcher
        OnClick(garage.rate, [] {
            if (auto* m = MainMenu::Intances.get()) m->Rate();
        });
        OnClick(garage.moreGames, [] {
            if (auto* m = MainMenu::Intances.get()) m->MoreGames("");
        });

        // Overwritten on each menu build, so the surviving interface refers to the current menu's
        // screens and not to those of an earlier one.
        if (auto* ui = UIInstance::instance.get()) {
            ui->MainMenuUI = garage.anim;
            ui->selectLevelUI = levelsAnim;
        }
    }
    // The music outlived the last menu: it takes this menu's toggle.
    if (musicToggle && MusicManager::instance)
        MusicManager::instance->BindControls(nullptr, musicToggle);
}

void RegisterMainMenuScene() {
    // Checked by name first, so callers may register the scene more than once.
    if (!SceneManager::Has("MainMenu"))
        SceneManager::Register("MainMenu", kMainMenuSceneIndex, BuildMainMenu);
}

// Searches anew on every call and returns plain pointers, so the result should be fetched again
// after a scene change. Each dependent field is filled only if its owner was found; without a
// garage, for example, the coins and the three buttons stay null.
MenuUI FindMenuUI() {
    MenuUI ui;
    ui.menu = FindObjectOfType<MainMenu>(true);
    ui.garage = FindObjectOfType<UIMenuControler>(true);
    if (ui.garage) ui.garageAnim = ui.garage->GetComponent<UIAnim>();
    ui.levels = FindObjectOfType<LevelSelectionController>(true);
    if (ui.levels) ui.levelsAnim = ui.levels->GetComponent<UIAnim>();
    ui.settings = FindObjectOfType<UISettingControler>(true);
    if (ui.settings) {
        ui.settingsAnim = ui.settings->GetComponent<UIAnim>();
        ui.soundToggle = ui.settings->soundToggle.get();
        ui.musicToggle = ui.settings->musicToggle.get();
    }
    ui.language = FindObjectOfType<PopupSelectLanguageController>(true);
    if (ui.language) ui.languageAnim = ui.language->GetComponent<UIAnim>();
    if (ui.garage) {
        ui.coins = ui.garage->gameObject().GetComponentInChildren<UICoinsController>(true);
        // Looks only below the garage, as names such as "Settings" are also used for other
        // objects. Both a missing child and a child without a button give null.
        auto find = [&](const char* name) -> Button* {
            auto* t = ui.garage->transform().Find(name);
            return t ? t->gameObject().GetComponent<Button>() : nullptr;
        };
        ui.btnSettings = find("Settings");
        ui.btnPrevious = find("Previous");
        ui.btnNext = find("Next");
    }
    return ui;
}

// The instance and loading screen come from their registered pointers, the gift offer from a
// search. Does not create anything: before EnsurePersistentUI has run, the fields can simply be
// null.
PersistentUI FindPersistentUI() {
    PersistentUI p;
    p.instance = UIInstance::instance.get();
    p.loading = UILoading::instance.get();
    p.reward = FindObjectOfType<UIRewardCarControler>(true);
    if (p.reward) p.rewardAnim = p.reward->GetComponent<UIAnim>();
    return p;
}

}  // namespace wy
