/*
 * Turns the "sdk" section of a JSON settings document into one SdkConfig, starting from the
 * records' own defaults. SdkConfigFromSettings finds each service's section with Child and wraps
 * it in a Reader, which looks up keys, checks types, pulls rates and durations into range and logs
 * what it refuses. Connectivity is read first and copied into the service records at the end.
 * SdkConfigFromCurrentSettings runs the same path on the loaded settings, then adds the folder for
 * relative remote-configuration paths.
 */
#include "platform/sdk/SdkConfig.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

namespace wy::sdk {

namespace {

using Json = nlohmann::json;

// The longest a simulated answer, ad or prompt may take. Far longer than any real one, and short
// enough that a run held at time scale 0 by a full-screen ad still moves on.
constexpr double kMaxSeconds = 600;

// Reads typed values out of one section. The getters leave `out` as it was when the key is missing
// or has the wrong type, so callers pass a field that already holds its default.
class Reader {
  public:
    Reader(const Json& root, std::string prefix) : root_(root), prefix_(std::move(prefix)) {}

    void Number(const char* key, double& out, double min = 0.0) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_number()) return Wrong(key, "a number");
        // Values below `min` are raised without a warning: with the default of 0, a setting of -2
        // becomes 0.
        out = std::max(min, v->get<double>());
    }
    // A duration in seconds, within [0, kMaxSeconds].
    void Seconds(const char* key, double& out) const {
        Number(key, out);
        // Tests `out` and not the setting, so a default above the limit would be cut too.
        if (out > kMaxSeconds) {
            Log::Warningf("[sdk] setting {}.{} {} is longer than {} s; using {} s", prefix_, key,
                          out, kMaxSeconds, kMaxSeconds);
            out = kMaxSeconds;
        }
    }
    // Cuts silently: 1.4 becomes 1, and Number has already raised -0.2 to 0.
    void Rate(const char* key, double& out) const {
        Number(key, out);
        out = std::clamp(out, 0.0, 1.0);
    }
    void Float(const char* key, float& out) const {
        double d = out;
        Number(key, d);
        out = static_cast<float>(d);
    }
    void Int(const char* key, int& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_number_integer()) return Wrong(key, "an integer");
        out = v->get<int>();
    }
    void Int64(const char* key, int64_t& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_number_integer()) return Wrong(key, "an integer");
        out = v->get<int64_t>();
    }
    void Size(const char* key, size_t& out) const {
        const Json* v = Find(key);
        if (!v) return;
        // The parser stores integers without a minus sign as unsigned, so -1 is refused here
        // instead of wrapping to a huge size; 0 passes.
        if (!v->is_number_unsigned()) return Wrong(key, "a positive integer");
        out = v->get<size_t>();
    }
    void Bool(const char* key, bool& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean()) return Wrong(key, "true or false");
        out = v->get<bool>();
    }
    void Text(const char* key, std::string& out) const {
        const Json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) return Wrong(key, "a text");
        out = v->get<std::string>();
    }

  private:
    // An explicit JSON null counts as missing, so the default stays without a warning.
    const Json* Find(const char* key) const {
        if (!root_.is_object()) return nullptr;
        auto it = root_.find(key);
        return it == root_.end() || it->is_null() ? nullptr : &*it;
    }
    void Wrong(const char* key, const char* what) const {
        Log::Warningf("[sdk] setting {}.{} is not {}; using the default", prefix_, key, what);
    }

    // Held by reference, so the section must outlive the reader; Child returns part of the
    // settings document or its static empty object, and both do.
    const Json& root_;
    std::string prefix_;
};

// The result is an object in every case, so lookups chain: without an "sdk" section, Child(sdk,
// "admob") gives the empty object as well. A section set to null is present but no object, so it
// warns.
const Json& Child(const Json& j, const char* key) {
    static const Json kEmpty = Json::object();
    if (!j.is_object()) return kEmpty;
    auto it = j.find(key);
    if (it == j.end()) return kEmpty;
    if (!it->is_object()) {
        Log::Warningf("[sdk] setting {} is not an object; using the defaults", key);
        return kEmpty;
    }
    return *it;
}

}  // namespace

// The records hold copies, so a later change of `internet` reaches them only through another call.
void SdkConfig::SpreadInternet() {
    admob.internet = internet;
    ironsource.internet = internet;
    remote.internet = internet;
}

