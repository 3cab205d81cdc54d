/*
 * Runs the game as a process, from the command line to the exit code. RunApp checks everything
 * that can refuse a start, opens the display, sets up clock, saves and simulated services, boots
 * the game and steps the engine frame by frame until the bot, a limit, a quit request or a signal
 * ends the loop. It then writes its outputs and takes the parts down in a fixed order. Refusals
 * before the engine starts return early; from there on, failures only set the result, so the
 * teardown still runs.
 */
#include "app/App.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Boot.h"
#include "app/Bot.h"
#include "app/Browser.h"
#include "app/Options.h"
#include "app/RunRecorder.h"
#include "core/GameDefault.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "debug/DebugMode.h"
#include "game/scenes/SplashBuilder.h"
#include "platform/Application.h"
#include "platform/ClassState.h"
#include "platform/Counters.h"
#include "platform/DirectoryLock.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/UIDump.h"
#include "platform/sdk/Services.h"
#include "render/Display.h"
#include "render/ui/UiFrontEnd.h"

namespace wy {
namespace {

// Filled by the two subscriptions in RunApp. A level counts as played for each load of GameScene,
// so a level tried twice and completed once gives 2 played and 1 completed.
struct RunStats {
    int levelsPlayed = 0;
    int levelsCompleted = 0;
};

// The highest level the player can start, 1-based; finishing the last level opens no new one.
int HighestOpenLevel() {
    // LevelOpen counts from 0: a value of 4 means level 5 can be started. With five levels in
    // total, a value of 5 would give 6 and is cut back to 5.
    int open = GameDefault::LevelOpen() + 1;
    if (auto* g = GarvoData::Instances.get(); g && g->totalLevel > 0)
        open = std::min(open, g->totalLevel);
    return open;
}

// The bot's player: the vehicle it keeps (-1: its own choices) and whether it shops.
nlohmann::json BotPlayer() {
    // Goes into both the events header and the summary. The fallbacks here must match those in
    // Bot::Begin, or the reports would describe a different player from the one that drove.
    return {{"vehicle", Settings::GetInt("bot.vehicle", -1)},
            {"shop", Settings::GetBool("bot.shop", true)}};
}

// Reads engine time, counters and the player's progress live, so it has to be called while the
// engine and the saved values are still up.
nlohmann::json MakeSummary(const Options& o, const RunStats& s, const RunRecorder& r,
                           double wallSeconds) {
    return {
        {"levels_played", s.levelsPlayed},
        {"levels_completed", s.levelsCompleted},
        {"coins", GameDefault::Coins()},
        {"level_open", HighestOpenLevel()},
        {"game_seconds", Time::time()},
        {"wall_seconds", wallSeconds},
        {"frames", Time::frameCount()},
        {"seed", o.seed},
        {"ads",
         {{"inter_shown", Counters::Get("ads.inter_shown")},
          {"reward_shown", Counters::Get("ads.reward_shown")}}},
        {"bot", BotPlayer()},
        {"level_results", r.levelResults()},
        {"purchases", r.purchases()},
    };
}

bool WriteSummary(const std::string& target, const nlohmann::json& summary) {
    // No target means no summary was asked for, which counts as success; a dash sends it to
    // standard output.
    if (target.empty()) return true;
    if (target == "-") {
        std::cout << summary.dump(2) << std::endl;
        return true;
    }
    std::ofstream out(target, std::ios::trunc);
    out << summary.dump(2) << '\n';
    // A file that could not be opened ends up here too, since writing to an unopened stream leaves
    // it in a failed state.
    if (!out) {
        Log::Error("Could not write the summary to " + target);
        return false;
    }
    return true;
}

// SIGTERM and SIGINT end the run at the end of the frame, through the same path as closing the
// window.
volatile std::sig_atomic_t g_stopSignal = 0;
// Only stores the number: little else is allowed inside a signal handler, so logging and shutting
// down are left to the frame loop, which reads the flag after each step.
extern "C" void OnStopSignal(int sig) {
    g_stopSignal = sig;
}

// A window unless the run is headless; offscreen when only a screenshot needs drawing. A window
// that cannot open leaves the run headless; a screenshot with no way to draw fails the run.
bool OpenDisplay(Options& o, std::unique_ptr<render::Display>& display) {
    std::string error;
    if (!o.headless) {
        display = render::Display::Open({true, o.width, o.height, o.sizeGiven, true}, error);
        if (display) {
            Log::Info("[Window] " + std::to_string(display->width()) + "x" +
                      std::to_string(display->height()) + " pixels, " + display->rendererName());
            return true;
        }
        Log::Warning("[Window] no window (" + error + "): running headless");
        // Written into the caller's options, and control then goes on to the screenshot check, so
        // a failed window can still end in an offscreen display.
        o.headless = true;
    }
    // Success with a null display: nothing needs drawing, so the caller must test the pointer
    // before each use.
    if (o.screenshotFile.empty()) return true;
    display = render::Display::Open({false, o.width, o.height, true, false}, error);
    if (display) return true;
    std::cerr << "--screenshot: nothing can render here (" << error << ")\n";
    return false;
}

}  // namespace

int RunApp(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    // A second run in the process starts as the first did; before anything of this run (the
    // display's screen size, the settings) is set.
    ClassState::ResetAll();
    int exitCode = 0;
    auto parsed = ParseOptions(argc, argv, exitCode);
    if (!parsed) return exitCode;
    Options& o = *parsed;

    LogLevel level = LogLevel::Info;
    Log::ParseLevel(o.logLevel, level);
    Log::SetLevel(level);

    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) {
        std::cerr << "Cannot use the data directory " << o.dataDir << ": " << ec.message() << "\n";
        return 2;
    }
    // One copy of the game at a time on a data directory: the one that wrote last would win.
    const DirectoryLock lock(o.dataDir);
    // The lock object lives until RunApp returns, so the directory stays claimed through the last
    // save.
    if (lock.state() == DirectoryLock::State::InUse) {
        std::cerr << "The data directory " << o.dataDir << " is in use by another copy of the game"
                  << (lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : "")
                  << "\n";
        return 2;
    }
    if (lock.state() == DirectoryLock::State::Held) {
        // Done only while the lock is held; otherwise the temporary files could belong to another
        // copy that is writing them right now.
        RemoveLeftoverTemporaries(o.dataDir);
    } else {
        Log::Warning("Cannot lock the data directory (" + lock.error() +
                     "): another copy of the game could use it at the same time");
    }
    if (auto err = Settings::Load(std::filesystem::path(o.dataDir),
                                  std::filesystem::path(o.settingsFile))) {
        std::cerr << *err << "\n";
        return 2;
    }
    // The save file is named after it, inside the data directory.
    if (const std::string id = Settings::GetString("app.package_id"); !IsPlainFileName(id)) {
        std::cerr << "The setting app.package_id \"" << id
                  << "\" is not a plain file name (letters, digits, '.', '_' and '-')\n";
        return 2;
    }
    // The second check runs only when the first found nothing, so the message printed belongs to
    // the first failure.
    if (auto bad = CheckScreenAssets(); bad || (bad = render::ui::TestAds::CheckAsset())) {
        std::cerr << "Bad UI asset: " << *bad << "\n";
        return 2;
    }
    RunRecorder recorder;
    if (!o.eventsFile.empty() && !recorder.OpenEvents(o.eventsFile)) {
        std::cerr << "Cannot write the events file " << o.eventsFile << "\n";
        return 2;
    }
    std::unique_ptr<render::Display> display;
    if (!OpenDisplay(o, display)) return 2;
    // False both for an offscreen display and for none. It picks the clock, the input polling and
    // the way frames are presented, so it must be taken after OpenDisplay has settled on a
    // fallback.
    const bool windowed = display && display->windowed();
    std::unique_ptr<render::ui::UiFrontEnd> ui;
    if (display) {
        std::string error;
        ui = render::ui::UiFrontEnd::Attach(*display, error);
        // Not fatal: the run goes on without a drawn interface, and later uses of ui test for
        // null.
        if (!ui) Log::Error("[UI] the interface cannot be drawn: " + error);
    }
    if (windowed) Application::SetUrlOpener([](const std::string& url) { OpenInBrowser(url); });
    g_stopSignal = 0;
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    // The interface as the player sees it: the display's size, or a phone's when headless.
    auto dumpUi = [&] {
        if (o.dumpUiFile.empty()) return;
        UIDump::Write(o.dumpUiFile, Screen::size(), ui ? ui->pixelRatio() : 1.0f);
    };
    if (ui && ui->input())
        ui->input()->onKeyPressed = [&](KeyCode) {
            if (DebugMode::IsOn()) dumpUi();
        };
    // Seeded before the game boots, so random draws made during the boot already follow the given
    // seed.
    Random::Seed(o.seed);
    Counters::Clear();
    PlayerPrefs::Open(o.dataDir);

