/*
 * Simulates an ad network by drawing outcomes from a configuration and posting their results to a
 * scheduler. A client, its full-screen ads and its banner views share one ClientCore, which
 * carries the configuration, the response counter and the flag that lets one full-screen ad show
 * at a time. Each load or show takes a copy of the configuration, draws its outcome at once, then
 * posts tasks that raise the signals after the configured delays. Those tasks hold the ad or view
 * by shared pointer and check for destruction before raising anything. Full-screen ads and loaded,
 * visible banners are also reported to AdSurfaces for drawing.
 */
#include "platform/sdk/AdmobClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/Log.h"
#include "platform/sdk/AdSurfaces.h"
#include "platform/Random.h"

namespace wy::sdk::admob {

// State shared by the client and everything it creates. Ads and views own it jointly, so they keep
// working after the client is gone, but the scheduler is held by reference and must outlive them
// all. The mutex guards the configuration, the flags and the counter.
struct ClientCore {
    explicit ClientCore(SdkScheduler& s, SimConfig c) : scheduler(s), config(std::move(c)) {}

    SdkScheduler& scheduler;
    mutable std::mutex mutex;
    SimConfig config;
    bool initStarted = false;
    bool initialized = false;
    bool mediationInitDisabled = false;
    bool fullScreenShowing = false;
    uint64_t responses = 0;

