/*
 * Loads WAVE files into float samples and plays them through whichever backend is installed. Load
 * finds a clip's file and decodes it only when it is new or changed on disk. An AudioSource keeps
 * its own clock for the main clip and for each one-shot; Update moves them on through Advance,
 * which also hands the passing stretch to the backend. Without a backend the clocks still run, so
 * clips end on time in a silent run.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <vector>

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

namespace {
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    // The top byte is widened before its shift, because shifting a value of 128 or more by 24
    // would reach the sign bit of an int.
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}
// One sample of `bits` at p as a float in [-1, 1] (8-bit PCM is unsigned, wider is signed).
float Sample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        const uint32_t u = U32(p);
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    switch (bits) {
        case 8:
            // Unsigned 8-bit samples rest at 128: 0 becomes -1, 128 becomes 0 and 255 becomes
            // about 0.992.
            return p[0] * (1.0f / 128) - 1.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(U16(p))) * (1.0f / 32768);
        case 24:
            return static_cast<float>(static_cast<int32_t>(U32(p) << 8) >> 8) * (1.0f / 8388608);
        default:
            return static_cast<float>(static_cast<int32_t>(U32(p))) * (1.0f / 2147483648.0f);
    }
}
}  // namespace

// A RIFF WAVE file of 8, 16, 24 or 32-bit PCM or 32-bit float samples, read without the audio
// library (headless runs load every clip but never open a device).
std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        Log::Error("[Audio] cannot read " + file.string() + ": " + why);
        return nullptr;
    };
    // Opened at the end so that the position gives the file's size; the read then starts again
    // from the front.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return fail("the file cannot be opened");
    const auto end = in.tellg();
    std::vector<uint8_t> bytes(end > 0 ? static_cast<size_t>(end) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAVE file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t len = U32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        // A chunk may claim more bytes than the file holds. Limiting it to what is there lets a
        // cut-off data chunk still give its leading samples.
        const size_t avail = std::min<size_t>(len, bytes.size() - (at + 8));
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && avail >= 16) {
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            bits = U16(body + 14);
            if (format == 0xFFFE && avail >= 26) format = U16(body + 24);  // extensible
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = body;
            dataBytes = avail;
        }
        // Chunks are padded to an even length, and the length field leaves the padding out: a
        // chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<size_t>(len) + (len & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!data || channels < 1 || rate == 0 || (!isFloat && !isPcm))
        return fail("not PCM or float samples with a format and a data chunk");
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->frequency = static_cast<int>(rate);
    clip->channels = channels;
    const size_t width = static_cast<size_t>(bits / 8);
    // Counts whole frames only, so that the channels stay in step. Ten bytes of 16-bit stereo hold
    // 5 samples, which make 2 frames, and 4 samples are kept.
    const size_t count = dataBytes / width / static_cast<size_t>(channels) * channels;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = Sample(data + i * width, bits, isFloat);
    clip->samples(std::move(samples));
    return clip;
}

namespace {
// Files decoded so far, by path, with the size and time of the file they were read from.
struct Decoded {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    std::shared_ptr<const AudioClip> clip;
};
std::unordered_map<std::string, Decoded>& DecodedFiles() {
    static std::unordered_map<std::string, Decoded> files;
    return files;
}
}  // namespace

const ClassState AudioClip::classState([] { DecodedFiles().clear(); });

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view resourcePath) {
    auto file = Resources::Find(resourcePath, ".wav");
    if (!file) return nullptr;
    std::error_code sizeError, timeError;
    const auto size = std::filesystem::file_size(*file, sizeError);
    const auto written = std::filesystem::last_write_time(*file, timeError);
    // Without a size and time there is no telling whether a stored clip is current, so the file is
    // decoded directly and not kept.
    if (sizeError || timeError) return LoadWav(*file);
    Decoded& known = DecodedFiles()[file->string()];
    if (!known.clip || known.size != size || known.written != written) {
        auto clip = LoadWav(*file);
        if (!clip) {
            // The lookup above has already made an entry, and a file that fails must not leave an
            // empty or outdated one behind. The reference to it is dead from here on.
            DecodedFiles().erase(file->string());
            return nullptr;
        }
        known = {size, written, std::move(clip)};
    }
    // Callers get a clip object of their own, so renaming it, for example, does not alter the
    // stored one.
    return std::make_shared<AudioClip>(*known.clip);
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = frequency;
    clip->channels = 1;
    // Half a second at 44100 gives 22050 samples; a negative length gives an empty clip.
    clip->samples(
        std::vector<float>(static_cast<size_t>(std::max(0.0f, seconds) * frequency), 0.0f));
    return clip;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
    // Uses unscaled time, so a slowed or stopped game clock does not hold sounds back.
    Advance(Time::unscaledDeltaTime());
}

void AudioSource::OnDisable() {
    Stop();
}

float AudioSource::Gain(float scale) const {
    // Only the source's own volume is limited to 0..1; the one-shot scale and the listener's
    // volume multiply it as they are.
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * scale * AudioListener::volume();
}

void AudioSource::Play() {
    if (!clip) return;
    // Starts from the current position, which resumes a paused clip or honours a time set
    // beforehand. Only a clip that has run to its end is rewound.
    if (!loop && time_ >= clip->length()) time_ = 0;
    playing_ = true;
    paused_ = false;
    AudioSystem::OnPlayStarted().Invoke(clip->name, Gain(1));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    // The pause is shared by the whole source, so a one-shot also sets a paused main clip going
    // again.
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
    // An idle source ignores the request, so that a pause is not left waiting for a later sound.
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
    // A negative pitch counts as 0, which holds the clocks where they are; clips are not played
    // backwards.
    const float p = std::max(0.0f, pitch);
    if (playing_ && clip) {
        const float len = clip->length();
        // Mixed from the position before the step, so the backend gets the stretch that begins
        // where the last one ended.
        if (mixer) mixer->Mix(*clip, time_, dt, Gain(1), p, loop);
        time_ += dt * p;
        if (time_ >= len) {
            // With a length of 2, a step from 1.9 to 2.1 wraps a looping clip to 0.1 and stops any
            // other at 2, where Play knows to rewind. An empty clip is stopped even when looping,
            // as fmod by zero gives no number.
            if (loop && len > 0) {
                time_ = std::fmod(time_, len);
            } else {
                playing_ = false;
                time_ = len;
            }
        }
    } else if (playing_) {
        // The clip was taken away during playback, so the source stops instead of reporting that
        // it still plays.
        playing_ = false;
    }
    for (auto& s : shots_) {
        if (mixer) mixer->Mix(*s.clip, s.time, dt, Gain(s.scale), p, false);
        s.time += dt * p;
    }
    // Finished shots are removed only after the loop, so each has had its last stretch mixed and
    // the list does not change while it is walked.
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
    // On failure the slot is left alone, so a backend already running stays in use.
    if (!b) return false;
    BackendSlot() = std::move(b);
    return true;
}

}  // namespace wy
