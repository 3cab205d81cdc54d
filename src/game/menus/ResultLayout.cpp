/*
 * Assembles the completion, fail and pause screens from interface assets and shows them as the
 * game state changes. BuildResultScreens instantiates each asset, looks its elements up through a
 * small view struct, wires them into a controller and leaves the screen hidden. The binding
 * component then listens for state changes and plays the matching animation. The three controllers
 * share the binding's set of session calls, which the caller fills in. The same view structs also
 * serve to check the assets without building a scene.
 */
#include "game/menus/ResultLayout.h"

#include "ads/AdsBannerArea.h"
#include "core/GameStateManager.h"

namespace wy {

void ResultScreensBinding::Awake() {
    stateChanged_ =
        GameStateManager::OnGameStateChanged.Add(this, &ResultScreensBinding::OnStateChanged);
}

// Play hides only the pause screen; the completion and fail screens are not hidden from here.
// States that are not listed leave the screens as they are.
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

UIAnim* Anim(GameObject* go, NavigationType nav) {
    auto* a = go->AddComponent<UIAnim>();
    a->navigation = nav;
    return a;
}

// Bind fills the struct by position, so its values must stay in the order of the members. Swapping
// two members of the same type here alone would still compile but would exchange, say, Home and
// Next.
struct CompleteView {
    Button *home, *next, *triple;
    Text *level, *vehicleBonus, *health, *crusher, *total, *x3;
    GameObject* tripleOffer;
    UIView coins;
    static CompleteView Bind(const UIView& v) {
        // Builds the path of a row's amount text: "Level" becomes "Rows/Level/Amount".
        auto amount = [&](const char* row) {
            return v.Get<Text>(std::string("Rows/") + row + "/Amount");
        };
        return {v.Get<Button>("Home"),
                v.Get<Button>("Next"),
                v.Get<Button>("TripleOffer/Triple"),
                amount("Level"),
                amount("VehicleBonus"),
                amount("Health"),
                amount("Crusher"),
                amount("Total"),
                v.Get<Text>("TripleOffer/Triple/Amount"),
                v.Object("TripleOffer"),
                v.Sub("CoinBalance")};
    }
};

struct FailView {
    Button *home, *restart;
    Text* coins;
    static FailView Bind(const UIView& v) {
        return {v.Get<Button>("Home"), v.Get<Button>("Restart"), v.Get<Text>("Reward/Coins")};
    }
};

// The buttons come in a different order from those in FailView, and Bind has to follow this one.
struct PauseView {
    Button *resume, *restart, *home;
    Toggle *sound, *music;
    static PauseView Bind(const UIView& v) {
        return {v.Get<Button>("Resume"), v.Get<Button>("Restart"), v.Get<Button>("Home"),
                v.Get<Toggle>("Sound"), v.Get<Toggle>("Music")};
    }
};

struct CoinBalanceView {
    Text* coins;
    Button* add;
    static CoinBalanceView Bind(const UIView& v) {
        return {v.Get<Text>("Coins"), v.Get<Button>("AddCoins")};
    }
};

}  // namespace

UICoinsController* BindCoinBalance(const UIView& widget) {
    const auto v = CoinBalanceView::Bind(widget);
    // In checking mode there is no live object to carry a controller. The elements are looked up
    // before this return, so a misfit is still noticed.
    if (widget.checking()) return nullptr;
    auto* cc = widget.root()->AddComponent<UICoinsController>();
    cc->coinsTxt = v.coins;
    cc->btnAddCoin = v.add;
    return cc;
}

// The bound values are thrown away; the lookups themselves are the check. The coin balance needs
// its own line because CompleteView takes it only as a sub-view, without looking up its text and
// button.
void CheckResultScreenAssets() {
    CompleteView::Bind(UIView("LevelComplete"));
    CoinBalanceView::Bind(UIView("LevelComplete").Sub("CoinBalance"));
    FailView::Bind(UIView("LevelFail"));
    PauseView::Bind(UIView("Pause"));
}