    // Returns a copy, so one operation works with a consistent set of rates and delays even if
    // SetConfig runs in the middle of it.
    SimConfig Snapshot() const {
        std::lock_guard lock(mutex);
        return config;
    }
    std::string NextResponseId() {
        std::lock_guard lock(mutex);
        // Counts up from one and pads to six digits, so the first id is sim-000001.
        return fmt::format("sim-{:06}", ++responses);
    }
    double Late() const { return std::max(0.0, Snapshot().lateS); }
};

namespace {

constexpr const char* kDomain = "admob";

struct TestIds {
    Format format;
    const char* android;
    const char* ios;
};
// One row per Format value. A new format needs a row here, or TestUnitId returns an empty string
// for it.
constexpr std::array<TestIds, 6> kTestIds{{
    {Format::Banner, "ca-app-pub-3940256099942544/6300978111",
     "ca-app-pub-3940256099942544/2934735716"},
    {Format::Interstitial, "ca-app-pub-3940256099942544/1033173712",
     "ca-app-pub-3940256099942544/4411468910"},
    {Format::Rewarded, "ca-app-pub-3940256099942544/5224354917",
     "ca-app-pub-3940256099942544/1712485313"},
    {Format::RewardedInterstitial, "ca-app-pub-3940256099942544/5354046379",
     "ca-app-pub-3940256099942544/6978759866"},
    {Format::AppOpen, "ca-app-pub-3940256099942544/9257395921",
     "ca-app-pub-3940256099942544/5575463023"},
    {Format::Native, "ca-app-pub-3940256099942544/2247696110",
     "ca-app-pub-3940256099942544/3986624511"},
}};
// Older published ids that test builds still carry.
constexpr std::array<const char*, 4> kLegacyTestIds{
    "ca-app-pub-3940256099942544/3419835294", "ca-app-pub-3940256099942544/5662855259",
    "ca-app-pub-3940256099942544/9214589741", "ca-app-pub-3940256099942544/2435281174"};

// Strips white space at both ends; blank input gives an empty string. The casts matter because
// std::isspace is undefined for negative char values.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Price of one impression in millionths of the currency unit: 15000 is 0.015. Rewarded
// interstitials share the rewarded price, and native ads share the banner price.
int64_t MicrosFor(const SimConfig& c, Format f) {
    switch (f) {
        case Format::Banner:
            return c.bannerMicros;
        case Format::Interstitial:
            return c.interstitialMicros;
        case Format::Rewarded:
        case Format::RewardedInterstitial:
            return c.rewardedMicros;
        case Format::AppOpen:
            return c.appOpenMicros;
        case Format::Native:
            return c.bannerMicros;
    }
    return 0;
}

// The outcome of a load, drawn on the requesting thread so the draws follow the call order.
std::optional<AdError> DrawLoad(const SimConfig& c, const std::string& unitId) {
    // The fixed causes come first and use no random draw: a blank id fails even when offline, and
    // being offline fails whatever the rates are.
    if (Trim(unitId).empty())
        return AdError{InvalidRequest, "Invalid request: the ad unit id is empty.", kDomain};
    if (c.internet == Internet::None)
        return AdError{NetworkError, "Network error: the device is offline.", kDomain};
    // The error draw comes before the fill draw, so fillRate applies only to loads that got past
    // it. With loadErrorRate 0.2 and fillRate 0.5, about 20% fail with the configured code, 40%
    // have no fill and 40% load.
    if (Random::Chance(c.loadErrorRate)) {
        static constexpr std::array<const char*, 4> kMessages{"Internal error.", "Invalid request.",
                                                              "Network error.", "No fill."};
        const int code = c.loadErrorCode;
        // The messages are indexed by error code. A configured code outside 0 to 3, such as 7, is
        // still reported as 7 but with the internal error text, which keeps the index within the
        // array.
        const char* text =
            code >= 0 && code < 4 ? kMessages[static_cast<size_t>(code)] : "Internal error.";
        return AdError{code, text, kDomain};
    }
    if (!Random::Chance(c.fillRate)) return AdError{NoFill, "No fill.", kDomain};
    return std::nullopt;
}

}  // namespace

const char* Name(Format format) {
    switch (format) {
        case Format::Banner:
            return "Banner";
        case Format::Interstitial:
            return "Interstitial";
        case Format::Rewarded:
            return "Rewarded";
        case Format::RewardedInterstitial:
            return "RewardedInterstitial";
        case Format::AppOpen:
            return "AppOpen";
        case Format::Native:
            return "Native";
    }
    return "Banner";
}

std::string Reward::ToString() const {
    return fmt::format("{} {}", amount, type);
}

AdSize AdSize::Adaptive(int widthDp) {
    const int w = std::max(widthDp, 1);
    // Height is 15% of the width, held between 50 and 90: a width of 320 gives 48, raised to 50;
    // 360 gives 54; 728 gives 109, lowered to 90.
    const int h = std::clamp(static_cast<int>(std::lround(w * 0.15)), 50, 90);
    return {w, h};
}

// ---- FullScreenAd

FullScreenAd::FullScreenAd(std::shared_ptr<ClientCore> core, Format format, std::string unitId,
                           std::string responseId)
    : core_(std::move(core)),
      format_(format),
      unitId_(std::move(unitId)),
      responseId_(std::move(responseId)) {}

std::string FullScreenAd::ResponseInfo() const {
    return fmt::format("{{ResponseId: {}, Adapter: admob-sim, Format: {}}}", responseId_,
                       Name(format_));
}

// Looks at this ad only. Show can still fail after a true answer, because another ad is on screen
// or the failure draw hits.
bool FullScreenAd::CanShow() const {
    std::lock_guard lock(mutex_);
    return !shown_ && !destroyed_;
}

bool FullScreenAd::IsDestroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

// The flag is set before the handlers are dropped, so tasks already posted find it and raise
// nothing. A close that is already scheduled still runs, because it has to release the shared
// showing flag.
void FullScreenAd::Destroy() {
    {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
    }
    // Handlers often hold the ad; dropping them breaks that cycle.
    Opened.DisconnectAll();
    Impression.DisconnectAll();
    Paid.DisconnectAll();
    Clicked.DisconnectAll();
    ShowFailed.DisconnectAll();
    Closed.DisconnectAll();
}

void FullScreenAd::Show(std::function<void(const Reward&)> onReward) {
    // Needs the ad to be owned by a shared_ptr. The tasks below capture this pointer, so a showing
    // ad lives until its close has run even if the caller lets go of it.
    auto self = shared_from_this();
    const SimConfig c = core_->Snapshot();
    SdkScheduler& sched = core_->scheduler;
    const double late = std::max(0.0, c.lateS);
    auto fail = [&](int code, std::string message) {
        // Failures go through the scheduler like successes, so ShowFailed is not raised from
        // inside the caller's Show. An ad destroyed in the meantime stays silent.
        sched.PostAfter(late, [self, error = AdError{code, std::move(message), kDomain}] {
            if (!self->IsDestroyed()) self->ShowFailed.Raise(error);
        });
    };
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) {
            Log::Warning("[sdk.admob] show of a destroyed ad ignored");
            return;
        }
        if (shown_) {
            fail(AdReused, "The ad has already been shown.");
            return;
        }
        // Set before the remaining checks, so one attempt uses the ad up. If it then fails because
        // another ad is showing or by the random draw, a second Show reports AdReused.
        shown_ = true;
    }
    {
        std::lock_guard lock(core_->mutex);
        if (core_->fullScreenShowing) {
            fail(AnotherAdShowing, "Another full-screen ad is already showing.");
            return;
        }
    }
    if (Random::Chance(c.showFailRate)) {
        fail(ShowInternal, "Internal error: the ad failed to show.");
        return;
    }
    const bool rewarded = format_ == Format::Rewarded || format_ == Format::RewardedInterstitial;
    // The reward is drawn only for rewarded formats, and only after the show has passed its
    // failure draw, so other shows leave the random sequence untouched here.
    const bool earns = rewarded && Random::Chance(c.rewardRate);
    {
        std::lock_guard lock(core_->mutex);
        core_->fullScreenShowing = true;
    }
    const AdValue value{MicrosFor(c, format_), c.currency, Precision::Precise};
    // One task raises all three signals, which fixes their order: opened, impression, paid.
    sched.PostAfter(late, [self, value] {
        if (self->IsDestroyed()) return;
        self->Opened.Raise();
        self->Impression.Raise();
        self->Paid.Raise(value);
    });
    // Measured from the call to Show: with lateS 0.5 and watchS 5 the ad opens at 0.5 and closes
    // at 5.5 seconds. Negative settings count as zero.
    const double closeAt = late + std::max(0.0, c.watchS);
    if (earns && onReward) {
        // Posted before the close with the same due time, so the reward is queued ahead of Closed.
        sched.PostAfter(closeAt, [self, onReward = std::move(onReward)] {
            if (!self->IsDestroyed()) onReward(Reward{"coins", 1});
        });
    }
    // The close runs once: at the end of the watch time, or earlier through the player's close
    // button on the screen's test ad (interstitials only).
    auto closed = std::make_shared<std::atomic<bool>>(false);
    // The close function is built before AdSurfaces::Open has returned a token, so it reads the
    // token from this shared cell, which is filled in further down.
    auto surface = std::make_shared<std::atomic<uint64_t>>(0);
    auto close = [self, closed, surface] {
        // exchange returns the previous value, so whichever close comes second, the timed one or
        // the player's, sees true and leaves.
        if (closed->exchange(true)) return;
        AdSurfaces::Close(surface->load());
        {
            // Released even when the ad was destroyed during the show; otherwise every later
            // full-screen ad on this core would fail with AnotherAdShowing. Only the Closed signal
            // depends on the ad still being alive.
            std::lock_guard lock(self->core_->mutex);
            self->core_->fullScreenShowing = false;
        }
        if (!self->IsDestroyed()) self->Closed.Raise();
    };
    std::weak_ptr<ClientCore> weakCore = core_;
    ShownFullScreen shown;
    shown.network = "ADMOB";
    shown.format = Name(format_);
    shown.rewarded = rewarded;
    // The surface is registered during Show itself, so with a positive lateS its opening time
    // still lies ahead when the screen first sees it.
    shown.opensAt = sched.Now() + late;
    shown.closesAt = sched.Now() + closeAt;
    shown.clock = [weakCore] {
        auto core = weakCore.lock();
        return core ? core->scheduler.Now() : 0.0;
    };
    if (!rewarded)
        shown.closeNow = [weakCore, close] {
            // Posted rather than called, so Closed comes from the scheduler and not from the
            // thread that pressed the button. The timed close still runs later and finds the work
            // done.
            if (auto core = weakCore.lock()) core->scheduler.Post(core->scheduler.Now(), close);
        };
    surface->store(AdSurfaces::Open(std::move(shown)));
    sched.PostAfter(closeAt, close);
}

