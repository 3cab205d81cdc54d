// The ad manager's request routes: interstitial and rewarded requests go to the default
// network's table of routes, the first row whose network has the format ready serves them, and
// when none does the default network is still asked (so it reports and reloads) and AdMob is
// started as the backup for the next request.

#include <fmt/format.h>

#include <algorithm>

#include "ads/AdsManager.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace wy {

namespace {

constexpr auto IRON = AdMediation::IRON;
constexpr auto MAX = AdMediation::MAX;
constexpr auto ADMOB = AdMediation::ADMOB;

std::string B(bool v) {
    return Format::Bool(v);
}

// ---- routing tables ----

enum class Fmt { Inter, Reward, RewardInter, BannerInter };
enum class Cond {
    Primary,  // the default network has it ready and the test switch is off
    Ready,    // the row's network is configured and has it ready
    Switch,   // the format switch of the request is on and the network has it ready
};
// How loudly a row announces itself. With None the row's text is not read, which is why such rows
// may leave it null.
enum class Line { None, Info, Warning };

// One candidate for serving a request. Rows are tried from top to bottom and the first that
// qualifies wins, so their order in a table is the priority.
struct RouteRow {
    AdMediation net;
    Fmt fmt;
    Cond cond;
    Line line;
    const char* text;
    const char* suffix;  // route event, null for none
};
// One AdMob format that may be started after a miss. The gate is a pointer to a member, so the
// switch is read from the configuration at the time of the miss and not when the table is built.
struct BackupCase {
    bool AdsGameConfig::*gate;  // the configuration switch it needs; null for none
    Fmt fmt;
    const char* line;
};
struct RouteTable {
    std::vector<RouteRow> rows;
    const char* fallback;  // the warning when nothing is ready
    // When true, a miss starts a backup only if AdMob is among the networks in use.
    bool backupNeedsAdmob;
    std::vector<BackupCase> backup;
};

// The table of the default network; an empty one for a network that routes nothing.
const RouteTable& ForDefault(AdMediation def, const RouteTable& iron, const RouteTable& max,
                             const RouteTable& admob) {
    // Static because a reference to it is returned. Its empty rows are the sign by which
    // RouteInterstitial and RouteVideoReward recognise a default network they cannot route.
    static const RouteTable none{};
    switch (def) {
        case AdMediation::IRON:
            return iron;
        case AdMediation::MAX:
            return max;
        case AdMediation::ADMOB:
            return admob;
        default:
            return none;
    }
}

// Routes for an interstitial request. The tables are built once, on the first call, and then
// shared, so they must hold nothing that depends on a request. For IRON and MAX the order is the
// network itself, the other of the two, three AdMob formats, and last the network's own rewarded
// ad if the switch allows it.
const RouteTable& InterTable(AdMediation def) {
    static const RouteTable iron{
        {{IRON, Fmt::Inter, Cond::Primary, Line::Info, "[AdsManager] ShowInterstitial IRON Show",
          nullptr},
         {MAX, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> MAX Show", "_iron_max"},
         {ADMOB, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Inter", "_iron_admob_inter"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Reward Inter",
          "_iron_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial IRON --> ADMOB Show Banner Inter",
          "_iron_admob_banner_inter"},
         {IRON, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial IRON Inter --> IRON Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{&AdsGameConfig::adUseBackup, Fmt::Inter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
         {&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init InterReward"},
         {&AdsGameConfig::adUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial IRON Inter --> NOT AVAIABLE --> ADMOB Init "
          "InterBanner"}}};
    // Mirrors the IRON table with the two networks exchanged; a change in the order of one usually
    // belongs in the other as well.
    static const RouteTable max{
        {{MAX, Fmt::Inter, Cond::Primary, Line::Info, "[AdsManager] ShowInterstitial MAX Show",
          nullptr},
         {IRON, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> IRON Show", "_max_iron"},
         {ADMOB, Fmt::Inter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show", "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show", "_max_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial MAX --> ADMOB Show Banner Inter",
          "_max_admob_banner_inter"},
         {MAX, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial MAX Inter --> MAX Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{&AdsGameConfig::adUseBackup, Fmt::Inter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Inter"},
         {&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
         {&AdsGameConfig::adUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner "
          "Inter"}}};
    // The first row is Ready and not Primary, so the test switch that forces the backup does not
    // skip it, but AdMob has to be in use. The backup list has no Inter entry: a miss can start
    // only the two substitute formats.
    static const RouteTable admob{
        {{ADMOB, Fmt::Inter, Cond::Ready, Line::Warning, "[AdsManager] ShowInterstitial ADMOB show",
          "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show", "_max_admob_reward_inter"},
         {ADMOB, Fmt::BannerInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB --> ADMOB Show Banner Inter",
          "_max_admob_banner_inter"},
         {ADMOB, Fmt::Reward, Cond::Switch, Line::Warning,
          "[AdsManager] ShowInterstitial ADMOB Inter --> ADMOB Reward", "_Reward"}},
        "[AdsManager] ShowInterstitial ADMOB Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        false,
        {{&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Reward Inter"},
         {&AdsGameConfig::adUseBackupBannerInter, Fmt::BannerInter,
          "[AdsManager] ShowInterstitial MAX Inter --> NOT AVAIABLE --> ADMOB Init Banner "
          "Inter"}}};
    return ForDefault(def, iron, max, admob);
}

// Routes for a rewarded request, laid out like InterTable. No row uses BannerInter, and the last
// row of each table falls back to the default network's own interstitial when the request's format
// switch is on.
const RouteTable& RewardTable(AdMediation def) {
    static const RouteTable iron{
        {{IRON, Fmt::Reward, Cond::Primary, Line::None, nullptr, nullptr},
         {MAX, Fmt::Reward, Cond::Ready, Line::Warning, "[AdsManager] ShowVideoReward IRON --> MAX",
          "_iron_max"},
         {ADMOB, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward IRON --> ADMOB", "_iron_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward IRON --> ADMOB", "_iron_admob_reward_inter"},
         {IRON, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward IRON Reward --> IRON Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{&AdsGameConfig::adUseBackup, Fmt::Reward,
          "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial IRON Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    static const RouteTable max{
        {{MAX, Fmt::Reward, Cond::Primary, Line::None, nullptr, nullptr},
         {IRON, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> IRON", "_max_iron"},
         {ADMOB, Fmt::Reward, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> ADMOB", "_max_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward MAX --> ADMOB RewardInter", "_max_admob_reward_inter"},
         {MAX, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward MAX Reward --> MAX Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward MAX Inter --> NOT AVAIABLE --> Try init AdUseBackup",
        true,
        {{&AdsGameConfig::adUseBackup, Fmt::Reward,
          "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial MAX Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    // The first backup case has no gate, so after a miss the rewarded format is started whatever
    // the configuration says, unless it has been started already. The second still needs its
    // switch.
    static const RouteTable admob{
        {{ADMOB, Fmt::Reward, Cond::Ready, Line::Warning, "[AdsManager] ShowVideoReward ADMOB Show",
          "_iron_admob_reward"},
         {ADMOB, Fmt::RewardInter, Cond::Ready, Line::Warning,
          "[AdsManager] ShowVideoReward ADMOB --> ADMOB RewardInter", "_iron_admob_reward_inter"},
         {ADMOB, Fmt::Inter, Cond::Switch, Line::Warning,
          "[AdsManager] ShowVideoReward ADMOB Reward --> ADMOB Inter", "_Inter"}},
        "[AdsManager] ShowVideoReward IRON Reward --> NOT AVAIABLE --> Try init AdUseBackup",
        false,
        {{nullptr, Fmt::Reward,
          "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward"},
         {&AdsGameConfig::adUseBackupRewardInter, Fmt::RewardInter,
          "[AdsManager] ShowInterstitial ADMOB Reward --> NOT AVAIABLE --> ADMOB Init Reward "
          "Inter"}}};
    return ForDefault(def, iron, max, admob);
}
// What a route does with a format on a network, one row per format.
struct FormatOps {
    AdType type;
    bool (IAdNetwork::*ready)();
    // Tells the backup step of Route which formats to pass over, so that start is not requested
    // again for one that is already started.
    bool (IAdNetwork::*started)();
    void (IAdNetwork::*start)();
    // A plain function and not a member pointer, because the show methods differ in their
    // parameters: the banner-interstitial takes a countdown as well.
    void (*show)(IAdNetwork&, const AdCallback&, const std::string&, const std::string&);
};

// Looks up the row by the numeric value of the format, so the rows must stand in the order of Fmt:
// Inter 0, Reward 1, RewardInter 2, BannerInter 3. A new format needs its row at the matching
// position, or calls would reach the wrong methods.
const FormatOps& Ops(Fmt f) {
    static const FormatOps table[] = {
        {AdType::Inter, &IAdNetwork::InterIsReady, &IAdNetwork::IsInitInter, &IAdNetwork::InitInter,
         [](IAdNetwork& n, const AdCallback& cb, const std::string& p, const std::string& i) {
             n.ShowInterstitial(cb, p, i);
         }},
        {AdType::Reward, &IAdNetwork::RewardIsReady, &IAdNetwork::IsInitReward,
         &IAdNetwork::InitReward,
         [](IAdNetwork& n, const AdCallback& cb, const std::string& p, const std::string& i) {
             n.ShowVideoRewarded(cb, p, i);
         }},
        {AdType::InterReward, &IAdNetwork::RewardInterIsReady, &IAdNetwork::IsInitRewardInter,
         &IAdNetwork::InitRewardInter,
         [](IAdNetwork& n, const AdCallback& cb, const std::string& p, const std::string& i) {
             n.ShowRewardedInterstitial(cb, p, i);
         }},
        // The banner-interstitial closes after a 10 s countdown.
        {AdType::InterBanner, &IAdNetwork::BannerInterIsReady, &IAdNetwork::IsInitBannerInter,
         &IAdNetwork::InitBannerInter,
         [](IAdNetwork& n, const AdCallback& cb, const std::string& p, const std::string& i) {
             n.ShowBannerInterstitial(cb, p, i, 10);
         }},
    };
    return table[static_cast<int>(f)];
}

// A network without an adapter counts as not ready. Whether the network is in use is not tested
// here; Route does that for the rows that need it.
bool Ready(AdMediation m, Fmt f) {
    auto* n = AdsManager::Network(m);
    return n && (n->*Ops(f).ready)();
}

// Asks a network to show a format. A network without an adapter answers as an adapter without
// a live instance does.
void CallShow(AdMediation m, Fmt f, const AdCallback& cb, const std::string& placement,
              const std::string& item) {
    auto* n = AdsManager::Network(m);
    if (!n) {
        Log::Error(Name(m) + " instance NULL");
        // The type reported is that of the format tried, which can differ from the type requested
        // when a row substitutes another format.
        if (cb) cb(AdEvent::ShowNotAvailable, Ops(f).type);
        return;
    }
    Ops(f).show(*n, cb, placement, item);
}

// Wraps a caller's callback so the request's error path can tell whether it has answered.
struct Answer {
    AdCallback wrapped;
    // Shared with the wrapper, since copies of the callback may be called after this object is
    // gone. It is initialised before the constructor body runs, so the lambda captures a valid
    // pointer.
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    explicit Answer(AdCallback cb) {
        // A null callback leaves wrapped empty, so the tests of cb further down still work.
        if (!cb) return;
        // The flag is set before the caller's code runs. If that code throws, the request still
        // counts as answered and the error path does not call it a second time.
        wrapped = [cb = std::move(cb), flag = answered](AdEvent e, AdType t) {
            *flag = true;
            cb(e, t);
        };
    }
};

// An absent name and an empty one both become "default". Only the routes get this form; the
// ShowRequest status is recorded with the names as the caller passed them.
std::string OrDefault(const std::optional<std::string>& name) {
    return name && !name->empty() ? *name : "default";
}

// Walks the table, serves the request from the first row that qualifies and stops there. For
// example, with IRON as default, TestForceBackup on and MAX in use and ready, the Primary row is
// skipped and the MAX row logs its warning, sends the event ending in "_iron_max" and shows the
// ad. If no row qualifies, the default network is asked all the same and at most one AdMob format
// is started.
void Route(const RouteTable& table, AdType type, bool formatSwitch, Fmt ownFmt, AdMediation def,
           const AdCallback& cb, const std::string& p, const std::string& i) {
    for (const auto& row : table.rows) {
        bool take = false;
        switch (row.cond) {
            case Cond::Primary:
                // Primary does not ask whether the network is in use, because it is the default
                // one.
                take = Ready(row.net, row.fmt) && !AdsManager::TestForceBackup;
                break;
            case Cond::Ready:
                take = AdsManager::UsesNetwork(row.net) && Ready(row.net, row.fmt);
                break;
            case Cond::Switch:
                // In these tables a Switch row names the default network itself, with the other
                // format, so it needs no test for use either.
                take = formatSwitch && Ready(row.net, row.fmt);
                break;
        }
        // A row passed over leaves no log line and no event.
        if (!take) continue;
        if (row.line == Line::Info) Log::Info(row.text);
        if (row.line == Line::Warning) Log::Warning(row.text);
        if (row.suffix) {
            // The event carries the type that was requested and the network that serves it, and it
            // goes out before the show call, so it records the choice of route and not its
            // success.
            auto params = AdsManager::ParamsBase(type, p, i, row.net, "none");
            AdsManager::LogEvent(type, "ad_" + Name(type) + row.suffix, &params);
        }
        CallShow(row.net, row.fmt, cb, p, i);
        return;
    }
    Log::Warning(table.fallback);
    // The caller's callback goes to this call alone. The backup started below gets no callback and
    // can serve only a later request, once it has an ad ready.
    CallShow(def, ownFmt, cb, p, i);
    if (table.backupNeedsAdmob && !AdsManager::UsesNetwork(ADMOB)) return;
    auto* admob = AdsManager::Network(ADMOB);
    if (!admob) return;
    auto cfg = AdsManager::GameConfig();
    for (const auto& c : table.backup) {
        // The gate is read first, and a null gate counts as on. A format that is off or already
        // started is passed over, so successive misses work down the list: with all three switches
        // on, a first miss on IRON starts Inter, and the next one RewardInter if Inter then
        // reports as started.
        if ((c.gate && !((*cfg).*c.gate)) || (admob->*Ops(c.fmt).started)()) continue;
        Log::Warning(c.line);
        if (auto* self = AdsManager::instance()) self->StartAdmobWith(Ops(c.fmt).start);
        // One format per miss; the remaining cases wait for the next one.
        return;
    }
}

}  // namespace

// Asks only for the rewarded format itself. It can be false while ShowVideoReward still finds an
// ad, for instance an AdMob RewardInter. It also ignores which networks are in use and the test
// switch.
bool AdsManager::RewardIsReady() {
    return Ready(IRON, Fmt::Reward) || Ready(MAX, Fmt::Reward) || Ready(ADMOB, Fmt::Reward);
}

// Limited in the same way to the plain interstitial; the substitute formats in InterTable are not
// counted.
bool AdsManager::InterIsReady() {
    return Ready(IRON, Fmt::Inter) || Ready(MAX, Fmt::Inter) || Ready(ADMOB, Fmt::Inter);
}

// Runs the request through its gates in order: live instance, completed levels, pacing and no-ads
// flags, then the ratio of interstitials to rewarded ads. Only a request that passes them all is
// recorded as ShowRequest and routed.
void AdsManager::ShowInterstitial(AdCallback onSuccess, std::optional<std::string> placementName,
                                  std::optional<std::string> itemName, bool forceToShow) {
    // Raised before any check, so listeners also hear of requests that are then refused.
    OnRequested.Invoke(AdType::Inter, placementName.value_or(""));
    if (!instance()) {
        LogError(kNoInstanceError);
        // Answers through the original callback, since the wrapper does not exist yet.
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
        return;
    }
    // onSuccess is moved from here on; everything below must use cb, or the error path could not
    // tell whether the caller has been answered.
    Answer answer(std::move(onSuccess));
    const AdCallback& cb = answer.wrapped;
    try {
        StartDOInit();
        auto cfg = GameConfig();
        // Copied from the configuration on each request. RouteInterstitial hands it to Route as
        // the format switch, so it must be set before routing.
        interToReward = cfg->forceInterToReward;
        Log::Warning(fmt::format(
            "[AdsManager] ShowInterstitial IRON {0} MAX {1} ADMOB Inter {2} ADMOB InterReward {3} "
            "ADMOB InterBanner {4} LastAdEvent {5} IsTime {6} TotalSuccess {7} ",
            B(Ready(IRON, Fmt::Inter)), B(Ready(MAX, Fmt::Inter)), B(Ready(ADMOB, Fmt::Inter)),
            B(Ready(ADMOB, Fmt::RewardInter)), B(Ready(ADMOB, Fmt::BannerInter)), Name(LastAdEvent),
            B(IsTimeToShowAds()), TotalSuccess));
        auto user = UserData();
        int32_t fromLevel = cfg->adShowFromLevel();
        // The limit is inclusive: with adShowFromLevel at 3, a user with 2 completed is stopped
        // and one with 3 goes on.
        if (user->totalComplete < fromLevel) {
            Log::Warning(fmt::format(
                "[AdsManager] totalComplete/adShowFromLevel {}/{} --> return --> Please make sure "
                "UserData.totalComplete >= GameConfig.adShowFromLevel",
                user->totalComplete, fromLevel));
            return;
        }
        bool isTime = IsTimeToShowAds();
        // forceToShow lifts only the pacing; the no-ads flags hold even for a forced request.
        if ((!forceToShow && !isTime) || IsNotShowAds()) {
            if (cb) cb(AdEvent::ShowNotTime, AdType::Inter);
            return;
        }
        const float ratioSetting = SettingsAds().ratioInterPerReward;
        if (ratioSetting > 0) {
            // The 1 added below keeps the division valid before the first rewarded ad. With a
            // setting of 1 and no ads yet, 0.001 / 1 stays under it and an interstitial is shown;
            // after one interstitial, 1.001 / 1 reaches it and a rewarded ad is served instead.
            double ratio = (TotalInterSuccess + 0.001) / (TotalRewardSuccess + 1);
            if (ratio >= ratioSetting) {
                Log(fmt::format("[AdsManager] ShowInterstitial RatioInterPerReward {0}/{1}",
                                Format::Double(ratio), Format::Float(ratioSetting)));
                // Goes to ServeVideoReward and not ShowVideoReward, so OnRequested is not raised a
                // second time for the same request. cb stays the wrapped callback, so an answer
                // given there is noted here too.
                ServeVideoReward(cb, placementName, itemName);
                return;
            }
        }
        const AdMediation def = DefaultMediation();
        SetStatus(AdType::Inter, AdEvent::ShowRequest, placementName, itemName, def, "");
        RouteInterstitial(cb, OrDefault(placementName), OrDefault(itemName));
    } catch (const std::exception& e) {
        LogException(e);
        // Answers only if nobody has yet: a network that reports an event and then throws must not
        // make the caller hear twice.
        if (cb && !*answer.answered) cb(AdEvent::ShowFailed, AdType::Inter);
    }
}

// Last step of ShowInterstitial, which has done the checks and replaced missing names; nothing
// here tests pacing again.
void AdsManager::RouteInterstitial(const AdCallback& cb, const std::string& p,
                                   const std::string& i) {
    const AdMediation def = DefaultMediation();
    const auto& table = InterTable(def);
    // Reached when the default network is none of IRON, MAX and ADMOB.
    if (table.rows.empty()) {
        LogError(
            "[AdsManager] ShowInterstitial Show --> NOT AVAIABLE ------------------------------");
        if (cb) cb(AdEvent::ShowNotAvailable, AdType::Inter);
        SetStatus(AdType::Inter, AdEvent::ShowNotAvailable, p, i, def, "");
        return;
    }
    Route(table, AdType::Inter, interToReward, Fmt::Inter, def, cb, p, i);
}

// The public entry adds only the OnRequested event. The work is in ServeVideoReward, which
// ShowInterstitial also uses when its ratio calls for a rewarded ad.
void AdsManager::ShowVideoReward(AdCallback onSuccess, std::optional<std::string> placementName,
                                 std::optional<std::string> itemName) {
    OnRequested.Invoke(AdType::Reward, placementName.value_or(""));
    ServeVideoReward(std::move(onSuccess), std::move(placementName), std::move(itemName));
}

// Serves a rewarded ad without the gates of an interstitial: level, pacing and no-ads flags do not
// stop it, and the pacing result is only written to the log.
void AdsManager::ServeVideoReward(AdCallback onSuccess, std::optional<std::string> placementName,
                                  std::optional<std::string> itemName) {
    if (!instance()) {
        LogError(kNoInstanceError);
        if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
        return;
    }
    Answer answer(std::move(onSuccess));
    const AdCallback& cb = answer.wrapped;
    try {
        StartDOInit();
        Log::Warning(fmt::format(
            "[AdsManager] ShowVideoReward IRON {0} MAX {1} ADMOB Reward {2} ADMOB InterReward {3} "
            "LastAdEvent {4} IsTime {5}",
            B(Ready(IRON, Fmt::Reward)), B(Ready(MAX, Fmt::Reward)), B(Ready(ADMOB, Fmt::Reward)),
            B(Ready(ADMOB, Fmt::RewardInter)), Name(LastAdEvent), B(IsTimeToShowAds())));
        // The counterpart of interToReward: it allows the last row of the reward table, and
        // RouteVideoReward reads it, so it is set first.
        rewardToInter = GameConfig()->forceRewardToInter;
        const AdMediation def = DefaultMediation();
        SetStatus(AdType::Reward, AdEvent::ShowRequest, placementName, itemName, def, "");
        RouteVideoReward(cb, OrDefault(placementName), OrDefault(itemName));
    } catch (const std::exception& e) {
        LogException(e);
        // The same guard against a second answer as in ShowInterstitial, but the event here is
        // Exception and not ShowFailed.
        if (cb && !*answer.answered) cb(AdEvent::Exception, AdType::Reward);
    }
}

// Passes Reward both as the request type and as the format asked of the default network when no
// row qualifies.
void AdsManager::RouteVideoReward(const AdCallback& cb, const std::string& p,
                                  const std::string& i) {
    const AdMediation def = DefaultMediation();
    const auto& table = RewardTable(def);
    if (table.rows.empty()) {
        LogError("[AdsManager] ShowVideoReward --> NOT AVAIABLE ------------------------------");
        SetStatus(AdType::Reward, AdEvent::ShowNotAvailable, p, i, def, "");
        if (cb) cb(AdEvent::ShowNotAvailable, AdType::Reward);
        return;
    }
    Route(table, AdType::Reward, rewardToInter, Fmt::Reward, def, cb, p, i);
}

}  // namespace wy
