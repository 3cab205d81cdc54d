// The interstitial and rewarded routes as tables: readiness of each network and format, the
// default network and the switches decide which adapter call is made, which warning is written,
// which route event is raised and which backup format is started.

#include <sstream>

#include "AdsTestKit.h"

namespace wy::test {
namespace {

// Drives the ad manager through scripted IRON, MAX and ADMOB adapters and compares what it did
// with what a table row expects. A row is turned into adapter readiness, the network list and
// config switches, one show request is made, and the shared call list, the captured log and the
// captured events are then read back. The fixture registers its own adapters before the body of a
// test runs, so scripting must come after set-up and before the request. Three tests after the
// table cover placement defaults, an empty network list and a network with no adapter registered.
constexpr auto IRON = AdMediation::IRON;
constexpr auto MAX = AdMediation::MAX;
constexpr auto ADMOB = AdMediation::ADMOB;

// One row holds both the input state and the expected outcome. Rows are written with designated
// initializers, which must follow the declaration order here, so moving a field means reordering
// the rows that name it. Fields a row leaves out take the defaults below: switches off, nothing
// started, no event and no backup start expected.
struct RouteCase {
    // Doubles as the test name suffix and the printed form of the row, so it must be unique and
    // made of letters, digits and underscores.
    const char* label;
    AdType request;                 // Inter: ShowInterstitial, Reward: ShowVideoReward
    // Being registered is not enough for a network to be used as a fallback; it must also be in
    // this list. With {IRON} and "MAX.Inter ADMOB.Inter" ready, the expected call is still
    // IRON.ShowInterstitial.
    std::vector<AdMediation> list;  // the configured networks, default first
    // Entries are split at spaces and then at the dot. "ADMOB.Inter ADMOB.RewardInter" sets two
    // flags on the ADMOB adapter, and an empty string sets none. A row often marks a lower choice
    // ready as well, to pin down which one wins.
    const char* ready;          // "NET.Format ..." with Format Inter/Reward/RewardInter/BannerInter
    // Passes over a default network that is ready: with IRON.Inter and MAX.Inter both ready, an
    // IRON default ends in MAX. The two ADMOB-default rows that set it still expect ADMOB to show.
    bool forceBackup = false;   // TestForceBackup
    // One value feeds both config flags, and the request type decides which direction applies.
    // IRON.Reward ready for an interstitial request gives IRON.ShowVideoRewarded with it on and
    // IRON.ShowInterstitial with it off.
    bool formatSwitch = false;  // forceInterToReward / forceRewardToInter
    // Has to be filled in on every row, because the empty default would be compared as a call with
    // an empty name. When nothing usable is ready, the expected call is the default network's own
    // show for the requested format.
    const char* call = "";      // the show call the request ends in
    // Empty means the log is not checked for a route line, not that the log must be silent. Only
    // the two rewarded primary rows, for IRON and MAX, leave it out.
    const char* warning = "";   // the route's line, "" for none
    // Stricter than the warning: when this is empty, the test fails if any event with the
    // request's route prefix was raised.
    const char* event = "";     // the route event, "" for none
    // The network that ends up showing, not the default one, so IRON falling back to MAX expects
    // MAX. It is read only when an event is expected.
    AdMediation eventNetwork = AdMediation::NONE;
    // Backup start: configuration switches, formats AdMob has started, and the expected start.
    bool adUseBackup = false, backupRewardInter = false, backupBannerInter = false;
    // Formats named here are passed over when the backup start is chosen. With an IRON default,
    // the interstitial backup switches on and "Inter" started, the expected start moves on from
    // InitInter to InitRewardInter. Matching is by whole word, so "RewardInter" does not also mean
    // "Inter" or "Reward".
    const char* started = "";  // "Inter Reward RewardInter BannerInter" subset
    // Names only the format's own start; the test itself expects ADMOB.DOInit just before it.
    const char* starter = "";  // "ADMOB.InitInter" etc., "" for none
    // Checked only when a starter is given. The wording differs from route to route, so it has to
    // be copied as logged and cannot be built from the other fields.
    const char* backupLine = "";
};

// GoogleTest prints a parameter through this operator, so a failing row is reported by its label
// instead of as raw bytes. It sits in the same namespace as RouteCase so that argument-dependent
// lookup finds it.
std::ostream& operator<<(std::ostream& os, const RouteCase& c) {
    return os << c.label;
}

// These lists must stay above kCases: the rows copy them during static initialization, which runs
// in definition order within a source file.
const std::vector<AdMediation> kAllIron{IRON, MAX, ADMOB};
// Same three networks with the first two swapped, which makes MAX the default and IRON a fallback.
const std::vector<AdMediation> kAllMax{MAX, IRON, ADMOB};

// Rows are grouped by request type and then by default network. Taking
// inter_iron_backup_reward_inter as an example: the list is {IRON, ADMOB} and nothing is ready, so
// IRON.ShowInterstitial is still called and the "Try init AdUseBackup" line is logged. All three
// backup switches are on and Inter has already started, so ADMOB.DOInit and ADMOB.InitRewardInter
// must follow. No route event is expected, as no other network or format took over the request.
const RouteCase kCases[] = {
    // ---- interstitial, default IRON
    {.label = "inter_iron_primary",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "IRON.Inter",
     .call = "IRON.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON Show"},
    {.label = "inter_iron_forced_backup_to_max",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "IRON.Inter MAX.Inter",
     .forceBackup = true,
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON --> MAX Show",
     .event = "ad_Inter_iron_max",
     .eventNetwork = MAX},
    {.label = "inter_iron_max_before_admob",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "MAX.Inter ADMOB.Inter",
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON --> MAX Show",
     .event = "ad_Inter_iron_max",
     .eventNetwork = MAX},
    {.label = "inter_iron_admob_inter",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "ADMOB.Inter ADMOB.RewardInter",
     .call = "ADMOB.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON --> ADMOB Show Inter",
     .event = "ad_Inter_iron_admob_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_iron_admob_reward_inter",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "ADMOB.RewardInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON --> ADMOB Show Reward Inter",
     .event = "ad_Inter_iron_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_iron_admob_banner_inter",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "ADMOB.BannerInter",
     .call = "ADMOB.ShowBannerInterstitial",
     .warning = "[AdsManager] ShowInterstitial IRON --> ADMOB Show Banner Inter",
     .event = "ad_Inter_iron_admob_banner_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_iron_to_reward_switch",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "IRON.Reward",
     .formatSwitch = true,
     .call = "IRON.ShowVideoRewarded",
     .warning = "[AdsManager] ShowInterstitial IRON Inter --> IRON Reward",
     .event = "ad_Inter_Reward",
     .eventNetwork = IRON},
    {.label = "inter_iron_reward_without_switch",
     .request = AdType::Inter,
     .list = kAllIron,
     .ready = "IRON.Reward",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup"},
    {.label = "inter_iron_unlisted_networks_skipped",
     .request = AdType::Inter,
     .list = {IRON},
     .ready = "MAX.Inter ADMOB.Inter",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup"},
    {.label = "inter_iron_backup_inter",
     .request = AdType::Inter,
     .list = {IRON, ADMOB},
     .ready = "",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .starter = "ADMOB.InitInter",
     .backupLine =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
    {.label = "inter_iron_backup_reward_inter",
     .request = AdType::Inter,
     .list = {IRON, ADMOB},
     .ready = "",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .started = "Inter",
     .starter = "ADMOB.InitRewardInter",
     .backupLine =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterReward"},
    {.label = "inter_iron_backup_banner_inter",
     .request = AdType::Inter,
     .list = {IRON, ADMOB},
     .ready = "",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .backupBannerInter = true,
     .starter = "ADMOB.InitBannerInter",
     .backupLine =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterBanner"},
    {.label = "inter_iron_backup_all_started",
     .request = AdType::Inter,
     .list = {IRON, ADMOB},
     .ready = "",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .started = "Inter RewardInter BannerInter"},
    {.label = "inter_iron_backup_needs_admob_listed",
     .request = AdType::Inter,
     .list = {IRON},
     .ready = "",
     .call = "IRON.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true},
    // ---- interstitial, default MAX
    {.label = "inter_max_primary",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "MAX.Inter",
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX Show"},
    {.label = "inter_max_iron",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "IRON.Inter ADMOB.Inter",
     .call = "IRON.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX --> IRON Show",
     .event = "ad_Inter_max_iron",
     .eventNetwork = IRON},
    {.label = "inter_max_admob_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "ADMOB.Inter",
     .call = "ADMOB.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX --> ADMOB Show",
     .event = "ad_Inter_max_admob_reward",
     .eventNetwork = ADMOB},
    {.label = "inter_max_admob_reward_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "ADMOB.RewardInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX --> ADMOB Show",
     .event = "ad_Inter_max_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_max_admob_banner_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "ADMOB.BannerInter",
     .call = "ADMOB.ShowBannerInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX --> ADMOB Show Banner Inter",
     .event = "ad_Inter_max_admob_banner_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_max_to_reward_switch",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "MAX.Reward",
     .formatSwitch = true,
     .call = "MAX.ShowVideoRewarded",
     .warning = "[AdsManager] ShowInterstitial MAX Inter --> MAX Reward",
     .event = "ad_Inter_Reward",
     .eventNetwork = MAX},
    {.label = "inter_max_backup_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "",
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .starter = "ADMOB.InitInter",
     .backupLine = "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
    {.label = "inter_max_backup_reward_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "",
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .backupRewardInter = true,
     .starter = "ADMOB.InitRewardInter",
     .backupLine =
         "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {.label = "inter_max_backup_banner_inter",
     .request = AdType::Inter,
     .list = kAllMax,
     .ready = "",
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .started = "Inter RewardInter",
     .starter = "ADMOB.InitBannerInter",
     .backupLine =
         "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner Inter"},
    // ---- interstitial, default ADMOB (no primary row, no test switch)
    {.label = "inter_admob_inter",
     .request = AdType::Inter,
     .list = {ADMOB, IRON},
     .ready = "ADMOB.Inter IRON.Inter",
     .forceBackup = true,
     .call = "ADMOB.ShowInterstitial",
     .warning = "[AdsManager] ShowInterstitial ADMOB show",
     .event = "ad_Inter_max_admob_reward",
     .eventNetwork = ADMOB},
    {.label = "inter_admob_reward_inter",
     .request = AdType::Inter,
     .list = {ADMOB},
     .ready = "ADMOB.RewardInter ADMOB.BannerInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show",
     .event = "ad_Inter_max_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_admob_banner_inter",
     .request = AdType::Inter,
     .list = {ADMOB},
     .ready = "ADMOB.BannerInter",
     .call = "ADMOB.ShowBannerInterstitial",
     .warning = "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show Banner Inter",
     .event = "ad_Inter_max_admob_banner_inter",
     .eventNetwork = ADMOB},
    {.label = "inter_admob_to_reward_switch",
     .request = AdType::Inter,
     .list = {ADMOB},
     .ready = "ADMOB.Reward",
     .formatSwitch = true,
     .call = "ADMOB.ShowVideoRewarded",
     .warning = "[AdsManager] ShowInterstitial ADMOB Inter --> ADMOB Reward",
     .event = "ad_Inter_Reward",
     .eventNetwork = ADMOB},
    {.label = "inter_admob_iron_never_backup",
     .request = AdType::Inter,
     .list = {ADMOB, IRON},
     .ready = "IRON.Inter",
     .call = "ADMOB.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true},
    {.label = "inter_admob_backup_reward_inter",
     .request = AdType::Inter,
     .list = {ADMOB},
     .ready = "",
     .call = "ADMOB.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .starter = "ADMOB.InitRewardInter",
     .backupLine =
         "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {.label = "inter_admob_backup_banner_inter",
     .request = AdType::Inter,
     .list = {ADMOB},
     .ready = "",
     .call = "ADMOB.ShowInterstitial",
     .warning =
         "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .backupRewardInter = true,
     .backupBannerInter = true,
     .started = "RewardInter",
     .starter = "ADMOB.InitBannerInter",
     .backupLine =
         "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner Inter"},
    // ---- rewarded, default IRON
    {.label = "reward_iron_primary",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "IRON.Reward MAX.Reward",
     .call = "IRON.ShowVideoRewarded"},
    {.label = "reward_iron_forced_backup_to_max",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "IRON.Reward MAX.Reward",
     .forceBackup = true,
     .call = "MAX.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward IRON --> MAX",
     .event = "ad_Reward_iron_max",
     .eventNetwork = MAX},
    {.label = "reward_iron_admob_reward",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "ADMOB.Reward ADMOB.RewardInter",
     .call = "ADMOB.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward IRON --> ADMOB",
     .event = "ad_Reward_iron_admob_reward",
     .eventNetwork = ADMOB},
    {.label = "reward_iron_admob_reward_inter",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "ADMOB.RewardInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowVideoReward IRON --> ADMOB",
     .event = "ad_Reward_iron_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "reward_iron_to_inter_switch",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "IRON.Inter",
     .formatSwitch = true,
     .call = "IRON.ShowInterstitial",
     .warning = "[AdsManager] ShowVideoReward IRON Reward --> IRON Inter",
     .event = "ad_Reward_Inter",
     .eventNetwork = IRON},
    {.label = "reward_iron_unlisted_max_skipped",
     .request = AdType::Reward,
     .list = {IRON},
     .ready = "MAX.Reward",
     .call = "IRON.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup"},
    {.label = "reward_iron_backup_reward",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "",
     .call = "IRON.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .starter = "ADMOB.InitReward",
     .backupLine =
         "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    {.label = "reward_iron_backup_reward_inter",
     .request = AdType::Reward,
     .list = kAllIron,
     .ready = "",
     .call = "IRON.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .started = "Reward",
     .starter = "ADMOB.InitRewardInter",
     .backupLine =
         "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    // ---- rewarded, default MAX
    {.label = "reward_max_primary",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "MAX.Reward",
     .call = "MAX.ShowVideoRewarded"},
    {.label = "reward_max_iron",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "IRON.Reward ADMOB.Reward",
     .call = "IRON.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward MAX --> IRON",
     .event = "ad_Reward_max_iron",
     .eventNetwork = IRON},
    {.label = "reward_max_admob_reward",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "ADMOB.Reward",
     .call = "ADMOB.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward MAX --> ADMOB",
     .event = "ad_Reward_max_admob_reward",
     .eventNetwork = ADMOB},
    {.label = "reward_max_admob_reward_inter",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "ADMOB.RewardInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowVideoReward MAX --> ADMOB RewardInter",
     .event = "ad_Reward_max_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "reward_max_to_inter_switch",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "MAX.Inter",
     .formatSwitch = true,
     .call = "MAX.ShowInterstitial",
     .warning = "[AdsManager] ShowVideoReward MAX Reward --> MAX Inter",
     .event = "ad_Reward_Inter",
     .eventNetwork = MAX},
    {.label = "reward_max_backup_reward",
     .request = AdType::Reward,
     .list = kAllMax,
     .ready = "",
     .call = "MAX.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .starter = "ADMOB.InitReward",
     .backupLine =
         "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    // ---- rewarded, default ADMOB
    {.label = "reward_admob_reward",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "ADMOB.Reward ADMOB.RewardInter",
     .forceBackup = true,
     .call = "ADMOB.ShowVideoRewarded",
     .warning = "[AdsManager] ShowVideoReward ADMOB Show",
     .event = "ad_Reward_iron_admob_reward",
     .eventNetwork = ADMOB},
    {.label = "reward_admob_reward_inter",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "ADMOB.RewardInter",
     .call = "ADMOB.ShowRewardedInterstitial",
     .warning = "[AdsManager] ShowVideoReward ADMOB --> ADMOB RewardInter",
     .event = "ad_Reward_iron_admob_reward_inter",
     .eventNetwork = ADMOB},
    {.label = "reward_admob_to_inter_switch",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "ADMOB.Inter",
     .formatSwitch = true,
     .call = "ADMOB.ShowInterstitial",
     .warning = "[AdsManager] ShowVideoReward ADMOB Reward --> ADMOB Inter",
     .event = "ad_Reward_Inter",
     .eventNetwork = ADMOB},
    {.label = "reward_admob_starts_reward_without_switches",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "",
     .call = "ADMOB.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     .starter = "ADMOB.InitReward",
     .backupLine =
         "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
    {.label = "reward_admob_backup_reward_inter",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "",
     .call = "ADMOB.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     .backupRewardInter = true,
     .started = "Reward",
     .starter = "ADMOB.InitRewardInter",
     .backupLine =
         "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
    {.label = "reward_admob_all_started",
     .request = AdType::Reward,
     .list = {ADMOB},
     .ready = "",
     .call = "ADMOB.ShowVideoRewarded",
     .warning =
         "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
     .adUseBackup = true,
     .backupRewardInter = true,
     .backupBannerInter = true,
     .started = "Reward RewardInter"},
};

// Compares whole space-separated words, not substrings. Has("RewardInter", "Inter") is false,
// which a plain find would get wrong since the format names contain one another. An empty list
// holds no words and gives false.
bool Has(const std::string& words, const std::string& word) {
    std::istringstream in(words);
    for (std::string w; in >> w;)
        if (w == word) return true;
    return false;
}

// Combines the harness with a RouteCase parameter. GoogleTest builds a new fixture object for each
// test, so the adapters and the call list start fresh for each row.
class Routes : public AdsHarness, public ::testing::WithParamInterface<RouteCase> {
  protected:
    // Puts the scripted adapters behind the manager before any test body runs, including those of
    // the plain TEST_F tests that never call Script.
    void SetUp() override {
        // The override replaces the harness's SetUp, so without this explicit call the harness
        // would not be prepared at all. It comes first because the steps below build on it.
        AdsHarness::SetUp();
        // The manager's interface is static while the adapters are members of this fixture object,
        // so their addresses differ from test to test and have to be registered again each time.
        // All three are registered whatever a row lists, which lets rows tell "registered" from
        // "listed".
        AdsManager::RegisterNetwork(IRON, &iron);
        AdsManager::RegisterNetwork(MAX, &max);
        AdsManager::RegisterNetwork(ADMOB, &admob);
        AdsManager::GameConfig()->adShowFromLevel(0);
    }
    // Anything other than "IRON" or "MAX" selects the ADMOB adapter, so network names in the ready
    // strings must be spelled exactly.
    ScriptedNetwork* Net(const std::string& name) {
        return name == "IRON" ? &iron : name == "MAX" ? &max : &admob;
    }
    // Turns a row into state and makes no request itself. It only switches readiness on, never
    // off, and so relies on the adapters being new for each test. It must run before the show
    // call, since the routes are decided from this state.
    void Script(const RouteCase& c) {
        settings->adsNetWork = c.list;
        std::istringstream in(c.ready);
        for (std::string w; in >> w;) {
            // "MAX.Inter" has its dot at index 3, giving "MAX" for the adapter and "Inter" for the
            // flag. The chained conditional below picks one of four bool members as an lvalue, so
            // the assignment at its end sets that member directly. A format that matches none of
            // the first three names falls to bannerInter.
            auto dot = w.find('.');
            auto* n = Net(w.substr(0, dot));
            auto f = w.substr(dot + 1);
            (f == "Inter"         ? n->inter
             : f == "Reward"      ? n->reward
             : f == "RewardInter" ? n->rewardInter
                                  : n->bannerInter) = true;
        }
        // Only the ADMOB adapter gets started flags, because the backup starts in the table are
        // all ADMOB formats.
        admob.initInter = Has(c.started, "Inter");
        admob.initReward = Has(c.started, "Reward");
        admob.initRewardInter = Has(c.started, "RewardInter");
        admob.initBannerInter = Has(c.started, "BannerInter");
        // This is a static of the manager, so it is written even when false; otherwise the value
        // from an earlier row could carry over into this one.
        AdsManager::TestForceBackup = c.forceBackup;
        auto cfg = AdsManager::GameConfig();
        // Both directions are switched together, so a row shows that the conversion happens but
        // not which of the two flags was read.
        cfg->forceInterToReward = cfg->forceRewardToInter = c.formatSwitch;
        cfg->adUseBackup = c.adUseBackup;
        cfg->adUseBackupRewardInter = c.backupRewardInter;
        cfg->adUseBackupBannerInter = c.backupBannerInter;
    }

    // The three adapters share this list, which keeps calls to different networks in one sequence.
    // It must be declared before them: members are initialized in declaration order, and the list
    // is handed to their constructors.
    std::vector<std::string> calls;
    ScriptedNetwork iron{"IRON", calls}, max{"MAX", calls}, admob{"ADMOB", calls};
};

// Checks a row in four steps: the show call, the log line, the route event and the backup start.
// The callback passed is null, so rows are judged by those traces alone; the answers given to
// callbacks are covered by the last two tests.
TEST_P(Routes, RequestEndsInTheTablesCallLineEventAndBackupStart) {
    const auto& c = GetParam();
    Script(c);
    if (c.request == AdType::Inter)
        AdsManager::ShowInterstitial(nullptr, "ShowInterMain", "default", false);
    else
        AdsManager::ShowVideoReward(nullptr, "RewardCoins", "default");

    // Picks show calls of any network and format out of the shared list, which also records starts
    // such as ADMOB.DOInit.
    std::vector<std::string> shows;
    for (auto& call : calls)
        if (call.find(".Show") != std::string::npos) shows.push_back(call);
    // Comparing whole vectors demands exactly one show call across all three networks, so showing
    // a fallback and then the default as well would fail. ASSERT stops here because the later
    // checks mean little once the wrong ad was shown.
    ASSERT_EQ(shows, std::vector<std::string>{c.call});

    if (*c.warning) {
        EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
    }
    // Route events carry the request's type name as spelled; status events are lower case.
    const std::string prefix = c.request == AdType::Inter ? "ad_Inter_" : "ad_Reward_";
    std::vector<std::string> routeEvents;
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    // It is case sensitive, so "ad_inter_shownotavailable" is not counted as a route event for the
    // "ad_Inter_" prefix.
    for (auto& e : events)
        if (e.name.rfind(prefix, 0) == 0) routeEvents.push_back(e.name);
    if (*c.event) {
        // Must be an ASSERT: it establishes that the event exists before the pointer from Find is
        // dereferenced below.
        ASSERT_EQ(routeEvents, std::vector<std::string>{c.event});
        auto* e = Find(c.event);
        EXPECT_EQ(e->Param("ad_platform"), Name(c.eventNetwork));
        EXPECT_EQ(e->Param("id"), "none");
        // The type is that of the request, not of the ad shown. In inter_iron_to_reward_switch a
        // rewarded ad is shown, yet the event must still carry the interstitial type.
        EXPECT_EQ(e->Param("type"), Name(c.request));
    } else {
        EXPECT_TRUE(routeEvents.empty());
    }

    // Gathers ADMOB starts in call order. Both prefixes are needed, since "ADMOB.DOInit" does not
    // begin with "ADMOB.Init".
    std::vector<std::string> starts;
    for (auto& call : calls)
        if (call.rfind("ADMOB.Init", 0) == 0 || call.rfind("ADMOB.DOInit", 0) == 0)
            starts.push_back(call);
    if (*c.starter) {
        // DOInit has to come first, followed by exactly one format start, so a route that started
        // two backup formats for one request would fail. The extra parentheses keep the macro from
        // splitting its arguments at the comma inside the braces.
        EXPECT_EQ(starts, (std::vector<std::string>{"ADMOB.DOInit", c.starter}));
        EXPECT_TRUE(log.Contains(c.backupLine)) << c.backupLine;
    } else {
        EXPECT_TRUE(starts.empty());
        // Searches for a fragment so that it covers every format's start line at once. The usual
        // "Try init AdUseBackup" warning does not contain this fragment and may still be present.
        EXPECT_FALSE(log.ContainsPart("NOT AVAIABLE --> ADMOB Init"));
    }
}

// The lambda names each test after its row, for example
// Table/Routes.RequestEndsInTheTablesCallLineEventAndBackupStart/inter_iron_primary, so a single
// row can be picked with a filter. GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Table, Routes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Plain TEST_F tests on this parameterized fixture have no parameter, so GetParam must not be
// called here and state is set by hand.
TEST_F(Routes, BannerInterstitialClosesAfterTenSecondsAndNamesDefaultToDefault) {
    settings->adsNetWork = {ADMOB};
    // Leaves ADMOB's other formats unready, because a ready rewarded interstitial would be chosen
    // ahead of the banner one, as the row inter_admob_reward_inter shows.
    admob.bannerInter = true;
    // An empty placement and an absent item are two different ways of giving no name, and both
    // must reach the adapter as "default".
    AdsManager::ShowInterstitial(nullptr, "", std::nullopt, false);
    EXPECT_EQ(admob.lastTimeClose, 10);
    EXPECT_EQ(admob.lastPlacement, "default");
    EXPECT_EQ(admob.lastItem, "default");
}

// With an empty list there is no default network, so no adapter is involved and the manager has to
// answer by itself. The caller must still get an answer carrying the type it requested, and the
// status event must still be sent.
TEST_F(Routes, UnknownDefaultNetworkAnswersNotAvailable) {
    settings->adsNetWork = {};
    std::vector<std::pair<AdEvent, AdType>> got;
    // Appends to a local by reference, and nothing here waits or pumps a queue, so the answers
    // must arrive before each show call returns.
    auto cb = [&](AdEvent e, AdType t) { got.emplace_back(e, t); };
    AdsManager::ShowInterstitial(cb, "ShowInterMain", "default", false);
    AdsManager::ShowVideoReward(cb, "RewardCoins", "default");
    EXPECT_TRUE(log.Contains(
        "[AdsManager] ShowInterstitial Show --> NOT AVAIABLE ------------------------------"));
    EXPECT_TRUE(log.Contains(
        "[AdsManager] ShowVideoReward --> NOT AVAIABLE ------------------------------"));
    // Vector equality checks the order and also that each request was answered once, with no
    // second callback.
    EXPECT_EQ(got, (std::vector<std::pair<AdEvent, AdType>>{
                       {AdEvent::ShowNotAvailable, AdType::Inter},
                       {AdEvent::ShowNotAvailable, AdType::Reward}}));
    EXPECT_TRUE(Sent("ad_inter_shownotavailable"));
    EXPECT_TRUE(Sent("ad_reward_shownotavailable"));
}

// Here the default network is known but has no adapter behind it. The request must still be
// answered, and the log line must name the network.
TEST_F(Routes, NetworkWithoutAdapterAnswersLikeAnAdapterWithoutInstance) {
    // Undoes the IRON registration made in SetUp. MAX and ADMOB stay registered but are not
    // listed, so they cannot take over the request.
    AdsManager::UnregisterNetwork(IRON, nullptr);
    settings->adsNetWork = {IRON};
    std::vector<std::pair<AdEvent, AdType>> got;
    AdsManager::ShowVideoReward([&](AdEvent e, AdType t) { got.emplace_back(e, t); }, "x", "y");
    EXPECT_TRUE(log.Contains("IRON instance NULL"));
    EXPECT_EQ(
        got,
        (std::vector<std::pair<AdEvent, AdType>>{{AdEvent::ShowNotAvailable, AdType::Reward}}));
}

}  // namespace
}  // namespace wy::test
