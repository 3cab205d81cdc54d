// Settings, pacing, the status hub, the request error paths, the analytics reports, the toast
// and the test tools.

#include <nlohmann/json.hpp>

#include <thread>

#include "AdsTestKit.h"
#include "ads/AdsBannerArea.h"
#include "ads/AdsManagerUI.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

namespace wy::test {
namespace {

using Outcomes = std::vector<std::pair<AdEvent, AdType>>;

// These names and numbers are used outside the code, so the test pins them exactly, unusual
// spellings included. Event names are built from them: LoadAvaiable ends up in
// "ad_reward_loadavaiable", so respelling an enumerator would also rename the reported event.
TEST(AdsVocabulary, NamesAndValuesAreTheExternalOnes) {
    EXPECT_EQ(Name(AdMediation::ADMOB), "ADMOB");
    EXPECT_EQ(static_cast<int>(AdMediation::ADMOB), 4);
    // A combination of flags has no enumerator of its own, so Name() falls back to the decimal
    // value: 1 | 4 gives "5".
    EXPECT_EQ(Name(AdMediation::IRON | AdMediation::ADMOB), "5");
    EXPECT_EQ(Name(AdEvent::LoadAvaiable), "LoadAvaiable");
    EXPECT_EQ(Name(AdEvent::Exception), "Exception");
    EXPECT_EQ(static_cast<int>(AdEvent::ShowNotTime), 16);
    EXPECT_EQ(Name(AdType::InterBanner), "InterBanner");
    EXPECT_EQ(static_cast<int>(AdType::Native), 10);
    EXPECT_EQ(Name(BannerPos::BottomCenter), "BottomCenter");
}

// ---------------------------------------------------------------- settings

TEST(AdsSettingsAsset, NewAssetHasTheDocumentedDefaults) {
    AdsSettings s;
    EXPECT_EQ(s.adsNetWork, (std::vector<AdMediation>{AdMediation::IRON, AdMediation::ADMOB}));
    EXPECT_EQ(s.useBanner, AdMediation::IRON);
    EXPECT_EQ(s.bannerPosition, BannerPos::BottomCenter);
    EXPECT_EQ(s.customSafeBannerArea, 50);
    EXPECT_EQ(s.autoReLoadMax, 3);
    EXPECT_EQ(s.ratioInterPerReward, 5);
    EXPECT_TRUE(s.useAdmobTestAdUnitId);
    // A fresh settings object carries no keys or unit ids; these have to come from the asset or
    // from an override.
    EXPECT_TRUE(s.maxSdkKey.empty() && s.ironAndroidAppKey.empty() &&
                s.ADMOB_Android.appId.empty() && s.MAX_iOS.mrecUnitId.empty() &&
                s.ADMOB_iOS.interUnitIds.empty());
}

// The getter works the flags out from adsNetWork. Order does not matter (ADMOB then IRON is 4 + 1
// = 5), and a list holding just IRON or just MAX gives 0 rather than that network's own bit.
TEST(AdsSettingsAsset, FlagsDeriveFromTheNetworkList) {
    struct Case {
        std::vector<AdMediation> list;
        int flags;
    } cases[] = {{{AdMediation::MAX, AdMediation::ADMOB}, 6},
                 {{AdMediation::ADMOB, AdMediation::IRON}, 5},
                 {{AdMediation::ADMOB}, 4},
                 {{AdMediation::IRON}, 0},
                 {{AdMediation::MAX}, 0}};
    for (auto& c : cases) {
        AdsSettings s;
        s.adsNetWork = c.list;
        EXPECT_EQ(static_cast<int>(s.flagsNetWork()), c.flags);
        // The getter also stores its result in _flagsNetWork, so this check depends on the call in
        // the line before it.
        EXPECT_EQ(static_cast<int>(s._flagsNetWork), c.flags);
    }
}

// The setter works the other way round: it rebuilds adsNetWork from the bits, sets showIRON and
// logs the choice. The pair IRON + MAX (1 | 2 = 3) is not accepted: the list is emptied and 0 is
// stored instead of 3.
TEST(AdsSettingsAsset, WritingFlagsRewritesTheList) {
    LogCapture log;
    struct Case {
        int value;
        std::vector<AdMediation> list;
        bool showIron;
        const char* line;
        int stored;
    } cases[] = {
        {1, {AdMediation::IRON}, true, "Use Mediation: IRON", 1},
        {2, {AdMediation::MAX}, false, "Use Mediation: MAX", 2},
        {4, {AdMediation::ADMOB}, false, "Use Mediation: ADMOB", 4},
        {5, {AdMediation::IRON, AdMediation::ADMOB}, true, "Use Mediation: IRON + ADMOB", 5},
        {6, {AdMediation::MAX, AdMediation::ADMOB}, false, "Use Mediation: MAX + ADMOB", 6},
        {3, {}, false, "NOT SUPPORT", 0},
    };
    for (auto& c : cases) {
        AdsSettings s;
        s.flagsNetWork(static_cast<AdMediation>(c.value));
        EXPECT_EQ(s.adsNetWork, c.list) << c.value;
        EXPECT_EQ(s.showIRON, c.showIron) << c.value;
        EXPECT_EQ(static_cast<int>(s._flagsNetWork), c.stored) << c.value;
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
    }
    AdsSettings s;
    s.flagsNetWork(AdMediation::NONE);  // equal to the stored value: nothing changes
    // Two is the length of the default list, so the early exit left IRON and ADMOB in place
    // instead of clearing them.
    EXPECT_EQ(s.adsNetWork.size(), 2u);
}

TEST(AdsSettingsAsset, ShippedAssetLoadsWithTestUnitsAndSettingsOverride) {
    Resources::SetRoot(AssetsDir());
    // Dropping the held instance forces the Instance() call below to load from the root just set,
    // not to return settings left by an earlier test.
    AdsSettings::SetInstance(nullptr);
    Settings::Clear();
    // The override is in place before the first Instance() call, so it is there whenever the asset
    // is read.
    Settings::Set("ads.maxSdkKey", "from-settings");
    auto* s = AdsSettings::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->adsNetWork, (std::vector<AdMediation>{AdMediation::IRON, AdMediation::ADMOB}));
    EXPECT_EQ(s->maxSdkKey, "from-settings");
    // The networks' published test units only.
    EXPECT_EQ(s->ADMOB_Android.interUnitId.rfind("ca-app-pub-3940256099942544/", 0), 0u);
    EXPECT_EQ(s->AdmobUnits().rewaredUnitId, s->ADMOB_Android.rewaredUnitId);
    // Instance, overrides and resource root are shared by the whole process, so they are put back
    // for the tests that follow.
    AdsSettings::SetInstance(nullptr);
    Settings::Clear();
    Resources::ResetRoot();
}

// Covers two kinds of bad input: no asset at all, which gives a null instance, and an asset with
// wrong field types, which still loads with defaults for the affected fields.
TEST(AdsSettingsAsset, MissingAssetIsNullAndBadFieldsKeepDefaults) {
    LogCapture log;
    TempDir empty;
    Resources::SetRoot(empty.path());
    AdsSettings::SetInstance(nullptr);
    EXPECT_EQ(AdsSettings::Instance(), nullptr);
    Resources::ResetRoot();

    // Each field is read on its own. "many" is no number, so autoReLoadMax stays 3; the network
    // list takes a name and a number alike (4 is ADMOB); the unknown name "NOPE" leaves IRON; a
    // numeric interUnitId stays empty while its neighbour appId is still read.
    auto s = AdsSettings::FromJson(nlohmann::json::parse(
        R"({"autoReLoadMax": "many", "adsNetWork": ["MAX", 4], "useBanner": "NOPE",
            "ADMOB_Android": {"interUnitId": 12, "appId": "a"}})"));
    EXPECT_EQ(s.autoReLoadMax, 3);
    EXPECT_EQ(s.adsNetWork, (std::vector<AdMediation>{AdMediation::MAX, AdMediation::ADMOB}));
    EXPECT_EQ(s.useBanner, AdMediation::IRON);
    EXPECT_EQ(s.ADMOB_Android.interUnitId, "");
    EXPECT_EQ(s.ADMOB_Android.appId, "a");
    // The log names the rejected field, which is how a mistake in the asset can be found although
    // loading succeeds.
    EXPECT_TRUE(log.ContainsPart("autoReLoadMax"));
}

// ---------------------------------------------------------------- the manager

class Policy : public AdsHarness {
  protected:
    // The base SetUp must run first, because the networks and data hooks are then registered on
    // top of its state. The defaults chosen here keep the gates open: level 0 passes any progress,
    // and the gap is a flat 15 seconds with no growth per success. Each test then closes only the
    // gate it is about.
    void SetUp() override {
        AdsHarness::SetUp();
        AdsManager::RegisterNetwork(AdMediation::IRON, &iron);
        AdsManager::RegisterNetwork(AdMediation::ADMOB, &admob);
        user = std::make_shared<AdsUserData>();
        config = std::make_shared<AdsGameConfig>();
        config->adShowFromLevel(0);
        config->timePlayToShowAd(15);
        config->timePlayToShowAdReduce(0);
        // The hooks look up user and config at call time, so a test can change either object, or
        // its fields, after binding and the manager sees it. The third hook stands for saving and
        // just counts.
        AdsData::Bind({[this] { return user; }, [this] { return config; }, [this] { ++saves; },
                       [] { return true; }});
        // Only IRON is switched on for both ad kinds; ADMOB stays as constructed, so a call that
        // reaches it stands out in the list.
        iron.inter = iron.reward = true;
    }
    // Collects every answer in order. Comparing the whole of got therefore checks the number of
    // answers as well as their content, so a request answered twice fails the test.
    AdCallback Record() {
        return [this](AdEvent e, AdType t) { got.emplace_back(e, t); };
    }

