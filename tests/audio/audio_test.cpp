// Effect and music volumes, their persistence and controls, clip playback on the null backend.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/AudioListenerTarget.h"
#include "audio/MusicManager.h"
#include "audio/SoundFX.h"
#include "audio/SoundManager.h"
#include "core/GameStateManager.h"
#include "core/GarvoData.h"
#include "platform/ClassState.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"
#include "testkit/Harness.h"

namespace wy {
namespace {

// Exercises effect and music volumes, the sound pool, fades, clip decoding and the listening point
// inside the harness's engine. SetUp opens the preferences in the test's own data directory and
// records each started playback in `played`, which tests clear before checking what one more call
// starts. BuildManagers creates the controls and managers, and the tests then run a frame before
// using the managers' static interface. Restart drops the engine, the preferences and the static
// class state before building again, so what a test reads afterwards has to come from the data
// directory.
class AudioTest : public test::Harness {
  protected:
    void SetUp() override {
        Harness::SetUp();
        PlayerPrefs::Open(dataDir.path());
        plays = AudioSystem::OnPlayStarted().Add([this](const std::string& n, float v) {
            played.push_back({n, v});
        });
    }
    void TearDown() override {
        // The handler captures `this`, so it is disconnected before anything else goes. The
        // preferences are closed last and are still open while the harness tears down.
        plays.Disconnect();
        Harness::TearDown();
        PlayerPrefs::Close();
    }
    // The settings screen's controls and both managers, as the menu builds them.
    void BuildManagers() {
        // One scope spans the whole build because the managers get their toggles, pool size and
        // preload flag only after AddComponent has returned.
        Engine::BuildScope scope;
        auto* ui = GameObject::Create("Settings");
        soundToggle = GameObject::Create("SoundToggle", &ui->transform())->AddComponent<Toggle>();
        musicToggle = GameObject::Create("MusicToggle", &ui->transform())->AddComponent<Toggle>();
        garvo = GameObject::Create("GarvoData")->AddComponent<GarvoData>();
        sm = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        sm->soundToogle = soundToggle;
        sm->loadAllSoundsAtStart = true;
        // Two pool entries are few enough for a test to fill: a third simultaneous sound has to go
        // elsewhere.
        sm->soundObjTempList = 2;
        auto* musicObj = GameObject::Create("MusicManager");
        musicObj->AddComponent<AudioSource>();
        mm = musicObj->AddComponent<MusicManager>();
        mm->musicToogle = musicToggle;
        garvo->LoadFromResources();
    }
    // A second run on the same data directory.
    void Restart() {
        // The engine goes down while the preferences are still open, and static state is reset
        // before the managers are rebuilt. Without that reset a volume held in a static would
        // survive, and the test would no longer show that it came from the stored file.
        Engine::Shutdown();
        PlayerPrefs::Close();
        Engine::Init(std::make_unique<SimulatedClock>());
        ClassState::ResetAll();
        PlayerPrefs::Open(dataDir.path());
        BuildManagers();
        // The managers take up their stored values in this frame, so callers can check volumes and
        // toggles as soon as Restart returns.
        RunFrames(1);
    }
    struct Played {
        std::string name;
        float volume;
    };
    std::vector<Played> played;
    Connection plays;
    // These pointers stay null in tests that skip BuildManagers. Restart assigns them anew, so a
    // copy taken before it must not be used afterwards.
    Toggle* soundToggle = nullptr;
    Toggle* musicToggle = nullptr;
    SoundManager* sm = nullptr;
    GarvoData* garvo = nullptr;
    MusicManager* mm = nullptr;
};

TEST_F(AudioTest, FirstRunVolumesAndTogglesPersistAcrossRuns) {
    BuildManagers();
    // Set before the first frame, in which the manager starts the track; the later check that the
    // source is playing depends on it.
    mm->defaultClip = AudioClip::Load("Sounds/music");
    ASSERT_NE(mm->defaultClip, nullptr);
    std::vector<float> changes;
    // Connected before the managers start, yet the final list is just {0, 0.75}: start-up raises
    // no volume change, and each click raises exactly one.
    auto volumeChanged =
        MusicManager::OnVolumeChanged().Add([&](float v) { changes.push_back(v); });
    RunFrames(1);
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 1.0f);
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f);
    EXPECT_TRUE(soundToggle->isOn());
    EXPECT_TRUE(musicToggle->isOn());

