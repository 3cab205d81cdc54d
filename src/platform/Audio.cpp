#include "platform/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace wy {

namespace {
std::unique_ptr<AudioBackend>& BackendSlot() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    SDL_AudioSpec desc;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &desc, &buf, &len)) {
        Log::Error("[Audio] cannot read " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->frequency = desc.freq;
    clip->channels = std::max<int>(1, desc.channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, desc.format, desc.channels, desc.freq, AUDIO_F32SYS, desc.channels,
                          desc.freq) < 0) {
        Log::Error("[Audio] cannot convert " + file.string() + ": " + SDL_GetError());
        SDL_FreeWAV(buf);
        return nullptr;
    }
    std::vector<Uint8> work(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Log::Error("[Audio] cannot convert " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
    clip->samples.resize(static_cast<size_t>(bytes) / sizeof(float));
    std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
    auto file = Resources::Find(resourcePath, ".wav");
    if (!file) return nullptr;
    return LoadWav(*file);
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->channels = 1;
    clip->samples.assign(static_cast<size_t>(std::max(0.0f, seconds) * frequency), 0.0f);
    return clip;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
    Advance(Time::unscaledDeltaTime());
}

void AudioSource::OnDisable() {
    Stop();
}

float AudioSource::Gain(float scale) const {
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * scale * AudioListener::volume();
}

void AudioSource::Play() {
    if (!clip) return;
    if (!loop && time_ >= clip->length()) time_ = 0;
    playing_ = true;
    paused_ = false;
    AudioSystem::OnPlayStarted().Invoke(clip->name, Gain(1));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    paused_ = false;
    shots_.push_back({c, 0, volumeScale});
    AudioSystem::OnPlayStarted().Invoke(c->name, Gain(volumeScale));
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    shots_.clear();
}

void AudioSource::Pause() {
    if (isPlaying()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !shots_.empty());
}

void AudioSource::time(float seconds) {
    const float len = clip ? clip->length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, len);
}

void AudioSource::Advance(float dt) {
    if (paused_ || AudioListener::pause() || dt <= 0) return;
    AudioBackend* mixer = AudioSystem::backend();
    const float p = std::max(0.0f, pitch);
    if (playing_ && clip) {
        const float len = clip->length();
        if (mixer) mixer->Mix(*clip, time_, dt, Gain(1), p, loop);
        time_ += dt * p;
        if (time_ >= len) {
            if (loop && len > 0) {
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = len;
            }
        }
    } else if (playing_) {
        playing_ = false;
    }
    for (auto& s : shots_) {
        if (mixer) mixer->Mix(*s.clip, s.time, dt, Gain(s.scale), p, false);
        s.time += dt * p;
    }
    std::erase_if(shots_, [](const Shot& s) { return s.time >= s.clip->length(); });
}

Event<const std::string&, float>& AudioSystem::OnPlayStarted() {
    static Event<const std::string&, float> e;
    return e;
}

AudioBackend* AudioSystem::backend() {
    return BackendSlot().get();
}

void AudioSystem::StopBackend() {
    BackendSlot().reset();
}

// Defined in AudioSdl.cpp.
std::unique_ptr<AudioBackend> MakeSdlBackend();

bool AudioSystem::StartSdl() {
    auto b = MakeSdlBackend();
    if (!b) return false;
    BackendSlot() = std::move(b);
    return true;
}

}  // namespace wy