    // Both networks write to this one list, so expected values also fix the order of calls between
    // networks. It is declared before them because members are constructed in declaration order
    // and they receive it in their initializers.
    std::vector<std::string> calls;
    ScriptedNetwork iron{"IRON", calls}, admob{"ADMOB", calls};
    std::shared_ptr<AdsUserData> user;
    std::shared_ptr<AdsGameConfig> config;
    int saves = 0;
    Outcomes got;
};

// With 2 of 3 required completions the request stops at the progress gate. The callback is not
// called at all, so a caller must not wait for an answer in this case.
TEST_F(Policy, ProgressGateWarnsAndAnswersNothing) {
    user->totalComplete = 2;
    config->adShowFromLevel(3);
    AdsManager::ShowInterstitial(Record(), "ShowInterStart", "default", true);
    EXPECT_TRUE(log.Contains(
        "[AdsManager] totalComplete/adShowFromLevel 2/3 --> return --> Please make sure "
        "UserData.totalComplete >= GameConfig.adShowFromLevel"));
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(calls.empty());
}

// With false as the last argument the request goes through the time check. No ad has been shown
// yet, so the recorded time is 600 seconds against a gap of 15 and the check passes.
TEST_F(Policy, FirstRequestOfARunPassesPacing) {
    AdsManager::ShowInterstitial(Record(), "ShowInterMain", "default", false);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowInterstitial"});
    EXPECT_TRUE(
        log.Contains("[AdsManager] isTimeToShowAdOpen:  True - totalTimePlay: 600.0 - "
                     "timePlayToShowAds: 15 is Inter is None isTimeToShowAds --> return "
                     "TRUE"));
}

// The gap is 30 seconds plus 10 for each success: 40 after one, 50 after two. After five it is
// still 50, not 80, so the growth is capped. Elapsed time is cut to whole seconds before
// comparing, so 39.5 counts as 39 and fails against 40.
TEST_F(Policy, RequiredGapGrowsWithSuccessesAndElapsedRoundsDown) {
    config->timePlayToShowAd(30);
    config->timePlayToShowAdReduce(10);
    struct Case {
        int successes;
        double elapsed;
        bool allowed;
    } cases[] = {{0, 29.9, false},  {0, 30.0, true}, {1, 39.5, false}, {1, 40.0, true},
                 {2, 49.99, false}, {2, 50.0, true}, {5, 50.0, true},  {5, 49.0, false}};
    for (auto& c : cases) {
        AdsManager::TotalSuccess = c.successes;
        // LoadRequest is not a busy status, so the outcome of each case rests on time alone.
        AdsManager::LastAdEvent = AdEvent::LoadRequest;
        // Moving the last ad into the past gives an exact elapsed time without running the clock.
        AdsManager::LastTimeShowAd(AdsManager::Now() - c.elapsed);
        EXPECT_EQ(AdsManager::IsTimeToShowAds(), c.allowed) << c.successes << " " << c.elapsed;
        // The check also leaves its result in the static isTimeToShowAds, which must agree with
        // the returned value.
        EXPECT_EQ(AdsManager::isTimeToShowAds, c.allowed);
    }
}

// The check looks at type and event together. For Inter and Reward the events tried from
// ShowRequest to Close block a new ad, and Close keeps blocking until a later status replaces it;
// LoadRequest does not. The same events on banner types are ignored, since a banner does not cover
// the screen.
TEST_F(Policy, BusyFullScreenStatusBlocksButBannerStatusDoesNot) {
    struct Case {
        AdType type;
        AdEvent event;
        bool allowed;
    } cases[] = {{AdType::Inter, AdEvent::Close, false},
                 {AdType::Reward, AdEvent::Show, false},
                 {AdType::Inter, AdEvent::ShowSuccess, false},
                 {AdType::Inter, AdEvent::ShowRequest, false},
                 {AdType::Banner, AdEvent::Close, true},
                 {AdType::Rectangle, AdEvent::Show, true},
                 {AdType::BannerOpen, AdEvent::ShowRequest, true},
                 {AdType::Inter, AdEvent::LoadRequest, true}};
    for (auto& c : cases) {
        AdsManager::LastAdType = c.type;
        AdsManager::LastAdEvent = c.event;
        EXPECT_EQ(AdsManager::IsTimeToShowAds(), c.allowed) << Name(c.type) << Name(c.event);
    }
    // The same block seen through a full request: the caller gets exactly one answer, ShowNotTime,
    // which differs from the silent return at the progress gate.
    AdsManager::LastAdType = AdType::Inter;
    AdsManager::LastAdEvent = AdEvent::Close;
    AdsManager::ShowInterstitial(Record(), "ShowInterMain", "default", false);
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowNotTime, AdType::Inter}}));
    EXPECT_TRUE(log.Contains("[AdsManager] is Inter is Close --> return FALSE"));
}

