#pragma once
// The audio model: clips (decoded samples), sources that play them, and the listener's global
// volume. Sources keep their own playback time on the engine's unscaled clock, so a headless
// run (null backend) behaves exactly like a windowed one; a mixing backend, when installed,
// only hears what the sources already decided to play.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"

namespace wy {

// Decoded audio, interleaved 32-bit float samples.
class AudioClip {
  public:
    std::string name;
    int frequency = 44100;
    int channels = 1;
    // The samples are never written in place: clips loaded from one file share them, and a
    // clip given samples of its own stops sharing.
    const std::vector<float>& samples() const { return *samples_; }
    void samples(std::vector<float> values) {
        samples_ = std::make_shared<const std::vector<float>>(std::move(values));
    }

    int samplesPerChannel() const {
        return channels > 0 ? static_cast<int>(samples_->size()) / channels : 0;
    }
    // Length in seconds.
    float length() const {
        return frequency > 0 ? static_cast<float>(samplesPerChannel()) / frequency : 0.0f;
    }

    // Decodes a WAV file (PCM 8/16/32-bit or float, any rate, mono or stereo). Null with an
    // error line when the file is missing or not a WAV the decoder understands.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // A clip from the assets by resource path without extension ("Sounds/click"), named by
    // that path's last part; null (quietly) when there is no such WAV. Each call gives a clip
    // of its own; a file is decoded once (again when it changes), and the clips loaded from it
    // share its samples.
    static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
    // A clip of `seconds` silence (tests and placeholders).
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds,
                                              int frequency = 22050);

    static const ClassState classState;  // the decoded files

  private:
    std::shared_ptr<const std::vector<float>> samples_ =
        std::make_shared<const std::vector<float>>();
};

class AudioBackend;

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;

    // Starts the clip from the current time (from 0 when it had finished).
    void Play();
    // Plays a clip once over whatever is playing, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Playback position of the main clip, in seconds.
    float time() const { return time_; }
    void time(float seconds);
    // Number of one-shot voices still sounding.
    size_t oneShotCount() const { return shots_.size(); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // Advances playback by `dt` seconds of unscaled time (the engine calls this through
    // Update; exposed for tests and backends).
    void Advance(float dt);

  private:
    struct Shot {
        std::shared_ptr<AudioClip> clip;
        float time = 0;
        float scale = 1;
    };
    float Gain(float scale) const;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::vector<Shot> shots_;
};

// The listening point and the global volume every source is scaled by.
class AudioListener : public Component {
  public:
    static float volume() { return volume_; }
    static void volume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    static bool pause() { return pause_; }
    static void pause(bool p) { pause_ = p; }

  private:
    static inline float volume_ = 1;
    static inline bool pause_ = false;
};

// Where sources send the samples they play. Without one (the null backend) playback only keeps
// time.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Adds `dt` seconds of `clip` from `fromSeconds` at `gain` and `pitch` into this frame.
    virtual void Mix(const AudioClip& clip, float fromSeconds, float dt, float gain, float pitch,
                     bool loop) = 0;
    // Called once per frame after everything mixed.
    virtual void EndFrame(float dt) = 0;
};

class AudioSystem {
  public:
    // Raised on the main thread whenever a source starts a clip (the main clip or a one-shot),
    // with the clip's name and the effective volume.
    static Event<const std::string&, float>& OnPlayStarted();
    static AudioBackend* backend();
    // Opens the default SDL2 output device and mixes into it from now on; false (and the
    // null backend stays) when no device can be opened.
    static bool StartSdl();
    // Back to the null backend.
    static void StopBackend();
};

}  // namespace wy
