#include "game/menus/ResultLayout.h"

#include "core/GameStateManager.h"
#include "game/menus/MenuWidgets.h"

namespace wy {

using namespace widgets;

void ResultScreensBinding::Awake() {
    GameStateManager::OnGameStateChanged.Add(this, &ResultScreensBinding::OnStateChanged);
}

void ResultScreensBinding::OnDestroy() {
    GameStateManager::OnGameStateChanged.Remove(this, &ResultScreensBinding::OnStateChanged);
}

void ResultScreensBinding::OnStateChanged(GameState current, GameState, const StateData&) {
    switch (current) {
        case GameState::Complete:
            if (complete) complete->Show();
            break;
        case GameState::Pause:
            if (pause) pause->Show();
            break;
        case GameState::Play:
            if (pause) pause->Hide();
            break;
        case GameState::GameOver:
            if (fail) fail->Show();
            break;
        default:
            break;
    }
}

namespace {

constexpr Vector2 kScreen{1920, 1080};

UIAnim* Anim(GameObject* go, NavigationType nav) {
    auto* a = go->AddComponent<UIAnim>();
    a->navigation = nav;
    return a;
}

Text* AmountRow(Transform* t, const std::string& name, const std::string& caption, float y) {
    auto* row = Rect(name, t, {0, y}, {800, 70});
    Label("Caption", &row->transform(), caption, {-180, 0}, {440, 70}, 38);
    Picture("Coin", &row->transform(), "ui/coin", {150, 0}, {56, 56});
    return Label("Amount", &row->transform(), "0", {280, 0}, {200, 70}, 44);
}

UICoinsController* CoinBalance(Transform* t) {
    auto* coins = Rect("CoinBalance", t, {700, 470}, {420, 100});
    auto* cc = coins->AddComponent<UICoinsController>();
    Picture("Icon", &coins->transform(), "ui/coin", {-150, 0}, {80, 80});
    cc->coinsTxt = Label("Coins", &coins->transform(), "0", {10, 0}, {240, 90}, 48);
    cc->btnAddCoin = MakeButton("AddCoins", &coins->transform(), "+", {170, 0}, {90, 90});
    return cc;
}

}  // namespace

ResultScreenParts BuildResultScreens(Transform& canvas) {
    ResultScreenParts p;
    Engine::BuildScope scope;
    if (!canvas.gameObject().GetComponent<UIAnimManager>())
        canvas.gameObject().AddComponent<UIAnimManager>();
    auto* holder = GameObject::Create("ResultScreens", &canvas);
    p.binding = holder->AddComponent<ResultScreensBinding>();
    auto* ct = &canvas;

    // Completion.
    auto* done = Rect("LevelComplete", ct, {0, 0}, kScreen);
    p.completeAnim = Anim(done, NavigationType::Screen);
    auto* c = p.complete = done->AddComponent<UILevelCompleteController>();
    auto* t = &done->transform();
    Picture("Dim", t, "ui/dim", {0, 0}, kScreen)->color = {0, 0, 0, 0.6f};
    Label("Title", t, "LEVEL COMPLETE!", {0, 400}, {1200, 120}, 72);
    c->completeCoinTxt = AmountRow(t, "Level", "LEVEL REWARD", 240);
    c->vehicleBonusCoinTxt = AmountRow(t, "VehicleBonus", "VEHICLE BONUS", 160);
    c->HpCoinsTxt = AmountRow(t, "Health", "HEALTH LEFT", 80);
    c->crusherCoinsTxt = AmountRow(t, "Crusher", "CRUSHER BONUS", 0);
    c->totalCoinTxt = AmountRow(t, "Total", "TOTAL", -100);
    c->btnHome = MakeButton("Home", t, "HOME", {-300, -420}, {300, 110});
    c->btnNext = MakeButton("Next", t, "NEXT LEVEL", {300, -420}, {360, 110});
    auto* triple = Rect("TripleOffer", t, {0, -250}, {900, 140});
    p.tripleAnim = Anim(triple, NavigationType::None);
    p.tripleAnim->playWithParent = false;
    c->uIAnim = p.tripleAnim;
    c->btnX3 = MakeButton("Triple", &triple->transform(), "", {0, 0}, {560, 130});
    Label("Caption", &c->btnX3->transform(), "TRIPLE IT WITH A VIDEO", {0, 25}, {540, 60}, 34);
    c->x3CoinTxt = Label("Amount", &c->btnX3->transform(), "0", {0, -30}, {540, 60}, 44);
    p.coins = CoinBalance(t);
    c->session = &p.binding->calls;

    // Fail.
    auto* failGo = Rect("LevelFail", ct, {0, 0}, kScreen);
    p.failAnim = Anim(failGo, NavigationType::Screen);
    auto* f = p.fail = failGo->AddComponent<UILevelFailController>();
    auto* ft = &failGo->transform();
    Picture("Dim", ft, "ui/dim", {0, 0}, kScreen)->color = {0, 0, 0, 0.6f};
    Label("Title", ft, "WRECKED!", {0, 360}, {1000, 120}, 72);
    Label("Hint", ft, "Finish the level to earn", {0, 180}, {1000, 70}, 40);
    f->completeCoinTxt = Label("Coins", ft, "0", {0, 90}, {400, 90}, 64);
    f->btnHome = MakeButton("Home", ft, "HOME", {-260, -300}, {300, 110});
    f->btnRestart = MakeButton("Restart", ft, "TRY AGAIN", {260, -300}, {340, 110});
    f->session = &p.binding->calls;

    // Pause.
    auto* pauseGo = Rect("Pause", ct, {0, 0}, {900, 960});
    p.pauseAnim = Anim(pauseGo, NavigationType::Popup);
    p.pauseAnim->positionStart = p.pauseAnim->positionOut = MovePosition::TopScreenEdge;
    auto* pc = p.pause = pauseGo->AddComponent<UILevelPauseController>();
    auto* pt = &pauseGo->transform();
    Picture("Panel", pt, "ui/panel", {0, 0}, {900, 960});
    Label("Title", pt, "PAUSED", {0, 370}, {700, 110}, 66);
    pc->btnResume = MakeButton("Resume", pt, "RESUME", {0, 200}, {420, 110});
    pc->btnRestart = MakeButton("Restart", pt, "RESTART", {0, 60}, {420, 110});
    pc->btnHome = MakeButton("Home", pt, "GARAGE", {0, -80}, {420, 110});
    // The level's volume controls; the audio managers bind them.
    p.soundToggle = MakeToggle("Sound", pt, "SOUND", {0, -230});
    p.musicToggle = MakeToggle("Music", pt, "MUSIC", {0, -350});
    pc->session = &p.binding->calls;

    // Built hidden, so that nothing runs before a screen is first shown.
    for (auto* a : {p.completeAnim, p.tripleAnim, p.failAnim, p.pauseAnim})
        a->gameObject().SetActive(false);
    p.binding->complete = p.completeAnim;
    p.binding->fail = p.failAnim;
    p.binding->pause = p.pauseAnim;
    return p;
}

ResultScreenParts FindResultScreens() {
    ResultScreenParts p;
    p.binding = FindObjectOfType<ResultScreensBinding>(true);
    p.complete = FindObjectOfType<UILevelCompleteController>(true);
    if (p.complete) {
        p.completeAnim = p.complete->GetComponent<UIAnim>();
        p.tripleAnim = p.complete->uIAnim.get();
        p.coins = p.complete->gameObject().GetComponentInChildren<UICoinsController>(true);
    }
    p.fail = FindObjectOfType<UILevelFailController>(true);
    if (p.fail) p.failAnim = p.fail->GetComponent<UIAnim>();
    p.pause = FindObjectOfType<UILevelPauseController>(true);
    if (p.pause) {
        p.pauseAnim = p.pause->GetComponent<UIAnim>();
        auto toggle = [&](const char* name) -> Toggle* {
            auto* t = p.pause->transform().Find(name);
            return t ? t->gameObject().GetComponent<Toggle>() : nullptr;
        };
        p.soundToggle = toggle("Sound");
        p.musicToggle = toggle("Music");
    }
    return p;
}

}  // namespace wy