// ---- BannerView

BannerView::BannerView(std::shared_ptr<ClientCore> core, std::string unitId, AdSize size,
                       Anchor anchor, int xDp, int yDp)
    : core_(std::move(core)),
      unitId_(std::move(unitId)),
      size_(size),
      anchor_(anchor),
      x_(xDp),
      y_(yDp) {}

void BannerView::Load(const AdRequest& request) {
    auto self = shared_from_this();
    const SimConfig c = core_->Snapshot();
    uint64_t serial;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        // Numbers the requests so that only the newest one counts. After two quick loads the
        // serial is 2, and the answer carrying 1 is dropped without any signal.
        serial = ++loadSerial_;
        lastRequest_ = request;
    }
    auto error = DrawLoad(c, unitId_);
    // Taken for every banner request, including those that fail, so the ids of successful loads
    // can have gaps.
    const std::string responseId = core_->NextResponseId();
    const double due = std::max(0.0, c.latencyS) + std::max(0.0, c.lateS);
    core_->scheduler.PostAfter(due, [self, serial, error, responseId] {
        {
            std::lock_guard lock(self->mutex_);
            if (self->destroyed_ || serial != self->loadSerial_) return;
            if (error) {
                // A failed reload also takes down the ad loaded before it: the view stops counting
                // as loaded until a later load succeeds.
                self->loaded_ = false;
            } else {
                self->loaded_ = true;
                // Each successful load brings a new ad, which may earn its own impression and
                // payment.
                self->impressionMade_ = false;
                self->responseId_ = responseId;
            }
        }
        // Signals are raised after the lock is released, because handlers may call back into the
        // view and its methods lock the same non-recursive mutex.
        if (error) {
            self->LoadFailed.Raise(*error);
            return;
        }
        self->Loaded.Raise();
        self->RecordImpressionIfDue();
    });
}

