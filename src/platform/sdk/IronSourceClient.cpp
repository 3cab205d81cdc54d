/*
 * Simulates an ad mediation service with interstitial, rewarded and banner ads. Init has to
 * complete for a unit before its loads can succeed; a load then draws its outcome at random, and a
 * show plays out as a timed series of signals. Each request takes a copy of the settings, changes
 * the shared Core under its mutex and posts the resulting signals to the scheduler. Signals are
 * raised with the mutex released, so handlers can call back into the client. Serial numbers let a
 * posted load result recognise that a newer request has replaced it.
 */
#include "platform/sdk/IronSourceClient.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/Log.h"
#include "platform/sdk/AdSurfaces.h"
#include "platform/Random.h"

namespace wy::sdk::ironsource {

namespace {
// A full-screen ad goes from Idle to Loading to Ready to Showing and back to Idle. A failed load
// returns from Loading to Idle, and some failed shows return from Ready to Idle.
enum class AdState { Idle, Loading, Ready, Showing };

struct FormatState {
    AdState state = AdState::Idle;
    // Raised by each load request that will be answered; a posted answer carrying an older number
    // is dropped.
    uint64_t serial = 0;
    // Describes the last ad that filled and is kept after it closes, so a failed show can still
    // report it.
    AdInfo info;
};
}  // namespace

// Shared with the posted callbacks: they hold it weakly and stop once the client is gone.
// Clients live and die on the thread that pumps the scheduler, so no callback runs while one
// is destroyed.
struct IronSourceClient::Core {
    explicit Core(SdkScheduler& s, SimConfig c) : scheduler(s), config(std::move(c)) {}
    SdkScheduler& scheduler;
    mutable std::mutex mutex;
    SimConfig config;
    // Set by the first Init call, whatever comes of it; initialized follows only when
    // initialisation succeeds.
    bool initStarted = false;
    bool initialized = false;
    std::vector<AdUnit> units;
    FormatState inter, reward;
    // A banner is on screen only while it is both loaded and visible. bannerImpression marks that
    // the current ad has already been counted.
    bool bannerLoaded = false, bannerVisible = false, bannerImpression = false;
    bool paused = false;  // the application is in the background
    uint64_t bannerSerial = 0;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    AdInfo bannerInfo;
    std::string bannerPlacement;
    // Shared by both full-screen formats, so an interstitial and a rewarded video cannot show
    // together.
    bool fullScreenShowing = false;
    double lifetimeRevenue = 0;
    uint64_t auctions = 0;
    std::string advertiserId;

