/*
 * Shows the simulated ads by polling sdk::AdSurfaces once a frame and copying what it reports onto
 * a canvas built from the TestAds asset. Create binds the asset's elements through View, keeps
 * references to them and connects the close button and the language change; LateUpdate then does
 * the showing, placing and captioning. Control runs one way: a click only tells AdSurfaces, and
 * the panel disappears when a later poll finds no ad. The last written captions are remembered, so
 * texts are set again only when their content differs or the language has changed.
 */
#include "render/ui/TestAds.h"

#include <cmath>

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/UIAsset.h"
#include "platform/UILayout.h"
#include "platform/sdk/AdSurfaces.h"

namespace wy::render::ui {

namespace {
// The screen's safe width in density-independent pixels, for a client that does not say.
float ScreenWidthDp() {
    // A density-independent pixel is 1/160 inch, so 1080 safe pixels at 480 dpi give a scale of 3
    // and a width of 360. An unknown dpi counts as scale 1, and without a safe width the answer is
    // 360, so the result is above 0 and can be divided by.
    const auto& m = Screen::metrics();
    const float scale = m.dpi > 0 ? m.dpi / 160.0f : 1;
    return m.safeW > 0 ? m.safeW / scale : 360.0f;
}

// The elements found in the asset, as plain pointers used only while binding. CheckAsset and
// Create share Bind, so the check covers the same paths that the real canvas needs.
struct View {
    Canvas* canvas;
    GameObject *full, *close;
    Button* closeButton;
    Text *kind, *network, *countdown;
    std::vector<RectTransform*> banners;
    std::vector<Text*> texts;
    static View Bind(const UIView& v) {
        // The values are matched to the fields by position, so a field added or moved above has to
        // be added or moved here too. Close is looked up twice: as an object to switch on and off,
        // and as a button to listen to.
        View out{v.Get<Canvas>(""),
                 v.Object("FullScreen"),
                 v.Object("FullScreen/Close"),
                 v.Get<Button>("FullScreen/Close"),
                 v.Get<Text>("FullScreen/Kind"),
                 v.Get<Text>("FullScreen/Network"),
                 v.Get<Text>("FullScreen/Countdown"),
                 {},
                 {}};
        // Banner0 to Banner2 must exist in the asset; their number also caps how many banners
        // LateUpdate can show at once.
        for (int k = 0; k < 3; ++k) {
            const std::string path = "Banners/Banner" + std::to_string(k);
            out.banners.push_back(v.Get<RectTransform>(path));
            out.texts.push_back(v.Get<Text>(path + "/Text"));
        }
        return out;
    }
};
}  // namespace

std::optional<std::string> TestAds::CheckAsset() {
    try {
        // Binds against the asset alone, without making an instance; the view is dropped, as only
        // a thrown UIAssetError matters here.
        View::Bind(UIView("TestAds"));
    } catch (const UIAssetError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

TestAds* TestAds::Create() {
    try {
        auto* root = UIAssets::Instantiate("TestAds", nullptr);
        const View v = View::Bind(UIView("TestAds", *root));
        auto* ads = root->AddComponent<TestAds>();
        ads->canvas_ = v.canvas;
        ads->full_ = v.full;
        ads->close_ = v.close;
        ads->kind_ = v.kind;
        ads->network_ = v.network;
        ads->countdown_ = v.countdown;
        // The connection is kept in the component, as are the other listeners of this class.
        ads->closeClicked_ = v.closeButton->onClick.Add([] { sdk::AdSurfaces::CloseByPlayer(); });
        // banners_, bannerTexts_ and bannersShown_ run in parallel: index k means the same banner
        // slot in all three.
        for (size_t k = 0; k < v.banners.size(); ++k) {
            ads->banners_.emplace_back(v.banners[k]);
            ads->bannerTexts_.emplace_back(v.texts[k]);
        }
        ads->bannersShown_.resize(v.banners.size());
        ads->languageChanged_ =
            Localization::OnLanguageChanged.Add(ads, &TestAds::ForgetBannerCaptions);
        DontDestroyOnLoad(root);
        return ads;
    } catch (const UIAssetError& e) {
        Log::Error(std::string("[TestAds] ") + e.what());
        return nullptr;
    }
}

void TestAds::ForgetBannerCaptions(const std::string&) {
    // The empty entries make the next LateUpdate compose each visible banner's caption anew, since
    // those are plain strings already translated when written.
    for (auto& shown : bannersShown_) shown.reset();
}

void TestAds::LateUpdate() {
    const auto ad = sdk::AdSurfaces::FullScreen();
    // Times are read on the ad's own clock, the one opensAt and closesAt are compared with.
    // Without a clock the time counts as 0.
    const double now = ad && ad->clock ? ad->clock() : 0;
    const bool showing = ad && now >= ad->opensAt;
    if (full_ && full_->activeSelf() != showing) full_->SetActive(showing);
    if (showing) {
        // Rounded up, so 4.2 seconds left reads 5 and 0 appears only once the time is over; a time
        // past closesAt is held at 0.
        const int left = static_cast<int>(std::ceil(std::max(0.0, ad->closesAt - now)));
        const auto& was = fullScreenShown_;
        if (!was || was->rewarded != ad->rewarded || was->secondsLeft != left ||
            was->network != ad->network || was->format != ad->format) {
            if (kind_) kind_->SetKey(ad->rewarded ? "ads.rewarded" : "ads.interstitial");
            if (network_) network_->text = ad->network + " · " + ad->format;
            if (countdown_)
                countdown_->SetKey(ad->rewarded ? "ads.reward_in" : "ads.close_in",
                                   {std::to_string(left)});
            // Kept while no ad is showing: the hidden texts still hold these words, so an ad with
            // equal values needs no rewrite.
            fullScreenShown_ = FullScreenCaption{ad->rewarded, left, ad->network, ad->format};
        }
        // Both conditions must hold: the ad allows closing, and it has been open for kCloseAfter.
        // An ad opened at 10 can show the button from 12 on.
        const bool closable = ad->closeNow && now >= ad->opensAt + kCloseAfter;
        if (close_ && close_->activeSelf() != closable) close_->SetActive(closable);
    }

    // Banners where the clients place them: their density-independent pixels span the screen's
    // width as the client sees it.
    const auto shown = sdk::AdSurfaces::Banners();
    const float canvasWidth =
        canvas_ ? UILayout::BoxOf(*canvas_->GetComponent<RectTransform>()).w : 1080;
    for (size_t k = 0; k < banners_.size(); ++k) {
        auto* rt = banners_[k].get();
        if (!rt) continue;
        // Slots past the reported banners are switched off, and banners past the last slot are not
        // drawn.
        const bool on = k < shown.size();
        if (rt->gameObject().activeSelf() != on) rt->gameObject().SetActive(on);
        if (!on) continue;
        const auto& b = shown[k];
        // Canvas units per density-independent pixel. On a canvas 1080 wide and a screen of 360,
        // dp is 3, so a banner of 320 by 50 becomes 960 by 150.
        const float dp = canvasWidth / (b.screenWidthDp > 0 ? b.screenWidthDp : ScreenWidthDp());
        rt->sizeDelta = {b.widthDp * dp, b.heightDp * dp};
        switch (b.place) {
            case sdk::ShownBanner::Place::Top:
                // Anchor and pivot share the top middle, so a zero offset puts the banner flush
                // with the edge whatever its size.
                rt->anchorMin = rt->anchorMax = {0.5f, 1};
                rt->pivot = {0.5f, 1};
                rt->anchoredPosition = {};
                break;
            case sdk::ShownBanner::Place::Bottom:
                rt->anchorMin = rt->anchorMax = {0.5f, 0};
                rt->pivot = {0.5f, 0};
                rt->anchoredPosition = {};
                break;
            case sdk::ShownBanner::Place::Custom:
                rt->anchorMin = rt->anchorMax = {0, 1};
                rt->pivot = {0, 1};
                // The client counts y down from the top left while the canvas counts it up, hence
                // the minus: 10 and 20 at a dp of 3 become 30 and -60.
                rt->anchoredPosition = {b.xDp * dp, -b.yDp * dp};
                break;
        }
        // A rectangle sits over the screen's middle: see-through enough to read what it covers.
        if (auto* img = rt->GetComponent<Image>()) img->color.a = b.rectangle ? 0.45f : 0.9f;
        auto& was = bannersShown_[k];
        auto* t = bannerTexts_[k].get();
        if (t && (!was || was->rectangle != b.rectangle || was->network != b.network)) {
            t->text = Localization::Get("ads.test_ad") + " · " +
                      Localization::Get(b.rectangle ? "ads.rectangle" : "ads.banner") + " · " +
                      b.network;
            was = BannerCaption{b.rectangle, b.network};
        }
    }
}

}  // namespace wy::render::ui
