/*
 * Sends each log line to the registered captures and then, if its level passes the threshold, to a
 * coloured stderr logger. A LogCapture registers itself for its lifetime and stores its own copy
 * of the lines. Two locks are involved, taken in the order state, then capture: the first guards
 * the list of captures, the second one capture's lines.
 */
#include "platform/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace wy {
namespace {

struct LogState {
    std::mutex mutex;
    // Not owned: each capture adds its address when built and removes it when destroyed.
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> logger;
    std::atomic<LogLevel> level{LogLevel::Info};

    LogState() {
        logger = spdlog::stderr_color_mt("wreckyard");
        logger->set_pattern("%^%L%$ %v");
        // Lets everything through on the spdlog side, so that `level` alone decides what is shown.
        logger->set_level(spdlog::level::trace);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    {
        // Captures are served before the threshold is checked, so they receive lines that the
        // console drops, even at Off.
        std::lock_guard lock(s.mutex);
        for (auto* c : s.captures) c->Append(level, text);
    }
    // Compares enum values, so LogLevel has to rise with severity and end with Off.
    if (level < s.level.load()) return;
    switch (level) {
        case LogLevel::Info:
            s.logger->info(text);
            break;
        case LogLevel::Warning:
            s.logger->warn(text);
            break;
        case LogLevel::Error:
            s.logger->error(text);
            break;
        case LogLevel::Off:
            break;
    }
}

void Log::SetLevel(LogLevel level) {
    State().level = level;
}
LogLevel Log::Level() {
    return State().level.load();
}

// Matches exact lower-case names; for any other text `out` is left untouched.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    if (name == "info")
        out = LogLevel::Info;
    else if (name == "warning" || name == "warn")
        out = LogLevel::Warning;
    else if (name == "error")
        out = LogLevel::Error;
    else if (name == "off")
        out = LogLevel::Off;
    else
        return false;
    return true;
}

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

// Takes the lock that Write holds while it walks the list, so a running Append finishes first and
// no later Write can reach this object.
LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Append(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (auto& l : lines_) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view exact) const {
    // Takes no lock itself, because Count locks the same non-recursive mutex.
    return Count(exact) > 0;
}

bool LogCapture::ContainsPart(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

size_t LogCapture::Count(std::string_view exact) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.text == exact; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// Turns an exception derived from std::exception into an error line and false; other thrown types
// pass through. `source` is put in front without a separator, so "Door: " gives "Door: Exception:
// ..." and the caller supplies the punctuation.
bool Guarded(std::string_view source, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string(source) + "Exception: " + e.what());
        return false;
    }
}

}  // namespace wy