    // Hands out a copy so that one operation works with the same settings throughout, even if
    // SetConfig runs in between. It takes the mutex itself, so it must not be called with the lock
    // held.
    SimConfig Snapshot() const {
        std::lock_guard lock(mutex);
        return config;
    }
    // Anything but Interstitial selects the rewarded state, so banners must not come through here.
    // The caller holds the mutex, as it does for HasUnit.
    FormatState& Of(AdUnit unit) { return unit == AdUnit::Interstitial ? inter : reward; }
    bool HasUnit(AdUnit unit) const {
        return std::find(units.begin(), units.end(), unit) != units.end();
    }
};

const char* Name(AdUnit unit) {
    switch (unit) {
        case AdUnit::RewardedVideo:
            return "rewarded_video";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::Banner:
            return "banner";
    }
    return "banner";
}

std::string IronError::ToString() const {
    return fmt::format("{} : {}", code, description);
}

std::string AdInfo::ToString() const {
    return fmt::format(
        "auctionId: {}, adUnit: {}, adNetwork: {}, instanceName: {}, instanceId: {}, country: "
        "{}, revenue: {}, precision: {}",
        auctionId, adUnit, adNetwork, instanceName, instanceId, country, revenue, precision);
}

namespace {

double RevenueFor(const SimConfig& c, AdUnit unit) {
    switch (unit) {
        case AdUnit::RewardedVideo:
            return c.rewardedRevenue;
        case AdUnit::Interstitial:
            return c.interstitialRevenue;
        case AdUnit::Banner:
            return c.bannerRevenue;
    }
    return 0;
}

// Decides a load's outcome, nullopt meaning that an ad was found. The fill draw happens only after
// the error draw has passed: with an error rate of 0.1 and a fill rate of 0.8, 10% of loads fail,
// 18% find no ad and 72% fill.
std::optional<IronError> DrawLoad(const SimConfig& c) {
    if (c.internet == Internet::None) return IronError{NoInternet, "No internet connection"};
    if (Random::Chance(c.loadErrorRate))
        return IronError{c.loadErrorCode, "Load failed: server response failed"};
    if (!Random::Chance(c.fillRate)) return IronError{NoFill, "No ads to show"};
    return std::nullopt;
}

}  // namespace

IronSourceClient::IronSourceClient(SdkScheduler& scheduler, SimConfig config)
    : core_(std::make_shared<Core>(scheduler, std::move(config))) {
    // Two 64-bit draws, each padded to 16 hex digits, make an identifier of exactly 32 characters.
    const uint64_t a = Random::Next(), b = Random::Next();
    core_->advertiserId = fmt::format("{:016x}{:016x}", a, b);
}

IronSourceClient::~IronSourceClient() = default;

void IronSourceClient::SetConfig(const SimConfig& config) {
    std::lock_guard lock(core_->mutex);
    core_->config = config;
}

SimConfig IronSourceClient::Config() const {
    return core_->Snapshot();
}

std::string IronSourceClient::AdvertiserId() const {
    std::lock_guard lock(core_->mutex);
    return core_->advertiserId;
}

void IronSourceClient::ValidateIntegration() {
    Log::Info("[sdk.ironsource] integration validated: simulated adapters present");
}
void IronSourceClient::SetAdaptersDebug(bool) {}
void IronSourceClient::ShouldTrackNetworkState(bool) {}

// The flag is only kept for IsApplicationPaused; loads, shows and their timers here carry on
// regardless of it.
void IronSourceClient::OnApplicationPause(bool paused) {
    std::lock_guard lock(core_->mutex);
    core_->paused = paused;
}

bool IronSourceClient::IsApplicationPaused() const {
    std::lock_guard lock(core_->mutex);
    return core_->paused;
}

// Only the first call has an effect. Later ones return without a signal, even if the first failed
// on an empty key or was set never to complete. The key is used for nothing but the check that it
// is not blank.
void IronSourceClient::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    const SimConfig c = core_->Snapshot();
    std::string key = appKey;
    // Taking the character as unsigned matters: std::isspace is undefined for negative values,
    // which a plain char can hold for non-ASCII text.
    std::erase_if(key, [](unsigned char ch) { return std::isspace(ch); });
    {
        std::lock_guard lock(core_->mutex);
        if (core_->initStarted) return;
        core_->initStarted = true;
        core_->units = units;
    }
    std::weak_ptr<Core> weak = core_;
    // Extra delay that is added to the signals' normal timing. With an init latency of 1 second
    // and lateS of 0.5, completion comes after 1.5 seconds.
    const double late = std::max(0.0, c.lateS);
    if (key.empty()) {
        core_->scheduler.PostAfter(late, [this, weak] {
            if (weak.lock())
                InitFailed.Raise(IronError{NotInitialized, "Init failed: empty app key"});
        });
        return;
    }
    // Neither InitCompleted nor InitFailed will follow, and loads go on failing with
    // NotInitialized.
    if (c.initNeverCompletes) {
        Log::Warning("[sdk.ironsource] initialisation will not complete (simulated)");
        return;
    }
    core_->scheduler.PostAfter(std::max(0.0, c.initLatencyS) + late, [this, weak] {
        auto core = weak.lock();
        if (!core) return;
        {
            std::lock_guard lock(core->mutex);
            // Set before the signal is raised, so a handler of InitCompleted can start loading at
            // once.
            core->initialized = true;
        }
        InitCompleted.Raise();
    });
}

bool IronSourceClient::IsInitialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

