/*
 * Supplies invented opponents with names and flags, and looks up the real player's country over
 * HTTP. Ensure() provides the resident object that holds the flag lists, while the names and the
 * last result list are static and shared by all callers. GetFakePlayerList shuffles names and
 * flags and pairs them by position. The lookup is a coroutine that makes two requests in sequence,
 * address first and country second, with each transfer on its own worker thread.
 */
#include "fakeplayers/FakePlayerDataManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/sdk/HttpGet.h"
#include "util/RandomOrder.h"
#include "util/StringExtend.h"

namespace wy {

namespace {

// A GET on a worker thread. Released early, it cancels the transfer and waits for the thread.
class Request {
  public:
    // One timeout serves as both the connect limit and the total limit. The URL and limits are
    // captured by value because the thread can outlast the constructor's arguments.
    Request(const std::string& url, long timeOutMs, size_t maxBody) {
        sdk::HttpLimits limits;
        limits.connectTimeoutMs = timeOutMs;
        limits.totalTimeoutMs = timeOutMs;
        limits.maxBodyBytes = maxBody;
        thread_ = std::thread([this, url, limits] {
            response_ = sdk::HttpGet(url, limits, &cancel_);
            // Set after response_ has been written. The atomic store publishes the response, so
            // whoever sees done() return true can read it without a lock.
            done_.store(true);
        });
    }
    ~Request() {
        cancel_.store(true);
        // The worker uses this object's members, so it has to end before they go. Destroying a
        // std::thread that is still joinable would also terminate the program.
        thread_.join();
    }
    // The worker holds a pointer to this object, so a copy could not take over its transfer.
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    bool done() const { return done_.load(); }
    // Read once done.
    const sdk::HttpResponse& response() const { return response_; }
    // Integer division keeps the status class: 204 / 100 is 2 and passes, 301 / 100 is 3 and
    // fails.
    bool ok() const { return response_.transportOk && response_.status / 100 == 2; }
    std::string error() const {
        if (!response_.transportOk) return response_.error;
        return "HTTP " + std::to_string(response_.status);
    }

  private:
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    sdk::HttpResponse response_;
    std::thread thread_;
};

// The echo service's answer as an address: digits, hex letters, dots and colons only, so it
// cannot change what the geolocation request asks for.
std::string AddressOf(const std::string& text) {
    const std::string address = StringExtend::Trim(text);
    // An empty result tells the caller that the answer was unusable, and the lookup ends there.
    if (address.empty() || address.size() > 45) return {};
    for (char c : address)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != ':') return {};
    return address;
}

}  // namespace

FakePlayerDataManager& FakePlayerDataManager::Ensure() {
    // An instance that is already being destroyed is passed over, and a new one is made in its
    // place.
    if (auto* live = instance.get(); live && !live->IsDestroying()) return *live;
    auto* obj = GameObject::Create(kTemplate);
    auto* manager = obj->AddComponent<FakePlayerDataManager>();
    if (auto tpl = Resources::LoadJson(kTemplate)) {
        try {
            // A value of the wrong type throws. Because flags is read first, it survives a bad
            // flagDefaults, and the manager is returned in either case.
            manager->flags = tpl->value("flags", std::vector<std::string>{});
            manager->flagDefaults = tpl->value("flagDefaults", std::vector<std::string>{});
        } catch (const std::exception& e) {
            Log::Error(std::string("[FakePlayer] ") + kTemplate + ".json: " + e.what());
        }
    } else {
        Log::Error(std::string("[FakePlayer] No ") + kTemplate + " template: no flags");
    }
    if (manager->flagDefaults.empty()) Log::Error("[FakePlayer] No fallback flags");
    DontDestroyOnLoad(obj);
    return *manager;
}

void FakePlayerDataManager::Awake() {
    instance.Replace(this);
}

const ClassState FakePlayerDataManager::classState([] {
    nameDatas.clear();
    tempUserFakes.clear();
});

const std::vector<std::shared_ptr<FakePlayerData>>& FakePlayerDataManager::NameList() {
    // The generated names at the end guarantee a filled list, so this test makes the build happen
    // once until the list is cleared.
    if (!nameDatas.empty()) return nameDatas;
    if (auto text = Resources::LoadText(kNameResource); text && !text->empty()) {
        try {
            nameDatas = nlohmann::json::parse(*text).get<NameDatas>().items;
        } catch (const std::exception& e) {
            Log::Error(std::string("[FakePlayer] ") + kNameResource + ".txt: " + e.what());
            nameDatas.clear();
        }
    }
    // These names are added even when the resource is missing or broken. The number grows with i:
    // 1001 adds 1001 * 1 to the random part, 1002 adds 1002 * 2 = 2004. They carry no country
    // code, so GetFakePlayerList gives them a flag by position.
    for (int i = 1001; i < 1001 + kGeneratedNames; ++i) {
        auto generated = std::make_shared<FakePlayerData>();
        generated->name = "Player " + std::to_string(i * (i - 1000) + Random::Range(10000, 99999));
        nameDatas.push_back(generated);
    }
    return nameDatas;
}

