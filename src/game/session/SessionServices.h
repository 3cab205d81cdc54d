#pragma once
// The level session's calls into the ad layer, sound, analytics and the shared UI camera, as
// replaceable hooks (tests set them to watch the calls). With a hook empty, each call goes to its
// subsystem: AdsManager, SoundManager and the listener, FireBaseLog.
#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/UI.h"

namespace wy {

class SessionServices {
  public:
    // Outcome of a requested ad, as the session needs it: only a rewarded video shown to the end
    // grants anything.
    using AdDone = std::function<void(bool showSuccess)>;

    static inline std::function<void()> showBanner;
    static inline std::function<void(AdDone, const std::string& placement, const std::string& item,
                                     bool force)>
        showInterstitial;
    static inline std::function<void(AdDone, const std::string& placement, const std::string& item)>
        showVideoReward;
    // PlayClip(clip, setPos, position, maxDistance, minDistance, spatialBlend)
    static inline std::function<void(const std::string& clip, bool setPos, Vector3 pos,
                                     float maxDistance, float minDistance, float spatialBlend)>
        playClip;
    static inline std::function<void()> playBrokenCar;
    static inline std::function<void(int level, const std::string& nameCar)> logLevelStart;
    static inline std::function<void(int level)> logLevelStartAll;
    static inline std::function<void(int level, const std::string& nameCar)> logLevelWin;
    static inline std::function<void(int level)> logLevelWinAll;
    // The camera every canvas renders with; null while there is none.
    static inline std::function<Camera*()> cameraUI;
    static inline std::function<void(float)> listenerVolume;

    // Each call goes to its hook, or to the logging default when the hook is empty.
    static void ShowBanner();
    static void ShowInterstitial(AdDone done, const std::string& placement, const std::string& item,
                                 bool force);
    static void ShowVideoReward(AdDone done, const std::string& placement, const std::string& item);
    static void PlayClip(const std::string& clip, bool setPos, Vector3 pos, float maxDistance,
                         float minDistance, float spatialBlend);
    static void PlayBrockenCarClick();
    static void LogLevelStart(int level, const std::string& nameCar);
    static void LogLevelStartAll(int level);
    static void LogLevelWin(int level, const std::string& nameCar);
    static void LogLevelWinAll(int level);
    static Camera* CameraUI();
    static void ListenerVolume(float v);

    // Empties every hook (tests).
    static void Reset();
};

}  // namespace wy