// Starts a load for one full-screen format, or answers without one when the unit is not
// initialised or an ad is already waiting. The outcome is fixed now and only delivered later, so
// settings changed meanwhile do not affect it.
void IronSourceClient::LoadFullScreen(AdUnit unit) {
    const SimConfig c = core_->Snapshot();
    std::optional<IronError> error;
    uint64_t serial = 0;
    AdInfo info;
    bool already = false;
    {
        std::lock_guard lock(core_->mutex);
        FormatState& f = core_->Of(unit);
        // A request made during a load or a show is ignored without a signal of its own; the load
        // under way still gives its answer.
        if (f.state == AdState::Loading || f.state == AdState::Showing) return;
        if (!core_->initialized || !core_->HasUnit(unit)) {
            error = IronError{NotInitialized, "Init not completed for this ad unit"};
        } else if (f.state == AdState::Ready) {
            // An ad that is still waiting is announced again with its own info, without a new
            // draw, auction number or revenue.
            already = true;
            info = f.info;
        }
        serial = ++f.serial;
        if (!error && !already) f.state = AdState::Loading;
    }
    if (!error && !already) {
        error = DrawLoad(c);
        if (!error) {
            std::lock_guard lock(core_->mutex);
            // The counter moves only when an ad is found and is shared with the banners, so ids do
            // not repeat between formats. The first is auction-000001.
            info = AdInfo{fmt::format("auction-{:06}", ++core_->auctions),
                          Name(unit),
                          c.adNetwork,
                          c.instanceName,
                          "0",
                          c.country,
                          RevenueFor(c, unit),
                          "BID"};
        }
    }
    std::weak_ptr<Core> weak = core_;
    // Requests that started no real load skip the load latency. With latencyS at 1 and lateS at
    // 0.2, a refusal comes after 0.2 seconds, while a fill or a no-fill takes 1.2.
    const double due = (error && error->code == NotInitialized) || already ? std::max(0.0, c.lateS)
                                                                           : c.latencyS + c.lateS;
    core_->scheduler.PostAfter(std::max(0.0, due), [this, weak, unit, serial, error, info] {
        auto core = weak.lock();
        if (!core) return;
        {
            std::lock_guard lock(core->mutex);
            FormatState& f = core->Of(unit);
            // If two requests find the same ad Ready before the first is answered, the second has
            // raised the serial and only its answer is delivered.
            if (f.serial != serial) return;
            if (error) {
                // A request refused as not initialised never moved the state to Loading, so there
                // is nothing to undo for it.
                if (f.state == AdState::Loading) f.state = AdState::Idle;
            } else {
                f.state = AdState::Ready;
                f.info = info;
            }
        }
        if (unit == AdUnit::Interstitial) {
            if (error)
                InterstitialLoadFailed.Raise(*error);
            else
                InterstitialReady.Raise(info);
        } else if (error) {
            RewardedVideoLoadFailed.Raise(*error);
        } else {
            // Rewarded videos report a fill through two signals, availability first, where
            // interstitials have one.
            RewardedVideoAvailable.Raise(info);
            RewardedVideoReady.Raise(info);
        }
    });
}

