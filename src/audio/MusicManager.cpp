/*
 * Plays one music track at a time through the audio source of the single live manager, with fades
 * and a stored volume. The playback functions look that source up on each call and do nothing when
 * there is none. Track changes go through Init: Stop fades the old track out, and its callback
 * calls Init again to fade the new one in. Volume only stores and announces the setting, while
 * ApplyToSource changes what is heard.
 */
#include "audio/MusicManager.h"

#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Tween.h"

namespace wy {

const ClassState MusicManager::classState([] {
    volume = 0.75f;
    currrentClip.reset();
});

namespace {
// Tweens the source's volume on real time, so fades run while the game is paused; the tween
// ends with the source.
Tween TweenVolume(AudioSource* src, float to, float duration) {
    // The reference is tested on each read and write, so a tween step after the source is gone
    // does nothing.
    Ref<AudioSource> ref(src);
    return Tweens::To([ref] { return ref ? ref->volume : 0.0f; },
                      [ref](float v) {
                          if (ref) ref->volume = v;
                      },
                      to, duration)
        .SetUpdate(true)
        .SetTarget(src);
}
}  // namespace

Event<float>& MusicManager::OnVolumeChanged() {
    static Event<float> e;
    return e;
}

void MusicManager::Awake() {
    if (!instance.Claim(this)) {
        // The live manager keeps playing; this copy only hands over the controls of its scene.
        instance->BindControls(volumeSlider.get(), musicToogle.get());
        volumeSlider.reset();
        musicToogle.reset();
        return;
    }
    DontDestroyOnLoad(&gameObject());
    // Takes the assigned source first, then one already on the object, and adds a new one only as
    // a last resort.
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    if (!audioSource) audioSource = gameObject().AddComponent<AudioSource>();
}

void MusicManager::Start() {
    // A second copy stops here, so it neither reloads the volume nor starts the default clip
    // again.
    if (instance.get() != this) return;
    // Comes before BindControls so that the slider or toggle shows the stored volume.
    Volume(PlayerPrefs::GetFloat(kPrefKey, maxVolume));
    BindControls(volumeSlider.get(), musicToogle.get());
    if (defaultClip) Init(defaultClip, 1.5f, true);
}

void MusicManager::BindControls(Slider* slider, Toggle* toggle) {
    // Only one control is connected at a time. The old one is dropped first, and the slider wins
    // when both are given.
    control_.Disconnect();
    volumeSlider = slider;
    musicToogle = toggle;
    if (slider) {
        slider->maxValue = maxVolume;
        slider->SetValueWithoutNotify(volume);
        control_ = slider->onValueChanged.Add([](float v) {
            Volume(v);
            ApplyToSource(v);
        });
    } else if (toggle) {
        toggle->SetIsOnWithoutNotify(volume != 0);
        const float top = maxVolume;
        // Like the slider: switched off, the running track must fall silent too, not only the
        // stored volume.
        control_ = toggle->onValueChanged.Add([top](bool on) {
            Volume(on ? top : 0.0f);
            ApplyToSource(on ? top : 0.0f);
        });
    } else {
        Log::Warning("[MusicManager] volumeSlider or musicToggle NOT FOUND!");
    }
}

void MusicManager::ApplyToSource(float v) {
    auto* src = Source();
    if (!src) return;
    KillFades();  // a fade still running would carry the old volume back
    src->volume = v;
    // Silence pauses the track instead of stopping it, so raising the volume resumes it from the
    // same place. A source that is neither paused nor playing is started.
    if (v <= 0) {
        src->Pause();
    } else if (src->isPaused()) {
        src->UnPause();
    } else if (!src->isPlaying()) {
        src->Play();
    }
}

void MusicManager::Volume(float v) {
    // An unchanged value skips the write to the preferences and the event.
    if (v == volume) return;
    volume = v;
    PlayerPrefs::SetFloat(kPrefKey, v);
    PlayerPrefs::Save();
    OnVolumeChanged().Invoke(v);
}

AudioSource* MusicManager::Source() {
    auto* m = instance.get();
    return m ? m->audioSource.get() : nullptr;
}

void MusicManager::KillFades() {
    if (auto* s = Source()) Tweens::Kill(s);
}

bool MusicManager::IsPlaying() {
    auto* s = Source();
    return s && s->isPlaying();
}

Transform* MusicManager::GetTransform() {
    auto* m = instance.get();
    return m ? &m->transform() : nullptr;
}

void MusicManager::Play(const std::string& fileName, float fadeTime, bool loop) {
    auto clip = AudioClip::Load(fileName);
    if (!clip) return;
    // Init compares names to tell whether the requested track is already the current one.
    clip->name = fileName;
    Init(clip, fadeTime, loop);
}

void MusicManager::Init(std::shared_ptr<AudioClip> clip, float fadeTime, bool loop) {
    auto* src = Source();
    if (!src || !clip) return;
    KillFades();
    if (!currrentClip) {
        currrentClip = clip;
        src->clip = clip;
        Play(0, fadeTime, loop);
    } else if (currrentClip->name == clip->name) {
        FadeIn(fadeTime);
    } else {
        Stop(0.55f, false, [clip, fadeTime, loop] {
            if (auto* s = Source()) s->clip.reset();
            // Must be cleared before Init is called again; otherwise that call would still see
            // another track as current and fade out once more.
            currrentClip.reset();
            Init(clip, fadeTime, loop);
        });
    }
}

void MusicManager::Play(float time, float fadeTime, bool loop) {
    auto* src = Source();
    if (!src) return;
    KillFades();
    src->time(time);
    src->loop = loop;
    src->volume = 0;
    src->pitch = 1;
    FadeIn(fadeTime);
}

void MusicManager::FadeIn(float fadeTime, std::function<void()> onDone) {
    auto* src = Source();
    // A source that is already playing is left as it is, and onDone is not called.
    if (!src || src->isPlaying()) return;
    KillFades();
    src->volume = 0;
    src->pitch = 1;
    src->Play();
    TweenVolume(src, volume, fadeTime).SetEase(Ease::InCubic).OnComplete([onDone] {
        if (onDone) onDone();
    });
}

void MusicManager::Stop(float fadeTime, bool pitch, std::function<void()> onDone) {
    auto* src = Source();
    if (!src) return;
    KillFades();
    // A paused source is resumed first, so that the fade-out runs on a playing track.
    if (src->isPaused()) src->UnPause();
    Ref<AudioSource> ref(src);
    auto tween = TweenVolume(src, 0.0f, fadeTime).SetEase(Ease::OutCubic).OnComplete([ref, onDone] {
        if (ref) {
            ref->Stop();
            ref->pitch = 1;
        }
        if (onDone) onDone();
    });
    // The pitch follows the volume down, so at volume 0.3 it is 0.3 too; the completion handler
    // sets it back to 1.
    if (pitch)
        tween.OnUpdate([ref] {
            if (ref) ref->pitch = ref->volume;
        });
}

void MusicManager::FadeOut(float fadeTime, std::function<void()> onDone) {
    auto* src = Source();
    if (!src) return;
    KillFades();
    // Unlike Stop, this leaves the source playing at volume 0.
    TweenVolume(src, 0.0f, fadeTime).SetEase(Ease::OutCubic).OnComplete([onDone] {
        if (onDone) onDone();
    });
}

void MusicManager::SetPitch(float pitch, float fadeTime) {
    auto* src = Source();
    if (!src) return;
    Ref<AudioSource> ref(src);
    // Leaves a running volume fade alone, but shares its target, so a later KillFades ends this
    // tween too.
    Tweens::To([ref] { return ref ? ref->pitch : 1.0f; },
               [ref](float v) {
                   if (ref) ref->pitch = v;
               },
               pitch, fadeTime)
        .SetEase(Ease::InOutCirc)
        .SetUpdate(true)
        .SetTarget(src);
}

void MusicManager::ScaleVolume(float value, float duration) {
    auto* src = Source();
    if (!src) return;
    // Scales the stored volume, not the current one: with 0.75 stored, a value of 0.5 leads to
    // 0.375 however often it is called. The stored setting stays unchanged.
    TweenVolume(src, volume * value, duration);
}

void MusicManager::Pause() {
    if (auto* s = Source()) s->Pause();
}

void MusicManager::UnPause(float) {
    if (auto* s = Source()) s->UnPause();
}

}  // namespace wy