TEST_F(Policy, VipGetsNoInterstitialsButRewardedVideos) {
    // Writing the field directly skips the change notice that isVIP(true) would send, so no
    // DestroyBanner call gets into the expected list.
    user->_isVip = true;
    AdsManager::ShowInterstitial(Record(), "ShowInterMain", "default", true);
    AdsManager::ShowVideoReward(Record(), "RewardCoins", "default");
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowNotTime, AdType::Inter}}));
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowVideoRewarded"});
}

// The ratio is (interstitials + 0.001) / (rewarded + 1). With 5 and 0 that is 5.001, which reaches
// the limit of 5, so the interstitial request is served by a rewarded video.
TEST_F(Policy, RatioRuleServesInterstitialsAsRewardedVideos) {
    AdsManager::TotalInterSuccess = 5;
    AdsManager::ShowInterstitial(Record(), "ShowInterComplete", "default", true);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowVideoRewarded"});
    EXPECT_TRUE(log.Contains("[AdsManager] ShowInterstitial RatioInterPerReward 5.001/5"));

    calls.clear();
    AdsManager::TotalRewardSuccess = 1;  // 5.001 / 2 is below the ratio
    AdsManager::ShowInterstitial(Record(), "ShowInterComplete", "default", true);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowInterstitial"});

    calls.clear();
    // One rewarded success is still counted, so the ratio would be 100.001 / 2, about 50. The
    // interstitial is still served as such, because a limit of 0 turns the rule off instead of
    // matching every time.
    AdsManager::TotalInterSuccess = 100;
    settings->ratioInterPerReward = 0;
    AdsManager::ShowInterstitial(Record(), "ShowInterComplete", "default", true);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowInterstitial"});
}

// Both requests are static and can be called with no manager alive. Each logs the error once and
// answers with its own ad type, so callers are not left waiting.
TEST_F(Policy, MissingInstanceAnswersNotAvailable) {
    Destroy(manager);
    // The frame lets the destruction finish before the requests look for an instance.
    RunFrames(1);
    AdsManager::ShowInterstitial(Record(), "a", "b", true);
    AdsManager::ShowVideoReward(Record(), "a", "b");
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowNotAvailable, AdType::Inter},
                             {AdEvent::ShowNotAvailable, AdType::Reward}}));
    EXPECT_EQ(log.Count(AdsManager::kNoInstanceError), 2u);
}

