#include "game/scenes/MainMenuBuilder.h"

#include <sstream>

#include "audio/AudioListenerTarget.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/GarvoData.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MainMenu.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/ResultScreens.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/physics/VehicleCamera.h"
#include "ui/UIAnim.h"

namespace wy {

using namespace widgets;

namespace {

constexpr Vector2 kScreen{1920, 1080};

UIAnim* AddAnim(GameObject* go, NavigationType nav, bool atStart = false) {
    auto* a = go->AddComponent<UIAnim>();
    a->navigation = nav;
    a->playAnimAtStart = atStart;
    return a;
}

void OnClick(Button* b, std::function<void()> fn) {
    b->onClick.Add([fn = std::move(fn)] {
        SoundManager::PlayButonClick();
        fn();
    });
}

std::vector<std::string> LoadTips() {
    std::vector<std::string> tips;
    auto text = Resources::LoadText("Tips");
    if (!text) return tips;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) tips.push_back(line);
    }
    return tips;
}

// ---- persistent interface ----

void BuildLoading(Transform* root) {
    auto* go = Rect("Loading", root, {0, 0}, kScreen);
    auto* anim = go->AddComponent<UIAnim>();
    anim->animationIn = AnimType::FadeIn;
    anim->animationOut = AnimType::FadeOut;
    anim->positionStart = anim->positionOut = MovePosition::ParentPosition;
    anim->timeAnimationIn = 0.2f;
    anim->timeAnimationOut = 0.2f;
    auto* l = go->AddComponent<UILoading>();
    UILoading::instance = l;
    l->anim = anim;
    l->imageBackground = Picture("Background", &go->transform(), "ui/loading_0", {0, 0}, kScreen);
    Label("Title", &go->transform(), "LOADING", {0, 120}, {800, 120}, 72);
    auto* frame = Picture("BarFrame", &go->transform(), "ui/bar_frame", {0, -260}, {1200, 60});
    auto* bar = Picture("Bar", &frame->transform(), "ui/bar_fill", {0, 0}, {1180, 44});
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0;
    l->imageFill = bar;
    l->status = Label("Tip", &go->transform(), "", {0, -380}, {1600, 120}, 34);
    l->sprites = {"ui/loading_0", "ui/loading_1", "ui/loading_2"};
    l->tipTricks = LoadTips();
}

void BuildRewardOffer(Transform* root) {
    auto* go = Rect("RewardVehicle", root, {0, 0}, kScreen);
    auto* anim = AddAnim(go, NavigationType::Popup);
    anim->timeAnimationIn = 0.35f;
    auto* r = go->AddComponent<UIRewardCarControler>();
    auto* t = &go->transform();
    Picture("Dim", t, "ui/dim", {0, 0}, kScreen)->color = {0, 0, 0, 0.7f};
    Label("Title", t, "PICK YOUR GIFT", {0, 400}, {1200, 120}, 72);
    Label("Hint", t, "One of these rides is yours. Tap a card!", {0, 310}, {1200, 80}, 36);
    Ref<Button>* cards[3] = {&r->btnCar1, &r->btnCar2, &r->btnCar3};
    Ref<Image>* cars[3] = {&r->car1, &r->car2, &r->car3};
    const float xs[3] = {-520, 0, 520};
    for (int k = 0; k < 3; ++k) {
        auto* card = MakeButton("Card" + std::to_string(k + 1), t, "", {xs[k], 20}, {420, 560});
        card->GetComponent<Image>()->sprite = "ui/card_back";
        Picture("Face", &card->transform(), "ui/card_back", {0, 0}, {420, 560});
        *cars[k] = Picture("Car", &card->transform(), "", {0, 20}, {360, 260});
        *cards[k] = card;
    }
    auto* videos = Rect("Videos", t, {0, -330}, {1600, 120});
    Ref<Button>* ads[3] = {&r->btnAds1, &r->btnAds2, &r->btnAds3};
    for (int k = 0; k < 3; ++k) {
        auto* b = MakeButton("Video" + std::to_string(k + 1), &videos->transform(),
                             "FREE WITH VIDEO", {xs[k], 0}, {400, 100});
        *ads[k] = b;
    }
    r->objVideo = videos;
    auto* claimed = Rect("Claimed", t, {0, -330}, {1600, 120});
    for (int k = 0; k < 3; ++k)
        Label("Claimed" + std::to_string(k + 1), &claimed->transform(), "CLAIMED!", {xs[k], 0},
              {400, 100}, 44);
    r->objClaim = claimed;
    auto* close = MakeButton("Close", t, "CONTINUE", {0, -460}, {360, 96});
    r->Hide = close;
    // A confetti burst over each card when the pick is made.
    for (int k = 0; k < 3; ++k) {
        auto* fx = Rect("Confetti" + std::to_string(k + 1), t, {xs[k], 320}, {420, 120})
                       ->AddComponent<ParticleEffect>();
        fx->maxParticles = 90;
        fx->lifetime = 2.5f;
        fx->multicolour = true;
        fx->startColor = {1, 1, 1, 1};
        fx->endColor = {1, 1, 1, 0};
        r->particles.emplace_back(fx);
    }
    r->confetti = AudioClip::Load("Sounds/confetti");
    go->SetActive(false);  // wakes when first shown
}

}  // namespace