SdkConfig SdkConfigFromSettings(const nlohmann::json& settings) {
    SdkConfig c;
    const Json& sdk = Child(settings, "sdk");
    // Preset to an accepted word, so a missing key passes the check below without a warning.
    std::string internet = "wifi";
    Reader(sdk, "sdk").Text("internet", internet);
    if (!ParseInternet(internet, c.internet)) {
        Log::Warningf("[sdk] setting sdk.internet \"{}\" is not wifi, carrier or none; using wifi",
                      internet);
        c.internet = Internet::Wifi;
    }

    const Reader a(Child(sdk, "admob"), "sdk.admob");
    a.Rate("fill_rate", c.admob.fillRate);
    a.Seconds("latency_s", c.admob.latencyS);
    a.Seconds("watch_s", c.admob.watchS);
    a.Seconds("init_latency_s", c.admob.initLatencyS);
    a.Bool("init_never", c.admob.initNeverCompletes);
    a.Rate("load_error_rate", c.admob.loadErrorRate);
    a.Int("load_error_code", c.admob.loadErrorCode);
    a.Rate("show_fail_rate", c.admob.showFailRate);
    a.Rate("reward_rate", c.admob.rewardRate);
    a.Seconds("late_s", c.admob.lateS);
    a.Text("currency", c.admob.currency);
    a.Int64("banner_micros", c.admob.bannerMicros);
    a.Int64("interstitial_micros", c.admob.interstitialMicros);
    a.Int64("rewarded_micros", c.admob.rewardedMicros);
    a.Int64("app_open_micros", c.admob.appOpenMicros);
    a.Float("device_scale", c.admob.deviceScale);
    a.Float("safe_width_dp", c.admob.safeAreaWidthDp);

    const Reader i(Child(sdk, "ironsource"), "sdk.ironsource");
    i.Rate("fill_rate", c.ironsource.fillRate);
    i.Seconds("latency_s", c.ironsource.latencyS);
    i.Seconds("watch_s", c.ironsource.watchS);
    i.Seconds("init_latency_s", c.ironsource.initLatencyS);
    i.Bool("init_never", c.ironsource.initNeverCompletes);
    i.Rate("load_error_rate", c.ironsource.loadErrorRate);
    i.Int("load_error_code", c.ironsource.loadErrorCode);
    i.Rate("show_fail_rate", c.ironsource.showFailRate);
    i.Int("show_fail_code", c.ironsource.showFailCode);
    i.Rate("reward_rate", c.ironsource.rewardRate);
    i.Seconds("late_s", c.ironsource.lateS);
    i.Number("interstitial_revenue", c.ironsource.interstitialRevenue);
    i.Number("rewarded_revenue", c.ironsource.rewardedRevenue);
    i.Number("banner_revenue", c.ironsource.bannerRevenue);
    i.Text("country", c.ironsource.country);
    i.Text("ad_network", c.ironsource.adNetwork);

    const Reader f(Child(sdk, "firebase"), "sdk.firebase");
    // Taken as free text; an unknown word is not reported here. The same holds for the permission
    // below.
    f.Text("dependencies", c.firebaseApp.dependencies);
    f.Seconds("dependencies_latency_s", c.firebaseApp.latencyS);
    f.Text("remote_config", c.remote.source);
    f.Seconds("remote_latency_s", c.remote.fileLatencyS);
    f.Seconds("connect_timeout_s", c.remote.connectTimeoutS);
    f.Seconds("fetch_timeout_s", c.remote.fetchTimeoutS);
    f.Size("max_body_bytes", c.remote.maxBodyBytes);
    f.Int("max_redirects", c.remote.maxRedirects);
    // A spacing of fetches and not a wait, so it is read without the 600 s limit: 3600 stays 3600.
    f.Number("throttle_interval_s", c.remote.throttleIntervalS);
    f.Text("permission", c.messaging.permission);
    f.Seconds("permission_latency_s", c.messaging.permissionLatencyS);
    f.Seconds("token_latency_s", c.messaging.tokenLatencyS);

    const Reader t(Child(sdk, "att"), "sdk.att");
    t.Bool("prompt", c.tracking.promptRequired);
    // Preset like `internet` above: a missing or non-text answer takes the first branch.
    std::string answer = "authorized";
    t.Text("answer", answer);
    if (answer == "authorized") {
        c.tracking.answer = TrackingStatus::Authorized;
    } else if (answer == "denied") {
        c.tracking.answer = TrackingStatus::Denied;
    } else if (answer == "restricted") {
        c.tracking.answer = TrackingStatus::Restricted;
    } else {
        Log::Warningf(
            "[sdk] setting sdk.att.answer \"{}\" is not authorized, denied or "
            "restricted; using authorized",
            answer);
    }
    t.Seconds("answer_s", c.tracking.answerS);

    c.SpreadInternet();
    return c;
}

}  // namespace wy::sdk

namespace wy::sdk {

SdkConfig SdkConfigFromCurrentSettings() {
    SdkConfig c = SdkConfigFromSettings(Settings::All());
    // With a resources root of "/game/assets" this is "/game", so "assets/remote/default.json"
    // resolves to a file inside the root. The cache folder, remote.dataDir, is not set here; a
    // caller that wants a cache fills it in.
    c.remote.baseDir = Resources::Root().parent_path();
    return c;
}

}  // namespace wy::sdk
