// A tour of the game's screens, drawn offscreen and saved as PNGs (the README's pictures):
// splash, language, garage, settings, crusher mode, crusher shop, level list, loading, HUD,
// pause, gift offer, completion, a test rewarded video and interstitial, fail.
//
//   build/tools/screens/screens [--out docs/screens] [--size 540x1170] [--language English]
//
// The tour presses the buttons a player would, and lets the bot drive the first level.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>

#include "app/Boot.h"
#include "app/Bot.h"
#include "app/Options.h"
#include "core/GameStateManager.h"
#include "game/menus/Garage.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/MenuServices.h"
#include "game/menus/ResultLayout.h"
#include "game/menus/RewardCar.h"
#include "game/menus/SmallScreens.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/MainMenuBuilder.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/sdk/AdSurfaces.h"
#include "platform/sdk/Services.h"
#include "render/Display.h"
#include "render/ui/UiFrontEnd.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

bool Settled(const UIAnim* a) {
    return a && a->status() == UIAnimStatus::IsShow;
}
bool Hidden(const UIAnim* a) {
    return !a || a->status() == UIAnimStatus::IsHide;
}
bool Press(Button* b) {
    return b && b->Click();
}
template <typename T>
bool Press(const Ref<T>& b) {
    return Press(b.get());
}

class Tour {
  public:
    Tour(render::Display& display, fs::path out) : display_(display), out_(std::move(out)) {}

    void Shoot(const std::string& name) {
        display_.Present();
        Texture2D shot;
        if (display_.CaptureScreen(shot) && shot.SavePNG(out_ / (name + ".png")))
            std::cout << (out_ / (name + ".png")).string() << "\n";
        else
            ++failed_;
        taken_.insert(name);
    }
    bool Taken(const std::string& name) const { return taken_.count(name) > 0; }
    int failed() const { return failed_; }

  private:
    render::Display& display_;
    fs::path out_;
    std::set<std::string> taken_;
    int failed_ = 0;
};

