#pragma once
// The simulated services' behaviour as one plain record, and how it is read from the settings
// document ("sdk": internet, admob, ironsource, firebase, att). Missing keys keep their
// defaults; a key of the wrong type keeps its default too, with a warning.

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
