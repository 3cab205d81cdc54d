#pragma once
// Short effects: played one-shot through a small pool of sources or through temporary sources
// that delete themselves, at one persisted effect volume.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/ClassState.h"
#include "platform/GameObject.h"
#include "platform/LiveInstance.h"
#include "platform/UI.h"

namespace wy {

class SoundManager : public Component {
  public:
    static constexpr const char* kPrefKey = "SoundManager";

    bool loadAllSoundsAtStart = false;
    std::string soundPath = "Sounds";
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> defaultClip;
    Ref<Slider> soundSlider;
    Ref<Toggle> soundToogle;
    float maxVolume = 1;
    int soundObjTempList = 10;
    Transform* parrentTransform = nullptr;

    struct SoundObj {
        Ref<GameObject> gameObject;
        Ref<AudioSource> audioSource;
    };

    static inline LiveInstance<SoundManager> instance;
    static inline float volume = 1;
    static inline float tempVolume = 1;
    static inline std::map<std::string, std::shared_ptr<AudioClip>> allSounds;
    static inline std::vector<SoundObj> soundObjList;
    static const ClassState classState;

    static float Volume() { return volume; }
    static void Volume(float v);

    static void Play(const std::string& fileName);
    static void PlayClip(std::shared_ptr<AudioClip> clip, bool setPos = false,
                         Vector3 position = {}, float maxDistance = 100, float minDistance = 1,
                         float spatialBlend = 0);
    static void PlayTemp(std::shared_ptr<AudioClip> clip, bool setPos = false,
                         Vector3 position = {});
    static void PlayButonClick();
    static void PlayBrockenCarClick();
    static void Pause();
    static void UnPause();
    static void LoadAllSounds(const std::string& path);
    static void InitSoundObjTempList();

    // Scene bindings.
    void SetPlay(const std::string& fileName) { Play(fileName); }
    void SetPlay(std::shared_ptr<AudioClip> clip) { PlayTemp(std::move(clip)); }
    void ToggleSound(bool isOn);
    // Binds a settings control to the effect volume (the slider when both are given).
    void BindControls(Slider* slider, Toggle* toggle);

    // A clip by resource path, cached in allSounds under that path.
    static std::shared_ptr<AudioClip> ClipByPath(const std::string& resourcePath);

    void Awake() override;
    void Start() override;

  private:
    Connection control_;  // the volume slider or the switch
};

// Destroys its object after a delay in game time (temporary audio objects).
class DestroyAfter : public Component {
  public:
    float seconds = 0;
    void Start() override { StartRoutine(Run()); }

  private:
    Routine Run();
};

}  // namespace wy