int Run(int argc, char** argv) {
    CLI::App app{"Saves a picture of every screen of the game"};
    std::string out = "docs/screens", size = "540x1170", language = "English";
    app.add_option("--out", out, "Folder for the PNGs");
    app.add_option("--size", size, "Screen size, WxH");
    app.add_option("--language", language, "Language of the texts");
    CLI11_PARSE(app, argc, argv);
    int w = 540, h = 1170;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        std::cerr << "--size: expected WxH\n";
        return 2;
    }
    fs::create_directories(out);
    Log::SetLevel(LogLevel::Warning);

    std::string dataDir = (fs::temp_directory_path() / "wy-screens-XXXXXX").string();
    if (!mkdtemp(dataDir.data())) return 2;
    Options o;
    o.dataDir = dataDir;
    o.autoplay = true;
    o.levelFrom = 1;
    o.levelTo = 2;
    o.levelsGiven = true;
    if (auto err = Settings::Load(dataDir, "")) {
        std::cerr << *err << "\n";
        return 2;
    }
    std::string error;
    auto display = render::Display::Open({false, w, h, true, false}, error);
    if (!display) {
        std::cerr << "nothing can render here: " << error << "\n";
        return 2;
    }
    auto ui = render::ui::UiFrontEnd::Attach(*display, error);
    if (!ui) {
        std::cerr << "the interface cannot be drawn: " << error << "\n";
        return 2;
    }
    Random::Seed(1);
    PlayerPrefs::Open(dataDir);
    Localization::CurrentLanguage(language);
    Engine::Init(nullptr);
    auto services = std::make_unique<sdk::Services>(sdk::SdkConfigFromCurrentSettings(), dataDir);
    sdk::Services::SetCurrent(services.get());
    services->AttachToEngine();
    if (!BootGame(o)) return 1;

    Tour tour(*display, out);
    int levelLoads = 0;
    const Connection loads = SceneManager::sceneLoaded().Add([&](const Scene& scene) {
        if (scene.name == "GameScene") ++levelLoads;
    });
    Bot bot(o);
    bool botOn = false;
    double mark = 0;
    int step = 0;
    // One screen after another; each step waits for its screen, shoots it and moves on.
    const std::vector<std::function<bool()>> steps{
        [&] { return Time::frameCount() > 2 && (tour.Shoot("splash"), true); },
        [&] {
            auto m = FindMenuUI();
            if (!Settled(m.languageAnim) || !Settled(m.garageAnim)) return false;
            tour.Shoot("language");
            Press(m.language->buttons.front()->btn);
            return Press(m.language->btnClose);
        },
        [&] {
            auto m = FindMenuUI();
            if (!Hidden(m.languageAnim) || !Settled(m.garageAnim)) return false;
            tour.Shoot("garage");
            return Press(m.btnSettings);
        },
        [&] {
            auto m = FindMenuUI();
            if (!Settled(m.settingsAnim)) return false;
            tour.Shoot("settings");
            return Press(m.settings->btnClose);
        },
        [&] {
            auto m = FindMenuUI();
            if (!Hidden(m.settingsAnim)) return false;
            mark = Time::unscaledTime();
            return Press(m.garage->btnPlay);
        },
        [&] {
            if (Time::unscaledTime() < mark + 0.6) return false;
            tour.Shoot("crusher");
            auto m = FindMenuUI();
            mark = Time::unscaledTime();
            return m.garage->listCrusher.size() > 1 &&
                   Press(m.garage->listCrusher[1]->GetComponent<Button>());
        },
        [&] {
            if (Time::unscaledTime() < mark + 0.6) return false;
            tour.Shoot("crusher_shop");
            auto m = FindMenuUI();
            Press(m.garage->listCrusher[0]->GetComponent<Button>());
            Press(m.garage->btnBackCrusher);
            bot.Begin();
            botOn = true;
            return true;
        },
        [&] {
            auto m = FindMenuUI();
            return Settled(m.levelsAnim) && (tour.Shoot("levels"), true);
        },
        [&] {
            auto p = FindPersistentUI();
            return p.loading && Settled(p.loading->anim.get()) && (tour.Shoot("loading"), true);
        },
        [&] {
            // A few seconds of driving once the loading screen has gone.
            if (SceneManager::GetActiveScene().name != "GameScene" || UILoading::IsShown() ||
                !FindGameSceneHud().manager) {
                mark = 0;
                return false;
            }
            if (mark <= 0) mark = Time::unscaledTime() + 4;
            if (Time::unscaledTime() < mark) return false;
            tour.Shoot("hud");
            mark = 0;
            return Press(FindGameSceneHud().pause);
        },
        [&] {
            auto r = FindResultScreens();
            if (!Settled(r.pauseAnim)) return false;
            tour.Shoot("pause");
            return Press(r.pause->btnResume);
        },
        [&] {
            auto p = FindPersistentUI();
            if (!Settled(p.rewardAnim) || !p.reward->isActivate()) return false;
            tour.Shoot("gift");
            return true;
        },
        [&] {
            auto r = FindResultScreens();
            auto p = FindPersistentUI();
            if (!r.complete || !r.complete->finished() || !Hidden(p.rewardAnim) ||
                !Settled(r.tripleAnim))
                return false;
            tour.Shoot("complete");
            return true;
        },
        [&] {
            // The bot asks to triple the coins: a test rewarded video, shown for a second.
            auto ad = sdk::AdSurfaces::FullScreen();
            if (!ad || !ad->rewarded || ad->clock() < ad->opensAt + 1) return false;
            tour.Shoot("rewarded");
            return true;
        },
        [&] {
            // The bot goes on to the next level; a few seconds in, the level is lost.
            if (levelLoads < 2 || !FindGameSceneHud().manager || UILoading::IsShown()) return false;
            if (mark <= 0) mark = Time::unscaledTime() + 3;
            if (Time::unscaledTime() < mark) return false;
            botOn = false;
            GameStateManager::GameOver({});
            return true;
        },
        [&] {
            auto r = FindResultScreens();
            if (!Settled(r.failAnim)) return false;
            tour.Shoot("fail");
            return Press(r.fail->btnHome);
        },
        [&] {
            // Back in the garage, an interstitial as the menu asks for one.
            auto m = FindMenuUI();
            if (!Settled(m.garageAnim) || UILoading::IsShown()) return false;
            MenuServices::Get().ShowInterstitial({}, "ShowInterMain", "default", true);
            return true;
        },
        [&] {
            auto ad = sdk::AdSurfaces::FullScreen();
            if (!ad || ad->rewarded || ad->clock() < ad->opensAt + render::ui::TestAds::kCloseAfter + 0.2)
                return false;
            tour.Shoot("interstitial");
            return true;
        },
    };
    const double limit = 600;
    while (step < static_cast<int>(steps.size()) && Time::unscaledTime() < limit) {
        Engine::Step();
        if (steps[step]()) ++step;
        if (botOn && !bot.Done()) bot.Tick();
    }
    if (step < static_cast<int>(steps.size()))
        std::cerr << "the tour stopped at step " << step << " of " << steps.size() << "\n";
    Engine::Quit();
    services->DetachFromEngine();
    Engine::Shutdown();
    services.reset();
    PlayerPrefs::Close();
    ui.reset();
    display.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return step < static_cast<int>(steps.size()) || tour.failed() ? 1 : 0;
}

}  // namespace
}  // namespace wy

int main(int argc, char** argv) {
    return wy::Run(argc, argv);
}