void EnsurePersistentUI() {
    if (UIInstance::instance) return;
    Engine::BuildScope scope;
    auto* root = Rect("UIInstance", nullptr, {0, 0}, kScreen);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 100;
    auto* ui = root->AddComponent<UIInstance>();
    UIInstance::instance = ui;  // scene builders run before anything wakes
    auto* cam = GameObject::Create("UICamera", &root->transform())->AddComponent<Camera>();
    cam->depth = -10;  // draws the canvases only; never the scene's main camera
    cam->enabled(false);
    ui->cameraUI = cam;
    canvas->worldCamera = cam;
    BuildRewardOffer(&root->transform());
    BuildLoading(&root->transform());
    ui->rewardVehicle =
        root->transform().Find("RewardVehicle")->gameObject().GetComponent<UIAnim>();

    if (!FindObjectOfType<AudioListenerTarget>(true)) {
        auto* listener = GameObject::Create("AudioListener");
        listener->AddComponent<AudioListener>();
        listener->AddComponent<AudioListenerTarget>();
    }
}

namespace {

// ---- garage ----

CarItemInforemationView* TrackRow(Transform* parent, const std::string& name,
                                  const std::string& caption, float y) {
    auto* row = Rect(name, parent, {0, y}, {600, 110});
    auto* v = row->AddComponent<CarItemInforemationView>();
    auto* t = &row->transform();
    Label("Caption", t, caption, {-180, 30}, {240, 50}, 30);
    auto* pips = Rect("Pips", t, {-180, -20}, {240, 30});
    for (int k = 0; k < 6; ++k)
        Picture("Pip" + std::to_string(k), &pips->transform(), "ui/pip", {-100.0f + 40.0f * k, 0},
                {32, 20});
    v->View = pips;
    v->defaltTxt = Label("Value", t, "0", {20, 0}, {120, 60}, 40);
    v->upgradeTxt = Label("Gain", t, "+0", {120, 0}, {120, 60}, 34);
    auto* up = MakeButton("Upgrade", t, "", {240, 0}, {150, 90});
    v->priceUpgradeTxt = Label("Price", &up->transform(), "0", {0, 0}, {150, 90}, 34);
    v->btnUpgrade = up;
    v->lockObj = &Picture("Lock", t, "ui/lock", {240, 0}, {80, 80})->gameObject();
    return v;
}

Prefab CarButtonTemplate() {
    return Prefab{
        "CarSelect", [](GameObject& go) {
            auto* rt = go.AddComponent<RectTransform>();
            rt->sizeDelta = {180, 180};
            auto* img = go.AddComponent<Image>();
            go.AddComponent<Button>();
            auto* b = go.AddComponent<CarSelectButton>();
            b->image = img;
            b->objLock =
                &Picture("Lock", &go.transform(), "ui/lock", {60, 60}, {56, 56})->gameObject();
        }};
}

Prefab CrusherButtonTemplate() {
    return Prefab{
        "CrusherSelect", [](GameObject& go) {
            auto* rt = go.AddComponent<RectTransform>();
            rt->sizeDelta = {180, 180};
            auto* img = go.AddComponent<Image>();
            go.AddComponent<Button>();
            auto* b = go.AddComponent<CrusherSelectButton>();
            b->image = img;
            b->objLock =
                &Picture("Lock", &go.transform(), "ui/lock", {60, 60}, {56, 56})->gameObject();
        }};
}

GameObject* ScrollList(const std::string& name, Transform* parent, GameObject*& content) {
    auto* view = Rect(name, parent, {0, -400}, {1800, 220});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    auto* viewport = Rect("Viewport", &view->transform(), {0, 0}, {1800, 220});
    content = Rect("Content", &viewport->transform(), {0, 0}, {1800, 200});
    auto* layout = content->AddComponent<LayoutGroup>();
    layout->axis = LayoutGroup::Axis::Horizontal;
    layout->spacing = 24;
    scroll->content = content->GetComponent<RectTransform>();
    return view;
}

struct GarageParts {
    UIAnim* anim = nullptr;
    UIMenuControler* garage = nullptr;
    Button* settings = nullptr;
    Button* previous = nullptr;
    Button* next = nullptr;
};

GarageParts BuildGarage(Transform* canvas) {
    GarageParts parts;
    auto* go = Rect("Garage", canvas, {0, 0}, kScreen);
    parts.anim = AddAnim(go, NavigationType::Screen, true);
    auto* g = parts.garage = go->AddComponent<UIMenuControler>();
    auto* t = &go->transform();
    Label("Title", t, "GARAGE", {0, 470}, {600, 100}, 64);

    auto* coins = Rect("CoinBalance", t, {700, 470}, {420, 100});
    auto* cc = coins->AddComponent<UICoinsController>();
    Picture("Icon", &coins->transform(), "ui/coin", {-150, 0}, {80, 80});
    cc->coinsTxt = Label("Coins", &coins->transform(), "0", {10, 0}, {240, 90}, 48);
    cc->btnAddCoin = MakeButton("AddCoins", &coins->transform(), "+", {170, 0}, {90, 90});
    parts.settings = MakeButton("Settings", t, "SETTINGS", {-780, 470}, {300, 96});

    // Vehicle mode.
    GameObject* carContent = nullptr;
    auto* carList = ScrollList("VehicleList", t, carContent);
    auto* carScroll = carList->AddComponent<CarSelectScroll>();
    carScroll->scroll = carList->GetComponent<ScrollRect>();
    carScroll->pos1 = Rect("Marker1", t, {-600, -400}, {1, 1});
    carScroll->pos2 = Rect("Marker2", t, {600, -400}, {1, 1});
    auto* check = carContent->AddComponent<ScrollCarCheck>();
    check->contentCarSelect = carContent;
    check->carScroll = carScroll;
    g->carSelect = CarButtonTemplate();
    g->contentCarSelect = carContent;

    auto* info = Rect("VehicleInfo", t, {-600, 60}, {640, 640});
    auto* civ = info->AddComponent<CarInfomationView>();
    auto* it = &info->transform();
    civ->bgVehicle = Picture("Picture", it, "", {0, 230}, {300, 150});
    civ->nameVehicleTxt = Label("Name", it, "", {0, 130}, {600, 70}, 48);
    civ->stateTxt = Label("Stage", it, "STAGE 0/0", {0, 70}, {600, 50}, 32);
    civ->healthView = TrackRow(it, "Health", "HEALTH", -20);
    civ->bonusView = TrackRow(it, "Bonus", "COIN BONUS", -140);
    civ->maxSpeedView = TrackRow(it, "MaxSpeed", "TOP SPEED", -260);
    g->carInfomation = civ;

    parts.previous = MakeButton("Previous", t, "<", {-220, 20}, {110, 140});
    parts.next = MakeButton("Next", t, ">", {220, 20}, {110, 140});

    // Crusher mode.
    GameObject* crusherContent = nullptr;
    ScrollList("CrusherList", t, crusherContent);
    g->cursherSelect = CrusherButtonTemplate();
    g->contentCrusherSelect = crusherContent;

    auto* cinfo = Rect("CrusherInfo", t, {-600, 60}, {640, 640});
    auto* crv = cinfo->AddComponent<CrusherInfomationView>();
    auto* ct = &cinfo->transform();
    crv->bgCrusher = Picture("Picture", ct, "", {0, 230}, {300, 150});
    crv->nameCrusherTxt = Label("Name", ct, "", {0, 130}, {600, 70}, 48);
    crv->stateTxt = Label("State", ct, "STATE 0/0", {0, 70}, {600, 50}, 32);
    auto* row = Rect("Bonus", ct, {0, -20}, {600, 110});
    auto* rt = &row->transform();
    Label("Caption", rt, "CRUSH BONUS", {-180, 30}, {240, 50}, 30);
    auto* pips = Rect("Pips", rt, {-180, -20}, {240, 30});
    for (int k = 0; k < 6; ++k)
        Picture("Pip" + std::to_string(k), &pips->transform(), "ui/pip", {-100.0f + 40.0f * k, 0},
                {32, 20});
    crv->bonusView = pips;
    crv->defaltBonusTxt = Label("Value", rt, "0%", {20, 0}, {120, 60}, 40);
    crv->bonusUpgradeTxt = Label("Gain", rt, "+0%", {120, 0}, {120, 60}, 34);
    auto* up = MakeButton("Upgrade", rt, "", {240, 0}, {150, 90});
    crv->priceBonusUpgradeTxt = Label("Price", &up->transform(), "0", {0, 0}, {150, 90}, 34);
    crv->btnBonusUpgrade = up;
    crv->lockBonus = &Picture("Lock", rt, "ui/lock", {240, 0}, {80, 80})->gameObject();
    g->crusherInfomation = crv;
    g->btnBackCrusher = MakeButton("BackToVehicles", t, "VEHICLES", {-780, 340}, {300, 96});

    // The action row serves both modes.
    auto* actions = Rect("Actions", t, {600, -200}, {700, 120});
    auto* at = &actions->transform();
    g->btnPlay = MakeButton("Play", at, "PLAY", {0, 0}, {420, 120});
    auto* buy = MakeButton("Buy", at, "", {0, 0}, {420, 120});
    Picture("Coin", &buy->transform(), "ui/coin", {-120, 0}, {70, 70});
    g->priceTxt = Label("Price", &buy->transform(), "0", {40, 0}, {260, 100}, 48);
    g->btnBuy = buy;
    g->btnAds = MakeButton("Video", at, "UNLOCK WITH VIDEO", {0, 0}, {420, 120});
    auto* plate = Picture("ComingSoon", at, "ui/plate", {0, 0}, {420, 120});
    g->comimgsoon = &plate->gameObject();
    g->comingsoonText = Label("Text", &plate->transform(), "Coming soon", {0, 0}, {400, 110}, 36);
    return parts;
}

// ---- level list ----

Prefab LevelButtonTemplate() {
    return Prefab{
        "LevelButton", [](GameObject& go) {
            auto* rt = go.AddComponent<RectTransform>();
            rt->sizeDelta = {220, 220};
            auto* bg = go.AddComponent<Image>();
            go.AddComponent<Button>();
            auto* b = go.AddComponent<LevelButtonController>();
            b->bgImage = bg;
            b->iconImage = Picture("Icon", &go.transform(), "", {0, 30}, {120, 120});
            b->levelTxt = Label("Text", &go.transform(), "", {0, -70}, {220, 60}, 36);
            b->iconO =
                &Picture("Lock", &go.transform(), "ui/lock", {0, 30}, {90, 90})->gameObject();
            b->iconLevel = {"ui/level_icon_0", "ui/level_icon_1", "ui/level_icon_2"};
        }};
}

UIAnim* BuildLevelList(Transform* canvas, LevelSelectionController*& out) {
    auto* go = Rect("LevelList", canvas, {0, 0}, kScreen);
    auto* anim = AddAnim(go, NavigationType::Screen);
    anim->positionStart = anim->positionOut = MovePosition::RightScreenEdge;
    auto* l = out = go->AddComponent<LevelSelectionController>();
    l->UIAnim_ = anim;
    auto* t = &go->transform();
    Label("Title", t, "SELECT LEVEL", {0, 440}, {900, 110}, 64);
    auto* grid = Rect("Levels", t, {0, 0}, {1400, 620});
    auto* layout = grid->AddComponent<LayoutGroup>();
    layout->axis = LayoutGroup::Axis::Grid;
    layout->cellSize = {220, 220};
    layout->spacing = 40;
    l->levelsPanel = grid;
    l->levelButton = LevelButtonTemplate();
    l->btnBack = MakeButton("Back", t, "BACK", {-780, 440}, {240, 96});
    go->SetActive(false);
    return anim;
}

// ---- settings and language ----

struct SettingsParts {
    UISettingControler* settings = nullptr;
    UIAnim* anim = nullptr;
    PopupSelectLanguageController* language = nullptr;
    UIAnim* languageAnim = nullptr;
};

SettingsParts BuildSettings(Transform* canvas) {
    SettingsParts parts;
    auto* go = Rect("Settings", canvas, {0, 0}, {900, 760});
    parts.anim = AddAnim(go, NavigationType::Popup);
    parts.anim->positionStart = parts.anim->positionOut = MovePosition::TopScreenEdge;
    auto* s = parts.settings = go->AddComponent<UISettingControler>();
    auto* t = &go->transform();
    Picture("Panel", t, "ui/panel", {0, 0}, {900, 760});
    Label("Title", t, "SETTINGS", {0, 300}, {700, 100}, 60);
    s->soundToggle = MakeToggle("Sound", t, "SOUND", {0, 150});
    s->musicToggle = MakeToggle("Music", t, "MUSIC", {0, 30});
    s->btnLanguage = MakeButton("Language", t, "LANGUAGE", {0, -110}, {420, 100});
    s->btnClose = MakeButton("Close", t, "CLOSE", {0, -270}, {320, 100});

    auto* lang = Rect("LanguagePopup", canvas, {0, 0}, {900, 860});
    parts.languageAnim = AddAnim(lang, NavigationType::Popup);
    parts.languageAnim->positionStart = parts.languageAnim->positionOut =
        MovePosition::TopScreenEdge;
    auto* popup = parts.language = lang->AddComponent<PopupSelectLanguageController>();
    auto* lt = &lang->transform();
    Picture("Panel", lt, "ui/panel", {0, 0}, {900, 860});
    Label("Title", lt, "LANGUAGE", {0, 350}, {700, 100}, 60);
    struct Choice {
        ELanguage language;
        const char* label;
    };
    const Choice choices[] = {{ELanguage::English, "English"},
                              {ELanguage::French, "Français"},
                              {ELanguage::Japanese, "日本語"},
                              {ELanguage::Spanish, "Español"}};
    float y = 200;
    for (const auto& c : choices) {
        auto* b = MakeButton(std::string(Name(c.language)), lt, c.label, {0, y}, {560, 110});
        auto* sb = b->gameObject().AddComponent<SelectLanguageBtn>();
        sb->language = c.language;
        sb->btn = b;
        sb->popup = popup;
        sb->tickIcon = Picture("Tick", &b->transform(), "ui/tick_off", {230, 0}, {70, 70});
        popup->buttons.emplace_back(sb);
        y -= 135;
    }
    popup->btnClose = MakeButton("Close", lt, "DONE", {0, -360}, {320, 100});
    s->languagePopup = parts.languageAnim;
    go->SetActive(false);
    lang->SetActive(false);
    return parts;
}

}  // namespace