// Called both after a load and from Show, since either may be the last condition to come true. A
// banner loaded while hidden earns its impression when it is shown. The flag is set under the same
// lock as the test, so two callers cannot both count one ad.
void BannerView::RecordImpressionIfDue() {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_ || !loaded_ || !visible_ || impressionMade_) return;
        impressionMade_ = true;
    }
    const SimConfig c = core_->Snapshot();
    auto self = shared_from_this();
    const AdValue value{MicrosFor(c, Format::Banner), c.currency, Precision::Precise};
    core_->scheduler.PostAfter(std::max(0.0, c.lateS), [self, value] {
        if (self->IsDestroyed()) return;
        self->Impression.Raise();
        self->Paid.Raise(value);
    });
}

// Ignored unless the banner is loaded and visible. Clicked and Opened arrive together after lateS,
// and Closed follows watchS later; destroying the view in between suppresses whatever is left.
void BannerView::SimulateClick() {
    if (!IsVisible() || !IsLoaded()) return;
    auto self = shared_from_this();
    const SimConfig c = core_->Snapshot();
    const double late = std::max(0.0, c.lateS);
    core_->scheduler.PostAfter(late, [self] {
        if (self->IsDestroyed()) return;
        self->Clicked.Raise();
        self->Opened.Raise();
    });
    core_->scheduler.PostAfter(late + std::max(0.0, c.watchS), [self] {
        if (!self->IsDestroyed()) self->Closed.Raise();
    });
}

void BannerView::Show() {
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        visible_ = true;
    }
    RecordImpressionIfDue();
}

// Leaves the loaded ad in place, so Show can bring it back without a new load.
void BannerView::Hide() {
    std::lock_guard lock(mutex_);
    visible_ = false;
}

// Final for the view: Load and Show return early from here on, and answers still on their way are
// dropped by the destroyed check.
void BannerView::Destroy() {
    {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
        visible_ = false;
        loaded_ = false;
    }
    Loaded.DisconnectAll();
    LoadFailed.DisconnectAll();
    Impression.DisconnectAll();
    Paid.DisconnectAll();
    Clicked.DisconnectAll();
    Opened.DisconnectAll();
    Closed.DisconnectAll();
}

void BannerView::SetPosition(Anchor anchor) {
    std::lock_guard lock(mutex_);
    anchor_ = anchor;
}

