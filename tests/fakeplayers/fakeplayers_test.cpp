// Fake players: the name list and flags, the fake-player list, the country lookup against a
// local server, the ranking list and the name tag.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "fakeplayers/FakePlayerDataManager.h"
#include "fakeplayers/UIFakePlayer.h"
#include "platform/Rendering.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "testkit/Harness.h"
#include "testkit/http/LoopbackServer.h"

namespace wy {
namespace {

class FakePlayers : public test::Harness {
  protected:
    // The lookup reads its service locations from the settings, so they are cleared before and
    // after each test to keep one test's values out of the next.
    void SetUp() override {
        Harness::SetUp();
        Settings::Clear();
    }
    void TearDown() override {
        // WithoutNames points the resource root into this test's own data folder, so the default
        // root is restored before the base tear-down.
        Resources::ResetRoot();
        Settings::Clear();
        Harness::TearDown();
    }
    // Assets with the flags template but without the name resource.
    void WithoutNames() {
        // Only the flags template is copied into the new root, so loading it works while the name
        // resource can't be found.
        auto root = dataDir.path() / "assets";
        std::filesystem::create_directories(root);
        std::filesystem::copy_file(test::AssetsDir() / "FakePlayerDataManager.json",
                                   root / "FakePlayerDataManager.json");
        Resources::SetRoot(root);
    }
    static bool Generated(const std::string& name) {
        // The prefix is seven characters long, so the number starts at index 7. "Player 11001" is
        // accepted and "Player 11000" is not; a prefix with no number after it makes stoi throw,
        // which fails the test.
        if (!name.starts_with("Player ")) return false;
        const int n = std::stoi(name.substr(7));
        return n >= 11001 && n <= 119359;
    }
    static bool IsFlag(const std::string& sprite) {
        const auto& flags = FakePlayerDataManager::Flags();
        return std::find(flags.begin(), flags.end(), sprite) != flags.end();
    }
};

TEST_F(FakePlayers, WithoutANameResourceOnlyTheGeneratedNamesExist) {
    WithoutNames();
    auto& five = FakePlayerDataManager::GetFakePlayerList(5);
    ASSERT_EQ(five.size(), 5u);
    for (const auto& p : five) {
        EXPECT_TRUE(Generated(p->name)) << p->name;
        EXPECT_TRUE(IsFlag(p->avatar)) << p->avatar;  // no country: a shuffled flag
        EXPECT_EQ(p->order, -1);
        EXPECT_FALSE(p->isPlayer);
    }
    // A copy, because the next call refills the list that `five` refers to.
    const std::string firstName = five[0]->name;

    auto& all = FakePlayerDataManager::GetFakePlayerList(25);
    EXPECT_EQ(&all, &five);  // the same list, refilled
    // Only 19 names exist without the resource, so asking for 25 gives 19 entries and an error
    // line for each of the 6 positions left over.
    EXPECT_EQ(all.size(), 19u);
    size_t failures = 0;
    for (const auto& t : log.Texts())
        if (t.starts_with("[FakePlayer] GetFakePlayerList: no name or flag for position "))
            ++failures;
    EXPECT_EQ(failures, 6u);
    // A set drops duplicates, so a size of 19 shows that no name was given out twice.
    std::set<std::string> names;
    for (const auto& p : all) names.insert(p->name);
    EXPECT_EQ(names.size(), 19u);
    EXPECT_TRUE(names.contains(firstName));  // the list is built once per run
    EXPECT_TRUE(FakePlayerDataManager::GetFakePlayerList(0).empty());
}

TEST_F(FakePlayers, NamedPlayersWearTheirCountrysFlag) {
    const auto& names = FakePlayerDataManager::NameList();
    // At least 50 names must come from the resource on top of the generated ones.
    ASSERT_GE(names.size(), 50u + FakePlayerDataManager::kGeneratedNames);
    // Collects each code once, so the loop below checks each country's flag a single time.
    std::set<std::string> countries;
    for (const auto& n : names)
        if (!n->countryCode.empty()) countries.insert(n->countryCode);
    EXPECT_GE(countries.size(), 20u);
    for (const auto& code : countries)
        EXPECT_EQ(FakePlayerDataManager::GetFlagCountry(code), "Flags/" + code);
    for (const auto& p : FakePlayerDataManager::GetFakePlayerList(40)) {
        // Players without a country wear a shuffled flag, so there is no particular sprite to
        // expect for them.
        if (p->countryCode.empty()) continue;
        EXPECT_EQ(p->avatar, "Flags/" + p->countryCode) << p->name;
    }
}

TEST_F(FakePlayers, FlagsMatchTheirCodeExactly) {
    auto& manager = FakePlayerDataManager::Ensure();
    // Small known lists replace the loaded ones, so a match and a fallback can be told apart by
    // name.
    manager.flags = {"Flags/de", "Flags/fr"};
    manager.flagDefaults = {"Flags/un1", "Flags/un2"};
    EXPECT_EQ(FakePlayerDataManager::GetFlagCountry("fr"), "Flags/fr");
    std::set<std::string> fallbacks;
    // "FR" differs from "fr" only in case and still finds no flag, so each call picks one of the
    // defaults. The pick varies; forty calls are made so that both defaults turn up in the set.
    for (int i = 0; i < 40; ++i) fallbacks.insert(FakePlayerDataManager::GetFlagCountry("FR"));
    EXPECT_EQ(fallbacks, (std::set<std::string>{"Flags/un1", "Flags/un2"}));
    EXPECT_EQ(&FakePlayerDataManager::Ensure(), &manager);  // one resident instance
}

// --- The country lookup --------------------------------------------------------------------

// A loopback echo and geolocation service.
class LookupServer {
  public:
    // The handlers run on the server's threads while the test thread changes the answers, so both
    // sides take the mutex. The handlers are registered before Start, so no request can arrive
    // ahead of them.
    LookupServer() {
        server_.Get("/ip", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(address_, "text/plain");
        });
        server_.Get(
            R"(/geo/json/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
                // The answer is copied under the lock and sent after the lock is released. Holding
                // the lock through a slow answer would block Answer and Asked in the test for up
                // to five seconds.
                std::string mode, geo;
                {
                    std::lock_guard lock(mutex_);
                    // Records everything after the fixed part of the path, so a test sees exactly
                    // what the client put into its request.
                    asked_.push_back(req.matches[1]);
                    mode = mode_;
                    geo = geo_;
                }
                if (mode == "slow") server_.Hold(std::chrono::seconds(5));
                if (mode == "away")
                    res.set_redirect("ftp://127.0.0.1/secret");
                else
                    res.set_content(geo, "application/json");
            });
        EXPECT_TRUE(server_.Start());
    }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::vector<std::string> Asked() {
        // Returns a copy made under the lock, since a handler may be adding to the list at the
        // same time.
        std::lock_guard lock(mutex_);
        return asked_;
    }