// Runs one show from the checks to the close. A refusal posts a single failure signal; otherwise
// the state changes at once, while the signals follow on the scheduler. With lateS at 0.5 and
// watchS at 5, the ad opens at 0.5 seconds and closes at 5.5, with a reward due at the same moment
// if one was drawn.
void IronSourceClient::ShowFullScreen(AdUnit unit, const std::string& placement) {
    const SimConfig c = core_->Snapshot();
    std::optional<IronError> error;
    AdInfo info;
    {
        std::lock_guard lock(core_->mutex);
        FormatState& f = core_->Of(unit);
        info = f.info;
        // The order decides the error: showing the same format twice gives NoFill because its
        // state is Showing, while AlreadyShowing means that the other format is on screen.
        if (f.state != AdState::Ready) {
            error = IronError{NoFill, "Show failed: no ads to show"};
        } else if (core_->fullScreenShowing) {
            // The ad stays Ready here and can be shown later, whereas a missing connection or a
            // drawn failure uses it up and calls for a new load.
            error = IronError{AlreadyShowing, "Show failed: another ad is showing"};
        } else if (c.internet == Internet::None) {
            error = IronError{NoInternet, "Show failed: no internet connection"};
            f.state = AdState::Idle;
        }
    }
    if (!error && Random::Chance(c.showFailRate)) {
        error = IronError{c.showFailCode, "Show failed: the ad could not be displayed"};
        std::lock_guard lock(core_->mutex);
        core_->Of(unit).state = AdState::Idle;
    }
    std::weak_ptr<Core> weak = core_;
    const double late = std::max(0.0, c.lateS);
    auto& sched = core_->scheduler;
    if (error) {
        sched.PostAfter(late, [this, weak, unit, error = *error, info] {
            if (!weak.lock()) return;
            if (unit == AdUnit::Interstitial)
                InterstitialShowFailed.Raise(error, info);
            else
                RewardedVideoShowFailed.Raise(error, info);
        });
        return;
    }
    // The reward is drawn when the show starts, not when the video ends. For an interstitial the
    // test stops at the unit and takes no random draw.
    const bool earns = unit == AdUnit::RewardedVideo && Random::Chance(c.rewardRate);
    ImpressionData impression;
    {
        std::lock_guard lock(core_->mutex);
        // Marked before the opening signal is due, so a second show requested during that delay is
        // already refused.
        core_->Of(unit).state = AdState::Showing;
        core_->fullScreenShowing = true;
        // Added before the impression is filled in, so its lifetime figure includes this ad: 0.05
        // earned so far and 0.01 now report 0.06.
        core_->lifetimeRevenue += info.revenue;
        impression = ImpressionData{info.auctionId,
                                    info.adUnit,
                                    info.country,
                                    placement,
                                    info.adNetwork,
                                    info.instanceName,
                                    info.instanceId,
                                    info.precision,
                                    "",
                                    info.revenue,
                                    core_->lifetimeRevenue,
                                    ""};
    }
    // Built from the finished impression outside the lock. Both revenue fields were filled just
    // above, which the dereferences rely on.
    impression.allData =
        nlohmann::json{
            {"auctionId", impression.auctionId},   {"adUnit", impression.adUnit},
            {"country", impression.country},       {"placement", impression.placement},
            {"adNetwork", impression.adNetwork},   {"instanceName", impression.instanceName},
            {"instanceId", impression.instanceId}, {"precision", impression.precision},
            {"revenue", *impression.revenue},      {"lifetimeRevenue", *impression.lifetimeRevenue}}
            .dump();
    sched.PostAfter(late, [this, weak, unit, info, impression] {
        if (!weak.lock()) return;
        if (unit == AdUnit::Interstitial) {
            InterstitialOpened.Raise(info);
            InterstitialShowSucceeded.Raise(info);
        } else {
            RewardedVideoOpened.Raise(info);
            // The video being watched no longer counts as available, which agrees with
            // IsRewardedVideoAvailable once the state is Showing.
            RewardedVideoUnavailable.Raise();
        }
        ImpressionDataReady.Raise(impression);
    });
    const double closeAt = late + std::max(0.0, c.watchS);
    if (earns) {
        // Posted ahead of the close with the same due time, so the reward comes first as long as
        // the scheduler keeps posting order for equal times.
        sched.PostAfter(closeAt, [this, weak, info, placement] {
            if (weak.lock())
                RewardedVideoRewarded.Raise(Placement{placement, "Virtual Item", 1}, info);
        });
    }
    // The close runs once: at the end of the watch time, or earlier through the player's close
    // button on the screen's test ad (interstitials only).
    auto closed = std::make_shared<std::atomic<bool>>(false);
    // Filled in only after AdSurfaces::Open returns. The close callback is needed to make that
    // call, so both sides share this holder instead of a copied value.
    auto surface = std::make_shared<std::atomic<uint64_t>>(0);
    auto close = [this, weak, unit, info, closed, surface] {
        auto core = weak.lock();
        // The exchange lets the first close through and turns the second away, so the state is not
        // reset and Closed is not raised twice.
        if (!core || closed->exchange(true)) return;
        AdSurfaces::Close(surface->load());
        {
            // The format is freed before the closed signal, so a handler can load or show the next
            // ad straight away.
            std::lock_guard lock(core->mutex);
            core->Of(unit).state = AdState::Idle;
            core->fullScreenShowing = false;
        }
        if (unit == AdUnit::Interstitial)
            InterstitialClosed.Raise(info);
        else
            RewardedVideoClosed.Raise(info);
    };
    ShownFullScreen shown;
    shown.network = "IRON";
    shown.format = unit == AdUnit::Interstitial ? "Interstitial" : "Rewarded";
    shown.rewarded = unit == AdUnit::RewardedVideo;
    // The surface takes absolute times on the scheduler's clock, while PostAfter takes delays,
    // hence the added Now().
    shown.opensAt = sched.Now() + late;
    shown.closesAt = sched.Now() + closeAt;
    shown.clock = [weak] {
        auto core = weak.lock();
        return core ? core->scheduler.Now() : 0.0;
    };
    if (!shown.rewarded)
        shown.closeNow = [weak, close] {
            // Posting the close instead of calling it keeps the closed signal out of the code that
            // handles the button.
            if (auto core = weak.lock()) core->scheduler.Post(core->scheduler.Now(), close);
        };
    surface->store(AdSurfaces::Open(std::move(shown)));
    // The regular close is posted after the surface id is stored, so it finds the id to close. It
    // still runs after an early close and then does nothing.
    sched.PostAfter(closeAt, close);
}