void BannerView::SetPosition(int xDp, int yDp) {
    std::lock_guard lock(mutex_);
    // Coordinates take effect only under the Custom anchor, so setting them switches to it. Going
    // back to an edge keeps the old coordinates stored.
    anchor_ = Anchor::Custom;
    x_ = xDp;
    y_ = yDp;
}

// Rounds to whole pixels: 320 wide at a scale of 3 gives 960. The size needs no lock because no
// method changes it after construction.
float BannerView::WidthInPixels() const {
    return std::round(static_cast<float>(size_.widthDp) * core_->Snapshot().deviceScale);
}
float BannerView::HeightInPixels() const {
    return std::round(static_cast<float>(size_.heightDp) * core_->Snapshot().deviceScale);
}
BannerView::Anchor BannerView::GetAnchor() const {
    std::lock_guard lock(mutex_);
    return anchor_;
}
int BannerView::X() const {
    std::lock_guard lock(mutex_);
    return x_;
}
int BannerView::Y() const {
    std::lock_guard lock(mutex_);
    return y_;
}
bool BannerView::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}
bool BannerView::IsVisible() const {
    std::lock_guard lock(mutex_);
    return visible_ && !destroyed_;
}
bool BannerView::IsDestroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}
std::string BannerView::ResponseInfo() const {
    std::lock_guard lock(mutex_);
    return fmt::format("{{ResponseId: {}, Adapter: admob-sim, Format: Banner}}", responseId_);
}
AdRequest BannerView::LastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

// ---- AdmobClient

AdmobClient::AdmobClient(SdkScheduler& scheduler, SimConfig config)
    : core_(std::make_shared<ClientCore>(scheduler, std::move(config))) {}

AdmobClient::~AdmobClient() = default;

// Affects operations started from now on. Loads and shows already scheduled keep the delays,
// prices and outcomes they took from the earlier configuration.
void AdmobClient::SetConfig(const SimConfig& config) {
    std::lock_guard lock(core_->mutex);
    core_->config = config;
}

SimConfig AdmobClient::Config() const {
    return core_->Snapshot();
}

void AdmobClient::Initialize(InitCallback onComplete) {
    const SimConfig c = core_->Snapshot();
    {
        std::lock_guard lock(core_->mutex);
        core_->initStarted = true;
    }
    // In this mode the callback is never called and IsInitialized is not turned on by this call.
    if (c.initNeverCompletes) {
        Log::Warning("[sdk.admob] initialisation will not complete (simulated)");
        return;
    }
    auto core = core_;
    // Read now rather than when the answer arrives, so mediation has to be disabled before
    // Initialize for the status to leave it out.
    const bool noMediation = MediationInitializationDisabled();
    core_->scheduler.PostAfter(std::max(0.0, c.initLatencyS) + std::max(0.0, c.lateS),
                               [core, noMediation, cb = std::move(onComplete)] {
                                   {
                                       std::lock_guard lock(core->mutex);
                                       // Set before the callback, and with the lock released
                                       // again, so a handler that calls IsInitialized gets true
                                       // and does not deadlock.
                                       core->initialized = true;
                                   }
                                   InitStatus status;
                                   status.adapters["admob-sim"] = "Ready";
                                   if (!noMediation) status.adapters["mediation-sim"] = "Ready";
                                   status.text = noMediation
                                                     ? "admob-sim: Ready"
                                                     : "admob-sim: Ready, mediation-sim: Ready";
                                   if (cb) cb(status);
                               });
}

bool AdmobClient::IsInitialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

void AdmobClient::DisableMediationInitialization() {
    std::lock_guard lock(core_->mutex);
    core_->mediationInitDisabled = true;
}

bool AdmobClient::MediationInitializationDisabled() const {
    std::lock_guard lock(core_->mutex);
    return core_->mediationInitDisabled;
}

void AdmobClient::SetIosAppPauseOnBackground(bool) {}