    // A later starting point than launched: the wall seconds in the summary leave out option
    // parsing, checks and opening the display, while the first-frame time includes them.
    auto wallStart = std::chrono::steady_clock::now();
    std::unique_ptr<Clock> clock;
    // Without a window time is simulated, whatever the watch option says; that option only chooses
    // between the paced and the real clock of a windowed run.
    if (!windowed)
        clock = std::make_unique<SimulatedClock>();
    else if (o.watch)
        clock = std::make_unique<PacedClock>();
    else
        clock = std::make_unique<RealClock>();
    Engine::Init(std::move(clock));
    // The world's hooks end with the world; the run's own subscriptions with this function.
    const Connection prefsTick =
        Engine::AddFrameHook([] { PlayerPrefs::Tick(Time::realtimeSinceStartup()); });
    const Connection prefsOnPause = Engine::OnApplicationPauseEvent().Add([](bool paused) {
        if (paused) PlayerPrefs::Save();
    });
    const Connection prefsOnQuit =
        Engine::OnApplicationQuitEvent().Add([] { PlayerPrefs::Save(); });

    // The simulated services run on engine time and write into the data directory.
    auto services = std::make_unique<sdk::Services>(sdk::SdkConfigFromCurrentSettings(), o.dataDir);
    // Hands over a plain pointer; the unique_ptr here remains the owner and has to outlive every
    // use by the engine.
    sdk::Services::SetCurrent(services.get());
    services->AttachToEngine();

