#pragma once
// The platform log: three levels (information, warning, error) over spdlog, written to stderr.
// Tests attach a capture to read the exact lines the game wrote.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Runs `fn` at a place where exceptions stop: one that escapes is written as
// "<source>Exception: <what>" (source carries its own bracket and space, "[AdsManager] ") and
// goes no further. False when fn threw.
//   Guarded("[AdsManager] ", [&] { ... });
bool Guarded(std::string_view source, const std::function<void()>& fn);

class Log {
  public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    template <typename... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) {
        Info(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) {
        Warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <typename... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) {
        Error(fmt::format(f, std::forward<A>(a)...));
    }

    // Lines below this level are not written to stderr (captures still see every line).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Parses "info", "warning"/"warn", "error", "off"; false for anything else.
    static bool ParseLevel(std::string_view name, LogLevel& out);
};

// Collects every log line written while it lives. Thread-safe; several may be alive at once.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view exact) const;
    bool ContainsPart(std::string_view part) const;
    size_t Count(std::string_view exact) const;
    void Clear();

    void Append(LogLevel level, std::string_view text);

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace wy
