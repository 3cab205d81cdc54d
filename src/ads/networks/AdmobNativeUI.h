#pragma once
// The panel of a native ad: its references and settings. It loads nothing; when enabled it
// hides its content.

#include <string>

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace wy {

class AdmobNativeUI : public Component {
  public:
    bool isTest = false;
    bool isLoadOnEnable = false;
    std::string TAG = "ADMOB_NATIVE ";
    // A setting: an AdMob unit id.
    std::string _adUnitId;
    // The network's published native test unit.
    static std::string adUnitIdTest();

    Ref<GameObject> adContent;
    Ref<Image> adIcon;
    Ref<Image> adChoices;
    Ref<Text> adHeadline;
    Ref<Text> adAdvertiser;
    Ref<Text> adCallToAction;
    Ref<Image> adImage320x50;
    Ref<Image> adImage600x314;

    int reloadCount = 0;
    int reloadMax = 3;
    bool isLoading = false;

    std::string adUnitId() const { return isTest ? adUnitIdTest() : _adUnitId; }

    void OnEnable() override;
    void OnDisable() override {}
    void LoadAd() {}
    void DestroyAd() {}
};

}  // namespace wy
