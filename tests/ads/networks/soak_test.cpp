// Ten thousand random requests against scripted networks that fill, fail, time out and answer
// late from a worker thread. Whatever happens, every ad ends with game time running and the
// volume restored, each request is answered at most once, and each ShowSuccess grants exactly
// one reward.

#include <chrono>
#include <condition_variable>
#include <map>
#include <random>
#include <thread>

#include "../AdsTestKit.h"
#include "ads/networks/AdsBase.h"
#include "ads/networks/MaxHelper.h"
#include "platform/Random.h"
#include "testkit/ads/ScriptedEntry.h"

namespace wy::test {
namespace {

using Clock = std::chrono::steady_clock;

// The networks' own thread: jobs run at their wall-clock due time, in due order.
class Worker {
  public:
    Worker() : thread_([this] { Loop(); }) {}
    ~Worker() { Stop(); }
    // A job counts as pending from here until its function has returned, so Pending() is 0 only
    // when nothing waits or runs.
    void After(std::chrono::microseconds delay, std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        jobs_.emplace(Clock::now() + delay, std::move(fn));
        ++pending_;
        cv_.notify_one();
    }
    int Pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }
    // Jobs still queued are dropped. A second call returns early, so TearDown can stop the worker
    // and the destructor does not join it again. It must not be called from a job, since a thread
    // cannot join itself.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            stop_ = true;
        }
        // Notify and join happen outside the lock, because Loop needs the mutex to see stop_ and
        // leave.
        cv_.notify_one();
        thread_.join();
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (jobs_.empty()) {
                // Every wake-up goes back to the top and looks again, which covers spurious
                // wake-ups, a stop and a new job that is due earlier than the one waited for.
                cv_.wait(lock);
                continue;
            }
            auto it = jobs_.begin();
            if (it->first > Clock::now()) {
                cv_.wait_until(lock, it->first);
                continue;
            }
            auto fn = std::move(it->second);
            jobs_.erase(it);
            // The job runs unlocked, so the game thread can queue more work meanwhile. A job that
            // sleeps still delays the ones behind it.
            lock.unlock();
            fn();
            lock.lock();
            --pending_;
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    // Sorted by due time; jobs with the same due time are all kept, in the order they were added.
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    int pending_ = 0;
    bool stop_ = false;
    // Declared last so that the mutex, queue and flags exist before Loop starts to use them.
    std::thread thread_;
};

// Every kind answers in the end. Fill and Fail take 0.1 to 3 ms, while TimeOut and LateFill take 8
// to 30 ms and differ only in whether that slow answer brings an ad.
enum class Load { Fill, Fail, TimeOut, LateFill };
// Complete sends success and then close, Skipped sends close alone, and ShowFails sends only the
// failure, with no close after it.
enum class Script { Complete, Skipped, ShowFails };

template <int N>
class SoakAdapter : public AdsBase<SoakAdapter<N>> {
    using Base = AdsBase<SoakAdapter<N>>;

  public:
    static inline LiveInstance<SoakAdapter> instance;
    // Must be set before the first load, since Request uses it unchecked.
    static inline Worker* worker = nullptr;
    static inline int staleLoads = 0;
    static inline int timeOuts = 0;
    // True while an ad is in hand; Show clears it when it takes the ad.
    bool interLoaded = false, rewardLoaded = false;
    bool loadingInter = false, loadingReward = false;
    // The number of the current load. It rises with each new load and on a timeout, so an answer
    // that carries an older number is known to be stale.
    uint64_t interGen = 0, rewardGen = 0;

    void Awake() override {
        instance.Replace(this);
        Base::mediation = N == 0 ? AdMediation::IRON : AdMediation::ADMOB;
        Base::TAG = Name(Base::mediation) + " ";
        Base::Awake();
    }
    static bool InterIsReady() {
        // The next ad may load while one is up, but it does not count as ready until the first is
        // gone.
        return instance && instance->interLoaded && !Base::InterShowing();
    }
    static bool RewardIsReady() {
        return instance && instance->rewardLoaded && !Base::RewardShowing();
    }

    void RewardInit() override {
        Base::IsInitReward = true;
        RewardLoad();
    }
    void InterInit() override {
        Base::IsInitInter = true;
        InterLoad();
    }
    void RewardLoad() override {
        Base::StatusReward(AdEvent::LoadRequest);
        loadingReward = true;
        // Taking a new number also voids an answer still on its way: once load 5 starts, the
        // answer to load 4 is dropped.
        Request(true, ++rewardGen);
    }
    void InterLoad() override {
        Base::StatusInter(AdEvent::LoadRequest);
        loadingInter = true;
        Request(false, ++interGen);
    }
    void RewardOnReady(const std::any& = {}) override {
        rewardLoaded = true;
        Base::StatusReward(AdEvent::LoadAvaiable);
        // A filled load ends the row of failures, so the next one starts again from the shortest
        // wait.
        Base::rewardReloadCount = 0;
    }
    void InterOnReady(const std::any& = {}) override {
        interLoaded = true;
        Base::StatusInter(AdEvent::LoadAvaiable);
        Base::interReloadCount = 0;
    }