void IronSourceClient::LoadInterstitial() {
    LoadFullScreen(AdUnit::Interstitial);
}
void IronSourceClient::LoadRewardedVideo() {
    LoadFullScreen(AdUnit::RewardedVideo);
}
void IronSourceClient::ShowInterstitial(const std::string& placement) {
    ShowFullScreen(AdUnit::Interstitial, placement);
}
void IronSourceClient::ShowRewardedVideo(const std::string& placement) {
    ShowFullScreen(AdUnit::RewardedVideo, placement);
}

bool IronSourceClient::IsInterstitialReady() const {
    std::lock_guard lock(core_->mutex);
    return core_->inter.state == AdState::Ready;
}

bool IronSourceClient::IsRewardedVideoAvailable() const {
    std::lock_guard lock(core_->mutex);
    return core_->reward.state == AdState::Ready;
}

// Each call replaces the one before: the current banner stops counting as loaded at once, and only
// the newest request is answered. The size is ignored. Unlike a full-screen load, a refusal for a
// missing init also waits the full latency.
void IronSourceClient::LoadBanner(BannerSize, BannerPosition position,
                                  const std::string& placement) {
    const SimConfig c = core_->Snapshot();
    std::optional<IronError> error;
    uint64_t serial;
    {
        std::lock_guard lock(core_->mutex);
        serial = ++core_->bannerSerial;
        core_->bannerPosition = position;
        core_->bannerPlacement = placement;
        core_->bannerLoaded = false;
        if (!core_->initialized || !core_->HasUnit(AdUnit::Banner))
            error = IronError{NotInitialized, "Init not completed for this ad unit"};
    }
    if (!error) error = DrawLoad(c);
    AdInfo info;
    if (!error) {
        std::lock_guard lock(core_->mutex);
        info = AdInfo{fmt::format("auction-{:06}", ++core_->auctions),
                      Name(AdUnit::Banner),
                      c.adNetwork,
                      c.instanceName,
                      "0",
                      c.country,
                      c.bannerRevenue,
                      "BID"};
    }
    std::weak_ptr<Core> weak = core_;
    core_->scheduler.PostAfter(std::max(0.0, c.latencyS + c.lateS),
                               [this, weak, serial, error, info] {
                                   auto core = weak.lock();
                                   if (!core) return;
                                   {
                                       std::lock_guard lock(core->mutex);
                                       // A newer LoadBanner or a DestroyBanner has raised the
                                       // serial, so this result is dropped without a signal.
                                       if (serial != core->bannerSerial) return;
                                       core->bannerLoaded = !error;
                                       if (!error) {
                                           core->bannerInfo = info;
                                           // A fill makes the banner visible without
                                           // DisplayBanner, even if HideBanner was called while it
                                           // was loading.
                                           core->bannerVisible = true;
                                           core->bannerImpression = false;
                                       }
                                   }
                                   if (error) {
                                       BannerLoadFailed.Raise(*error);
                                       return;
                                   }
                                   BannerLoaded.Raise(info);
                                   // Comes after BannerLoaded, so a handler that hides the banner
                                   // there also holds back the impression until DisplayBanner is
                                   // called.
                                   RecordBannerImpression();
                               });
}

