#pragma once
// The authored description of the ad set-up: networks and their order, banner placement,
// retry and ratio tuning, application keys and unit ids per network and platform. Loaded from
// the "AdsSettingsAsset" resource; an "ads" object in the layered settings overrides its fields,
// so keys and unit ids stay configuration.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsTypes.h"

namespace wy {

struct AdUnitIdBase {
    std::string bannerUnitId;
    std::string interUnitId;
    std::string rewaredUnitId;
    std::string appOpenUnitId;
    std::string mrecUnitId;
};

struct AdUnitId : AdUnitIdBase {
    std::string appId;
    std::string interOpenHighUnitId;
    std::string interOpenMediumUnitId;
    std::string interOpenAllUnitId;
    std::string mrecOpenHighUnitId;
    std::string mrecOpenMediumUnitId;
    std::string mrecOpenAllUnitId;
    std::string rewardInterUnitId;
    std::string mrecInterUnitId;
    std::vector<std::string> interUnitIds;
    std::vector<std::string> rewardUnitIds;
};

class AdsSettings {
  public:
    static constexpr const char* kAssetFolder = "Assets/Resources";
    static constexpr const char* kAssetName = "AdsSettingsAsset";
    static constexpr const char* kAssetExtension = ".asset";

    AdMediation _flagsNetWork = AdMediation::NONE;
    std::vector<AdMediation> adsNetWork{AdMediation::IRON, AdMediation::ADMOB};
    AdMediation useBanner = AdMediation::IRON;
    BannerPos bannerPosition = BannerPos::BottomCenter;
    bool fixBannerSmallSize = false;
    int32_t customSafeBannerArea = 50;
    int32_t autoReLoadMax = 3;
    float ratioInterPerReward = 5;
    bool showIRON = false;
    std::string ironAndroidAppKey;
    std::string ironIOSAppKey;
    bool showMAX = false;
    std::string maxSdkKey;
    AdUnitIdBase MAX_Android;
    AdUnitIdBase MAX_iOS;
    bool showADMOB = false;
    bool useAdmobTestAdUnitId = true;
    AdUnitId ADMOB_Android;
    AdUnitId ADMOB_iOS;

    // The network combination the authoring tool edits; see the .cpp for the derivation.
    AdMediation flagsNetWork();
    void flagsNetWork(AdMediation value);

    // The records of the running platform (the iOS ones on the iPhone and macOS players).
    const AdUnitIdBase& MaxUnits() const;
    const AdUnitId& AdmobUnits() const;

    // The loaded asset; loads "AdsSettingsAsset" on first use. Null when there is none.
    static AdsSettings* Instance();
    // Replaces (or with null forgets) the loaded asset; the next Instance() loads again.
    static void SetInstance(std::shared_ptr<AdsSettings> settings);
    // Reads an asset from its JSON text form. Fields that are missing keep their defaults; a
    // field of the wrong kind is logged and keeps its default.
    static AdsSettings FromJson(const nlohmann::json& json);

  private:
    static inline std::shared_ptr<AdsSettings> instance;
};

// True on the platforms that use the iOS records (the iPhone and macOS players). A seam over
// the application facts; this build runs as Android unless told otherwise.
bool AdsPlatformIsIOS();
void AdsPlatformIsIOS(bool value);

}  // namespace wy
