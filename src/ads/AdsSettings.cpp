/*
 * Loads the ad settings and answers which networks and ad units apply. Instance reads the JSON
 * asset on first use, merges the "ads" overlay over it and keeps the result; FromJson fills the
 * fields through Reader, which leaves a default in place when a value is missing or of the wrong
 * kind. The network choice exists both as flags and as a list, which the flagsNetWork pair relates
 * to each other. A process-wide platform flag selects the iOS or the Android units.
 */
#include "ads/AdsSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

namespace wy {

namespace {

// Atomic so that it can be set and read from different threads; until it is set, the Android units
// apply.
std::atomic<bool> gIsIOS{false};

bool Has(const std::vector<AdMediation>& list, AdMediation m) {
    return std::find(list.begin(), list.end(), m) != list.end();
}

// Enumerations may be written by value or by name.
template <typename E>
bool ReadEnum(const nlohmann::json& j, E& out, std::initializer_list<E> known) {
    // A number is taken without comparing it to the known values. That lets combined flags
    // through, such as 5 for IRON with ADMOB, which cannot be written by name because only single
    // networks are listed.
    if (j.is_number_integer()) {
        out = static_cast<E>(j.get<int32_t>());
        return true;
    }
    if (j.is_string()) {
        for (E e : known)
            if (Name(e) == j.get<std::string>()) {
                out = e;
                return true;
            }
    }
    return false;
}

constexpr std::initializer_list<AdMediation> kMediations{AdMediation::NONE, AdMediation::IRON,
                                                         AdMediation::MAX, AdMediation::ADMOB};
constexpr std::initializer_list<BannerPos> kPositions{
    BannerPos::None,         BannerPos::Center,     BannerPos::TopCenter,
    BannerPos::BottomCenter, BannerPos::LeftCenter, BannerPos::RightCenter};

// Copies fields of one JSON object into variables. The scope, such as "MAX_iOS.", only prefixes
// the key in warnings.
class Reader {
  public:
    explicit Reader(const nlohmann::json& j, std::string scope = "")
        : j_(j), scope_(std::move(scope)) {}

    template <typename T>
    void Field(const char* key, T& out) {
        auto it = j_.find(key);
        // A missing or null key is normal and keeps the default without a warning.
        if (it == j_.end() || it->is_null()) return;
        try {
            if constexpr (std::is_same_v<T, AdMediation> || std::is_same_v<T, BannerPos>) {
                if (!ReadEnum(*it, out, Known<T>())) Bad(key);
            } else if constexpr (std::is_same_v<T, std::vector<AdMediation>>) {
                if (!it->is_array()) return Bad(key);
                // Collected apart and moved over at the end, so one bad element rejects the whole
                // list and leaves the default intact.
                std::vector<AdMediation> list;
                for (auto& e : *it) {
                    AdMediation m{};
                    if (!ReadEnum(e, m, kMediations)) return Bad(key);
                    list.push_back(m);
                }
                out = std::move(list);
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!it->is_boolean()) return Bad(key);
                out = it->get<bool>();
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!it->is_string()) return Bad(key);
                out = it->get<std::string>();
            } else if constexpr (std::is_arithmetic_v<T>) {
                // bool counts as arithmetic too, which is why it has its own branch above. A
                // fraction read into an integer field loses its decimals.
                if (!it->is_number()) return Bad(key);
                out = it->get<T>();
            } else {
                // Other types rely on the conversion to throw on a mismatch; the catch then warns,
                // and out is still untouched.
                out = it->get<T>();
            }
        } catch (const std::exception&) {
            Bad(key);
        }
    }

  private:
    template <typename T>
    static std::initializer_list<T> Known() {
        if constexpr (std::is_same_v<T, AdMediation>)
            return kMediations;
        else
            return kPositions;
    }
    void Bad(const char* key) {
        Log::Warning("[AdsSettings] " + scope_ + key + " has the wrong kind of value, kept " +
                     "its default");
    }
    // Held by reference, so the JSON object must outlive the reader.
    const nlohmann::json& j_;
    std::string scope_;
};

void ReadUnits(const nlohmann::json& j, const char* key, AdUnitIdBase& u) {
    auto it = j.find(key);
    // A block that is missing or not an object leaves the units at their defaults.
    if (it == j.end() || !it->is_object()) return;
    Reader r(*it, std::string(key) + ".");
    r.Field("bannerUnitId", u.bannerUnitId);
    r.Field("interUnitId", u.interUnitId);
    r.Field("rewaredUnitId", u.rewaredUnitId);
    r.Field("appOpenUnitId", u.appOpenUnitId);
    r.Field("mrecUnitId", u.mrecUnitId);
}

void ReadUnits(const nlohmann::json& j, const char* key, AdUnitId& u) {
    // The cast picks the overload for the base fields; without it this function would call itself
    // without end.
    ReadUnits(j, key, static_cast<AdUnitIdBase&>(u));
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return;
    Reader r(*it, std::string(key) + ".");
    r.Field("appId", u.appId);
    r.Field("interOpenHighUnitId", u.interOpenHighUnitId);
    r.Field("interOpenMediumUnitId", u.interOpenMediumUnitId);
    r.Field("interOpenAllUnitId", u.interOpenAllUnitId);
    r.Field("mrecOpenHighUnitId", u.mrecOpenHighUnitId);
    r.Field("mrecOpenMediumUnitId", u.mrecOpenMediumUnitId);
    r.Field("mrecOpenAllUnitId", u.mrecOpenAllUnitId);
    r.Field("rewardInterUnitId", u.rewardInterUnitId);
    r.Field("mrecInterUnitId", u.mrecInterUnitId);
    r.Field("interUnitIds", u.interUnitIds);
    r.Field("rewardUnitIds", u.rewardUnitIds);
}

}  // namespace