std::string FakePlayerDataManager::PictureName(const std::string& sprite) {
    const auto slash = sprite.find_last_of('/');
    // "Flags/de" gives "de"; a name without a slash comes back unchanged.
    return slash == std::string::npos ? sprite : sprite.substr(slash + 1);
}

std::string FakePlayerDataManager::GetFlagCountry(const std::string& code) {
    const auto& manager = Ensure();
    for (const auto& flag : manager.flags)
        if (PictureName(flag) == code) return flag;
    // Without fallback flags there is nothing to index, so the result is an empty sprite name.
    if (manager.flagDefaults.empty()) return {};
    return manager.flagDefaults[static_cast<size_t>(
        Random::Range(0, static_cast<int>(manager.flagDefaults.size())))];
}

std::vector<std::shared_ptr<FakePlayerBase>>& FakePlayerDataManager::GetFakePlayerList(int take) {
    tempUserFakes.clear();
    const auto names = OrderByRandomKey(NameList());
    const auto flags = OrderByRandomKey(Flags());
    for (int i = 0; i < take; ++i) {
        const auto at = static_cast<size_t>(i);
        // The size test comes first, so names[at] is not read past the end. A flag by position is
        // needed just for a name without a country code.
        if (at >= names.size() || (names[at]->countryCode.empty() && at >= flags.size())) {
            Log::Error("[FakePlayer] GetFakePlayerList: no name or flag for position " +
                       std::to_string(i));
            // Goes on instead of stopping: when the flags have run out, a later name with its own
            // country code can still be used.
            continue;
        }
        auto entry = std::make_shared<FakePlayerBase>();
        entry->name = names[at]->name;
        entry->countryCode = names[at]->countryCode;
        entry->avatar = entry->countryCode.empty() ? flags[at] : GetFlagCountry(entry->countryCode);
        tempUserFakes.push_back(entry);
    }
    return tempUserFakes;
}

Routine FakePlayerDataManager::DOGetPlayerLocation(std::function<void(FakePlayerData)> onDone,
                                                   int timeOut) {
    Ensure();
    FakePlayerData result;
    const std::string ipUrl = Settings::GetString("fakeplayers.ip_url", "");
    const std::string geoUrl = Settings::GetString("fakeplayers.geo_url", "");
    // Shared by all the exits below. It refers to `result`, so it hands over whatever has been
    // filled in by then.
    auto finish = [&] {
        if (onDone) onDone(result);
    };
    if (ipUrl.empty() || geoUrl.empty()) {
        Log::Info(
            "[FakePlayer] The country lookup is off (fakeplayers.ip_url and "
            "fakeplayers.geo_url are not set)");
        finish();
        co_return;
    }
    // Converts seconds to milliseconds with a floor of one second: 5 becomes 5000, while 0 or a
    // negative value becomes 1000.
    const long timeOutMs = std::max(1, timeOut) * 1000L;

    Log::Info("Start get ip: " + ipUrl);
    std::string address;
    {
        // The inner block releases the first request, and joins its thread, before the second one
        // starts. The address is declared outside so that it survives.
        Request request(ipUrl, timeOutMs, kAddressBytes);
        auto answered = [&request] { return request.done(); };
        co_await Until(answered);
        if (!request.ok()) {
            Log::Error("ipToGeoLocation: Error: " + request.error());
            finish();
            co_return;
        }
        address = AddressOf(request.response().body);
        if (address.empty()) {
            Log::Error("ipToGeoLocation: Error: the answer is not an address");
            finish();
            co_return;
        }
    }

    // Stored before the second request, so a failed country lookup still reports the address.
    result.ipAddress = address;
    const std::string url = geoUrl + "/json/" + address;
    Log::Info("Start get data: " + url);
    Request request(url, timeOutMs, kGeoBytes);
    auto answered = [&request] { return request.done(); };
    co_await Until(answered);
    if (!request.ok()) {
        Log::Error(": Error: " + request.error());
        finish();
        co_return;
    }
    const std::string& body = request.response().body;
    Log::Info("GeoData:" + body);
    try {
        const auto geo = nlohmann::json::parse(body).get<GeoData>();
        // What counts as an answer is a country name; without one, both country fields stay empty.
        if (geo.country.empty()) {
            Log::Error("Unsuccessful GeoData request: " + body);
        } else {
            Log::Info("User's Country: \"" + geo.country + "\"; CountryCode: \"" + geo.countryCode +
                      "\"");
            // Flag sprites have names such as "Flags/de" and GetFlagCountry compares exactly, so
            // "DE" has to become "de" to match.
            result.country = StringExtend::ToLower(geo.country);
            result.countryCode = StringExtend::ToLower(geo.countryCode);
        }
    } catch (const std::exception& e) {
        // A malformed answer is logged and falls through to finish(), so the callback still runs.
        Log::Error(std::string("GeoData: ") + e.what());
    }
    finish();
}

}  // namespace wy