// The held settings are dropped and the root has no asset, so reloading fails too. The two
// requests report this differently: the interstitial answers ShowFailed, the rewarded video
// answers Exception. Code that handles one must not assume the other.
TEST_F(Policy, MissingSettingsEndsInTheRequestsExceptionPath) {
    TempDir empty;
    Resources::SetRoot(empty.path());
    AdsSettings::SetInstance(nullptr);
    AdsManager::ShowInterstitial(Record(), "a", "b", true);
    AdsManager::ShowVideoReward(Record(), "a", "b");
    Resources::ResetRoot();
    EXPECT_EQ(got, (Outcomes{{AdEvent::ShowFailed, AdType::Inter},
                             {AdEvent::Exception, AdType::Reward}}));
    // At least two, because a request may look the settings up more than once and log each time.
    EXPECT_GE(log.Count(AdsManager::kSettingsMissingError), 2u);
    EXPECT_TRUE(calls.empty());
}

// The Close status makes the request answer ShowNotTime, and that answer throws. The request has
// to catch and log the error without calling the callback again from its error path, or answers
// would be 2.
TEST_F(Policy, CallbackThatThrowsIsNotAnsweredTwice) {
    int answers = 0;
    AdsManager::LastAdEvent = AdEvent::Close;
    AdsManager::ShowInterstitial(
        [&](AdEvent, AdType) {
            ++answers;
            throw std::runtime_error("caller fault");
        },
        "a", "b", false);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(log.Contains("caller fault"));
}

// With a template set, CheckInstance() restores a missing manager; with an empty one it throws.
TEST_F(Policy, CheckInstanceBuildsFromTheTemplateOrRaises) {
    Destroy(manager);
    RunFrames(1);
    AdsManager::CheckInstance();
    ASSERT_NE(AdsManager::instance(), nullptr);
    EXPECT_EQ(AdsManager::instance()->gameObject().name, "AdsManager");

    Destroy(AdsManager::instance());
    RunFrames(1);
    AdsManager::SetTemplate(Prefab{});
    // The catch block is there to compare the message text as well as the exception type. FAIL()
    // covers the case where nothing is thrown.
    try {
        AdsManager::CheckInstance();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), AdsManager::kCheckInstanceError);
    }
}

// The first manager stays the instance; the later one removes itself, so loading a second copy
// cannot take over the shared state.
TEST_F(Policy, SecondManagerDestroysItself) {
    auto* second = GameObject::Create("AdsManager2")->AddComponent<AdsManager>();
    RunFrames(1);
    EXPECT_EQ(AdsManager::instance(), manager);
    EXPECT_TRUE(log.ContainsPart("[AdsManager] DestroyAdsManager"));
    (void)second;
}

// Runs a ShowSuccess through SetStatus for each type. Inter, InterBanner, AppOpen and InterOpen
// count as interstitials, Reward and InterReward as rewarded; Banner and Native count as neither.
// A counted success raises the run and player totals, saves once, sends ad_success and restarts
// the pacing clock.
TEST_F(Policy, SuccessesCountSaveAndMoveTheLastAdTime) {
    struct Case {
        AdType type;
        bool inter;
        bool reward;
    } cases[] = {{AdType::Inter, true, false},   {AdType::InterBanner, true, false},
                 {AdType::AppOpen, true, false}, {AdType::InterOpen, true, false},
                 {AdType::Reward, false, true},  {AdType::InterReward, false, true},
                 {AdType::Banner, false, false}, {AdType::Native, false, false}};
    for (auto& c : cases) {
        // Clears the static counters and last-ad state, so that each case can expect exactly 0 or
        // 1.
        AdsManager::classState.Reset();
        user->_adInterstitial = user->_adRewarded = 0;
        saves = 0;
        events.clear();
        // Lets time pass after the reset, so the comparison with Now() below shows whether this
        // status moved the last-ad time.
        RunFrames(3);
        AdsManager::SetStatus(c.type, AdEvent::ShowSuccess, "p", "i", AdMediation::IRON, "");
        bool counted = c.inter || c.reward;
        EXPECT_EQ(AdsManager::TotalInterSuccess, c.inter ? 1 : 0) << Name(c.type);
        EXPECT_EQ(AdsManager::TotalRewardSuccess, c.reward ? 1 : 0) << Name(c.type);
        EXPECT_EQ(AdsManager::TotalSuccess, counted ? 1 : 0);
        EXPECT_EQ(user->adInterstitial(), c.inter ? 1 : 0);
        EXPECT_EQ(user->adRewarded(), c.reward ? 1 : 0);
        EXPECT_EQ(saves, counted ? 1 : 0);
        EXPECT_EQ(Sent("ad_success"), counted);
        EXPECT_EQ(AdsManager::LastTimeShowAd() == AdsManager::Now(), counted);
        // The status event is sent for uncounted types too. Its type name is only lowercased, not
        // split at capitals: InterBanner gives "ad_interbanner_showsuccess".
        std::string status = "ad_" + Name(c.type) + "_showsuccess";
        for (auto& ch : status) ch = static_cast<char>(std::tolower(ch));
        EXPECT_TRUE(Sent(status)) << status;
    }
}

TEST_F(Policy, StatusesReachSubscribersAndTheLastAdState) {
    std::vector<std::string> seen;
    // The handler writes to the local vector by reference, so the subscription must not outlive
    // this test.
    auto stateChanged = AdsManager::OnStateChanged.Add(
        [&](AdType t, AdEvent e, const std::string& p, const std::string& i) {
            seen.push_back(Name(t) + " " + Name(e) + " " + p + " " + i);
        });
    AdsManager::SetStatus(AdType::Reward, AdEvent::LoadAvaiable, "p", "i", AdMediation::IRON, "U1");
    AdsManager::SetStatus(AdType::Banner, AdEvent::Close, "b", "c", AdMediation::IRON, "");
    EXPECT_EQ(seen, (std::vector<std::string>{"Reward LoadAvaiable p i", "Banner Close b c"}));
    EXPECT_EQ(AdsManager::LastAdEvent, AdEvent::LoadAvaiable);  // banners do not move it
    EXPECT_EQ(AdsManager::LastAdType, AdType::Reward);
    EXPECT_EQ(AdsManager::LastMediation, AdMediation::IRON);
    EXPECT_TRUE(log.Contains("----------IRON Reward LoadAvaiable U1"));
    auto* e = Find("ad_reward_loadavaiable");
    ASSERT_NE(e, nullptr);
    // Parameter values are lowercased on the way out, while the log line above keeps "U1" as
    // given.
    EXPECT_EQ(e->Param("id"), "u1");
}

