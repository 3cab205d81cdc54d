#pragma once
// Small audio followers: a scene's looping music source, a clip played at the effect volume.

#include <memory>

#include "platform/Audio.h"
#include "platform/GameObject.h"

namespace wy {

// A looping source in a scene that follows the music volume while enabled.
class BgMusicControler : public Component {
  public:
    Ref<AudioSource> audio;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnVolume(float v);
    Connection volumeChanged_;
};

// Plays its own clip at the effect volume.
class SoundFX : public Component {
  public:
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> audioClip;
    void Awake() override;
    void Play();
};

}  // namespace wy