    // What the services answer next; `mode` "slow" holds the answer, "away" redirects it.
    void Answer(std::string address, std::string geo, std::string mode = "") {
        // Body and mode change under one lock, so a geolocation request never sees the new body
        // with the old mode.
        std::lock_guard lock(mutex_);
        address_ = std::move(address);
        geo_ = std::move(geo);
        mode_ = std::move(mode);
    }

  private:
    // Guards the four fields below it, which the test and the server's threads share.
    std::mutex mutex_;
    std::string address_ = "203.0.113.7\n";
    std::string geo_;
    std::string mode_;
    std::vector<std::string> asked_;
    test::LoopbackServer server_;  // last: it stops before the answers above go
};

// Has no behaviour of its own; it gives Run a component to start the lookup routine on.
class RoutineHost : public Component {};

class Lookup : public FakePlayers {
  protected:
    // Runs the lookup to its end, stepping frames in real time (the requests are real).
    std::vector<FakePlayerData> Run(int timeOut = 2) {
        // Gathers every callback and not just the first, so callers can check that the lookup
        // ended exactly once.
        std::vector<FakePlayerData> results;
        auto* host = GameObject::Create("Host")->AddComponent<RoutineHost>();
        host->StartRoutine(FakePlayerDataManager::DOGetPlayerLocation(
            [&results](FakePlayerData d) { results.push_back(d); }, timeOut));
        // Keeps a lookup that never answers from hanging the test: after ten seconds the loop
        // gives up, and the caller's check for one result fails.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (results.empty() && std::chrono::steady_clock::now() < deadline) {
            RunFrames(1);
            // Frames alone could race ahead of the network; the short sleep gives the request real
            // time to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        RunFrames(30);  // nothing more arrives
        return results;
    }
    // Sets both locations together, because the lookup stays off while either is missing.
    void Use(const std::string& ip, const std::string& geo) {
        Settings::Set("fakeplayers.ip_url", ip);
        Settings::Set("fakeplayers.geo_url", geo);
    }
    LookupServer server;
};