    // Switched off while the track is still fading in: it falls silent and stays silent.
    ASSERT_TRUE(mm->audioSource->isPlaying());
    ASSERT_TRUE(musicToggle->Click());
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.0f);
    // The default of -1 tells a stored zero from a missing key.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicManager", -1), 0.0f);
    EXPECT_EQ(PlayerPrefs::PendingChanges(), 0u) << "a volume change is flushed at once";
    // Gives the start-up fade time to raise the volume again, which would show if switching off
    // had left it running.
    RunFor(2);
    EXPECT_FLOAT_EQ(mm->audioSource->volume, 0.0f);
    ASSERT_TRUE(musicToggle->Click());
    EXPECT_FLOAT_EQ(MusicManager::Volume(), 0.75f);
    // No frame has run since the click, so the volume is set directly and not through a fade.
    EXPECT_FLOAT_EQ(mm->audioSource->volume, 0.75f);
    EXPECT_TRUE(mm->audioSource->isPlaying());
    EXPECT_EQ(changes, (std::vector<float>{0.0f, 0.75f}));
    volumeChanged.Disconnect();

    ASSERT_TRUE(soundToggle->Click());
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    Restart();
    // Effects were switched off and music was switched back on before the restart, so the two
    // toggles must come back in different positions.
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
    EXPECT_FALSE(soundToggle->isOn());
    EXPECT_TRUE(musicToggle->isOn());
}

// Pausing moves the current volume, here 1, into tempVolume and stores zero. The restart does not
// undo the pause, so the next run begins silent.
TEST_F(AudioTest, PauseIsPersistedAndSurvivesARestart) {
    BuildManagers();
    RunFrames(1);
    SoundManager::Pause();
    EXPECT_FLOAT_EQ(SoundManager::tempVolume, 1.0f);
    Restart();
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.0f);
}

TEST_F(AudioTest, SliderBindsToTheVolumeRange) {
    Slider* slider = nullptr;
    {
        Engine::BuildScope scope;
        slider = GameObject::Create("SoundSlider")->AddComponent<Slider>();
        auto* s = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        s->soundSlider = slider;
        s->maxVolume = 0.8f;
    }
    // Written before the first frame because the manager reads its stored volume when it starts;
    // 0.5 lies inside the 0..0.8 range and reaches the slider unchanged.
    PlayerPrefs::SetFloat("SoundManager", 0.5f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(slider->maxValue, 0.8f);
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    // The argument is a slider value and not a share of the range, which would have given 0.25 *
    // 0.8 = 0.2.
    slider->Drag(0.25f);
    EXPECT_FLOAT_EQ(SoundManager::Volume(), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SoundManager"), 0.25f);
}

TEST_F(AudioTest, ManagerWithoutControlsWarns) {
    GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    GameObject::Create("MusicManager")->AddComponent<MusicManager>();
    RunFrames(1);
    EXPECT_TRUE(log.Contains("[SoundManager] volumeSlider or soundToggle NOT FOUND!"));
    EXPECT_TRUE(log.Contains("[MusicManager] volumeSlider or musicToggle NOT FOUND!"));
}

// Two paths treat zero volume differently: Play by name starts nothing, while the button click
// still starts a source, at volume 0, on an object that removes itself later.
TEST_F(AudioTest, NamedClipsPlayOnlyAboveZeroVolumeWhileTemporaryClipsPlaySilently) {
    BuildManagers();
    RunFrames(1);
    ASSERT_TRUE(SoundManager::allSounds.count("click")) << "the sound folder was preloaded";
    SoundManager::Play("click");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "click");
    EXPECT_FLOAT_EQ(played[0].volume, 1.0f);

    played.clear();
    SoundManager::Volume(0);
    SoundManager::Play("click");
    EXPECT_TRUE(played.empty());

    SoundManager::PlayButonClick();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0].volume, 0.0f);
    auto* temp = GameObject::Find("TempAudio - click");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->transform().parent(), &sm->transform());
    // Copied out before time advances, because `temp` dangles once the object has removed itself.
    // The check afterwards therefore searches by name again.
    const float len = temp->GetComponent<AudioSource>()->clip->length();
    EXPECT_GT(len, 0.0f);
    RunFor(len + 0.1);
    EXPECT_EQ(GameObject::Find("TempAudio - click"), nullptr) << "removed after its length";
}

