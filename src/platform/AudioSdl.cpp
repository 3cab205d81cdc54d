// The SDL2 output: each frame the sources mix what they played into one stereo buffer, which
// is queued on the device. Queueing (rather than a device callback) keeps every touch of game
// state on the main thread.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace wy {

namespace {

// Opens the default SDL playback device and plays what the sources mix. MakeSdlBackend starts the
// audio subsystem, opens the device and hands both to an SdlBackend, which shuts them down again.
// Mix adds resampled clips into buffer_; EndFrame, run as a late engine system, clamps, queues and
// zeroes it, so a frame's mixing has to come first.
constexpr int kRate = 44100;
// More than this much queued audio means the game fell behind; drop a frame instead of
// letting latency grow.
constexpr Uint32 kMaxQueuedBytes = kRate / 5 * 2 * sizeof(float);

class SdlBackend : public AudioBackend {
  public:
    explicit SdlBackend(SDL_AudioDeviceID dev) : dev_(dev) {
        endFrame_ = Engine::AddLateSystem([this] { EndFrame(Time::unscaledDeltaTime()); });
    }
    ~SdlBackend() override {
        // Disconnected first, so that EndFrame can't run on a closed device.
        endFrame_.Disconnect();
        SDL_CloseAudioDevice(dev_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void Mix(const AudioClip& clip, float from, float dt, float gain, float pitch,
             bool loop) override {
        const int frames = static_cast<int>(std::lround(dt * kRate));
        if (frames <= 0 || gain <= 0 || clip.samplesPerChannel() == 0) return;
        if (buffer_.size() < static_cast<size_t>(frames) * 2) buffer_.resize(frames * 2, 0.0f);
        const int n = clip.samplesPerChannel();
        const std::vector<float>& samples = clip.samples();
        // Clip frames advanced per output frame: a 22050 Hz clip at pitch 1 steps by 0.5, so each
        // of its frames is used twice, without interpolation.
        const double step = static_cast<double>(clip.frequency) * pitch / kRate;
        double pos = from * clip.frequency;
        for (int i = 0; i < frames; ++i, pos += step) {
            int k = static_cast<int>(pos);
            // Past the end, a one-shot leaves the rest of the buffer as it was; a loop wraps, so k
            // = 1003 with n = 1000 reads frame 3.
            if (k >= n) {
                if (!loop) break;
                k %= n;
            }
            const float l = samples[static_cast<size_t>(k) * clip.channels];
            const float r =
                clip.channels > 1 ? samples[static_cast<size_t>(k) * clip.channels + 1] : l;
            buffer_[i * 2] += l * gain;
            buffer_[i * 2 + 1] += r * gain;
        }
    }

    void EndFrame(float dt) override {
        const size_t want = static_cast<size_t>(std::lround(dt * kRate)) * 2;
        buffer_.resize(std::max(buffer_.size(), want), 0.0f);
        for (auto& s : buffer_) s = std::clamp(s, -1.0f, 1.0f);
        // The limit works out at 8820 stereo frames, 70560 bytes or 0.2 s.
        if (SDL_GetQueuedAudioSize(dev_) < kMaxQueuedBytes)
            SDL_QueueAudio(dev_, buffer_.data(), static_cast<Uint32>(want * sizeof(float)));
        buffer_.assign(buffer_.size(), 0.0f);
    }

  private:
    SDL_AudioDeviceID dev_;
    Connection endFrame_;
    std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("[Audio] no audio device, playing silently: ") + SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // The last 0 allows no format changes: SDL converts for the hardware, so Mix can rely on kRate
    // and stereo floats.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::Warning(std::string("[Audio] no audio device, playing silently: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would never play.
    SDL_PauseAudioDevice(dev, 0);
    return std::make_unique<SdlBackend>(dev);
}

}  // namespace wy