// With adUseBackup on, a failed load elsewhere initializes ADMOB and then loads the same kind of
// ad there. ADMOB's own failure adds no calls, otherwise the backup would keep restarting itself.
TEST_F(Policy, LoadFailureOfAnotherNetworkStartsTheAdmobBackup) {
    config->adUseBackup = true;
    AdsManager::SetStatus(AdType::Inter, AdEvent::LoadNotAvaiable, "p", "i", AdMediation::IRON, "");
    AdsManager::SetStatus(AdType::Reward, AdEvent::LoadNotAvaiable, "p", "i", AdMediation::IRON,
                          "");
    AdsManager::SetStatus(AdType::Inter, AdEvent::LoadNotAvaiable, "p", "i", AdMediation::ADMOB,
                          "");
    EXPECT_EQ(calls, (std::vector<std::string>{"ADMOB.DOInit", "ADMOB.InitInter", "ADMOB.DOInit",
                                               "ADMOB.InitReward"}));
    calls.clear();
    // With this flag an interstitial failure loads a rewarded interstitial as the backup instead.
    // MAX has no registered network here, yet its failure still starts ADMOB.
    config->adUseBackupRewardInter = true;
    AdsManager::SetStatus(AdType::Inter, AdEvent::LoadNotAvaiable, "p", "i", AdMediation::MAX, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"ADMOB.DOInit", "ADMOB.InitRewardInter"}));
}

// Four start-ups with different lists. Without backup just the first listed network is started;
// with backup the whole list is. ADMOB loads ads at once when it is first, but is only initialized
// when it follows another network.
TEST_F(Policy, InitStartsTheDefaultOrEveryListedNetworkOnce) {
    AdsManager::StartDOInit();
    AdsManager::StartDOInit();  // waits for the first
    RunFor(1);
    EXPECT_TRUE(AdsManager::IsInit);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.Init"});
    EXPECT_TRUE(log.Contains("[AdsManager] Init IRON"));

    // Clears IsInit among other static state, so the next StartDOInit() really starts again.
    AdsManager::classState.Reset();
    // Binds the same user and config but leaves the last two hooks empty; initialization has to
    // manage without them.
    AdsData::Bind({[this] { return user; }, [this] { return config; }, {}, {}});
    config->adUseBackup = true;
    settings->adsNetWork = {AdMediation::IRON, AdMediation::NONE, AdMediation::ADMOB};
    calls.clear();
    AdsManager::StartDOInit();
    RunFor(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"IRON.Init", "ADMOB.DOInit"}));
    EXPECT_TRUE(log.Contains("[AdsManager] Init NONE NOT SUPPORT"));
    EXPECT_TRUE(log.Contains("AdmobHelper Init DONE but DON NOT AUTO LOAD"));

    AdsManager::classState.Reset();
    AdsData::Bind({[this] { return user; }, [this] { return config; }, {}, {}});
    config->adUseBackup = false;
    settings->adsNetWork = {AdMediation::ADMOB, AdMediation::IRON};
    calls.clear();
    AdsManager::StartDOInit();
    RunFor(1);
    EXPECT_EQ(calls, std::vector<std::string>{"ADMOB.DOInit(load)"});
    EXPECT_TRUE(log.Contains("AdmobHelper Init DONE --> AUTO LOAD"));

    AdsManager::classState.Reset();
    settings->adsNetWork = {AdMediation::NONE, AdMediation::IRON};
    calls.clear();
    AdsManager::StartDOInit();
    RunFor(1);
    // A first entry of NONE starts nothing and does not fall through to IRON, but IsInit still
    // becomes true, so code waiting for it is released.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(AdsManager::IsInit);
}

TEST_F(Policy, NoticesFollowRewardedStatuses) {
    AdsManager::SetStatus(AdType::Reward, AdEvent::ShowNotAvailable, "p", "i", AdMediation::IRON,
                          "");
    // Notices are shown a few frames after the status, so the text is read only after running
    // frames.
    RunFrames(3);
    ASSERT_TRUE(toast->message);
    EXPECT_EQ(toast->message->text, "Video not ready, please try again...!");
    AdsManager::SetStatus(AdType::Inter, AdEvent::ShowNoInternet, "p", "i", AdMediation::IRON, "");
    RunFrames(3);
    EXPECT_EQ(toast->message->text,
              "Video not ready, please try again...!");  // interstitials: none
    // Close on an interstitial does raise a notice, unlike ShowNoInternet on the same type just
    // above.
    AdsManager::SetStatus(AdType::Inter, AdEvent::Close, "p", "i", AdMediation::IRON, "");
    RunFrames(3);
    EXPECT_EQ(toast->message->text, "Thanks for watching video...!");
}