// An unknown name or folder leaves a log line and does not throw, so a missing asset does not stop
// the caller.
TEST_F(AudioTest, MissingClipAndFolderAreLogged) {
    BuildManagers();
    RunFrames(1);
    SoundManager::Play("nope");
    EXPECT_TRUE(log.Contains(
        "[SoundManager]  There is no sound file with the name [nope] in any of the Resources "
        "folders.\n Check that the spelling of the fileName (without the extension) is correct "
        "or if the file exists in under a Resources folder"));
    SoundManager::LoadAllSounds("NoSuchFolder");
    EXPECT_TRUE(log.Contains("[LoadAllSounds] NoSuchFolder is not correct!?"));
}

TEST_F(AudioTest, BusyPoolFallsBackToTemporarySources) {
    BuildManagers();
    RunFrames(1);
    ASSERT_EQ(SoundManager::soundObjList.size(), 2u);
    auto crash = SoundManager::allSounds.at("crash");
    // The first two plays occupy both pool entries; the third finds none idle and gets an object
    // of its own.
    for (int i = 0; i < 3; ++i) SoundManager::PlayTemp(crash);
    for (auto& s : SoundManager::soundObjList) EXPECT_TRUE(s.audioSource->isPlaying());
    EXPECT_NE(GameObject::Find("TempAudio - crash"), nullptr);
    RunFor(crash->length() + 0.1);
    for (auto& s : SoundManager::soundObjList) EXPECT_FALSE(s.audioSource->isPlaying());
    // An idle entry that already holds the clip is preferred.
    auto click = SoundManager::allSounds.at("click");
    // Both entries are idle and still hold crash. Click matches neither and takes entry 0, then
    // crash goes to entry 1, which already holds it.
    SoundManager::PlayTemp(click);
    SoundManager::PlayTemp(crash);
    EXPECT_EQ(SoundManager::soundObjList[0].audioSource->clip, click);
    EXPECT_EQ(SoundManager::soundObjList[1].audioSource->clip, crash);
}

TEST_F(AudioTest, InitFadesInCrossfadesAndIgnoresTheCurrentTrack) {
    BuildManagers();
    RunFrames(1);
    auto a = AudioClip::Load("Sounds/music");
    ASSERT_TRUE(a);
    MusicManager::Init(a, 1.0f, true);
    auto* src = mm->audioSource.get();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume, 0.0f);
    // A tenth of a second more than the one-second fade, which ends at the music volume of 0.75
    // and not at 1.
    RunFor(1.1);
    EXPECT_NEAR(src->volume, 0.75f, 1e-4);

    played.clear();
    // A second load returns a different clip object for the same sound, so comparing pointers
    // would not recognise the current track. Init must leave the first object in place.
    auto same = AudioClip::Load("Sounds/music");
    MusicManager::Init(same, 1.0f, true);  // already current and playing: nothing
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(MusicManager::currrentClip, a);

    auto b = AudioClip::Silence("other", 3);
    // The fade time applies to each half: 0.5 s out, then 0.5 s in. At 0.3 s the old track is
    // still sinking, at 0.7 s the new one is mounted, and at 1.3 s it is back at full volume.
    MusicManager::Init(b, 0.5f, true);
    RunFor(0.3);
    EXPECT_EQ(MusicManager::currrentClip, a) << "still fading the old track out";
    EXPECT_LT(src->volume, 0.75f);
    RunFor(0.4);
    EXPECT_EQ(MusicManager::currrentClip, b);
    EXPECT_EQ(src->clip, b);
    RunFor(0.6);
    EXPECT_NEAR(src->volume, 0.75f, 1e-4);
}

