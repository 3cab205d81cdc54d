/*
 * Keeps a scene's music source at the music volume while its component is enabled, and plays a
 * single clip at the effect volume read at each start.
 */
#include "audio/SoundFX.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"

namespace wy {

void BgMusicControler::Awake() {
    if (!audio) audio = GetComponent<AudioSource>();
}

void BgMusicControler::OnEnable() {
    volumeChanged_ = MusicManager::OnVolumeChanged().Add(this, &BgMusicControler::OnVolume);
    // Catches up with changes made while the connection was off.
    OnVolume(MusicManager::Volume());
}

void BgMusicControler::OnDisable() {
    volumeChanged_.Disconnect();
}

void BgMusicControler::OnVolume(float v) {
    if (audio) audio->volume = v;
}

void SoundFX::Awake() {
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    if (audioSource && !audioClip) audioClip = audioSource->clip;
}

void SoundFX::Play() {
    if (!audioSource || !audioClip) return;
    // A call during playback is dropped, so the clip never restarts midway.
    if (!(SoundManager::Volume() > 0) || audioSource->isPlaying()) return;
    audioSource->clip = audioClip;
    audioSource->loop = false;
    audioSource->volume = SoundManager::Volume();
    audioSource->time(0);
    audioSource->Play();
}

}  // namespace wy
