#pragma once
// The level session's calls into the ad layer, sound, analytics and the shared UI camera, as one
// interface object. Its functions as written make the real calls (AdsManager, SoundManager and
// the listener, FireBaseLog); the level scene installs a subclass that adds the UI camera, and a
// test installs one that watches the calls:
//
//   SessionServices::Install(sceneObject, std::make_unique<MyServices>());  // ends with it
//   SessionServices::Get().ShowBanner();
#include <functional>
#include <memory>
#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/UI.h"

namespace wy {

class SessionServices {
  public:
    // Outcome of a requested ad, as the session needs it: only a rewarded video shown to the end
    // grants anything.
    using AdDone = std::function<void(bool showSuccess)>;

    virtual ~SessionServices() = default;

    virtual void ShowBanner();
    virtual void ShowInterstitial(AdDone done, const std::string& placement,
                                  const std::string& item, bool force);
    virtual void ShowVideoReward(AdDone done, const std::string& placement,
                                 const std::string& item);
    virtual void PlayClip(const std::string& clip, bool setPos, Vector3 pos, float maxDistance,
                          float minDistance, float spatialBlend);
    virtual void PlayBrockenCarClick();
    virtual void LogLevelStart(int level, const std::string& nameCar);
    virtual void LogLevelStartAll(int level);
    virtual void LogLevelWin(int level, const std::string& nameCar);
    virtual void LogLevelWinAll(int level);
    // The camera every canvas renders with; null while there is none.
    virtual Camera* CameraUI();
    virtual void ListenerVolume(float v);

    // The installed services; these defaults when none is.
    static SessionServices& Get();
    // Installs `services` for as long as `owner` lives, in place of any installed before.
    static void Install(GameObject& owner, std::unique_ptr<SessionServices> services);
};

}  // namespace wy