void AdmobClient::Load(Format format, const std::string& unitId, const AdRequest&,
                       LoadCallback onLoaded) {
    const SimConfig c = core_->Snapshot();
    std::optional<AdError> error;
    // Banner and native requests are refused before any random draw, but the refusal takes the
    // normal load delay like every other answer.
    if (format == Format::Banner || format == Format::Native) {
        error = AdError{InvalidRequest, "Invalid request: this format loads through its view.",
                        kDomain};
    } else {
        error = DrawLoad(c, unitId);
    }
    // Exactly one of ad and error is set when the callback runs. The ad is created now and waits
    // inside the posted task; if the callback does not keep it, it is freed with the task.
    std::shared_ptr<FullScreenAd> ad;
    if (!error)
        ad = std::make_shared<FullScreenAd>(core_, format, Trim(unitId), core_->NextResponseId());
    core_->scheduler.PostAfter(std::max(0.0, c.latencyS) + std::max(0.0, c.lateS),
                               [ad, error, cb = std::move(onLoaded)] {
                                   if (cb) cb(ad, error);
                               });
}

std::shared_ptr<BannerView> AdmobClient::CreateBanner(const std::string& unitId, AdSize size,
                                                      BannerView::Anchor anchor) {
    return Track(std::make_shared<BannerView>(core_, Trim(unitId), size, anchor, 0, 0));
}

std::shared_ptr<BannerView> AdmobClient::CreateBanner(const std::string& unitId, AdSize size,
                                                      int xDp, int yDp) {
    return Track(std::make_shared<BannerView>(core_, Trim(unitId), size,
                                              BannerView::Anchor::Custom, xDp, yDp));
}

// Remembers the view by weak pointer only, so the caller must keep the returned pointer for the
// banner to live. Expired entries are cleared on each call, which stops the list growing as
// banners come and go.
std::shared_ptr<BannerView> AdmobClient::Track(std::shared_ptr<BannerView> view) {
    std::lock_guard lock(bannersMutex_);
    std::erase_if(banners_, [](const std::weak_ptr<BannerView>& b) { return b.expired(); });
    banners_.push_back(view);
    // The collector is registered with the first banner and serves all later ones by walking the
    // list.
    if (!bannersShown_) {
        // The screen's test ads draw the banners this client shows.
        bannersShown_ = AdSurfaces::CollectBanners.Add([this](std::vector<ShownBanner>& out) {
            // This body runs later, whenever the banners are collected, so it takes the lock
            // itself. The view getters then lock each view's own mutex, giving the order list
            // first, view second.
            std::lock_guard inner(bannersMutex_);
            for (const auto& weak : banners_) {
                auto b = weak.lock();
                if (!b || !b->IsVisible() || !b->IsLoaded()) continue;
                ShownBanner s;
                s.network = "ADMOB";
                s.widthDp = b->Size().widthDp;
                s.heightDp = b->Size().heightDp;
                // Tells rectangles from banners by height: 300 by 250 counts as a rectangle, while
                // standard and adaptive banners, at most 90 high, do not.
                s.rectangle = s.heightDp >= 200;
                const auto anchor = b->GetAnchor();
                s.place = anchor == BannerView::Anchor::Top      ? ShownBanner::Place::Top
                          : anchor == BannerView::Anchor::Bottom ? ShownBanner::Place::Bottom
                                                                 : ShownBanner::Place::Custom;
                s.xDp = b->X();
                s.yDp = b->Y();
                s.screenWidthDp = SafeAreaWidthDp();
                out.push_back(s);
            }
        });
    }
    return view;
}

float AdmobClient::DeviceScale() const {
    return core_->Snapshot().deviceScale;
}
float AdmobClient::SafeAreaWidthDp() const {
    return core_->Snapshot().safeAreaWidthDp;
}

std::string AdmobClient::TestUnitId(Format format, DevicePlatform platform) {
    // Every platform other than Ios gets the Android id.
    for (const auto& t : kTestIds)
        if (t.format == format) return platform == DevicePlatform::Ios ? t.ios : t.android;
    return {};
}

// Compares whole ids after trimming, for both platforms. The legacy ids are recognised here
// although TestUnitId does not hand them out.
bool AdmobClient::IsTestUnitId(std::string_view unitId) {
    const std::string id = Trim(unitId);
    for (const auto& t : kTestIds)
        if (id == t.android || id == t.ios) return true;
    for (const char* legacy : kLegacyTestIds)
        if (id == legacy) return true;
    return false;
}

}  // namespace wy::sdk::admob