// Pausing sets timeScale to 0, so a fade tied to game time would never move. Fading out is done
// within 0.3 seconds; fading in takes longer, being still under way after 0.5 seconds and finished
// after 1.1.
TEST_F(Policy, PauseFadesVolumeInRealTimeAndStopsGameTime) {
    AdsManager::PauseApp(true);
    EXPECT_EQ(Time::timeScale(), 0);
    RunFor(0.3);
    EXPECT_EQ(AdsManager::MasterVolume(), 0);
    AdsManager::PauseApp(false);
    EXPECT_EQ(Time::timeScale(), 1);
    RunFor(0.5);
    EXPECT_GT(AdsManager::MasterVolume(), 0.2f);
    EXPECT_LT(AdsManager::MasterVolume(), 1);
    // Pausing in the middle of a fade-in: if the old fade went on running, it would raise the
    // volume again and the 0 expected below would not hold.
    AdsManager::PauseApp(true);  // a new fade replaces the running one
    RunFor(0.3);
    EXPECT_EQ(AdsManager::MasterVolume(), 0);
    AdsManager::PauseApp(false);
    RunFor(1.1);
    EXPECT_EQ(AdsManager::MasterVolume(), 1);
}

TEST_F(Policy, TestToolsDriveTheHooks) {
    // Progress of 0 against 5, and an ad shown just now, would normally block an interstitial. The
    // test trigger gets past both, and it does so by setting adShowFromLevel to 0 in the live
    // configuration.
    user->totalComplete = 0;
    config->adShowFromLevel(5);
    AdsManager::LastTimeShowAd(AdsManager::Now());
    AdsManager::TriggerEvent(AdsManager::TestInterstitialName, true);
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.ShowInterstitial"});
    EXPECT_EQ(config->adShowFromLevel(), 0);

    AdsManager::TriggerEvent("AdUseBackup", true);
    AdsManager::TriggerEvent("AdUseBackupRewardInter", true);
    AdsManager::TriggerEvent("TestForceBackup", true);
    AdsManager::TriggerEvent("AdUseTest", false);
    // An unknown name is ignored. The flag that was not triggered, adUseBackupBannerInter, is
    // checked below to show that a switch changes only its own target.
    AdsManager::TriggerEvent("Unknown", true);
    EXPECT_TRUE(config->adUseBackup && config->adUseBackupRewardInter);
    EXPECT_FALSE(config->adUseBackupBannerInter);
    EXPECT_TRUE(AdsManager::TestForceBackup);
    // AdUseTest writes to the settings object, while the backup switches write to the game
    // configuration.
    EXPECT_FALSE(settings->useAdmobTestAdUnitId);

    auto* go = GameObject::Create("Switch");
    // The object is kept inactive while it is built, so eventName is set before the component is
    // enabled and reads its value.
    go->SetActive(false);
    auto* sw = go->AddComponent<Toggle>();
    auto* ui = go->AddComponent<AdsManagerUI>();
    ui->eventName = "AdUseBackupBannerInter";
    go->SetActive(true);
    EXPECT_FALSE(sw->isOn());
    // The switch reads the configuration when it is enabled, so a change made from outside shows
    // up only after closing and reopening.
    go->SetActive(false);
    config->adUseBackupBannerInter = true;
    go->SetActive(true);  // the panel opens: the switch shows the configuration
    EXPECT_TRUE(sw->isOn());
    // The opposite direction: changing the switch writes the flag at once, without a frame.
    sw->isOn(false);
    EXPECT_FALSE(config->adUseBackupBannerInter);

    calls.clear();
    // This static flag was switched on above and has to be off again for the request that is
    // expected to reach IRON.
    AdsManager::TestForceBackup = false;
    GameObject::Create("Invoker")->AddComponent<AdsManagerInvoke>()->InvokeAction(
        "TestVideoReward");
    // The invoker acts after a short delay: nothing has been called yet, and the request arrives
    // within 0.2 seconds.
    EXPECT_TRUE(calls.empty());
    RunFor(0.2);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "IRON.ShowVideoRewarded"), calls.end());
}

TEST_F(Policy, VipChangeDestroysTheBanner) {
    // Gives the manager a frame to start before the change notice it has to react to.
    RunFrames(1);
    user->isVIP(true);
    EXPECT_TRUE(log.Contains("UserData_OnVIPChanged"));
    // The banner is destroyed inside the isVIP(true) call itself, with no frame in between.
    EXPECT_EQ(calls, std::vector<std::string>{"IRON.DestroyBanner"});
    AdsManager::ShowBanner();
    AdsManager::ShowBannerRectangle(BannerPos::Center);
    EXPECT_EQ(calls.size(), 1u);  // no ads for this profile
}

// A missing placement or item must not stop the ad. The request still reaches the network, while
// its analytics event goes out with no parameters rather than with a partial set.
TEST_F(Policy, AnAbsentPlacementOrItemReachesTheStatusAsAbsent) {
    AdsManager::ShowInterstitial(Record(), std::nullopt, "default", false);
    // The request's status: the parameter set cannot be built, so the event goes out without.
    EXPECT_TRUE(log.Contains("----------IRON Inter  "));
    const auto* request = Find("ad_inter_showrequest");
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->params.empty());
    // The route itself carries the default names.
    EXPECT_EQ(iron.lastPlacement, "default");
    // Empties the sent events so that the lookups below can find only those of the rewarded
    // request.
    events.clear();
    AdsManager::ShowVideoReward(Record(), "Triple", std::nullopt);
    ASSERT_NE(Find("ad_reward_showrequest"), nullptr);
    EXPECT_TRUE(Find("ad_reward_showrequest")->params.empty());
}