ResultScreenParts BuildResultScreens(Transform& canvas) {
    ResultScreenParts p;
    // Holds back the waking of new components until the function ends. By then the references are
    // wired and the screens are switched off, so their OnEnable does not run half set up.
    Engine::BuildScope scope;
    if (!canvas.gameObject().GetComponent<UIAnimManager>())
        canvas.gameObject().AddComponent<UIAnimManager>();
    // The binding sits on its own object, which is not switched off with the screens. On a hidden
    // screen it could not be relied on to hear the state change that should show it.
    auto* holder = GameObject::Create("ResultScreens", &canvas);
    p.binding = holder->AddComponent<ResultScreensBinding>();

    // Completion.
    auto* done = UIAssets::Instantiate("LevelComplete", &canvas);
    done->AddComponent<AdsBannerArea>();
    const UIView cv("LevelComplete", *done);
    const auto complete = CompleteView::Bind(cv);
    p.completeAnim = Anim(done, NavigationType::Screen);
    auto* c = p.complete = done->AddComponent<UILevelCompleteController>();
    c->btnHome = complete.home;
    c->btnNext = complete.next;
    c->btnX3 = complete.triple;
    c->completeCoinTxt = complete.level;
    c->vehicleBonusCoinTxt = complete.vehicleBonus;
    c->HpCoinsTxt = complete.health;
    c->crusherCoinsTxt = complete.crusher;
    c->totalCoinTxt = complete.total;
    c->x3CoinTxt = complete.x3;
    p.tripleAnim = Anim(complete.tripleOffer, NavigationType::None);
    // The triple offer must not appear together with its parent screen. The completion controller
    // shows it through uIAnim once the rewards have been counted up.
    p.tripleAnim->playWithParent = false;
    c->uIAnim = p.tripleAnim;
    p.coins = BindCoinBalance(complete.coins);
    // The controllers keep a pointer to the binding's calls, not a copy, so the caller can fill
    // them in after this function returns. The binding therefore has to live as long as the
    // screens use it.
    c->session = &p.binding->calls;

    // Fail.
    auto* failGo = UIAssets::Instantiate("LevelFail", &canvas);
    failGo->AddComponent<AdsBannerArea>();
    const auto fail = FailView::Bind(UIView("LevelFail", *failGo));
    p.failAnim = Anim(failGo, NavigationType::Screen);
    auto* f = p.fail = failGo->AddComponent<UILevelFailController>();
    f->btnHome = fail.home;
    f->btnRestart = fail.restart;
    f->completeCoinTxt = fail.coins;
    f->session = &p.binding->calls;

    // Pause.
    auto* pauseGo = UIAssets::Instantiate("Pause", &canvas);
    pauseGo->AddComponent<AdsBannerArea>();
    const auto pause = PauseView::Bind(UIView("Pause", *pauseGo));
    p.pauseAnim = Anim(pauseGo, NavigationType::Popup);
    // The pause screen enters from the top edge and leaves the same way.
    p.pauseAnim->positionStart = p.pauseAnim->positionOut = MovePosition::TopScreenEdge;
    auto* pc = p.pause = pauseGo->AddComponent<UILevelPauseController>();
    pc->btnResume = pause.resume;
    pc->btnRestart = pause.restart;
    pc->btnHome = pause.home;
    // The level's volume controls; the audio managers bind them.
    p.soundToggle = pause.sound;
    p.musicToggle = pause.music;
    pc->session = &p.binding->calls;

    // Built hidden, so that nothing runs before a screen is first shown.
    for (auto* a : {p.completeAnim, p.tripleAnim, p.failAnim, p.pauseAnim})
        a->gameObject().SetActive(false);
    // From here on the state changes can reach the screens; a reference left empty would simply be
    // skipped by OnStateChanged.
    p.binding->complete = p.completeAnim;
    p.binding->fail = p.failAnim;
    p.binding->pause = p.pauseAnim;
    return p;
}

// Gathers the same parts from a scene that is already built. The searches pass true to include
// inactive objects, since the screens spend most of their time hidden. A screen that is not found
// leaves its fields null.
ResultScreenParts FindResultScreens() {
    ResultScreenParts p;
    p.binding = FindObjectOfType<ResultScreensBinding>(true);
    p.complete = FindObjectOfType<UILevelCompleteController>(true);
    if (p.complete) {
        p.completeAnim = p.complete->GetComponent<UIAnim>();
        // Taken from the controller because the completion screen's own GetComponent yields the
        // animation of the whole screen, not that of the offer inside it.
        p.tripleAnim = p.complete->uIAnim.get();
        p.coins = p.complete->gameObject().GetComponentInChildren<UICoinsController>(true);
    }
    p.fail = FindObjectOfType<UILevelFailController>(true);
    if (p.fail) p.failAnim = p.fail->GetComponent<UIAnim>();
    p.pause = FindObjectOfType<UILevelPauseController>(true);
    if (p.pause) {
        p.pauseAnim = p.pause->GetComponent<UIAnim>();
        // Looks up the pause screen's toggles by the names PauseView binds, so a rename in the
        // asset has to be made in both places.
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