TEST_F(AudioTest, FadesRunWhileTheGameIsPaused) {
    BuildManagers();
    RunFrames(1);
    MusicManager::Init(AudioClip::Silence("loop", 2), 0.5f, true);
    // Set before any frame of the fade has run, so the whole fade has to advance on time that
    // ignores the scale.
    Time::timeScale(0);
    RunFor(0.6);
    EXPECT_NEAR(mm->audioSource->volume, 0.75f, 1e-4);
    bool done = false;
    // The callback writes to a local by reference, so the fade must finish inside this test; 0.4 s
    // covers the 0.3 s.
    MusicManager::Stop(0.3f, true, [&] { done = true; });
    RunFor(0.4);
    Time::timeScale(1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(MusicManager::IsPlaying());
    EXPECT_FLOAT_EQ(mm->audioSource->pitch, 1.0f);
}

// Follows one 0.5 s clip: 0.25 s played, a pause that adds nothing, then 0.3 s more makes 0.55 s
// and the source stops. Looped, 0.75 s wraps round to 0.25 s. The tolerances leave room for whole
// frame steps.
TEST_F(AudioTest, SourcesKeepPlaybackTime) {
    auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->clip = AudioClip::Silence("half", 0.5f);
    src->Play();
    RunFor(0.25);
    EXPECT_NEAR(src->time(), 0.25f, 0.02f);
    src->Pause();
    RunFor(0.5);
    EXPECT_TRUE(src->isPaused());
    src->UnPause();
    RunFor(0.3);
    EXPECT_FALSE(src->isPlaying()) << "a clip that ran out stops";
    src->loop = true;
    src->Play();
    RunFor(0.75);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25f, 0.03f);
}

