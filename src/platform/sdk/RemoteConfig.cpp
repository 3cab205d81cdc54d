/*
 * Keeps string settings in three layers: defaults set by the program, a fetched set waiting to be
 * used, and an active set that wins on lookup. A fetch reads a JSON object from a file or over
 * HTTP, passes through the scheduler to one finishing function and lands in the fetched set;
 * values come into force only once Activate copies them over. All state sits in a mutex-guarded
 * core shared with the scheduled callbacks, which hold it weakly. The fetched and active sets and
 * the throttle times go to a cache file, so they survive a restart, while defaults must be set
 * again each run.
 */
#include "platform/sdk/RemoteConfig.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <set>

#include "platform/FileIO.h"
#include "platform/Log.h"
#include "platform/sdk/HttpGet.h"

namespace wy::sdk::firebase {

namespace {

constexpr const char* kTag = "[sdk.remote_config] ";
// 4 shifted left by 20 bits is 4,194,304 bytes; Load treats a larger cache file as unreadable.
constexpr size_t kMaxCacheBytes = 4u << 20;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsHttp(const std::string& source) {
    const std::string l = Lower(source.substr(0, 8));
    return l.starts_with("http://") || l.starts_with("https://");
}

bool HasOtherScheme(const std::string& source) {
    const auto p = source.find("://");
    if (p == std::string::npos || p == 0) return false;
    return std::all_of(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(p),
                       [](unsigned char c) { return std::isalpha(c) || c == '+' || c == '.'; });
}

// Defaults are stored as text like remote values, so one set of ConfigValue conversions serves
// both. A flag becomes "true" or "false", which BooleanValue reads back; bytes are copied
// unchanged into the string.
std::string ToText(const DefaultValue& v) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const std::vector<uint8_t>& b) const {
            return std::string(b.begin(), b.end());
        }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace

const char* Name(ValueSource source) {
    switch (source) {
        case ValueSource::Static:
            return "Static";
        case ValueSource::Default:
            return "Default";
        case ValueSource::Remote:
            return "Remote";
    }
    // Reached only by a number outside the enum, since each named value returns above.
    return "Static";
}

const char* Name(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::NoFetchYet:
            return "NoFetchYet";
        case LastFetchStatus::Success:
            return "Success";
        case LastFetchStatus::Failure:
            return "Failure";
        case LastFetchStatus::Pending:
            return "Pending";
    }
    return "NoFetchYet";
}

const char* Name(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Unknown:
            return "Unknown";
        case FetchFailureReason::Error:
            return "Error";
        case FetchFailureReason::Throttled:
            return "Throttled";
    }
    return "Unknown";
}

// ---- values

int64_t ConfigValue::LongValue() const {
    int64_t v = 0;
    const char* b = data_.data();
    const char* e = b + data_.size();
    auto [p, ec] = std::from_chars(b, e, v);
    if (data_.empty() || ec != std::errc() || p != e)
        throw ConfigValueError(fmt::format("\"{}\" is not an integer", data_));
    return v;
}

double ConfigValue::DoubleValue() const {
    double v = 0;
    const char* b = data_.data();
    const char* e = b + data_.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars accepts "inf" and "nan" as numbers, so the finite test is what turns them away.
    // "1e3" passes and gives 1000.
    if (data_.empty() || ec != std::errc() || p != e || !std::isfinite(v))
        throw ConfigValueError(fmt::format("\"{}\" is not a number", data_));
    return v;
}

// Case does not matter: "YES" is lowered to "yes" and gives true. Text in neither set, such as
// "2", throws instead of counting as true.
bool ConfigValue::BooleanValue() const {
    static const std::set<std::string> kTrue{"1", "true", "t", "yes", "y", "on"};
    static const std::set<std::string> kFalse{"0", "false", "f", "no", "n", "off", ""};
    const std::string l = Lower(data_);
    if (kTrue.contains(l)) return true;
    if (kFalse.contains(l)) return false;
    throw ConfigValueError(fmt::format("\"{}\" is not a flag", data_));
}

