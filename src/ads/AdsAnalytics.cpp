// The reporting side of the ad manager: common parameters, event names, paid impressions and
// attribution events. Events go through the analytics front (which applies its name and value
// rules), paid impressions straight to the analytics client with typed values, attribution
// events to the attribution client. A sink set by tests takes every event instead.

#include <fmt/format.h>

#include <cctype>

#include "ads/AdsManager.h"
#include "analytics/FirebaseManager.h"
#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/sdk/Services.h"

namespace wy {

namespace {

// Shared by SendEvent and ReportImpression, the two places where events leave this file. While it
// is empty, events go to the real clients.
AdsManager::AnalyticsSink gSink;

// Works byte by byte on its own copy, so the caller's string keeps its case.
std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Replaces any earlier sink; passing an empty function turns delivery to the real clients back on.
void AdsManager::SetAnalyticsSink(AnalyticsSink sink) {
    gSink = std::move(sink);
}

// Routes one event by service name. Only the exact text "firebase" selects the analytics front;
// any other name ends at the attribution client.
void AdsManager::SendEvent(const std::string& service, const std::string& name,
                           const AdParams& params) {
    // Checked before the service name, so a set sink receives events for both services and neither
    // client sees them.
    if (gSink) {
        gSink(service, name, params);
        return;
    }
    if (service == "firebase") {
        AnalyticsParams values;
        values.reserve(params.size());
        for (auto& [k, v] : params) values.emplace_back(k, AnalyticsValue(v));
        FirebaseManager::LogEvent(name, values);
        return;
    }
    // With no service clients installed the event is dropped without a log line.
    if (auto* services = sdk::Services::Current()) {
        services->AppsFlyer().SendEvent(name, params);
    }
}

// Builds the parameters common to ad events from the user's counters and the manager's session
// state. Every value is sent as text.
AdParams AdsManager::ParamsBase(AdType adType, std::optional<std::string> placementName,
                                std::optional<std::string> itemName, AdMediation mediation,
                                std::optional<std::string> adUnitId) {
    // Only an absent value counts as missing; an empty string passes. One missing value gives up
    // the whole set, so the caller gets an empty list rather than a partial one.
    if (!placementName || !itemName || !adUnitId) {
        LogError("----------" + Name(mediation) + " " + Name(adType) + " " +
                 placementName.value_or("") + " " + adUnitId.value_or(""));
        return {};
    }
    // There may be no user data yet; the session and ad counters are then reported as 0.
    auto user = UserData();
    int64_t inter = user ? user->adInterstitial() : 0;
    int64_t reward = user ? user->adRewarded() : 0;
    // The total is derived here, not stored: 3 interstitials and 2 rewarded ads give "5".
    return {{"internet", InternetStatus()},
            {"in_session", std::to_string(TotalSuccess)},
            {"session", std::to_string(user ? user->session() : 0)},
            {"ad_interstitial", std::to_string(inter)},
            {"ad_rewarded", std::to_string(reward)},
            {"total", std::to_string(inter + reward)},
            {"ad_platform", Name(mediation)},
            {"placement", Lower(*placementName)},
            {"item", Lower(*itemName)},
            {"id", Lower(*adUnitId)},
            {"type", Name(adType)}};
}

// A null pointer asks for the default parameters, while a pointer to an empty list is sent as it
// is, with no parameters added.
void AdsManager::LogEvent(AdType adType, const std::string& eventName,
                          const AdParams* eventParams) {
    if (eventParams) {
        SendEvent("firebase", eventName, *eventParams);
        return;
    }
    // The placeholder texts are all present, so ParamsBase does not take its missing-value exit
    // here.
    SendEvent("firebase", eventName,
              ParamsBase(adType, "default", "default", AdMediation::NONE, "none"));
}

// Derives the event name from the two enum names: were they "Inter" and "Show", the event would be
// "ad_inter_show".
void AdsManager::LogEvent(AdType adType, AdEvent adEvent, const AdParams* eventParams) {
    LogEvent(adType, "ad_" + Lower(Name(adType)) + "_" + Lower(Name(adEvent)), eventParams);
}

// Same naming with an "ad_error_" prefix, which keeps failures apart from the ordinary events of
// the same type. Null parameters again mean the defaults.
void AdsManager::LogEventError(AdType adType, AdEvent adEvent, const AdParams* eventParams) {
    LogEvent(adType, "ad_error_" + Lower(Name(adType)) + "_" + Lower(Name(adEvent)), eventParams);
}

// Carries the load time alone, without the common parameters.
void AdsManager::LogEventLoadTime(AdType adType, double seconds) {
    SendEvent("firebase", "ad_load_" + Lower(Name(adType)),
              {{"load_time", Format::Number(seconds, "#0.0")}});
}

// An absent value becomes an empty string, so the parameter is still sent.
std::string AdsManager::RegexString(std::optional<std::string> value) {
    if (!value) return "";
    return FirebaseManager::SplitCapitals(*value);
}

namespace {
// Takes its data from the manager's static impression fields, so those must be filled before the
// call. A standard exception ends in the log and does not reach the ad callback.
void ReportImpression(AdMediation mediation) {
    try {
        using A = AdsManager;
        // Prepared ahead of the branch so that the sink and the real client get the same texts.
        const std::string connected = A::RegexString(A::InternetStatus());
        const std::string platform = A::RegexString(Name(mediation));
        const std::string source = A::RegexString(A::ad_network);
        const std::string unit = A::RegexString(A::ad_unit_name);
        const std::string format = A::RegexString(A::ad_format);
        // The sink is served without the initialisation and debug-mode checks below, and gets the
        // numbers as text because AdParams holds strings.
        if (gSink) {
            const AdParams params{{"is_connected", connected},
                                  {"ad_platform", platform},
                                  {"ad_source", source},
                                  {"ad_unit_name", unit},
                                  {"ad_format", format},
                                  {"value", Format::Double(A::revenue)},
                                  {"currency", A::currency},
                                  {"country", A::country},
                                  {"lifetime_revenue", Format::Double(A::lifetime_revenue)}};
            // Each impression goes out under two names with identical parameters; a change to the
            // list affects both.
            gSink("firebase", "ad_impression", params);
            gSink("firebase", "paid_ad_impression", params);
        } else if (FirebaseManager::AnalyticStatus == FirebaseStatus::Initialized &&
                   !DebugMode::IsOn()) {
            // Straight to the client: the values keep their types and the currency and country
            // their case, which the front's text rule would change.
            if (auto* services = sdk::Services::Current()) {
                const std::vector<sdk::Parameter> params{{"is_connected", connected},
                                                         {"ad_platform", platform},
                                                         {"ad_source", source},
                                                         {"ad_unit_name", unit},
                                                         {"ad_format", format},
                                                         {"value", A::revenue},
                                                         {"currency", A::currency},
                                                         {"country", A::country},
                                                         {"lifetime_revenue", A::lifetime_revenue}};
                services->Analytics().LogEvent("ad_impression", params);
                services->Analytics().LogEvent("paid_ad_impression", params);
            }
        }
        // Reached after every branch, so the log shows the impression even when nothing was sent.
        Log::Info("--------> ad_impression " + Name(mediation) + " " + A::ad_network + " " +
                  A::ad_unit_name + " " + A::ad_format + " " +
                  Format::Number(A::revenue, "#0.00000") + " " + A::currency);
    } catch (const std::exception& e) {
        AdsManager::LogException(e);
    }
}
}  // namespace

// Copies the impression into the static fields first, since ReportImpression reads only those. An
// absent revenue or lifetime revenue counts as 0.
void AdsManager::LogImpressionData(AdMediation mediation, const IronImpression& data,
                                   const std::string&) {
    ad_network = data.adNetwork;
    ad_unit_name = data.adUnit;
    ad_format = data.instanceName;
    revenue = data.revenue.value_or(0);
    country = data.country;
    lifetime_revenue = data.lifetimeRevenue.value_or(0);
    ReportImpression(mediation);
}

// For example, 12,500 micros become a revenue of 0.0125.
void AdsManager::LogImpressionData(AdMediation mediation, const AdmobPaidValue& data,
                                   const std::string&) {
    // AdMob reports millionths of the currency unit; the report carries currency units, as
    // ironSource's does.
    revenue = static_cast<double>(data.valueMicros) / 1'000'000.0;
    currency = data.currencyCode;
    ReportImpression(mediation);
}

// Show yields an "eligible" event; ShowSuccess yields a "displayed" event followed by one named
// after the ad type. Other events are ignored.
void AdsManager::LogAppsFlyer(AdType adType, AdEvent adEvent, const std::string& placementName,
                              const std::string& itemName) {
    if (adEvent != AdEvent::Show && adEvent != AdEvent::ShowSuccess) return;
    const AdParams values{{"placement", Lower(placementName)},
                          {"item", Lower(itemName)},
                          {"internet", Lower(InternetStatus())}};
    // Stays null for ad types not listed below: their Show sends nothing, and their ShowSuccess
    // sends only the type's own event.
    const char* key = nullptr;
    switch (adType) {
        case AdType::Inter:
            key = "inters";
            break;
        case AdType::Reward:
            key = "rewarded";
            break;
        case AdType::Banner:
            key = "banner";
            break;
        case AdType::AppOpen:
            key = "appopen";
            break;
        case AdType::Rectangle:
            key = "rectanggle";
            break;
        default:
            break;
    }
    const std::string own = "ad_" + Lower(Name(adType));
    // For a rewarded ad this sends "af_rewarded_ad_eligible" and stops, so the type's own event is
    // kept for successful shows.
    if (adEvent == AdEvent::Show) {
        if (key) SendEvent("appsflyer", fmt::format("af_{}_ad_eligible", key), values);
        return;
    }
    if (key) {
        // The interstitial's name has no "_ad" in it.
        const std::string displayed = adType == AdType::Inter
                                          ? std::string("af_inters_displayed")
                                          : fmt::format("af_{}_ad_displayed", key);
        SendEvent("appsflyer", displayed, values);
    }
    // Outside the key check on purpose of reach: a successful show of any type is counted here.
    SendEvent("appsflyer", own, values);
}

}  // namespace wy