    // The arguments are taken by value because the routine outlives the call; references could
    // dangle after the first co_await.
    Routine Show(AdCallback cb, std::string placement, std::string item, bool reward) {
        if (reward) {
            Base::rewardPlacementName = placement;
            Base::rewardItemName = item;
            if (RewardIsReady()) {
                // Cleared before the co_await, so a request that comes while this one is suspended
                // cannot take the same ad.
                rewardLoaded = false;
                co_await Base::RewardShow(std::move(cb));
                Play(true);
                co_return;
            }
            Base::StatusReward(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                                         : AdEvent::ShowNoInternet);
            // Without an ad the refusal is the only answer; no Show comes before it.
            if (cb) cb(Base::StatusReward(), AdType::Reward);
            // A request from the player restores the reloads, so later failures get their full row
            // of retries again.
            Base::rewardReloadCount = 0;
            // A second load would make the one in flight stale, so a new one starts only when none
            // is running.
            if (!loadingReward) RewardLoad();
        } else {
            Base::interPlacemenetName = placement;
            Base::interItemName = item;
            if (InterIsReady()) {
                interLoaded = false;
                co_await Base::InterShow(std::move(cb));
                Play(false);
                co_return;
            }
            Base::StatusInter(AdsManager::IsConnected() ? AdEvent::ShowNotAvailable
                                                        : AdEvent::ShowNoInternet);
            if (cb) cb(Base::StatusInter(), AdType::Inter);
            if (!loadingInter) InterLoad();
        }
        co_await NextFrame();
    }

    static const ClassState classState;

  private:
    static std::chrono::microseconds Us(int lo, int hi) {
        return std::chrono::microseconds(Random::Range(lo, hi));
    }
    // Outcomes are drawn here, on the game thread; only the delivery crosses threads.
    void Request(bool reward, uint64_t gen) {
        // The cast needs draws from 0 to 3, one for each Load.
        auto kind = static_cast<Load>(Random::Range(0, 4));
        bool fill = kind == Load::Fill || kind == Load::LateFill;
        auto delay = kind == Load::Fill || kind == Load::Fail ? Us(100, 3000) : Us(8000, 30000);
        worker->After(delay, [self = Ref<SoakAdapter>(this), reward, gen, fill] {
            // The worker only posts; Loaded and the flags it changes stay on the game thread.
            Base::Post(self, [reward, gen, fill](SoakAdapter& a) { a.Loaded(reward, gen, fill); });
        });
        this->StartRoutine(LoadTimer(reward, gen));
    }
    // The adapter gives a load 40 frames; an answer after that is late and dropped.
    Routine LoadTimer(bool reward, uint64_t gen) {
        for (int i = 0; i < 40; ++i) co_await NextFrame();
        uint64_t& current = reward ? rewardGen : interGen;
        bool& loading = reward ? loadingReward : loadingInter;
        // Either a newer load has taken over or this one was already answered; the timer then has
        // nothing to do.
        if (gen != current || !loading) co_return;
        // Voids the late answer: if load 7 times out the number becomes 8, and the answer that
        // still carries 7 is counted as stale.
        ++current;
        loading = false;
        ++timeOuts;
        if (reward) {
            Base::StatusReward(AdEvent::LoadTimeOut);
            Base::RewardOnLoadFailed();
        } else {
            Base::StatusInter(AdEvent::LoadTimeOut);
            Base::InterOnLoadFailed();
        }
    }
    void Loaded(bool reward, uint64_t gen, bool fill) {
        if (gen != (reward ? rewardGen : interGen)) {
            ++staleLoads;  // a newer load superseded this one
            return;
        }
        (reward ? loadingReward : loadingInter) = false;
        if (reward)
            fill ? RewardOnReady() : Base::RewardOnLoadFailed();
        else
            fill ? InterOnReady() : Base::InterOnLoadFailed();
    }
    // The ad on screen: its events arrive on the worker, in order, over a few milliseconds.
    void Play(bool reward) {
        auto script = static_cast<Script>(Random::Range(0, 3));
        Ref<SoakAdapter> self(this);
        // Wraps an event method in a function that the worker can call but that runs the method on
        // the game thread.
        auto post = [self](void (SoakAdapter::*event)(const std::any&)) {
            return [self, event] {
                Base::Post(self, [event](SoakAdapter& a) { (a.*event)(std::any{}); });
            };
        };
        auto close = reward ? &SoakAdapter::RewardOnClose : &SoakAdapter::InterOnClose;
        auto success =
            reward ? &SoakAdapter::RewardOnShowSuscess : &SoakAdapter::InterOnShowSuscess;
        auto failed = reward ? &SoakAdapter::RewardOnShowFailed : &SoakAdapter::InterOnShowFailed;
        std::vector<void (SoakAdapter::*)(const std::any&)> events;
        if (script == Script::Complete) events = {success, close};
        if (script == Script::Skipped) events = {close};
        if (script == Script::ShowFails) events = {failed};
        auto first = Us(500, 5000);
        auto gap = Us(200, 3000);
        // One job delivers the whole script, which keeps success ahead of close. Its sleep holds
        // up the worker, so load answers due meanwhile arrive later still.
        worker->After(first, [this_worker = worker, events, post, gap] {
            for (size_t i = 0; i < events.size(); ++i) {
                post(events[i])();
                if (i + 1 < events.size()) std::this_thread::sleep_for(gap);
            }
            (void)this_worker;
        });
    }
};