TEST_F(Policy, BannerAreasMoveClearOfTheBannerAndBack) {
    // A portrait root of 1080 x 1920 and a bottom banner 50 high.
    auto* root = GameObject::Create("Root")->AddComponent<RectTransform>();
    root->sizeDelta = {1080, 1920};
    // The manager measures the banner against this transform: 50 / 1920 is about 0.026 of the
    // height.
    manager->parentTransform = root;
    settings->bannerPosition = BannerPos::BottomCenter;
    auto* screen = GameObject::Create("Screen", &root->transform());
    auto* rect = screen->AddComponent<RectTransform>();
    // The bottom edge starts at 0.1 rather than 0, so the test can tell an offset added to the
    // original anchor (about 0.126) from one that replaces it.
    rect->anchorMin = {0, 0.1f};
    rect->anchorMax = {1, 1};
    screen->AddComponent<AdsBannerArea>();
    auto* frame =
        GameObject::Create("BannerFrame", &root->transform())->AddComponent<AdsBannerObj>();
    RunFrames(1);  // the area updates itself as it starts
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.1f + 50.0f / 1920.0f);
    EXPECT_FLOAT_EQ(rect->anchorMin.x, 0);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
    // The offset is applied to the original anchors, not to the current ones, so the method can be
    // called any number of times.
    AdsManager::UpdateBannerArea();
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.1f + 50.0f / 1920.0f) << "updates do not add up";

    // A top banner moves the top edge instead.
    settings->bannerPosition = BannerPos::TopCenter;
    AdsManager::UpdateBannerArea();
    // The bottom edge is back at its own 0.1, so switching sides undoes the old offset before
    // applying the new one to the top edge (about 0.974).
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.1f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1 - 50.0f / 1920.0f);

    // No ads for this player: the area goes back, the frame goes away and the banner too.
    user->isRemovedAds(true);
    // Setting isRemovedAds updates the areas right away, without an explicit UpdateBannerArea()
    // call.
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 0.1f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1);
    EXPECT_FALSE(frame->gameObject().activeSelf());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "IRON.DestroyBanner"), calls.end());

    // Without a rectangle the area says so.
    auto* bare = GameObject::Create("Bare")->AddComponent<AdsBannerArea>();
    bare->SetArea(0.1f, BannerPos::BottomCenter);
    EXPECT_TRUE(log.Contains("Bare AdsBannerArea rectTransform NULL"));
}

TEST_F(Policy, ResumeShowsTheBackupInterstitialThenTheBanner) {
    config->timeToWaitOpenAd(0);
    config->adUseOpenBackup = true;
    config->timePlayToShowOpenAd(15);
    // Set by hand to stand for a finished initialization, so no Init calls appear in the expected
    // list.
    AdsManager::IsInit = true;
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    // The resume sequence spreads over several frames. It hides the banner and the rectangle
    // first, shows the ad, and brings the banner back last.
    RunFrames(4);
    EXPECT_TRUE(log.Contains("OnApplicationPause False"));
    EXPECT_EQ(calls, (std::vector<std::string>{"IRON.HideBanner", "ADMOB.HideBannerRectangle",
                                               "IRON.ShowInterstitial", "IRON.ShowBanner"}));
    EXPECT_EQ(iron.lastPlacement, "app_open_inter");
    EXPECT_EQ(iron.lastItem, "app_open");

    calls.clear();  // within the app-open gap of the last ad: nothing, banner left alone
    // Replaces the busy status of the ad just requested, so that only the 15-second app-open gap
    // can hold this resume back. The gap is checked before the banner is hidden, which is why no
    // call at all is made.
    AdsManager::LastAdEvent = AdEvent::LoadRequest;
    AdsManager::LastTimeShowAd(AdsManager::Now());
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    RunFrames(4);
    EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------- analytics

TEST_F(Policy, EventNamesAndParameters) {
    // The counters get different values so that a mix-up between parameters would show. The total
    // is 3 + 2 = 5, the player's own counts, while in_session takes the run's TotalSuccess of 4.
    // Placement, item and id are lowercased; ad_platform and type keep their case.
    user->_session = 7;
    user->_adInterstitial = 3;
    user->_adRewarded = 2;
    AdsManager::TotalSuccess = 4;
    auto p =
        AdsManager::ParamsBase(AdType::Reward, "ShowInterMain", "Coins", AdMediation::ADMOB, "AB");
    EXPECT_EQ(p, (AdParams{{"internet", "Wifi"},
                           {"in_session", "4"},
                           {"session", "7"},
                           {"ad_interstitial", "3"},
                           {"ad_rewarded", "2"},
                           {"total", "5"},
                           {"ad_platform", "ADMOB"},
                           {"placement", "showintermain"},
                           {"item", "coins"},
                           {"id", "ab"},
                           {"type", "Reward"}}));
    EXPECT_TRUE(
        AdsManager::ParamsBase(AdType::Inter, std::nullopt, "x", AdMediation::IRON, "u").empty());
    // There is no event to print at this point, which leaves two spaces between the type and the
    // unit id.
    EXPECT_TRUE(log.Contains("----------IRON Inter  u"));

    AdsManager::LogEvent(AdType::Reward, AdEvent::ShowSuccess, &p);
    AdsManager::LogEventError(AdType::Inter, AdEvent::LoadNotAvaiable, &p);
    AdsManager::LogEventLoadTime(AdType::Inter, 2.36);
    AdsManager::LogEvent(AdType::Inter, "plain");
    EXPECT_TRUE(Sent("ad_reward_showsuccess"));
    EXPECT_TRUE(Sent("ad_error_inter_loadnotavaiable"));
    // Load time is reported with one decimal, so 2.36 becomes "2.4".
    EXPECT_EQ(Find("ad_load_inter")->params, (AdParams{{"load_time", "2.4"}}));
    EXPECT_EQ(Find("plain")->Param("placement"), "default");
    internet = "None";
    // Index 0 relies on internet being the first parameter, as in the full list above.
    EXPECT_EQ(AdsManager::ParamsBase(AdType::Inter, "a", "b", AdMediation::NONE, "n")[0].second,
              "None");
    EXPECT_FALSE(AdsManager::IsConnected());
}

// An underscore goes before a capital unless it starts the text or follows a space. A word in
// capitals is therefore split letter by letter, and an absent value becomes empty text.
TEST(AdsRegexString, SplitsCapitalsAndLowerCases) {
    EXPECT_EQ(AdsManager::RegexString("LoadAvaiable"), "load_avaiable");
    EXPECT_EQ(AdsManager::RegexString("Wifi"), "wifi");
    EXPECT_EQ(AdsManager::RegexString("ADMOB"), "a_d_m_o_b");
    EXPECT_EQ(AdsManager::RegexString("my AdUnit"), "my ad_unit");
    EXPECT_EQ(AdsManager::RegexString(std::nullopt), "");
}

TEST_F(Policy, ImpressionsKeepEarlierValuesAndAttributionFollowsTheTable) {
    // The second report carries only an amount and a currency. Platform, value and currency are
    // replaced, while source, unit name, country and lifetime revenue remain from the first. The
    // amount is in millionths: 25000 / 1,000,000 = 0.025.
    AdsManager::LogImpressionData(
        AdMediation::IRON,
        AdsManager::IronImpression{"PixelAds", "rewarded_video", "Bidding", "DE", 0.012, 0.5});
    AdsManager::LogImpressionData(AdMediation::ADMOB, AdsManager::AdmobPaidValue{25000, "EUR"});
    // The pointers refer into events, so they hold only while that list is unchanged; they are not
    // used after the clear() further down.
    std::vector<const SentEvent*> impressions;
    for (auto& e : events)
        if (e.name == "ad_impression") impressions.push_back(&e);
    ASSERT_EQ(impressions.size(), 2u);
    auto& last = *impressions[1];
    EXPECT_EQ(last.Param("ad_platform"), "a_d_m_o_b");
    EXPECT_EQ(last.Param("ad_source"), "pixel_ads");
    EXPECT_EQ(last.Param("ad_unit_name"), "rewarded_video");
    EXPECT_EQ(last.Param("value"), "0.025");
    EXPECT_EQ(last.Param("currency"), "EUR");
    EXPECT_EQ(last.Param("country"), "DE");
    EXPECT_EQ(last.Param("lifetime_revenue"), "0.5");
    EXPECT_TRUE(Sent("paid_ad_impression"));
    EXPECT_TRUE(
        log.Contains("--------> ad_impression ADMOB PixelAds rewarded_video Bidding 0.02500 EUR"));

    events.clear();
    AdsManager::LogAppsFlyer(AdType::InterBanner, AdEvent::ShowSuccess, "P", "I");
    AdsManager::LogAppsFlyer(AdType::Inter, AdEvent::Close, "P", "I");
    AdsManager::LogAppsFlyer(AdType::Rectangle, AdEvent::Show, "P", "I");
    AdsManager::LogAppsFlyer(AdType::Reward, AdEvent::ShowSuccess, "P", "I");
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e.service + ":" + e.name);
    // Four calls give four events, but not one each: the interstitial's Close has no entry and
    // sends nothing, while the rewarded success sends both a displayed event and a plain
    // ad_reward.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "appsflyer:ad_interbanner", "appsflyer:af_rectanggle_ad_eligible",
                         "appsflyer:af_rewarded_ad_displayed", "appsflyer:ad_reward"}));
    EXPECT_EQ(events[0].params,
              (AdParams{{"placement", "p"}, {"item", "i"}, {"internet", "wifi"}}));
}

