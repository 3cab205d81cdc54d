#pragma once
// The simulated services' behaviour as one plain record, and how it is read from the settings
// document. Missing keys keep their defaults; a key of the wrong type keeps its default too,
// with a warning. Rates are shares in [0, 1], times are seconds of unscaled engine time, at most
// 600 (a longer one is cut to that, with a warning).
//
//   sdk.internet                "wifi" | "carrier" | "none"
//   sdk.admob.*                 fill_rate, latency_s, watch_s, init_latency_s, init_never,
//                               load_error_rate, load_error_code (0..3), show_fail_rate,
//                               reward_rate, late_s, currency, banner_micros,
//                               interstitial_micros, rewarded_micros, app_open_micros,
//                               device_scale, safe_width_dp
//   sdk.ironsource.*            fill_rate, latency_s, watch_s, init_latency_s, init_never,
//                               load_error_rate, load_error_code, show_fail_rate,
//                               show_fail_code, reward_rate, late_s, interstitial_revenue,
//                               rewarded_revenue, banner_revenue, country, ad_network
//   sdk.firebase.dependencies   "available" | "missing" | "update_required" | ... | "never" |
//                               "fault"; dependencies_latency_s
//   sdk.firebase.remote_config  a file path or an http(s) address; remote_latency_s (file),
//                               connect_timeout_s, fetch_timeout_s, max_body_bytes,
//                               max_redirects, throttle_interval_s
//   sdk.firebase.permission     "granted" | "denied" | "never" | "fault";
//                               permission_latency_s, token_latency_s
//   sdk.att.*                   prompt (the platform asks), answer ("authorized" | "denied" |
//                               "restricted"), answer_s

#include <nlohmann/json.hpp>

#include "platform/sdk/AdmobClient.h"
#include "platform/sdk/Firebase.h"
#include "platform/sdk/IronSourceClient.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/TrackingConsent.h"

namespace wy::sdk {

struct SdkConfig {
    Internet internet = Internet::Wifi;
    admob::SimConfig admob;
    ironsource::SimConfig ironsource;
    firebase::AppSimConfig firebaseApp;
    firebase::MessagingSimConfig messaging;
    firebase::RemoteSimConfig remote;
    TrackingSimConfig tracking;

    // Copies `internet` into every client's record.
    void SpreadInternet();
};

// Reads the "sdk" object of a whole settings document.
SdkConfig SdkConfigFromSettings(const nlohmann::json& settings);
// The same from the loaded settings; a relative remote-configuration file is taken from the
// folder that holds the resources root ("assets/remote/default.json").
SdkConfig SdkConfigFromCurrentSettings();

}  // namespace wy::sdk