// Counts the current banner once, when it is first both loaded and visible. Loading and
// DisplayBanner both call this, in either order, and the call that finds both conditions met does
// the counting.
void IronSourceClient::RecordBannerImpression() {
    const SimConfig c = core_->Snapshot();
    ImpressionData impression;
    {
        std::lock_guard lock(core_->mutex);
        // Tested and set under the same lock, so two callers cannot both add the revenue.
        if (!core_->bannerLoaded || !core_->bannerVisible || core_->bannerImpression) return;
        core_->bannerImpression = true;
        core_->lifetimeRevenue += core_->bannerInfo.revenue;
        const AdInfo& i = core_->bannerInfo;
        impression = ImpressionData{i.auctionId,
                                    i.adUnit,
                                    i.country,
                                    core_->bannerPlacement,
                                    i.adNetwork,
                                    i.instanceName,
                                    i.instanceId,
                                    i.precision,
                                    "",
                                    i.revenue,
                                    core_->lifetimeRevenue,
                                    ""};
    }
    impression.allData = nlohmann::json{{"auctionId", impression.auctionId},
                                        {"adUnit", impression.adUnit},
                                        {"revenue", *impression.revenue}}
                             .dump();
    std::weak_ptr<Core> weak = core_;
    core_->scheduler.PostAfter(std::max(0.0, c.lateS), [this, weak, impression] {
        if (weak.lock()) ImpressionDataReady.Raise(impression);
    });
}

void IronSourceClient::DisplayBanner() {
    {
        std::lock_guard lock(core_->mutex);
        core_->bannerVisible = true;
    }
    // The collector is registered on the first call only; adding it again would list the banner
    // twice. It reads the state anew on each collection, so hiding or reloading needs no further
    // registration.
    if (!bannerShown_) {
        // The screen's test ads draw the banner while it shows.
        std::weak_ptr<Core> weak = core_;
        bannerShown_ = AdSurfaces::CollectBanners.Add([weak](std::vector<ShownBanner>& out) {
            auto core = weak.lock();
            if (!core) return;
            std::lock_guard lock(core->mutex);
            if (!core->bannerLoaded || !core->bannerVisible) return;
            ShownBanner b;
            b.network = "IRON";
            b.place = core->bannerPosition == BannerPosition::Top ? ShownBanner::Place::Top
                                                                  : ShownBanner::Place::Bottom;
            out.push_back(b);
        });
    }
    // Does nothing if the banner is still loading; the load's own callback then counts it on
    // arrival.
    RecordBannerImpression();
}

// A click counts only while the banner is on screen. With lateS at 0.5 and watchS at 5, the click
// and the opened page are signalled at 0.5 seconds and the return at 5.5.
void IronSourceClient::SimulateBannerClick() {
    const SimConfig c = core_->Snapshot();
    AdInfo info;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->bannerLoaded || !core_->bannerVisible) return;
        info = core_->bannerInfo;
    }
    std::weak_ptr<Core> weak = core_;
    const double late = std::max(0.0, c.lateS);
    core_->scheduler.PostAfter(late, [this, weak, info] {
        if (!weak.lock()) return;
        BannerClicked.Raise(info);
        BannerScreenPresented.Raise(info);
    });
    core_->scheduler.PostAfter(late + std::max(0.0, c.watchS), [this, weak, info] {
        if (weak.lock()) BannerScreenDismissed.Raise(info);
    });
}

// The ad stays loaded, so DisplayBanner brings the same one back without counting a second
// impression.
void IronSourceClient::HideBanner() {
    std::lock_guard lock(core_->mutex);
    core_->bannerVisible = false;
}

void IronSourceClient::DestroyBanner() {
    std::lock_guard lock(core_->mutex);
    // Cancels a load still under way: its callback finds a different serial and raises neither
    // success nor failure.
    ++core_->bannerSerial;
    core_->bannerLoaded = false;
    core_->bannerVisible = false;
}

bool IronSourceClient::IsBannerLoaded() const {
    std::lock_guard lock(core_->mutex);
    return core_->bannerLoaded;
}
bool IronSourceClient::IsBannerVisible() const {
    std::lock_guard lock(core_->mutex);
    return core_->bannerLoaded && core_->bannerVisible;
}
// Gives the place named in the latest LoadBanner call, even before that load is answered or if it
// fails.
BannerPosition IronSourceClient::BannerPositionNow() const {
    std::lock_guard lock(core_->mutex);
    return core_->bannerPosition;
}

}  // namespace wy::sdk::ironsource
