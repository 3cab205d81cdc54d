/*
 * Plays short effects by name or by clip and keeps their shared volume in PlayerPrefs. Play finds
 * the clip in the allSounds cache or loads it, then PlayTemp looks for an idle pooled source and
 * falls back to PlayClip, which builds a temporary object that DestroyAfter removes. Cache, pool
 * and volume are static and so not tied to one manager, while the pooled objects hang under the
 * manager's transform. Start must set the volume before BindControls, which shows it on the
 * control.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <filesystem>

#include "core/GarvoData.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"

namespace wy {

const ClassState SoundManager::classState([] {
    volume = 1;
    tempVolume = 1;
    allSounds.clear();
    soundObjList.clear();
});

// `seconds` is read when the routine gets under way from Start, so PlayClip sets it right after
// adding the component.
Routine DestroyAfter::Run() {
    co_await Seconds(seconds);
    Destroy(&gameObject());
}

void SoundManager::Awake() {
    instance.Replace(this);
    parrentTransform = &transform();
}

void SoundManager::Start() {
    // Without this flag Start makes no pool, and PlayTemp sends its clips through PlayClip until
    // InitSoundObjTempList is called.
    if (loadAllSoundsAtStart) {
        LoadAllSounds("");
        InitSoundObjTempList();
    }
    Volume(PlayerPrefs::GetFloat(kPrefKey, maxVolume));
    BindControls(soundSlider.get(), soundToogle.get());
    if (defaultClip && audioSource) {
        audioSource->clip = defaultClip;
        audioSource->volume = volume;
    }
}

void SoundManager::BindControls(Slider* slider, Toggle* toggle) {
    // Drops the old control first, so a replaced slider or switch can no longer change the volume.
    control_.Disconnect();
    soundSlider = slider;
    soundToogle = toggle;
    if (slider) {
        slider->maxValue = maxVolume;
        slider->SetValueWithoutNotify(volume);
        control_ = slider->onValueChanged.Add([](float v) { Volume(v); });
    } else if (toggle) {
        toggle->SetIsOnWithoutNotify(volume != 0);
        // Copied so that the handler needs no manager pointer; a later change of maxVolume reaches
        // it only after rebinding.
        const float top = maxVolume;
        control_ = toggle->onValueChanged.Add([top](bool on) { Volume(on ? top : 0.0f); });
    } else {
        Log::Warning("[SoundManager] volumeSlider or soundToggle NOT FOUND!");
    }
}

void SoundManager::Volume(float v) {
    // An unchanged value skips the preference write and leaves the default clip alone.
    if (v == volume) return;
    volume = v;
    PlayerPrefs::SetFloat(kPrefKey, v);
    PlayerPrefs::Save();
    auto* m = instance.get();
    // The new level reaches only the manager's own source; pooled and temporary sources keep the
    // volume they started with.
    if (m && m->defaultClip && m->audioSource) {
        m->audioSource->volume = v;
        if (!m->audioSource->isPlaying()) m->audioSource->Play();
    }
}

std::shared_ptr<AudioClip> SoundManager::ClipByPath(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    if (auto it = allSounds.find(resourcePath); it != allSounds.end()) return it->second;
    auto clip = AudioClip::Load(resourcePath);
    if (clip) allSounds[resourcePath] = clip;
    return clip;
}

void SoundManager::LoadAllSounds(const std::string& path) {
    std::string folder = path;
    if (folder.empty()) folder = instance ? instance->soundPath : std::string("Sounds");
    if (!Resources::Exists(folder)) {
        Log::Error("[LoadAllSounds] " + folder + " is not correct!?");
        return;
    }
    for (const auto& file : Resources::List(folder)) {
        std::filesystem::path f(file);
        if (f.extension() != ".wav") continue;
        // The key is the bare file name, as Play looks it up: click.wav in Sounds is stored as
        // "click" and loaded from "Sounds/click". ClipByPath puts full paths into the same map.
        const std::string name = f.stem().string();
        if (allSounds.count(name)) continue;  // the first clip of a name wins
        if (auto clip = AudioClip::Load(folder + "/" + name)) allSounds[name] = clip;
    }
}

void SoundManager::InitSoundObjTempList() {
    auto* m = instance.get();
    if (!m) return;
    // Entries of an earlier scene are gone with it.
    std::erase_if(soundObjList, [](const SoundObj& s) { return !s.audioSource; });
    for (int i = 0; i < m->soundObjTempList; ++i) {
        auto* go = GameObject::Create("SoundObj", m->parrentTransform);
        soundObjList.push_back({go, go->AddComponent<AudioSource>()});
    }
}

void SoundManager::Play(const std::string& fileName) {
    auto* m = instance.get();
    if (fileName.empty() || !m || !(volume > 0)) return;
    std::shared_ptr<AudioClip> clip;
    if (auto it = allSounds.find(fileName); it != allSounds.end()) {
        clip = it->second;
    } else {
        clip = AudioClip::Load(m->soundPath + "/" + fileName);
        if (clip) allSounds[fileName] = clip;
    }
    if (!clip) {
        Log::Warning(
            "[SoundManager]  There is no sound file with the name [" + fileName +
            "] in any of the Resources folders.\n Check that the spelling of the fileName "
            "(without the extension) is correct or if the file exists in under a Resources "
            "folder");
        return;
    }
    PlayTemp(clip, false, {});
}

void SoundManager::PlayTemp(std::shared_ptr<AudioClip> clip, bool setPos, Vector3 position) {
    if (!clip) return;
    SoundObj* pick = nullptr;
    // First choice is an idle source that already holds this clip, then any idle source. A source
    // that is gone reads as null and is passed over.
    for (auto& s : soundObjList) {
        if (s.audioSource && s.audioSource->clip == clip && !s.audioSource->isPlaying()) {
            pick = &s;
            break;
        }
    }
    if (!pick) {
        for (auto& s : soundObjList) {
            if (s.audioSource && !s.audioSource->isPlaying()) {
                pick = &s;
                break;
            }
        }
    }
    if (!pick) {
        // With no idle source in the pool, a temporary object plays the clip, so running sounds
        // are not cut off.
        PlayClip(clip, false, {}, 100, 1, 0);
        return;
    }
    if (setPos) pick->gameObject->transform().position(position);
    auto* src = pick->audioSource.get();
    src->clip = clip;
    src->loop = false;
    src->volume = volume;
    src->time(0);
    src->Play();
}

void SoundManager::PlayClip(std::shared_ptr<AudioClip> clip, bool setPos, Vector3 position,
                            float maxDistance, float minDistance, float spatialBlend) {
    if (!clip) return;
    auto* m = instance.get();
    auto* go = GameObject::Create("TempAudio - " + clip->name, m ? m->parrentTransform : nullptr);
    if (setPos) go->transform().position(position);
    auto* src = go->AddComponent<AudioSource>();
    src->maxDistance = maxDistance;
    src->minDistance = minDistance;
    src->clip = clip;
    src->volume = volume;
    src->Play();
    src->spatialBlend = spatialBlend;
    // The object lives for the clip's length: a 2-second clip is removed about 2 seconds after it
    // starts.
    go->AddComponent<DestroyAfter>()->seconds = clip->length();
}

void SoundManager::PlayButonClick() {
    // ClipByPath gives null for an empty path or a failed load, and PlayClip ignores null.
    PlayClip(ClipByPath(GarvoData::Instances ? GarvoData::Instances->soundButonClick : ""), false,
             {}, 100, 1, 0);
}

void SoundManager::PlayBrockenCarClick() {
    PlayClip(ClipByPath(GarvoData::Instances ? GarvoData::Instances->soundBrokenCar : ""), false,
             {}, 100, 1, 0);
}

void SoundManager::Pause() {
    // Saved before the volume drops to 0 so that UnPause can bring it back: 0.6 goes into
    // tempVolume, 0 becomes the volume, and UnPause sets 0.6 again.
    tempVolume = volume;
    Volume(0);
    for (auto& s : soundObjList)
        if (s.audioSource) s.audioSource->Pause();
}

void SoundManager::UnPause() {
    Volume(tempVolume);
    for (auto& s : soundObjList)
        if (s.audioSource) s.audioSource->UnPause();
}

void SoundManager::ToggleSound(bool isOn) {
    if (isOn) Play("sfx_click");
}

}  // namespace wy