TEST_F(AudioTest, WavFilesDecodeAndBadFilesAreRefused) {
    auto click = AudioClip::Load("Sounds/click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name, "click");
    EXPECT_EQ(click->frequency, 22050);
    EXPECT_NEAR(click->length(), 0.06f, 0.002f);
    EXPECT_EQ(AudioClip::Load("Sounds/none"), nullptr);
    auto bad = dataDir.path() / "bad.wav";
    // The file opens with the RIFF tag but has no wave header after it, so a check of the first
    // four bytes alone would accept it. The temporary stream closes at the end of the statement,
    // before the file is read.
    std::ofstream(bad) << "RIFF....not a wave";
    EXPECT_EQ(AudioClip::LoadWav(bad), nullptr);
    EXPECT_TRUE(log.ContainsPart("[Audio] cannot read"));
}

TEST_F(AudioTest, EachLoadGivesItsOwnClipAndAChangedFileIsDecodedAgain) {
    auto first = AudioClip::Load("Sounds/click");
    ASSERT_TRUE(first);
    first->name = "Sounds/click";  // as the music manager renames what it plays
    auto second = AudioClip::Load("Sounds/click");
    ASSERT_TRUE(second);
    // Compared before the next step empties the first clip; afterwards the two would no longer
    // point at the same data.
    EXPECT_EQ(second->samples().data(), first->samples().data()) << "the decoded samples shared";
    // Emptying one clip must release only its own hold on the shared samples: the second clip and
    // a later load both keep their 0.06 s.
    first->samples({});
    EXPECT_NE(second, first);
    EXPECT_EQ(second->name, "click");
    EXPECT_NEAR(second->length(), 0.06f, 0.002f);
    EXPECT_NEAR(AudioClip::Load("Sounds/click")->length(), 0.06f, 0.002f);

    const auto sounds = Resources::Root() / "Sounds";
    // The test rewrites a sound file, so it works on a copy in the data directory and leaves the
    // shipped assets alone.
    const auto folder = dataDir.path() / "assets";
    std::filesystem::create_directories(folder / "Sounds");
    std::filesystem::copy_file(sounds / "click.wav", folder / "Sounds" / "tone.wav");
    Resources::SetRoot(folder);
    auto before = AudioClip::Load("Sounds/tone");
    // Same path, different content: a cache that looked at the path alone would return the 0.06 s
    // click again instead of the longer fanfare.
    std::filesystem::copy_file(sounds / "fanfare.wav", folder / "Sounds" / "tone.wav",
                               std::filesystem::copy_options::overwrite_existing);
    auto after = AudioClip::Load("Sounds/tone");
    // Restored before the assertions, since a failing ASSERT leaves the test at once and the root
    // would stay on the temporary folder.
    Resources::ResetRoot();
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(before->length(), 0.06f, 0.002f);
    EXPECT_GT(after->length(), 0.5f) << "the rewritten file is read again";
}

TEST_F(AudioTest, SoundFXPlaysOnlyWhenAudibleAndIdle) {
    auto* go = GameObject::Create("FX");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::Silence("fx", 0.5f);
    auto* fx = go->AddComponent<SoundFX>();
    fx->Play();
    EXPECT_TRUE(src->isPlaying());
    played.clear();
    fx->Play();
    EXPECT_TRUE(played.empty()) << "already playing";
    src->Stop();
    // The static field is set directly; no manager exists in this test, and SoundFX goes by the
    // static volume.
    SoundManager::volume = 0;
    fx->Play();
    EXPECT_FALSE(src->isPlaying());
}

// No frame runs here: the source takes the music volume as soon as the component is added and
// follows each change at once. Disabling stops that, so 0.3 stays when the volume moves to 0.6.
TEST_F(AudioTest, BgMusicFollowsTheMusicVolumeWhileEnabled) {
    auto* go = GameObject::Create("Bg");
    auto* src = go->AddComponent<AudioSource>();
    auto* bg = go->AddComponent<BgMusicControler>();
    EXPECT_FLOAT_EQ(src->volume, 0.75f);
    MusicManager::Volume(0.3f);
    EXPECT_FLOAT_EQ(src->volume, 0.3f);
    bg->enabled(false);
    MusicManager::Volume(0.6f);
    EXPECT_FLOAT_EQ(src->volume, 0.3f);
}

TEST_F(AudioTest, ListeningPointMovesBetweenMusicAndCamera) {
    AudioListenerTarget* target = nullptr;
    Camera* cam = nullptr;
    {
        Engine::BuildScope scope;
        GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        GameObject::Create("MusicManager")->AddComponent<MusicManager>();
        target = GameObject::Create("Listener")->AddComponent<AudioListenerTarget>();
        cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->transform().position({10, 0, 0});
    }
    // A Ref reads empty once its object is destroyed, whereas the raw pointer would dangle and
    // could not be tested.
    Ref<AudioListenerTarget> ref(target);
    GameStateManager::Main(false, {});
    EXPECT_EQ(target->transform().parent(), MusicManager::GetTransform());
    GameStateManager::Ready({});
    RunFrames(1);
    // With the camera at (10, 0, 0), the expected point shows an offset of (0, 3, 3) from it.
    EXPECT_TRUE(Vector3::Approximately(target->transform().position(), {10, 3, 3}));
    // Anything still parented to the camera would be destroyed with it, so the listening point has
    // to get away in time. Two frames let the destruction complete.
    Destroy(&cam->gameObject());
    RunFrames(2);
    EXPECT_TRUE(ref) << "the listening point outlives the level's camera";
    GameStateManager::Main(false, {});
    EXPECT_EQ(target->transform().parent(), MusicManager::GetTransform());
}

}  // namespace
}  // namespace wy