    RunStats stats;
    // Subscribed before BootGame so that no scene load is missed. The handlers write to stats by
    // reference, which works because stats is declared earlier and so is destroyed later than the
    // connections.
    const Connection sceneLoaded = SceneManager::sceneLoaded().Add([&](const Scene& s) {
        if (s.name == "GameScene") ++stats.levelsPlayed;
    });
    Connection stateChanged = GameStateManager::OnGameStateChanged.Add(
        [&](GameState current, GameState, const StateData&) {
            if (current == GameState::Complete) ++stats.levelsCompleted;
        });

    int result = 0;
    if (!BootGame(o)) {
        // A failed boot skips the loop but not the rest, so the dump, summary and teardown still
        // happen.
        result = 1;
    } else {
        Bot bot(o);
        if (o.autoplay) bot.Begin();
        recorder.Begin({{"seed", o.seed},
                        {"levels", {o.levelFrom, o.levelTo}},
                        {"autoplay", o.autoplay},
                        {"bot", BotPlayer()}});
        // A window runs until it is closed unless a number of frames is given.
        int frames = o.frames > 0 ? o.frames : (windowed ? 0 : 120);
        for (;;) {
            if (windowed) {
                // Events are collected before the step so that the frame about to run sees this
                // frame's input.
                Input::BeginFrame();
                display->events().Poll();
            }
            Engine::Step();
            recorder.Tick();
            if (windowed)
                display->Present();
            else if (display)
                display->AdvanceEffects();
            if (Time::frameCount() == 1)
                Log::Infof("[App] First frame {:.1f} ms after start",
                           std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - launched)
                               .count());
            // With autoplay the frame count is not looked at; the bot decides when it is done.
            // Without it, a headless run with no count given stops after 120 frames.
            if (o.autoplay) {
                bot.Tick();
                if (bot.Done()) break;
            } else if (frames > 0 && Time::frameCount() >= frames) {
                break;
            }
            if (Engine::QuitRequested()) break;
            if (g_stopSignal) {
                Log::Info(std::string("Quitting on ") +
                          (g_stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
                break;
            }
            if (TimeLimitReached(o.maxGameSeconds)) {
                Log::Warning("Stopping: the run reached its time limit");
                break;
            }
        }
        // Only a bot that reached its end is asked for a failure. A run cut short by a quit
        // request, a signal or the time limit keeps result 0.
        if (o.autoplay && bot.Done()) {
            if (const std::string why = bot.Failure(); !why.empty()) {
                std::cerr << "The bot's run failed: " << why << "\n";
                result = 1;
            }
        }
    }

    recorder.End();
    dumpUi();
    if (display && !o.screenshotFile.empty()) {
        if (!windowed) display->Present();  // offscreen draws the last frame only
        if (!ScreenCapture::CaptureScreenshot(o.screenshotFile) && result == 0) result = 1;
    }
    Engine::Quit();
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Gathered before the shutdown below, while the values it reads still exist.
    auto summary = MakeSummary(o, stats, recorder, wall);
    stateChanged.Disconnect();
    // Services leave the engine while it still exists and are destroyed only after its shutdown,
    // since objects ending with the world may still reach them through the current pointer.
    services->DetachFromEngine();
    Engine::Shutdown();
    services.reset();
    // The saved values stay open until engine and services are gone, so one set during their
    // teardown is still written.
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    // The interface was attached to the display, so it goes first.
    ui.reset();
    display.reset();
    Application::SetUrlOpener(nullptr);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    // A summary that cannot be written turns a successful run into exit code 1 but does not
    // replace an earlier failure code.
    if (!WriteSummary(o.summaryFile, summary) && result == 0) result = 1;
    return result;
}

}  // namespace wy
