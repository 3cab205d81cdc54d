#pragma once
// The bot's hands in the menus and on the result screens: it reads what is shown and presses
// buttons, the way a player would, and nothing else.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/menus/ResultLayout.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/GameObject.h"

namespace wy {

class UIAnim;

class MenuPilot {
  public:
    enum class Result { Working, Requested, Failed };

    // Call every frame on the splash: once the year question is up, picks a birth year and
    // confirms it when the confirm button appears.
    void Splash();
    // Call every frame in the menu scene: closes the first-run language popup, shops once
    // (unless shopping is off), then goes garage -> crusher mode -> level list -> the button of
    // level `number` (1-based). Requested once that button has been pressed.
    Result StartLevel(int number);
    // Call every frame on the completion screen: takes a gift vehicle when offered, tries the
    // triple reward once, then presses Next (when `next` says so at that moment) or Home.
    // Which of the two it pressed, once it has.
    std::optional<bool> FinishCompletion(const std::function<bool()>& next);
    // Pauses the level and leaves it for the garage. True once Home has been pressed.
    bool LeaveLevel();
    // Buys and upgrades what the balance allows, through the garage's buttons; the number of
    // purchases made.
    int Shop();
    // Whether any purchase is affordable now.
    static bool CanAffordSomething();
    // How the pilot reads a screen by its animation: shown and at rest; or hidden, as a screen
    // that is not there is.
    static bool Settled(const UIAnim* a);
    static bool Hidden(const UIAnim* a);
    // Whether StartLevel visits the shop on the way (on by default).
    void SetShopping(bool on) { shopping_ = on; }
    bool shopping() const { return shopping_; }
    // Forgets the per-visit state (a new menu visit or a new completion screen).
    void Reset();
    const std::string& lastAction() const { return last_; }

    // The screens the pilot presses, looked up once per scene load and again only when one of
    // them has gone.
    const MenuUI& Menu();
    const ResultScreenParts& Screens();
    const PersistentUI& Persistent();
    const GameSceneHud& Hud();

  private:
    template <typename Parts>
    struct Found {
        Parts parts;
        int scene = 0;
        bool valid = false;
        std::vector<std::weak_ptr<Object>> guards;  // on every part found
    };
    template <typename Parts, typename... Members>
    static const Parts& Keep(Found<Parts>& found, Parts (*find)(), Members Parts::*... members);

    Found<MenuUI> menu_;
    Found<ResultScreenParts> screens_;
    Found<PersistentUI> persistent_;
    Found<GameSceneHud> hud_;
    bool shopping_ = true;
    bool shopped_ = false;
    bool languageDone_ = false;
    bool giftTaken_ = false;
    bool tripleTried_ = false;
    double tripleAt_ = 0;
    bool paused_ = false;
    std::string last_;
};

}  // namespace wy
