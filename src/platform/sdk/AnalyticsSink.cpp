/*
 * Appends analytics events to a file, one JSON object per line. Open must succeed first; while the
 * sink is closed, writes are dropped without an error. Both Write overloads end in WriteLine, and
 * one mutex guards the descriptor, path and clock they share.
 */
#include "platform/sdk/AnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <system_error>

#include "platform/Log.h"

namespace wy::sdk {

namespace {
using Json = nlohmann::ordered_json;

Json Envelope(std::string_view service, std::string_view kind, std::string_view name, Json params,
              double gameTime) {
    // Ordered JSON keeps the keys in the order they are inserted here, so every line has the same
    // layout.
    Json line;
    line["service"] = service;
    line["kind"] = kind;
    line["name"] = name;
    line["params"] = std::move(params);
    line["game_time"] = gameTime;
    return line;
}
}  // namespace

AnalyticsSink::~AnalyticsSink() {
    Close();
}

bool AnalyticsSink::Open(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    // The old file is closed before the new one is tried, so a failed Open leaves the sink closed
    // with an empty path.
    CloseLocked();
    path_.clear();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    auto notRegular = [&] {
        Log::Warningf("[sdk.analytics] {} is not a regular file; analytics are not written",
                      file.string());
        return false;
    };
    struct stat st {};
    // A missing file passes this test and is created by the open below.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegular();
    // Without blocking: a pipe put there meanwhile would wait for a reader for ever.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Errorf("[sdk.analytics] cannot open the analytics sink {}: {}", file.string(),
                    std::error_code(errno, std::generic_category()).message());
        return false;
    }
    // Checks the opened descriptor itself, since the path may have come to name something else
    // after the first check.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular();
    }
    fd_ = fd;
    path_ = file;
    return true;
}

void AnalyticsSink::CloseLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void AnalyticsSink::Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

bool AnalyticsSink::IsOpen() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

std::filesystem::path AnalyticsSink::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void AnalyticsSink::SetClock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void AnalyticsSink::Write(std::string_view service, std::string_view kind, std::string_view name,
                          const std::vector<Parameter>& params) {
    Json p = Json::object();
    for (const auto& param : params) {
        // If a name occurs twice, the later value replaces the earlier one.
        std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
    }
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return;
        // The clock is copied and called outside the lock, so it may use the sink itself. Without
        // a clock the time is 0.
        clock = clock_;
    }
    WriteLine(Envelope(service, kind, name, std::move(p), clock ? clock() : 0.0)
                  .dump(-1, ' ', false, Json::error_handler_t::replace));
}

void AnalyticsSink::Write(std::string_view service, std::string_view kind, std::string_view name,
                          const std::vector<std::pair<std::string, std::string>>& params) {
    // Text pairs are text parameters: the line comes out the same.
    std::vector<Parameter> typed;
    typed.reserve(params.size());
    for (const auto& [k, v] : params) typed.emplace_back(k, v);
    Write(service, kind, name, typed);
}

void AnalyticsSink::WriteLine(std::string line) {
    line += '\n';
    std::lock_guard lock(mutex_);
    // One append per line, so a line is never interleaved with another writer's.
    size_t done = 0;
    // A write may take only part of the line: after 10 of 25 bytes the next starts at offset 10.
    // The descriptor is tested again because the sink may have closed since Write looked.
    while (fd_ >= 0 && done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Log::Errorf("[sdk.analytics] writing to {} failed: {}; analytics are not written",
                        path_.string(), std::error_code(errno, std::generic_category()).message());
            // Closing makes later writes return early, so the failure is not logged for every
            // event.
            CloseLocked();
            return;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace wy::sdk
