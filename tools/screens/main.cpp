// A tour of the game's screens, drawn offscreen and saved as PNGs (the README's pictures):
// splash, language, garage, settings, crusher mode, crusher shop, level list, loading, HUD,
// pause, gift offer, completion, a test rewarded video and interstitial, fail.
//
//   build/tools/screens/screens [--out docs/screens] [--size 540x1170] [--dpi DPI]
//                               [--language English] [--check]
//
// The tour presses the buttons a player would, and lets the bot drive the first level. With
// --check it saves nothing and instead fails when a control the player can press lies under a
// test banner or rectangle on any screen of the tour.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/Boot.h"
#include "app/Bot.h"
#include "app/MenuPilot.h"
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
#include "platform/EventSystem.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/UIDump.h"
#include "platform/sdk/AdSurfaces.h"
#include "platform/sdk/Services.h"
#include "render/Display.h"
#include "render/ui/UiFrontEnd.h"
#include "ui/UIAnim.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

bool Press(Button* b) {
    return b && b->Click();
}
template <typename T>
bool Press(const Ref<T>& b) {
    return Press(b.get());
}

struct Box {
    float x, y, w, h;
    bool Overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    Box Clip(const Box& o) const {
        const float l = std::max(x, o.x), t = std::max(y, o.y);
        const float r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
        return {l, t, std::max(0.0f, r - l), std::max(0.0f, b - t)};
    }
};

Box BoxOf(const nlohmann::json& e) {
    const auto& r = e["rect"];
    return {r["x"].get<float>(), r["y"].get<float>(), r["w"].get<float>(), r["h"].get<float>()};
}

// Whether a finger at `pixel` reaches the element at `path` (it is not under a popup).
bool Reachable(const std::string& path, Vector2 pixel) {
    const Graphic* hit = EventSystem::Raycast(pixel);
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        std::string p;
        for (const Transform* u = t; u; u = u->parent())
            p = p.empty() ? u->gameObject().name : u->gameObject().name + "/" + p;
        if (p == path) return true;
    }
    return false;
}

struct Coverage {
    int ads = 0;                       // test banners and rectangles shown
    std::vector<std::string> covered;  // "control under ad"
};

// What the test ads cover of the interface as the UI dump lists it: every control shown and
// pressable whose visible part (clipped by the scroll views above it) meets a shown banner or
// rectangle.
Coverage CoveredControls(const nlohmann::json& tree) {
    constexpr std::string_view kBanner = "TestAds/Banners/Banner";  // then its number
    std::vector<std::pair<std::string, Box>> ads;
    for (const auto& e : tree["elements"]) {
        const std::string path = e["path"];
        if (e["active"] && path.starts_with(kBanner) &&
            path.find('/', kBanner.size()) == std::string::npos)
            ads.emplace_back(path, BoxOf(e));
    }
    Coverage out{static_cast<int>(ads.size()), {}};
    std::vector<std::pair<std::string, Box>> views;  // scroll views above the element
    for (const auto& e : tree["elements"]) {
        const std::string path = e["path"];
        std::erase_if(views, [&](const auto& v) { return !path.starts_with(v.first + "/"); });
        Box box = BoxOf(e);
        for (const auto& v : views) box = box.Clip(v.second);
        if (e["type"] == "ScrollRect") views.emplace_back(path, box);
        if (!e["active"] || !e.value("interactable", false) || box.w <= 0 || box.h <= 0 ||
            !Reachable(path, {box.x + box.w / 2, box.y + box.h / 2}))
            continue;
        for (const auto& [ad, adBox] : ads)
            if (box.Overlaps(adBox)) out.covered.push_back(path + " under " + ad);
    }
    return out;
}

class Tour {
  public:
    Tour(render::Display& display, fs::path out, bool check)
        : display_(display), out_(std::move(out)), check_(check) {}

    void Shoot(const std::string& name) {
        taken_.insert(name);
        if (check_) {
            // What lies under an ad is judged as if the ad, which takes the touches on it, were
            // not there.
            CanvasGroup* ads = nullptr;
            if (auto* root = GameObject::Find("TestAds"))
                ads = root->GetComponent<CanvasGroup>() ? root->GetComponent<CanvasGroup>()
                                                        : root->AddComponent<CanvasGroup>();
            if (ads) ads->blocksRaycasts = false;
            const Coverage c = CoveredControls(UIDump::Tree(Screen::size()));
            if (ads) ads->blocksRaycasts = true;
            std::cout << name << ": " << c.ads << " test ads\n";
            for (const auto& line : c.covered) std::cout << name << ": " << line << "\n";
            failed_ += static_cast<int>(c.covered.size());
            return;
        }
        display_.Present();
        Texture2D shot;
        if (display_.CaptureScreen(shot) && shot.SavePNG(out_ / (name + ".png")))
            std::cout << (out_ / (name + ".png")).string() << "\n";
        else
            ++failed_;
    }
    bool Taken(const std::string& name) const { return taken_.count(name) > 0; }
    int failed() const { return failed_; }

  private:
    render::Display& display_;
    fs::path out_;
    bool check_;
    std::set<std::string> taken_;
    int failed_ = 0;
};

