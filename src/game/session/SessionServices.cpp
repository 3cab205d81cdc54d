/*
 * Gives session code one access point for ads, sound, and event logging. Callers use Get, which
 * reads the single slot that Install fills; the methods below forward to the matching subsystem
 * and keep no state of their own.
 */
#include "game/session/SessionServices.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "game/session/FireBaseLog.h"
#include "platform/Audio.h"
#include "platform/ServiceSlot.h"

namespace wy {

namespace {
// A function-local static is built on first use, so the slot is ready however early it is asked
// for.
ServiceSlot<SessionServices>& Slot() {
    static ServiceSlot<SessionServices> slot;
    return slot;
}
}  // namespace

SessionServices& SessionServices::Get() {
    return Slot().Get();
}

// Ownership of the services passes to the slot, together with the owner object they are installed
// for.
void SessionServices::Install(GameObject& owner, std::unique_ptr<SessionServices> services) {
    Slot().Install(owner, std::move(services));
}

void SessionServices::ShowBanner() {
    AdsManager::ShowBanner();
}

void SessionServices::ShowInterstitial(AdDone done, const std::string& placement,
                                       const std::string& item, bool force) {
    // Reduces the ad event to a yes or no: the callback gets true for ShowSuccess and false for
    // any other event. An empty callback is allowed.
    AdsManager::ShowInterstitial(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item, force);
}

void SessionServices::ShowVideoReward(AdDone done, const std::string& placement,
                                      const std::string& item) {
    AdsManager::ShowVideoReward(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item);
}

// The clip arrives as a path and is resolved on each call. Note that the maximum distance comes
// before the minimum; the finish trigger passes 100, then 1.
void SessionServices::PlayClip(const std::string& clip, bool setPos, Vector3 pos, float maxDistance,
                               float minDistance, float spatialBlend) {
    SoundManager::PlayClip(SoundManager::ClipByPath(clip), setPos, pos, maxDistance, minDistance,
                           spatialBlend);
}

void SessionServices::PlayBrockenCarClick() {
    SoundManager::PlayBrockenCarClick();
}

void SessionServices::LogLevelStart(int level, const std::string& nameCar) {
    FireBaseLog::LogLevelStart(level, nameCar);
}
void SessionServices::LogLevelStartAll(int level) {
    FireBaseLog::LogLevelStartAll(level);
}
void SessionServices::LogLevelWin(int level, const std::string& nameCar) {
    FireBaseLog::LogLevelWin(level, nameCar);
}
void SessionServices::LogLevelWinAll(int level) {
    FireBaseLog::LogLevelWinAll(level);
}

// There is no interface camera here, so callers must handle null.
Camera* SessionServices::CameraUI() {
    return nullptr;
}

// Acts on the listener rather than on a single clip.
void SessionServices::ListenerVolume(float v) {
    AudioListener::volume(v);
}

}  // namespace wy
