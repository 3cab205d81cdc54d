// The analytics front's remote configuration: the fetch with its time-out, the one report of
// each outcome, and the typed readers.

#include <ctime>

#include "analytics/FirebaseInternal.h"
#include "analytics/FirebaseManager.h"
#include "debug/DebugMode.h"
#include "platform/Format.h"
#include "platform/Time.h"
#include "util/MainThreadDispatcher.h"

namespace wy {

using namespace firebase_internal;

namespace {

// Wall time as the service reports it, in the en-US date form (UTC).
std::string WallTimeText(int64_t ms) {
    // Integer division drops the milliseconds: 1500 becomes second 1 and prints as 1/1/1970
    // 12:00:01 AM.
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    // Hours 0 and 12 both show as 12, and 13 shows as 1; the AM or PM mark comes from the 24-hour
    // value.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    return fmt::format("{}/{}/{} {}:{:02}:{:02} {}", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                       hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
}

// Hands work to the game thread; runs it at once when already there.
// Reports one outcome to the handler, the first time only.
struct OnceReporter {
    explicit OnceReporter(FirebaseManager::StatusHandler h) : handler(std::move(h)) {}
    void Report(FirebaseStatus status) {
        // The handler is moved out under the lock but called after it is released, so a handler
        // that leads to another Report finds `done` set instead of blocking on the mutex. An empty
        // handler still uses up the one report.
        FirebaseManager::StatusHandler h;
        {
            std::lock_guard lock(mutex);
            if (done) return;
            done = true;
            h = std::move(handler);
        }
        if (h) h(status);
    }
    std::mutex mutex;
    bool done = false;
    FirebaseManager::StatusHandler handler;
};

}  // namespace

// Moves RemoteStatus from Completed to Fetching and then to an outcome. Two paths compete to end
// the fetch, the FetchAsync callback and the time-out below, and whichever first moves the status
// away from Fetching is the one that calls the handler.
Routine FirebaseManager::DoFetchRemoteData(StatusHandler status, double cacheExpirationHours,
                                           double timeOut) {
    Log::Info("[Firebase] DoFetchRemoteData");
    // Capturing by reference is fine here because `report` is used only inside this coroutine,
    // whose frame holds `status`.
    const auto report = [&status](FirebaseStatus s) {
        if (status) status(s);
    };
    const auto statusEvent = [](FirebaseStatus s) {
        LogEvent(std::string("DoFetchRemoteData_") + Name(s));
    };
    // Completed is what a successful defaults step in DoCheckStatus leaves behind, so a fetch
    // cannot start before that step or while another fetch is running.
    if (!Instance() || RemoteStatus != FirebaseStatus::Completed) {
        Log::Error("[Firebase] NULL");
        report(FirebaseStatus::Faulted);
        co_return;
    }
    // The fetch completions are handed to this dispatcher from client threads, so it has to exist
    // before the request goes out.
    MainThreadDispatcher::Ensure();
    statusEvent(FirebaseStatus::Checking);
    if (!IsConnected()) {
        Log::Error("[Firebase] DoFetchRemoteData NoInternet");
        RemoteStatus = FirebaseStatus::NoInternet;
        report(FirebaseStatus::NoInternet);
        statusEvent(FirebaseStatus::NoInternet);
        co_return;
    }
    // Must be set before FetchAsync, which can report at once, for example when no services are
    // installed. The callback ignores an outcome that does not find Fetching.
    RemoteStatus = FirebaseStatus::Fetching;
    statusEvent(FirebaseStatus::Fetching);
    // The callback holds its own copy of `status`, because it may run after a time-out has already
    // ended this coroutine.
    FetchAsync(
        [status, statusEvent](FirebaseStatus outcome) {
            // After a time-out this test fails, so a late outcome neither overwrites TimeOut nor
            // calls the handler a second time.
            if (RemoteStatus == FirebaseStatus::Fetching) {
                RemoteStatus = outcome;
                if (status) status(outcome);
            }
            statusEvent(RemoteStatus);
        },
        cacheExpirationHours);
    double elapsed = 0;
    while (RemoteStatus == FirebaseStatus::Fetching && elapsed < timeOut) {
        auto* live = Instance();
        if (live && live->waitTime) {
            co_await Seconds(*live->waitTime);
        } else {
            co_await NextFrame();
        }
        elapsed += Time::unscaledDeltaTime();
    }
    // Still Fetching means no outcome arrived in time. Storing TimeOut before reporting shuts out
    // the late callback.
    if (RemoteStatus == FirebaseStatus::Fetching) {
        Log::Error("[Firebase] DoFetchRemoteData TimeOut " + Format::Number(elapsed, "0.0"));
        RemoteStatus = FirebaseStatus::TimeOut;
        report(FirebaseStatus::TimeOut);
        statusEvent(FirebaseStatus::TimeOut);
    }
}

namespace {

// Second asynchronous half of a fetch: the fetched values are activated, then the continuation
// moves to the game thread to log and report. The shared pointer keeps the reporter alive until
// then.
void ActivateAndReport(sdk::Services* s, std::shared_ptr<OnceReporter> once) {
    s->Remote().Activate().ContinueWith([s, once](const sdk::Task<bool>& t) {
        OnGameThread([s, once, t] {
            // HandleFetch may have returned by the time this runs, so its try cannot be relied on;
            // an exception here becomes an outcome of its own.
            try {
                // The status LogTaskCompletion returns is not used: a canceled activation is
                // logged as canceled but reported as Faulted, like a failed one.
                if (!t.IsCompleted()) {
                    FirebaseManager::LogTaskCompletion(t, "[Firebase] DoFetchRemoteData Activate");
                    once->Report(FirebaseStatus::Faulted);
                    return;
                }
                auto& remote = s->Remote();
                Log::Info(
                    "[Firebase] DoFetchRemoteData Remote data loaded and ready (last fetch "
                    "time " +
                    WallTimeText(remote.Info().fetchTimeMs) + ").");
                std::string dump = "[Firebase] DoFetchRemoteData";
                for (const auto& key : remote.Keys())
                    dump += "\n" + key + ": " + remote.GetValue(key).StringValue();
                Log::Info(dump);
                // Reported last, so a handler that reads values finds them activated, and an
                // exception while building the dump is reported as UnkownError rather than
                // Success.
                once->Report(FirebaseStatus::Success);
            } catch (const std::exception& e) {
                Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
                once->Report(FirebaseStatus::UnkownError);
            }
        });
    });
}

// Translates the client's result into one FirebaseStatus. Each branch reports here, except a
// timely success, which leaves the report to ActivateAndReport.
void HandleFetch(sdk::Services* s, const sdk::Task<sdk::Unit>& t,
                 std::shared_ptr<OnceReporter> once) {
    using sdk::firebase::FetchFailureReason;
    using sdk::firebase::LastFetchStatus;
    try {
        // Covers canceled and faulted tasks. The error list may be empty, so its first message is
        // added only when there is one.
        if (!t.IsCompleted()) {
            const auto errors = t.Errors();
            WriteTaskErrors(errors);
            Log::Error(std::string("[Firebase] DoFetchRemoteData Fetch ") + sdk::Name(t.Status()) +
                       " " + (errors.empty() ? std::string() : errors.front().message));
            once->Report(FirebaseStatus::Faulted);
            return;
        }
        Log::Info("[Firebase] DoFetchRemoteData Fetch completed successfully!");
        const auto info = s->Remote().Info();
        // A completed task only says that the call ended; whether values were fetched is read from
        // the client's info.
        switch (info.lastFetchStatus) {
            case LastFetchStatus::Success:
                // Activation requires RemoteStatus to be Fetching, which DoFetchRemoteData sets
                // before it calls FetchAsync.
                if (FirebaseManager::RemoteStatus == FirebaseStatus::Fetching) {
                    ActivateAndReport(s, once);
                } else {
                    // Too late to be applied; the outcome still counts as an event.
                    once->Report(FirebaseStatus::Success);
                }
                return;
            case LastFetchStatus::Failure:
                switch (info.lastFetchFailureReason) {
                    // The handler gets TimeOut, the same status as for an elapsed wait; the log
                    // line tells the two apart and gives the time the throttling ends.
                    case FetchFailureReason::Throttled:
                        Log::Error(
                            "[Firebase] DoFetchRemoteData LastFetchStatus.Failure: "
                            "Throttled -> until " +
                            WallTimeText(info.throttledEndTimeMs));
                        once->Report(FirebaseStatus::TimeOut);
                        return;
                    case FetchFailureReason::Error:
                        Log::Error(
                            "[Firebase] DoFetchRemoteData LastFetchStatus.Failure:  Error -> "
                            "Unknown reason");
                        once->Report(FirebaseStatus::UnkownError);
                        return;
                    default:
                        Log::Error(
                            std::string("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: ") +
                            sdk::firebase::Name(info.lastFetchFailureReason));
                        once->Report(FirebaseStatus::UnAvailable);
                        return;
                }
            // Treated as a final outcome: nothing here waits for the other fetch or tries again.
            case LastFetchStatus::Pending:
                Log::Error("[Firebase] DoFetchRemoteData Latest Fetch call still pending.");
                once->Report(FirebaseStatus::Pending);
                return;
            default:
                Log::Error(std::string("[Firebase] DoFetchRemoteData Unkown ") +
                           sdk::firebase::Name(info.lastFetchStatus));
                once->Report(FirebaseStatus::UnAvailable);
                return;
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
        once->Report(FirebaseStatus::UnkownError);
    }
}

}  // namespace

// One reporter is shared by the catch below and the continuations, so the handler hears a single
// outcome whichever path gets there first.
void FirebaseManager::FetchAsync(StatusHandler status, double cacheExpirationHours) {
    auto once = std::make_shared<OnceReporter>(std::move(status));
    try {
        auto* s = Svc();
        if (!s) throw std::runtime_error("no remote configuration client");
        // Testers always see the service's current values.
        const double cacheS = DebugMode::IsOn() ? 0.0 : cacheExpirationHours * 3600.0;
        // The client takes seconds: 12 hours become 43200, and debug mode passes 0. The inner
        // lambda copies the task, because the reference need not outlive this callback.
        s->Remote().Fetch(cacheS).ContinueWith([s, once](const sdk::Task<sdk::Unit>& t) {
            OnGameThread([s, once, t] { HandleFetch(s, t, once); });
        });
    } catch (const std::exception& e) {
        Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
        once->Report(FirebaseStatus::UnkownError);
    }
}

namespace {

// Runs a typed read; a missing key or any error gives `fallback`.
template <typename T, typename Read>
T ReadRemote(const std::string& key, T fallback, Read read) {
    try {
        // Missing services go through the catch and are logged, whereas an absent key returns the
        // fallback silently.
        auto* s = Svc();
        if (!s) throw std::runtime_error("no remote configuration client");
        if (!FirebaseManager::RemoteHasKey(key)) return fallback;
        return read(s->Remote().GetValue(key));
    } catch (const std::exception& e) {
        Log::Error(key + " Exception: " + e.what());
        Log::Error(e.what());
        return fallback;
    }
}

}  // namespace

// Scans the whole key list, and every typed reader does so before its read; without services no
// key is found.
bool FirebaseManager::RemoteHasKey(const std::string& key) {
    auto* s = Svc();
    if (!s) return false;
    for (const auto& k : s->Remote().Keys())
        if (k == key) return true;
    return false;
}

// An absent key and a stored empty text both read as empty; RemoteHasKey tells them apart.
std::string FirebaseManager::RemoteGetValueString(const std::string& key) {
    return ReadRemote<std::string>(
        key, std::string(), [](const sdk::firebase::ConfigValue& v) { return v.StringValue(); });
}

int32_t FirebaseManager::RemoteGetValueInt(const std::string& key) {
    return ReadRemote<int32_t>(key, 0, [](const sdk::firebase::ConfigValue& v) {
        // Keeps the low 32 bits, so a stored 4294967297 reads as 1.
        return static_cast<int32_t>(v.LongValue());
    });
}

bool FirebaseManager::RemoteGetValueBoolean(const std::string& key) {
    return ReadRemote<bool>(key, false,
                            [](const sdk::firebase::ConfigValue& v) { return v.BooleanValue(); });
}

float FirebaseManager::RemoteGetValueFloat(const std::string& key) {
    // -1 stands for an absent key, a failed read and text that does not parse, so a stored -1
    // cannot be told from these.
    return ReadRemote<float>(key, -1.0f, [](const sdk::firebase::ConfigValue& v) {
        const auto parsed = Format::ParseFloat(v.StringValue());
        return parsed ? *parsed : -1.0f;
    });
}

std::optional<std::vector<uint8_t>> FirebaseManager::RemoteGetValueArray(const std::string& key) {
    // T is spelled out so that nullopt converts to it. A key that was read gives a vector, even an
    // empty one, and nullopt is left for an absent key or an error.
    return ReadRemote<std::optional<std::vector<uint8_t>>>(
        key, std::nullopt, [](const sdk::firebase::ConfigValue& v) {
            return std::optional<std::vector<uint8_t>>(v.ByteArrayValue());
        });
}

}  // namespace wy