template <int N>
const ClassState SoakAdapter<N>::classState([] {
    // These are class-wide values that outlive a test, so each adapter type resets its own.
    Base::ResetBaseState();
    staleLoads = 0;
    timeOuts = 0;
});
// Instantiated whole, so that their class state is registered.
template class SoakAdapter<0>;
template class SoakAdapter<1>;

// What one request got back. trace lists its events for the failure message, and the counters are
// what the final checks add up.
struct Tally {
    std::string trace;
    int shows = 0;
    int terminals = 0;
    int rewards = 0;
    int interSuccesses = 0;
};

class Soak : public AdsHarness {
  protected:
    void SetUp() override {
        AdsHarness::SetUp();
        // Both adapter types share the one worker, set before any component is created.
        SoakAdapter<0>::worker = SoakAdapter<1>::worker = &worker;
        GameObject::Create("Iron")->AddComponent<SoakAdapter<0>>();
        GameObject::Create("Admob")->AddComponent<SoakAdapter<1>>();
        GameObject::Create("Max")->AddComponent<MaxHelper>();
        AdsManager::RegisterNetwork(AdMediation::IRON, &iron);
        AdsManager::RegisterNetwork(AdMediation::ADMOB, &admob);
        // MAX answers ShowFailed, so a request that gets as far as this last network still ends.
        settings->adsNetWork = {AdMediation::IRON, AdMediation::ADMOB, AdMediation::MAX};
        auto cfg = AdsManager::GameConfig();
        cfg->adShowFromLevel(0);
        cfg->timePlayToShowAd(2);
        cfg->adUseBackup = true;
        manager->isDebug = false;
        // The seed fixes the random sequence but not the timing, since the worker runs on
        // wall-clock time. The final checks are therefore rules and lower limits, not exact
        // totals.
        Random::Seed(20261222);
    }
    void TearDown() override {
        // Joined before the harness is taken down, so no job can post to an adapter during that.
        worker.Stop();
        AdsHarness::TearDown();
    }
    bool Quiet() {
        // An empty queue is not enough: a close may be posted but not yet run, and until it runs
        // its ad still counts as showing.
        return worker.Pending() == 0 && !SoakAdapter<0>::InterShowing() &&
               !SoakAdapter<0>::RewardShowing() && !SoakAdapter<1>::InterShowing() &&
               !SoakAdapter<1>::RewardShowing();
    }
    void Drain() {
        // The cap ends the wait even if an ad hangs: 200000 rounds of 200 microseconds are at
        // least 40 seconds.
        for (int i = 0; i < 200000 && !Quiet(); ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Load answers that are posted but not yet run do not show in Quiet, so a few more frames
        // let them through.
        RunFrames(3);
    }

    Worker worker;
    ScriptedEntry<SoakAdapter<0>> iron;
    ScriptedEntry<SoakAdapter<1>> admob;
};

TEST_F(Soak, TenThousandRandomRequestsEndCleanly) {
    int closesWithTimeStopped = 0, closes = 0;
    auto stateChanged = AdsManager::OnStateChanged.Add(
        [&](AdType t, AdEvent e, const std::string&, const std::string&) {
            if (e != AdEvent::Close || (t != AdType::Inter && t != AdType::Reward)) return;
            ++closes;
            // Game time must already run again when Close is reported, not just some time
            // afterwards.
            if (Time::timeScale() != 1) ++closesWithTimeStopped;
        });

    // Shared with the callbacks, which may be called many frames after the loop has moved on.
    std::vector<std::shared_ptr<Tally>> tallies;
    const char* placements[] = {"ShowInterComplete", "ShowInterMain", "ShowInterStart",
                                "RewardCoins",       "RewardHealth",  ""};
    int requests = 0;
    while (requests < 10000) {
        if (Random::Chance(0.5f)) {
            auto tally = std::make_shared<Tally>();
            tallies.push_back(tally);
            AdCallback cb = [tally](AdEvent e, AdType t) {
                tally->trace += Name(e) + "/" + Name(t) + " ";
                // The show sequence opens with Show; every later call is the answer (an ad
                // closed without its reward answers with the status it had, Show).
                if (e == AdEvent::Show && tally->shows == 0 && tally->terminals == 0) {
                    ++tally->shows;
                    return;
                }
                ++tally->terminals;
                // The type is taken from the answer, because one callback serves both kinds of
                // request.
                if (e == AdEvent::ShowSuccess && t == AdType::Reward) ++tally->rewards;
                if (e == AdEvent::ShowSuccess && t == AdType::Inter) ++tally->interSuccesses;
            };
            const char* placement = placements[Random::Range(0, 6)];
            if (Random::Chance(0.5f))
                AdsManager::ShowInterstitial(cb, placement, "default", Random::Chance(0.5f));
            else
                AdsManager::ShowVideoReward(cb, placement, "default");
            ++requests;
        }
        if (Random::Chance(0.01f)) AdsManager::TestForceBackup = !AdsManager::TestForceBackup;
        if (Random::Chance(0.01f)) {
            auto cfg = AdsManager::GameConfig();
            cfg->forceInterToReward = Random::Chance(0.5f);
            cfg->forceRewardToInter = Random::Chance(0.5f);
        }
        // The connection flips at random moments, so requests, loads and open ads all meet the
        // change.
        if (Random::Chance(0.005f)) internet = internet == "Wifi" ? "None" : "Wifi";
        if (Random::Chance(0.01f))
            settings->adsNetWork =
                Random::Chance(0.5f)
                    ? std::vector<AdMediation>{AdMediation::IRON, AdMediation::ADMOB,
                                               AdMediation::MAX}
                    : std::vector<AdMediation>{AdMediation::MAX, AdMediation::ADMOB};
        RunFrames(1);
        // Gives the worker real time to run. Over 40 frames this adds up to at least 2 ms, so
        // quick answers can arrive within the limit while many slow ones miss it.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Back online, so that the remaining reloads can fill.
    internet = "Wifi";
    Drain();
    // Longer than the 15 seconds of the last reload wait. The loads this sets off need the second
    // Drain.
    RunFor(20);  // delayed reloads
    Drain();
    RunFor(1.5);  // the last volume fade

    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(AdsManager::MasterVolume(), 1);
    EXPECT_GT(closes, 100);
    EXPECT_EQ(closesWithTimeStopped, 0);

    int rewards = 0, interSuccesses = 0, shown = 0;
    for (auto& t : tallies) {
        // No answer at all is allowed too, but only for a request whose ad never went up.
        ASSERT_LE(t->terminals, 1) << t->trace;
        ASSERT_LE(t->shows, 1) << t->trace;
        if (t->shows == 1) {
            ++shown;
            EXPECT_EQ(t->terminals, 1);  // an ad that went up always gets its answer
        }
        rewards += t->rewards;
        interSuccesses += t->interSuccesses;
    }
    RecordProperty("ads_shown", shown);
    RecordProperty("stale_loads", SoakAdapter<0>::staleLoads + SoakAdapter<1>::staleLoads);
    // Shows that the slow paths really ran; without timeouts and stale answers the rest would
    // prove much less.
    EXPECT_GT(SoakAdapter<0>::timeOuts + SoakAdapter<1>::timeOuts, 10);
    EXPECT_GT(SoakAdapter<0>::staleLoads + SoakAdapter<1>::staleLoads, 10);
    EXPECT_GT(shown, 100);
    EXPECT_GT(rewards, 20);
    // Three separate counts must agree: the successes callers heard, the manager's total and the
    // player's own record below.
    EXPECT_EQ(rewards, AdsManager::TotalRewardSuccess);
    EXPECT_EQ(interSuccesses, AdsManager::TotalInterSuccess);
    EXPECT_EQ(AdsManager::UserData()->adRewarded(), rewards);
}

}  // namespace
}  // namespace wy::test