bool AdsPlatformIsIOS() {
    return gIsIOS.load();
}
void AdsPlatformIsIOS(bool value) {
    gIsIOS.store(value);
}

// Flags already set win over the list. Otherwise they are derived once and kept, with pairs tested
// before ADMOB alone: a list of IRON and ADMOB gives 1 | 4 = 5. If all three are listed, IRON
// takes precedence over MAX.
AdMediation AdsSettings::flagsNetWork() {
    if (_flagsNetWork != AdMediation::NONE) return _flagsNetWork;
    bool iron = Has(adsNetWork, AdMediation::IRON);
    bool max = Has(adsNetWork, AdMediation::MAX);
    bool admob = Has(adsNetWork, AdMediation::ADMOB);
    if (iron && admob)
        _flagsNetWork = AdMediation::IRON | AdMediation::ADMOB;
    else if (max && admob)
        _flagsNetWork = AdMediation::MAX | AdMediation::ADMOB;
    else if (admob)
        _flagsNetWork = AdMediation::ADMOB;
    return _flagsNetWork;
}

// Rewrites the list to match the flags. Setting the value already held returns early and leaves
// the list as it is.
void AdsSettings::flagsNetWork(AdMediation value) {
    if (value == _flagsNetWork) return;
    _flagsNetWork = value;
    // Switches on the number because combined values such as 5 and 6 are sums of the single flags.
    switch (static_cast<int32_t>(value)) {
        case 0:
            adsNetWork.clear();
            break;
        case 1:
            adsNetWork = {AdMediation::IRON};
            showIRON = true;
            Log::Info("Use Mediation: IRON");
            break;
        case 2:
            adsNetWork = {AdMediation::MAX};
            Log::Info("Use Mediation: MAX");
            break;
        case 4:
            adsNetWork = {AdMediation::ADMOB};
            Log::Info("Use Mediation: ADMOB");
            break;
        case 5:
            adsNetWork = {AdMediation::IRON, AdMediation::ADMOB};
            showIRON = true;
            Log::Info("Use Mediation: IRON + ADMOB");
            break;
        case 6:
            adsNetWork = {AdMediation::MAX, AdMediation::ADMOB};
            Log::Info("Use Mediation: MAX + ADMOB");
            break;
        default:
            adsNetWork.clear();
            // An unsupported combination, such as 3, ends with no flags and an empty list.
            _flagsNetWork = AdMediation::NONE;
            Log::Error("NOT SUPPORT");
            break;
    }
}

const AdUnitIdBase& AdsSettings::MaxUnits() const {
    return AdsPlatformIsIOS() ? MAX_iOS : MAX_Android;
}
const AdUnitId& AdsSettings::AdmobUnits() const {
    return AdsPlatformIsIOS() ? ADMOB_iOS : ADMOB_Android;
}

AdsSettings AdsSettings::FromJson(const nlohmann::json& j) {
    AdsSettings s;
    if (!j.is_object()) {
        Log::Warning("[AdsSettings] the asset is not an object, defaults kept");
        return s;
    }
    Reader r(j);
    // Written straight to the field and not through the setter, so the list that follows is taken
    // from the asset and not rebuilt from the flags.
    r.Field("_flagsNetWork", s._flagsNetWork);
    r.Field("adsNetWork", s.adsNetWork);
    r.Field("useBanner", s.useBanner);
    r.Field("bannerPosition", s.bannerPosition);
    r.Field("fixBannerSmallSize", s.fixBannerSmallSize);
    r.Field("customSafeBannerArea", s.customSafeBannerArea);
    r.Field("autoReLoadMax", s.autoReLoadMax);
    r.Field("ratioInterPerReward", s.ratioInterPerReward);
    r.Field("showIRON", s.showIRON);
    r.Field("ironAndroidAppKey", s.ironAndroidAppKey);
    r.Field("ironIOSAppKey", s.ironIOSAppKey);
    r.Field("showMAX", s.showMAX);
    r.Field("maxSdkKey", s.maxSdkKey);
    ReadUnits(j, "MAX_Android", s.MAX_Android);
    ReadUnits(j, "MAX_iOS", s.MAX_iOS);
    r.Field("showADMOB", s.showADMOB);
    r.Field("useAdmobTestAdUnitId", s.useAdmobTestAdUnitId);
    ReadUnits(j, "ADMOB_Android", s.ADMOB_Android);
    ReadUnits(j, "ADMOB_iOS", s.ADMOB_iOS);
    return s;
}

// Returns null when the asset cannot be loaded. That failure is not remembered, so the next call
// tries again.
AdsSettings* AdsSettings::Instance() {
    if (instance) return instance.get();
    auto json = Resources::LoadJson(kAssetName);
    if (!json) return nullptr;
    // Merged before parsing, so overlay values pass the same type checks as the asset's.
    if (auto overlay = Settings::Get("ads"); overlay && overlay->is_object() && json->is_object())
        Settings::DeepMerge(*json, *overlay);
    instance = std::make_shared<AdsSettings>(FromJson(*json));
    return instance.get();
}

// Settings given here before the first Instance call keep the asset from being loaded; passing
// null makes the next call load it again.
void AdsSettings::SetInstance(std::shared_ptr<AdsSettings> settings) {
    instance = std::move(settings);
}

}  // namespace wy