int Run(int argc, char** argv) {
    CLI::App app{"Saves a picture of every screen of the game"};
    std::string out = "docs/screens", size = "540x1170", language = "English";
    app.add_option("--out", out, "Folder for the PNGs");
    app.add_option("--size", size, "Screen size, WxH");
    app.add_option("--language", language, "Language of the texts");
    float dpi = 0;
    app.add_option("--dpi", dpi,
                   "Density of the screen (by default the phone or tablet of its size)");
    bool check = false;
    app.add_flag("--check", check, "Save nothing; fail when a test ad covers a control");
    CLI11_PARSE(app, argc, argv);
    int w = 540, h = 1170;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        std::cerr << "--size: expected WxH\n";
        return 2;
    }
    if (!check) fs::create_directories(out);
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
    if (dpi > 0) {
        ScreenMetrics m = Screen::metrics();
        m.dpi = dpi;
        Screen::Set(m);
    }
    Random::Seed(1);
    PlayerPrefs::Open(dataDir);
    Localization::CurrentLanguage(language);
    Engine::Init(nullptr);
    auto services = std::make_unique<sdk::Services>(sdk::SdkConfigFromCurrentSettings(), dataDir);
    sdk::Services::SetCurrent(services.get());
    services->AttachToEngine();
    if (!BootGame(o)) return 1;

    display->Present();  // the first frame drawn brings the test ads' canvas
    Tour tour(*display, out, check);
    int levelLoads = 0;
    const Connection loads = SceneManager::sceneLoaded().Add([&](const Scene& scene) {
        if (scene.name == "GameScene") ++levelLoads;
    });
    Bot bot(o);
    bool botOn = false;
    double mark = 0;
    int step = 0;
    // One screen after another; each step waits for its screen, shoots it and moves on.
    // The screens that show the rectangle are taken once it has come (or failed to in time).
    double waitSince = -1;
    auto RectangleShown = [&] {
        if (waitSince < 0) waitSince = Time::unscaledTime();
        const auto banners = sdk::AdSurfaces::Banners();
        const bool shown = std::any_of(banners.begin(), banners.end(),
                                       [](const sdk::ShownBanner& b) { return b.rectangle; });
        if (!shown && Time::unscaledTime() < waitSince + 5) return false;
        waitSince = -1;
        return true;
    };
    const std::vector<std::function<bool()>> steps{
        [&] { return Time::frameCount() > 2 && (tour.Shoot("splash"), true); },
        [&] {
            auto m = FindMenuUI();
            if (!MenuPilot::Settled(m.languageAnim) || !MenuPilot::Settled(m.garageAnim) ||
                !RectangleShown())
                return false;
            tour.Shoot("language");
            // The tour's language, as a player would choose it.
            for (const auto& b : m.language->buttons)
                if (b && Name(b->language) == language) Press(b->btn);
            return Press(m.language->btnClose);
        },
        [&] {
            auto m = FindMenuUI();
            if (!MenuPilot::Hidden(m.languageAnim) || !MenuPilot::Settled(m.garageAnim))
                return false;
            tour.Shoot("garage");
            return Press(m.btnSettings);
        },
        [&] {
            auto m = FindMenuUI();
            if (!MenuPilot::Settled(m.settingsAnim) || !RectangleShown()) return false;
            tour.Shoot("settings");
            return Press(m.settings->btnClose);
        },
        [&] {
            auto m = FindMenuUI();
            if (!MenuPilot::Hidden(m.settingsAnim)) return false;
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
            return MenuPilot::Settled(m.levelsAnim) && (tour.Shoot("levels"), true);
        },
        [&] {
            auto p = FindPersistentUI();
            return p.loading && MenuPilot::Settled(p.loading->anim.get()) &&
                   (tour.Shoot("loading"), true);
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
            if (!MenuPilot::Settled(r.pauseAnim)) return false;
            tour.Shoot("pause");
            return Press(r.pause->btnResume);
        },
        [&] {
            auto p = FindPersistentUI();
            if (!MenuPilot::Settled(p.rewardAnim) || !p.reward->isActivate()) return false;
            tour.Shoot("gift");
            return true;
        },
        [&] {
            auto r = FindResultScreens();
            auto p = FindPersistentUI();
            if (!r.complete || !r.complete->finished() || !MenuPilot::Hidden(p.rewardAnim) ||
                !MenuPilot::Settled(r.tripleAnim))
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
            if (!MenuPilot::Settled(r.failAnim)) return false;
            tour.Shoot("fail");
            return Press(r.fail->btnHome);
        },
        [&] {
            // Back in the garage, an interstitial as the menu asks for one.
            auto m = FindMenuUI();
            if (!MenuPilot::Settled(m.garageAnim) || UILoading::IsShown()) return false;
            MenuServices::Get().ShowInterstitial({}, "ShowInterMain", "default", true);
            return true;
        },
        [&] {
            auto ad = sdk::AdSurfaces::FullScreen();
            if (!ad || ad->rewarded ||
                ad->clock() < ad->opensAt + render::ui::TestAds::kCloseAfter + 0.2)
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