TEST_F(Lookup, FindsTheCountryOfThePlayersAddress) {
    // The address comes with a line end, as a plain-text service may send it; the lookup must
    // strip it before putting the address into the next request.
    server.Answer("203.0.113.7\n",
                  R"({"status": "success", "country": "Germany", "countryCode": "DE",
                     "city": "Berlin", "lat": 52.5, "lon": 13.4, "query": "203.0.113.7"})");
    Use(server.Url("/ip"), server.Url("/geo"));
    const auto results = Run();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ipAddress, "203.0.113.7");
    // The result holds the country and its code in lower case, which matches the flag names, while
    // the log line below keeps the service's spelling.
    EXPECT_EQ(results[0].country, "germany");
    EXPECT_EQ(results[0].countryCode, "de");
    // Exactly one geolocation request was made, with the address free of its line end.
    EXPECT_EQ(server.Asked(), std::vector<std::string>{"203.0.113.7"});
    EXPECT_TRUE(log.Contains("Start get ip: " + server.Url("/ip")));
    EXPECT_TRUE(log.Contains("Start get data: " + server.Url("/geo") + "/json/203.0.113.7"));
    EXPECT_TRUE(log.Contains("User's Country: \"Germany\"; CountryCode: \"DE\""));
}

TEST_F(Lookup, EveryFailureEndsOnceWithAnEmptyCountry) {
    // One way for the lookup to fail. `timeOut` is in seconds, `errorLine` is a prefix, so the
    // varying end of a message needn't be spelled out, and `addressKept` says whether the first
    // step had succeeded by then.
    struct Case {
        const char* what;
        std::string ipUrl, address, geo, mode;
        int timeOut;
        std::string errorLine;  // the start of the error line
        bool addressKept;
    };
    // The first two cases fail before there is a usable address, so the result's address is empty.
    // The others fail in the geolocation step and keep it. In the slow case the server holds its
    // answer for 5 seconds against a time-out of 1, and the 20000 characters of the large body
    // exceed the limit of 16384 bytes.
    const Case cases[] = {
        {"address service down", "http://127.0.0.1:1/ip", "", "", "", 2,
         "ipToGeoLocation: Error: ", false},
        {"not an address", server.Url("/ip"), "1.2.3.4/../../admin?x=", "", "", 2,
         "ipToGeoLocation: Error: the answer is not an address", false},
        {"geolocation slow", server.Url("/ip"), "203.0.113.7", "{}", "slow", 1,
         ": Error: no answer within the time-out", true},
        {"garbage body", server.Url("/ip"), "203.0.113.7", "<html>busy</html>", "", 2,
         "GeoData: ", true},
        {"empty country", server.Url("/ip"), "203.0.113.7", R"({"status": "fail", "country": ""})",
         "", 2, "Unsuccessful GeoData request: {\"status\": \"fail\", \"country\": \"\"}", true},
        {"no country at all", server.Url("/ip"), "203.0.113.7", R"({"status": "fail"})", "", 2,
         "Unsuccessful GeoData request: ", true},
        {"too large", server.Url("/ip"), "203.0.113.7",
         R"({"country": ")" + std::string(20000, 'x') + "\"}", "", 2,
         ": Error: the body is larger than 16384 bytes", true},
        {"redirected away from http", server.Url("/ip"), "203.0.113.7", "", "away", 2,
         ": Error: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, an error line left by an earlier case could satisfy the search below.
        log.Clear();
        server.Answer(c.address, c.geo, c.mode);
        Use(c.ipUrl, server.Url("/geo"));
        const auto start = std::chrono::steady_clock::now();
        const auto results = Run(c.timeOut);
        // An ASSERT, because the next lines read the first result; a failure here also skips the
        // remaining cases.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].countryCode, "");
        EXPECT_EQ(results[0].country, "");
        EXPECT_EQ(results[0].ipAddress, c.addressKept ? c.address : "");
        bool found = false;
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Error && line.text.starts_with(c.errorLine)) found = true;
        EXPECT_TRUE(found) << c.errorLine;
        // The limit equals the time the slow server holds its answer, so a lookup that waited for
        // that answer instead of timing out would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(Lookup, IsOffUntilBothServicesAreSet) {
    // Only the address service is set. The lookup must still call back once with an empty result,
    // and it must not start even the first request.
    Use(server.Url("/ip"), "");
    const auto results = Run();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ipAddress, "");
    EXPECT_TRUE(log.Contains(
        "[FakePlayer] The country lookup is off (fakeplayers.ip_url and fakeplayers.geo_url "
        "are not set)"));
    EXPECT_FALSE(log.ContainsPart("Start get ip"));
}

