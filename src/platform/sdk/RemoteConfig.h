#pragma once
// Simulated Remote Config client. Defaults are installed by the game; a fetch reads the
// template from the configured source (a JSON file, or an http(s) address fetched with libcurl)
// as a JSON object of key -> string value. Fetched values and their fetch time are cached in
// the data directory: a fetch accepts cached values younger than the cache age it is given,
// and a fetch that would reach the service again within the throttle interval (or that the
// service answers with 429) reports throttling with its end time. Fetched values take effect
// on Activate. Reads give text, integer, double, flag or bytes, with the value's source.
//
// The source is outside input: bodies that are not JSON objects, values of the wrong kind,
// oversized bodies, silent servers and redirect loops end the fetch as a failure with a log
// line, and the values in force stay as they are.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/sdk/SdkScheduler.h"
#include "platform/sdk/SdkTypes.h"
#include "platform/sdk/Task.h"

namespace wy::sdk::firebase {

enum class ValueSource { Static, Default, Remote };
const char* Name(ValueSource source);

// Raised by the typed readers when the text does not convert.
class ConfigValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ConfigValue {
  public:
    ConfigValue() = default;
    ConfigValue(std::string data, ValueSource source) : data_(std::move(data)), source_(source) {}

    ValueSource Source() const { return source_; }
    const std::string& StringValue() const { return data_; }
    int64_t LongValue() const;   // decimal integer, optional sign
    double DoubleValue() const;  // locale-independent decimal
    bool BooleanValue() const;   // 1/true/t/yes/y/on or 0/false/f/no/n/off/empty, any case
    std::vector<uint8_t> ByteArrayValue() const;

  private:
    std::string data_;
    ValueSource source_ = ValueSource::Static;
};

using DefaultValue = std::variant<bool, int64_t, double, std::string, std::vector<uint8_t>>;

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { Unknown, Error, Throttled };
const char* Name(LastFetchStatus status);
const char* Name(FetchFailureReason reason);

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Unknown;
    int64_t fetchTimeMs = 0;         // wall time (ms since the epoch) of the values fetched last
    int64_t throttledEndTimeMs = 0;  // until when fetches are refused; 0 when not throttled
};

struct RemoteSimConfig {
    std::string source;             // file path or http(s) address; empty: no service
    std::filesystem::path baseDir;  // relative file paths resolve against it
    std::filesystem::path dataDir;  // the cache lives here; empty: no cache kept
    Internet internet = Internet::Wifi;
    double fileLatencyS = 0.2;  // answer time of a file source, in engine time
    double connectTimeoutS = 2.0;
    double fetchTimeoutS = 5.0;  // the whole request
    size_t maxBodyBytes = 1 << 20;
    int maxRedirects = 3;
    double throttleIntervalS = 60.0;       // shortest spacing of two fetches that reach the service
    std::function<int64_t()> wallClockMs;  // ms since the epoch; the system clock when empty
};

struct ConfigSettings {
    uint64_t fetchTimeoutMs = 5000;
};

class RemoteConfig {
  public:
    static constexpr const char* kCacheFile = "remote_config.json";

    RemoteConfig(SdkScheduler& scheduler, RemoteSimConfig config);
    // Cancels a running request and waits for its thread.
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    void SetConfigSettings(const ConfigSettings& settings);
    void SetInternet(Internet internet);
    Task<Unit> SetDefaults(const std::vector<std::pair<std::string, DefaultValue>>& defaults);
    // Accepts cached values younger than `cacheExpirationS` seconds. Completes when the fetch
    // has an outcome (see Info); faults when the service could not be reached or answered with
    // something unusable.
    Task<Unit> Fetch(double cacheExpirationS);
    // True when fetched values were newer than those in force and now are in force.
    Task<bool> Activate();

    ConfigValue GetValue(const std::string& key) const;
    std::vector<std::string> Keys() const;  // defaults and values in force, sorted
    ConfigInfo Info() const;

    struct Core;
    struct Outcome;

  private:
    void StartFileFetch(Task<Unit> task, int64_t nowMs);
    void StartHttpFetch(Task<Unit> task, int64_t nowMs);

    SdkScheduler& scheduler_;
    std::shared_ptr<Core> core_;
    std::vector<std::thread> threads_;
};

// Parses a template body: a JSON object of key -> string value. Numbers and flags are taken as
// their text; keys with other values are skipped with a warning. False (and `error`) when the
// body is not a JSON object.
bool ParseTemplate(const std::string& body, std::map<std::string, std::string>& values,
                   std::string& error);

}  // namespace wy::sdk::firebase