std::vector<uint8_t> ConfigValue::ByteArrayValue() const {
    return std::vector<uint8_t>(data_.begin(), data_.end());
}

// Turns a flat JSON object into text values. The output map is cleared only once the body is known
// to be an object, so a false return leaves it untouched and sets the error text.
bool ParseTemplate(const std::string& body, std::map<std::string, std::string>& values,
                   std::string& error) {
    // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
    // next.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        error = "the body is not JSON";
        return false;
    }
    if (!json.is_object()) {
        error = "the body is not a JSON object";
        return false;
    }
    values.clear();
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_boolean()) {
            values[key] = value.get<bool>() ? "true" : "false";
        } else if (value.is_number()) {
            // Numbers keep their JSON spelling as text, so 3 becomes "3" and can be read by
            // LongValue.
            values[key] = value.dump();
        } else {
            // Null, arrays and nested objects are dropped one by one without failing the parse:
            // {"a":1,"b":[2]} succeeds with only a = "1".
            Log::Warningf("{}the value of \"{}\" is not text; ignored", kTag, key);
        }
    }
    return true;
}

// ---- state

struct RemoteConfig::Core {
    mutable std::mutex mutex;
    RemoteSimConfig config;
    ConfigSettings settings;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> fetched;
    bool hasFetched = false;
    int64_t fetchTimeMs = 0;
    // The set in force. activeFetchTimeMs records which fetch it came from, and a difference from
    // fetchTimeMs tells Activate that newer values are waiting.
    std::map<std::string, std::string> active;
    int64_t activeFetchTimeMs = 0;
    // When the source last gave an answer, good or bad. The regular throttle interval counts from
    // here, while throttledUntilMs holds an absolute end time set by a throttled answer.
    int64_t lastContactMs = 0;
    int64_t throttledUntilMs = 0;
    ConfigInfo info;
    bool fetching = false;
    // Tasks of the callers waiting for the running fetch, the one that started it included. Finish
    // settles them together.
    std::vector<Task<Unit>> waiters;
    std::atomic<bool> cancel{false};

    int64_t NowMs() const {
        if (config.wallClockMs) return config.wallClockMs();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // An empty data directory gives an empty path, which Load and Save take as having no cache.
    std::filesystem::path CacheFile() const {
        return config.dataDir.empty() ? std::filesystem::path{}
                                      : config.dataDir / RemoteConfig::kCacheFile;
    }
    void Load();
    void Save() const;
};

// Restores the cache all or nothing: everything is read into locals and moved into the core only
// if each part has the right type. A missing file is silent, a damaged one logs a warning and
// leaves the core as it was.
void RemoteConfig::Core::Load() {
    const auto file = CacheFile();
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(ReadFileText(file, kMaxCacheBytes), nullptr, false);
    } catch (const std::exception&) {
        // not a regular file, too large, unreadable: like any unreadable cache
    }
    // One value that is not a string rejects the whole map, as Save writes nothing but strings
    // here.
    auto readMap = [](const nlohmann::json& o, std::map<std::string, std::string>& out) {
        if (!o.is_object()) return false;
        for (const auto& [k, v] : o.items()) {
            if (!v.is_string()) return false;
            out[k] = v.get<std::string>();
        }
        return true;
    };
    auto readInt = [](const nlohmann::json& o, const char* key, int64_t& out) {
        // A missing key is accepted and leaves the caller's 0, so a cache lacking one of the times
        // still loads.
        if (!o.contains(key)) return true;
        if (!o[key].is_number_integer()) return false;
        out = o[key].get<int64_t>();
        return true;
    };
    std::map<std::string, std::string> f, a;
    int64_t ft = 0, at = 0, lc = 0, tu = 0;
    // A failed read leaves j null and a failed parse leaves it discarded; neither is an object, so
    // both end in the warning. The object test must come first, because value() throws on other
    // types.
    const bool ok = j.is_object() && readMap(j.value("fetched", nlohmann::json::object()), f) &&
                    readMap(j.value("active", nlohmann::json::object()), a) &&
                    readInt(j, "fetch_time_ms", ft) && readInt(j, "active_fetch_time_ms", at) &&
                    readInt(j, "last_contact_ms", lc) && readInt(j, "throttled_until_ms", tu);
    if (!ok) {
        Log::Warningf("{}the cached values are unreadable; starting without them", kTag);
        return;
    }
    fetched = std::move(f);
    // Not stored on its own: a fetch time of 0 means there has been no successful fetch.
    hasFetched = ft > 0;
    fetchTimeMs = ft;
    active = std::move(a);
    activeFetchTimeMs = at;
    lastContactMs = lc;
    throttledUntilMs = tu;
    if (hasFetched) info.fetchTimeMs = ft;
}