// ---------------------------------------------------------------- toast

TEST_F(Policy, LoadingToastFillsAndHidesItselfOrAtOnce) {
    // The loading toast lasts 3.5 seconds. After 1.5 it is partly filled and fully opaque; a
    // further 2.2 makes 3.7, so it has closed by itself and its fill is back at 0 for the next
    // use.
    AdsToast::ShowLoading("Time to show ADs... please wait!", 3.5f);
    RunFrames(3);
    ASSERT_TRUE(toast->content);
    EXPECT_TRUE(toast->content->activeSelf());
    EXPECT_EQ(toast->message->text, "Time to show ADs... please wait!");
    EXPECT_TRUE(toast->loadingObject->activeSelf());
    Time::timeScale(0);  // the toast runs in real time
    RunFor(1.5);
    EXPECT_GT(toast->loadingImage->fillAmount, 0);
    EXPECT_NEAR(toast->canvasGroup->alpha, 1, 1e-5);
    RunFor(2.2);
    EXPECT_FALSE(toast->content->activeSelf());
    EXPECT_EQ(toast->loadingImage->fillAmount, 0);

    AdsToast::ShowNotice("Video not ready, please try again...!", 1.5f);
    RunFrames(3);
    EXPECT_TRUE(toast->content->activeSelf());
    // A notice uses the same content object but leaves the loading bar off.
    EXPECT_FALSE(toast->loadingObject->activeSelf());
    // Closes the toast well before its 1.5 seconds are up; the 0.2 seconds leave time for the
    // closing itself.
    AdsToast::HideLoading();
    RunFor(0.2);
    EXPECT_FALSE(toast->content->activeSelf());
}

TEST_F(Policy, ToastRequestedFromAWorkerThreadShowsOnTheGameThread) {
    std::thread worker(
        [] { AdsToast::ShowNotice("Please check your internet connection...!", 1.5f); });
    // Joining first means the request has certainly been made, so the inactive toast below shows
    // that ShowNotice() only queues it. The interface is touched later, when frames run on the
    // game thread.
    worker.join();
    EXPECT_FALSE(toast->content->activeSelf());
    RunFrames(3);
    EXPECT_TRUE(toast->content->activeSelf());
    EXPECT_EQ(toast->message->text, "Please check your internet connection...!");
}

// A request with no toast alive ends in a log line, so callers need not check for one first.
TEST_F(Policy, ToastWithoutInstanceWarns) {
    Destroy(toast);
    RunFrames(1);
    AdsToast::ShowNotice("x", 1);
    RunFrames(2);
    EXPECT_TRUE(log.Contains("AdsToast NULL"));
}

}  // namespace
}  // namespace wy::test