void BuildMainMenu(const Scene&) {
    EnsurePersistentUI();
    Toggle* musicToggle = nullptr;
    {
        Engine::BuildScope scope;
        auto* garvo = GarvoData::Instances;
        auto* cam = GameObject::Create("MenuCamera")->AddComponent<Camera>();
        cam->transform().position({0, 2.2f, -7});
        cam->transform().LookAt(Vector3{0, 0.6f, 0});
        // Circles the vehicle on show while the garage is open.
        auto* showroom = cam->gameObject().AddComponent<ShowroomCamera>();
        showroom->pivot = {0, 0.6f, 0};
        auto* spawn = GameObject::Create("SpawnPosition");
        spawn->transform().rotation(Quaternion::Euler(0, 150, 0));

        auto* canvasGo = Rect("MenuCanvas", nullptr, {0, 0}, kScreen);
        auto* canvas = canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<UIAnimManager>();

        auto* menuGo = GameObject::Create("MainMenu");
        auto* menu = menuGo->AddComponent<MainMenu>();
        menu->vehicleAmount = garvo ? garvo->VehicleCount() : 0;
        menu->spawnPosition = spawn;
        menu->menuCamera = &cam->gameObject();
        menu->canvas = canvas;

        auto* ct = &canvasGo->transform();
        auto garage = BuildGarage(ct);
        LevelSelectionController* levels = nullptr;
        auto* levelsAnim = BuildLevelList(ct, levels);
        auto settings = BuildSettings(ct);
        musicToggle = settings.settings->musicToggle.get();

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
            musicToggle = nullptr;
            MusicManager::instance = mm;  // the Main state, raised as the menu wakes, finds it
        }

        auto* settingsAnim = settings.anim;
        OnClick(garage.settings, [settingsAnim] { settingsAnim->Show(); });
        OnClick(garage.previous, [] {
            if (auto* m = MainMenu::Intances.get()) m->PreviousVehicle();
        });
        OnClick(garage.next, [] {
            if (auto* m = MainMenu::Intances.get()) m->NextVehicle();
        });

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
    if (!SceneManager::Has("MainMenu"))
        SceneManager::Register("MainMenu", kMainMenuSceneIndex, BuildMainMenu);
}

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

PersistentUI FindPersistentUI() {
    PersistentUI p;
    p.instance = UIInstance::instance.get();
    p.loading = UILoading::instance.get();
    p.reward = FindObjectOfType<UIRewardCarControler>(true);
    if (p.reward) p.rewardAnim = p.reward->GetComponent<UIAnim>();
    return p;
}

}  // namespace wy
