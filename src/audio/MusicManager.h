#pragma once
// One music track on an object that survives scene loads, with fades, pitch tweaks and
// crossfading between tracks, at one persisted music volume.

#include <functional>
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/ClassState.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class MusicManager : public Component {
  public:
    static constexpr const char* kPrefKey = "MusicManager";

    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> defaultClip;
    Ref<Slider> volumeSlider;
    Ref<Toggle> musicToogle;
    float maxVolume = 0.75f;

    static inline LiveInstance<MusicManager> instance;
    static inline float volume = 0.75f;
    static inline std::shared_ptr<AudioClip> currrentClip;
    static const ClassState classState;
    static Event<float>& OnVolumeChanged();

    static float Volume() { return volume; }
    static void Volume(float v);
    static bool IsPlaying();
    // The manager's own transform (parent of the listening point in the menu).
    static Transform* GetTransform();

    static void Play(const std::string& fileName, float fadeTime = 1.5f, bool loop = true);
    static void Init(std::shared_ptr<AudioClip> clip, float fadeTime = 1.5f, bool loop = true);
    static void Play(float time, float fadeTime, bool loop);
    static void Pause();
    static void UnPause(float fadeTime = 0);
    static void Stop(float fadeTime, bool pitch = false, std::function<void()> onDone = {});
    static void FadeIn(float fadeTime, std::function<void()> onDone = {});
    static void FadeOut(float fadeTime, std::function<void()> onDone = {});
    static void SetPitch(float pitch, float fadeTime);
    static void ScaleVolume(float value, float duration);

    // Binds a settings control to the music volume (the slider when both are given). A menu
    // rebuilt after the manager survived a scene load hands its controls over this way.
    void BindControls(Slider* slider, Toggle* toggle);

    void Awake() override;
    void Start() override;

  private:
    static AudioSource* Source();
    static void KillFades();
    // A settings control moved: the track is heard at the new volume at once, paused at 0.
    static void ApplyToSource(float v);
    Connection control_;  // the volume slider or the switch
};

}  // namespace wy
