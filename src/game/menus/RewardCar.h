#pragma once
// The gift-vehicle offer after the first completed level: three face-down cards hiding the
// gift vehicles, one pick, then one more for a rewarded video.

#include <memory>
#include <string>
#include <vector>

#include "platform/Rendering.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class UIRewardCarControler : public Component {
  public:
    static constexpr int kGiftVehicles[3] = {5, 6, 7};

    Ref<Button> btnCar1, btnCar2, btnCar3;
    Ref<Button> btnAds1, btnAds2, btnAds3;
    Ref<Button> Hide;
    Ref<GameObject> objVideo;
    Ref<GameObject> objClaim;
    Ref<Image> car1, car2, car3;
    std::string spritebtn = "ui/card_face";
    std::vector<Ref<ParticleEffect>> particles;
    std::shared_ptr<AudioClip> confetti;
    // The intro animation's length; it ends by calling EndAnim().
    float introSeconds = 1.2f;

    void EndAnim();
    void ListenerbtnAds1() { VideoClaim(1); }
    void ListenerbtnAds2() { VideoClaim(2); }
    void ListenerbtnAds3() { VideoClaim(3); }

    int intSelect() const { return intSelect_; }
    int selectCar(int k) const { return k == 1 ? selectCar1 : k == 2 ? selectCar2 : selectCar3; }
    bool isActivate() const { return isActivate_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Pick(int position, int vehicle);
    void ListenerCar1() { Pick(0, selectCar1); }
    void ListenerCar2() { Pick(1, selectCar2); }
    void ListenerCar3() { Pick(2, selectCar3); }
    void ListenerHide();
    void VideoClaim(int k);
    void Reveal(int k);
    Routine Intro();
    Routine RevealSequence(int position);
    Button* Card(int k) const;
    Image* CarImage(int k) const;
    int intSelect_ = -1;
    int selectCar1 = 5, selectCar2 = 6, selectCar3 = 7;
    bool isActivate_ = false;
    std::vector<Connection> adsClicks_, carClicks_;
    Connection hideClick_;
};

}  // namespace wy