// Writes both value sets and the times as they stand. Failure is only logged, so the values in
// memory stay usable. The caller holds the mutex during the write, which keeps the sets and their
// times consistent.
void RemoteConfig::Core::Save() const {
    const auto file = CacheFile();
    if (file.empty()) return;
    nlohmann::json j{{"fetched", fetched},
                     {"fetch_time_ms", fetchTimeMs},
                     {"active", active},
                     {"active_fetch_time_ms", activeFetchTimeMs},
                     {"last_contact_ms", lastContactMs},
                     {"throttled_until_ms", throttledUntilMs}};
    std::error_code ec;
    // The error code is ignored here because a missing directory makes the write below fail, and
    // that is logged.
    std::filesystem::create_directories(config.dataDir, ec);
    try {
        // Flushed and checked before it replaces the old cache, so a full disk keeps the old.
        WriteFileAtomically(file, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const std::exception& e) {
        Log::Warningf("{}the cache could not be written: {}", kTag, e.what());
    }
}

// What one fetch attempt produced, passed from the file or HTTP side to Finish. It starts as an
// error with a general code, so each path sets only what differs. The contacted flag decides
// whether the attempt starts the throttle interval.
struct RemoteConfig::Outcome {
    enum class Kind { Success, Throttled, Error } kind = Kind::Error;
    std::map<std::string, std::string> values;
    std::string error;
    std::string errorCode = "FetchFailed";
    bool contacted = false;
    std::optional<long> retryAfterS;
};

namespace {

void Finish(const std::shared_ptr<RemoteConfig::Core>& core, RemoteConfig::Outcome outcome,
            const std::string& where);

}  // namespace

// ---- client

RemoteConfig::RemoteConfig(SdkScheduler& scheduler, RemoteSimConfig config)
    : scheduler_(scheduler), core_(std::make_shared<Core>()) {
    core_->config = std::move(config);
    // Seconds become milliseconds, with negatives raised to 0 before the unsigned cast: 2.5 gives
    // 2500. SetConfigSettings may replace this later.
    core_->settings.fetchTimeoutMs =
        static_cast<uint64_t>(std::max(0.0, core_->config.fetchTimeoutS) * 1000.0);
    core_->Load();
}

RemoteConfig::~RemoteConfig() {
    // Must be set before joining, so that a download in progress is told to stop. The join is
    // needed because the threads use the scheduler through a reference.
    core_->cancel = true;
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void RemoteConfig::SetConfigSettings(const ConfigSettings& settings) {
    std::lock_guard lock(core_->mutex);
    core_->settings = settings;
}

void RemoteConfig::SetInternet(Internet internet) {
    std::lock_guard lock(core_->mutex);
    core_->config.internet = internet;
}

Task<Unit> RemoteConfig::SetDefaults(
    const std::vector<std::pair<std::string, DefaultValue>>& defaults) {
    auto task = Task<Unit>::Pending(scheduler_);
    std::map<std::string, std::string> values;
    // Converted on the calling thread. When a key occurs twice the later entry wins.
    for (const auto& [k, v] : defaults) values[k] = ToText(v);
    std::weak_ptr<Core> weak = core_;
    scheduler_.PostAfter(0, [weak, task, values = std::move(values)] {
        if (auto core = weak.lock()) {
            std::lock_guard lock(core->mutex);
            // Replaces the whole map, so defaults from an earlier call that are not repeated
            // disappear.
            core->defaults = values;
        }
        task.Complete(Unit{});
    });
    return task;
}

// Tries the cheap answers first: join a running fetch, accept fresh values, refuse while
// throttled, reject an unusable source. Only then does it start work.
Task<Unit> RemoteConfig::Fetch(double cacheExpirationS) {
    auto task = Task<Unit>::Pending(scheduler_);
    std::unique_lock lock(core_->mutex);
    if (core_->fetching) {
        core_->waiters.push_back(task);
        return task;
    }
    const int64_t now = core_->NowMs();
    const auto cacheMs = static_cast<int64_t>(std::max(0.0, cacheExpirationS) * 1000.0);
    // Values fetched 30 s ago with an expiration of 60 s give 30000 < 60000, so the task completes
    // without contacting the source. An expiration of 0 skips this and asks for new values.
    if (core_->hasFetched && cacheMs > 0 && now - core_->fetchTimeMs < cacheMs) {
        core_->info.lastFetchStatus = LastFetchStatus::Success;
        core_->info.fetchTimeMs = core_->fetchTimeMs;
        lock.unlock();
        scheduler_.PostAfter(0, [task] { task.Complete(Unit{}); });
        return task;
    }
    int64_t throttleEnd = core_->throttledUntilMs;
    if (core_->lastContactMs > 0)
        throttleEnd = std::max<int64_t>(
            throttleEnd,
            core_->lastContactMs + static_cast<int64_t>(core_->config.throttleIntervalS * 1000.0));
    if (now < throttleEnd) {
        core_->info.lastFetchStatus = LastFetchStatus::Failure;
        core_->info.lastFetchFailureReason = FetchFailureReason::Throttled;
        core_->info.throttledEndTimeMs = throttleEnd;
        lock.unlock();
        Log::Warningf("{}fetch throttled for {:.1f} s more", kTag,
                      static_cast<double>(throttleEnd - now) / 1000.0);
        // A throttled fetch completes normally instead of faulting; callers learn of it from
        // Info().
        scheduler_.PostAfter(0, [task] { task.Complete(Unit{}); });
        return task;
    }
    const RemoteSimConfig c = core_->config;
    if (c.internet == Internet::None || c.source.empty() ||
        (!IsHttp(c.source) && HasOtherScheme(c.source))) {
        // Neither the contact time nor the fetching flag is touched here, so a new attempt may
        // follow at once.
        core_->info.lastFetchStatus = LastFetchStatus::Failure;
        core_->info.lastFetchFailureReason = FetchFailureReason::Error;
        lock.unlock();
        const ServiceError error =
            c.internet == Internet::None ? ServiceError{2, "NetworkError", "no internet connection"}
            : c.source.empty()
                ? ServiceError{3, "NoSource", "no remote configuration source is set"}
                : ServiceError{4, "UnsupportedSource", "only http and https addresses are fetched"};
        Log::Warningf("{}fetch failed: {}; the values in force stay", kTag, error.message);
        scheduler_.PostAfter(std::max(0.0, c.fileLatencyS), [task, error] { task.Fault({error}); });
        return task;
    }
    // Set under the same lock as the checks above, so a second caller joins the waiters and no two
    // fetches overlap. The lock is then released because the start functions take the mutex
    // themselves.
    core_->fetching = true;
    core_->info.lastFetchStatus = LastFetchStatus::Pending;
    core_->waiters.push_back(task);
    lock.unlock();
    if (IsHttp(c.source)) {
        StartHttpFetch(task, now);
    } else {
        StartFileFetch(task, now);
    }
    return task;
}

// The file is read on the calling thread; only the delivery of the result is delayed by the file
// latency. The task parameter is unused since the task already sits among the waiters.
void RemoteConfig::StartFileFetch(Task<Unit>, int64_t) {
    RemoteSimConfig c;
    {
        std::lock_guard lock(core_->mutex);
        c = core_->config;
    }
    std::filesystem::path path(c.source);
    if (path.is_relative() && !c.baseDir.empty()) path = c.baseDir / path;
    Outcome outcome;
    try {
        const std::string body = ReadFileText(path, c.maxBodyBytes);
        outcome.contacted = true;
        if (ParseTemplate(body, outcome.values, outcome.error))
            outcome.kind = Outcome::Kind::Success;
        else
            outcome.errorCode = "InvalidResponse";
    } catch (const FileTooLarge&) {
        // An oversized file counts as contact and so starts the throttle interval, while one that
        // cannot be read does not.
        outcome.contacted = true;
        outcome.error = fmt::format("the body is larger than {} bytes", c.maxBodyBytes);
    } catch (const std::exception&) {
        outcome.error = fmt::format("the file {} cannot be read", path.string());
    }
    std::weak_ptr<Core> weak = core_;
    scheduler_.PostAfter(std::max(0.0, c.fileLatencyS),
                         [weak, outcome = std::move(outcome), where = path.string()] {
                             if (auto core = weak.lock()) Finish(core, outcome, where);
                         });
}

void RemoteConfig::StartHttpFetch(Task<Unit>, int64_t) {
    RemoteSimConfig c;
    HttpLimits limits;
    {
        std::lock_guard lock(core_->mutex);
        c = core_->config;
        // Raised to at least 1 ms, so a setting of 0 is never passed on as 0.
        limits.totalTimeoutMs =
            static_cast<long>(std::max<uint64_t>(core_->settings.fetchTimeoutMs, 1));
    }
    limits.connectTimeoutMs =
        std::max(1L, static_cast<long>(std::max(0.0, c.connectTimeoutS) * 1000.0));
    limits.maxBodyBytes = c.maxBodyBytes;
    limits.maxRedirects = std::max(0, c.maxRedirects);
    // Registers the work before the thread exists; the thread hands the same op back through
    // FinishExternal on each branch below.
    auto op = scheduler_.BeginExternal();
    std::shared_ptr<Core> core = core_;
    SdkScheduler& scheduler = scheduler_;
    // The thread owns a share of the core, which keeps the cancel flag valid while HttpGet polls
    // its address. The callback it posts holds the core weakly.
    threads_.emplace_back([core, op, limits, url = c.source, &scheduler] {
        const HttpResponse r = HttpGet(url, limits, &core->cancel);
        Outcome outcome;
        if (!r.transportOk) {
            outcome.errorCode = "NetworkError";
            outcome.error = r.error;
        } else if (r.status == 429) {
            outcome.contacted = true;
            outcome.kind = Outcome::Kind::Throttled;
            outcome.retryAfterS = r.retryAfterS;
        } else if (r.status != 200) {
            outcome.contacted = true;
            outcome.error = fmt::format("the service answered HTTP {}", r.status);
        } else {
            outcome.contacted = true;
            if (ParseTemplate(r.body, outcome.values, outcome.error)) {
                outcome.kind = Outcome::Kind::Success;
            } else {
                outcome.errorCode = "InvalidResponse";
            }
        }
        std::weak_ptr<Core> weak = core;
        scheduler.FinishExternal(op, [weak, outcome = std::move(outcome), where = RedactUrl(url)] {
            if (auto c = weak.lock()) Finish(c, outcome, where);
        });
    });
}

namespace {

// The single end of each started fetch. State changes and the save happen under the mutex; logging
// and settling the tasks come after its release, so whatever a task triggers can lock it again.
void Finish(const std::shared_ptr<RemoteConfig::Core>& core, RemoteConfig::Outcome outcome,
            const std::string& where) {
    using Kind = RemoteConfig::Outcome::Kind;
    std::vector<Task<Unit>> waiters;
    int64_t throttleEnd = 0;
    {
        std::lock_guard lock(core->mutex);
        const int64_t now = core->NowMs();
        core->fetching = false;
        // Taking the list together with clearing the flag means a Fetch arriving from now on
        // starts its own attempt.
        waiters.swap(core->waiters);
        if (outcome.contacted) core->lastContactMs = now;
        switch (outcome.kind) {
            case Kind::Success:
                // Only the fetched set changes; lookups keep returning the active values until
                // Activate.
                core->fetched = outcome.values;
                core->hasFetched = true;
                core->fetchTimeMs = now;
                core->throttledUntilMs = 0;
                core->info =
                    ConfigInfo{LastFetchStatus::Success, FetchFailureReason::Unknown, now, 0};
                break;
            case Kind::Throttled: {
                const double waitS = outcome.retryAfterS ? static_cast<double>(*outcome.retryAfterS)
                                                         : core->config.throttleIntervalS;
                // A retry hint of 120 s sets the end to now + 120000 ms; without a hint the
                // configured interval is used.
                throttleEnd = now + static_cast<int64_t>(waitS * 1000.0);
                core->throttledUntilMs = throttleEnd;
                core->info.lastFetchStatus = LastFetchStatus::Failure;
                core->info.lastFetchFailureReason = FetchFailureReason::Throttled;
                core->info.throttledEndTimeMs = throttleEnd;
                break;
            }
            case Kind::Error:
                core->info.lastFetchStatus = LastFetchStatus::Failure;
                core->info.lastFetchFailureReason = FetchFailureReason::Error;
                break;
        }
        // Saved after failures too, so that a restart does not shorten the throttle.
        core->Save();
    }
    switch (outcome.kind) {
        case Kind::Success:
            Log::Infof("{}fetched {} values from {}", kTag, outcome.values.size(), where);
            for (auto& t : waiters) t.Complete(Unit{});
            break;
        case Kind::Throttled:
            Log::Warningf("{}the service throttles fetches; the values in force stay", kTag);
            for (auto& t : waiters) t.Complete(Unit{});
            break;
        case Kind::Error:
            Log::Warningf("{}fetch from {} failed: {}; the values in force stay", kTag, where,
                          outcome.error);
            for (auto& t : waiters) t.Fault({ServiceError{1, outcome.errorCode, outcome.error}});
            break;
    }
}

}  // namespace

// Yields true if a newer fetched set was put in force, judged by fetch time and not by content, so
// identical values still count. With a fetch at 5000 and an active time of 0 the first call gives
// true, the next false.
Task<bool> RemoteConfig::Activate() {
    auto task = Task<bool>::Pending(scheduler_);
    std::weak_ptr<Core> weak = core_;
    scheduler_.PostAfter(0, [weak, task] {
        bool changed = false;
        if (auto core = weak.lock()) {
            std::lock_guard lock(core->mutex);
            if (core->hasFetched && core->fetchTimeMs != core->activeFetchTimeMs) {
                core->active = core->fetched;
                core->activeFetchTimeMs = core->fetchTimeMs;
                core->Save();
                changed = true;
            }
        }
        task.Complete(changed);
    });
    return task;
}

// Active values hide defaults of the same key. An unknown key does not throw; it gives a Static
// value.
ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(core_->mutex);
    if (auto it = core_->active.find(key); it != core_->active.end())
        return ConfigValue(it->second, ValueSource::Remote);
    if (auto it = core_->defaults.find(key); it != core_->defaults.end())
        return ConfigValue(it->second, ValueSource::Default);
    return ConfigValue({}, ValueSource::Static);
}

// The union of active and default keys, each once and in sorted order because of the set. Fetched
// keys not yet activated are left out.
std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard lock(core_->mutex);
    std::set<std::string> keys;
    for (const auto& [k, v] : core_->defaults) keys.insert(k);
    for (const auto& [k, v] : core_->active) keys.insert(k);
    return {keys.begin(), keys.end()};
}

ConfigInfo RemoteConfig::Info() const {
    std::lock_guard lock(core_->mutex);
    return core_->info;
}

}  // namespace wy::sdk::firebase
