#include "platform/sdk/AnalyticsSink.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace wy::sdk {

namespace {
using Json = nlohmann::ordered_json;

Json Envelope(std::string_view service, std::string_view kind, std::string_view name, Json params,
              double gameTime) {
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
    if (out_.is_open()) out_.close();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    out_.open(file, std::ios::app | std::ios::binary);
    if (!out_.is_open()) {
        Log::Errorf("[sdk.analytics] cannot open the analytics sink {}", file.string());
        path_.clear();
        return false;
    }
    path_ = file;
    return true;
}

void AnalyticsSink::Close() {
    std::lock_guard lock(mutex_);
    if (out_.is_open()) out_.close();
}

bool AnalyticsSink::IsOpen() const {
    std::lock_guard lock(mutex_);
    return out_.is_open();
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
        std::visit([&](const auto& v) { p[param.name] = v; }, param.value);
    }
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        if (!out_.is_open()) return;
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

void AnalyticsSink::WriteLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!out_.is_open()) return;
    out_ << line << '\n';
    out_.flush();
}

}  // namespace wy::sdk
