#include "game/session/SessionServices.h"

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "game/session/FireBaseLog.h"
#include "platform/Audio.h"
#include "platform/Log.h"

namespace wy {

void SessionServices::ShowBanner() {
    if (showBanner) return showBanner();
    AdsManager::ShowBanner();
}

void SessionServices::ShowInterstitial(AdDone done, const std::string& placement,
                                       const std::string& item, bool force) {
    if (showInterstitial) return showInterstitial(std::move(done), placement, item, force);
    AdsManager::ShowInterstitial(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item, force);
}

void SessionServices::ShowVideoReward(AdDone done, const std::string& placement,
                                      const std::string& item) {
    if (showVideoReward) return showVideoReward(std::move(done), placement, item);
    AdsManager::ShowVideoReward(
        [done](AdEvent e, AdType) {
            if (done) done(e == AdEvent::ShowSuccess);
        },
        placement, item);
}

void SessionServices::PlayClip(const std::string& clip, bool setPos, Vector3 pos, float maxDistance,
                               float minDistance, float spatialBlend) {
    if (playClip) return playClip(clip, setPos, pos, maxDistance, minDistance, spatialBlend);
    SoundManager::PlayClip(SoundManager::ClipByPath(clip), setPos, pos, maxDistance, minDistance,
                           spatialBlend);
}

void SessionServices::PlayBrockenCarClick() {
    if (playBrokenCar) return playBrokenCar();
    SoundManager::PlayBrockenCarClick();
}

void SessionServices::LogLevelStart(int level, const std::string& nameCar) {
    if (logLevelStart) return logLevelStart(level, nameCar);
    FireBaseLog::LogLevelStart(level, nameCar);
}
void SessionServices::LogLevelStartAll(int level) {
    if (logLevelStartAll) return logLevelStartAll(level);
    FireBaseLog::LogLevelStartAll(level);
}
void SessionServices::LogLevelWin(int level, const std::string& nameCar) {
    if (logLevelWin) return logLevelWin(level, nameCar);
    FireBaseLog::LogLevelWin(level, nameCar);
}
void SessionServices::LogLevelWinAll(int level) {
    if (logLevelWinAll) return logLevelWinAll(level);
    FireBaseLog::LogLevelWinAll(level);
}

Camera* SessionServices::CameraUI() {
    return cameraUI ? cameraUI() : nullptr;
}

void SessionServices::ListenerVolume(float v) {
    if (listenerVolume) return listenerVolume(v);
    AudioListener::volume(v);
}

void SessionServices::Reset() {
    showBanner = nullptr;
    showInterstitial = nullptr;
    showVideoReward = nullptr;
    playClip = nullptr;
    playBrokenCar = nullptr;
    logLevelStart = nullptr;
    logLevelStartAll = nullptr;
    logLevelWin = nullptr;
    logLevelWinAll = nullptr;
    cameraUI = nullptr;
    listenerVolume = nullptr;
}

}  // namespace wy