// --- Displays ------------------------------------------------------------------------------

TEST_F(FakePlayers, RankingRowsFillInOneByOne) {
    auto* order = GameObject::Create("Ranking")->AddComponent<UIFakePlayerOrder>();
    // Ten rows for three players, so the test sees both how rows are filled and what becomes of
    // the spare ones.
    for (int i = 0; i < 10; ++i) {
        auto* row = GameObject::Create("Row", &order->transform());
        row->transform().localPosition({0, -50.0f * static_cast<float>(i), 0});
        row->AddComponent<CanvasGroup>();
        auto* content = row->AddComponent<UIFakePlayerContent>();
        content->startPosOffset = {300, 0, 0};
        content->rank = GameObject::Create("Rank", &row->transform())->AddComponent<Text>();
        content->displayName = GameObject::Create("Name", &row->transform())->AddComponent<Text>();
        order->rankList.emplace_back(content);
    }
    std::vector<std::shared_ptr<FakePlayerBase>> players;
    for (const char* name : {"ada", "bo", "cy"}) {
        players.push_back(std::make_shared<FakePlayerBase>());
        players.back()->name = name;
    }
    // The second player, "bo", stands for the user; the row at index 1 is therefore the one
    // expected to stay enlarged.
    players[1]->isPlayer = true;
    order->StartRoutine(order->DOFillData(players));
    RunFrames(1);
    // Every row is active at the start, so being active doesn't show that a row was filled. A row
    // counts once it also has a rank text.
    auto shown = [&] {
        int n = 0;
        for (auto& r : order->rankList) n += r->gameObject().activeSelf() && r->rank->text != "";
        return n;
    };
    EXPECT_EQ(shown(), 1);
    // Rows follow each other about a quarter of a second apart. The extra 0.01 second here keeps
    // the later waits of 0.25 just past each step.
    RunFor(0.26);
    EXPECT_EQ(shown(), 2);
    RunFor(0.25);
    EXPECT_EQ(shown(), 3);
    // The spare rows stay visible while the filled ones are still coming in.
    for (int i = 3; i < 10; ++i) EXPECT_TRUE(order->rankList[i]->gameObject().activeSelf());
    // After the third row's pause the other seven go together.
    RunFor(0.25);
    for (int i = 3; i < 10; ++i) EXPECT_FALSE(order->rankList[i]->gameObject().activeSelf()) << i;
    for (int i = 0; i < 3; ++i) {
        // Filling the list also writes the rank into the player, counted from 1: index 0 gets
        // order 1.
        EXPECT_EQ(players[i]->order, i + 1);
        EXPECT_EQ(order->rankList[i]->rank->text, std::to_string(i + 1));
    }
    EXPECT_EQ(order->rankList[0]->displayName->text, "ADA");
    // Gives the rows' movement, scaling and fading time to finish; the exact values below hold
    // only at rest.
    RunFor(1);
    auto& own = *order->rankList[1];
    // The row has come back from its start offset of 300 to the place it was laid out in.
    EXPECT_EQ(own.transform().localPosition(), own.originalPos);
    EXPECT_NEAR(own.transform().localScale().x, 1.1f, 1e-4);  // the player's row stays enlarged
    EXPECT_NEAR(order->rankList[0]->transform().localScale().x, 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(own.canvasGroup->alpha, 1);
    // The names of other players end slightly see-through, at an alpha of about 0.73, although the
    // row as a whole fades in fully.
    EXPECT_FLOAT_EQ(order->rankList[0]->displayName->color.a, 186.0f / 255.0f);
}

TEST_F(FakePlayers, NameTagFacesTheCameraAndShowsItsRank) {
    // The camera is created before the tag, which has to find it by itself: nothing below assigns
    // `worldCamera`.
    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->AddComponent<Camera>();
    cameraObject->transform().rotation(Quaternion::Euler(20, 135, 0));

    auto* tagObject = GameObject::Create("Tag");
    UIFakePlayer* tag = nullptr;
    {
        // The tag's parts are created and wired inside the scope, and its starting state is
        // checked only after the scope has closed.
        Engine::BuildScope scope;
        tag = tagObject->AddComponent<UIFakePlayer>();
        tag->canvas = tagObject->AddComponent<Canvas>();
        tag->rotationConstraint = tagObject->AddComponent<RotationConstraint>();
        tag->contentMulti = GameObject::Create("Multi", &tagObject->transform());
        tag->contentOrder = GameObject::Create("Order", &tagObject->transform());
        tag->rankGroup = GameObject::Create("RankGroup", &tag->contentMulti->transform());
        tag->rankLabel = tag->rankGroup->AddComponent<Text>();
        tag->rankLabelOrder = tag->contentOrder->AddComponent<Text>();
        tag->displayName = tagObject->AddComponent<Text>();
        // Switched off on purpose, so the later check shows that FillData turned it on.
        tag->contentMulti->SetActive(false);
    }
    EXPECT_FALSE(tagObject->activeSelf());  // hidden until shown
    EXPECT_EQ(tag->_rank, -2);
    EXPECT_EQ(tag->canvas->worldCamera.get(), cameraObject->GetComponent<Camera>());

    auto player = std::make_shared<FakePlayerBase>();
    player->name = "zed";
    player->order = 4;
    tag->FillData(player, true);
    EXPECT_EQ(tag->displayName->text, "ZED");
    EXPECT_TRUE(tag->contentMulti->activeSelf());
    // Rank 0 hides the rank group and leaves the player's order at 4. A rank of 2 shows the group
    // again and is written through to the player, whose object the tag shares.
    tag->rank(0);
    EXPECT_FALSE(tag->rankGroup->activeSelf());
    EXPECT_EQ(player->order, 4);  // unchanged
    tag->rank(2);
    EXPECT_TRUE(tag->rankGroup->activeSelf());
    EXPECT_EQ(player->order, 2);
    EXPECT_EQ(tag->rankLabel->text, "2");

    // The tag hid itself at the start, so it is made active before the frame that should turn it.
    tagObject->SetActive(true);
    // Reads both rotations anew on each call, so the same helper measures before and after the
    // frame.
    const auto angle = [&] {
        return Quaternion::Angle(tagObject->transform().rotation(),
                                 cameraObject->transform().rotation());
    };
    // The tag is still unrotated, and a turn of 20 and 135 degrees on two axes comes to about 136
    // degrees in all. One frame must bring that below half a degree.
    EXPECT_GT(angle(), 90);  // degrees
    RunFrames(1);
    EXPECT_LT(angle(), 0.5f);
}

}  // namespace
}  // namespace wy
