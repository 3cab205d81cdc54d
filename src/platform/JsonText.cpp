#include "platform/JsonText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace wy {

JsonParse ParseJsonText(std::string_view text) {
    JsonParse r;
    try {
        r.value = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message already holds "line L, column C: reason"; keep that part.
        std::string what = e.what();
        size_t at = what.find("line ");
        r.error = at == std::string::npos ? "byte " + std::to_string(e.byte) + ": " + what
                                          : what.substr(at);
    }
    return r;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "read error";
        return std::nullopt;
    }
    return std::move(out).str();
}

JsonParse ReadJsonFile(const std::filesystem::path& file, bool* missing) {
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(file, ec);
    if (missing) *missing = !exists;
    if (!exists) return JsonParse{std::nullopt, "not found", false};
    std::string error;
    auto text = ReadTextFile(file, &error);
    if (!text) return JsonParse{std::nullopt, error, true};
    return ParseJsonText(*text);
}

}  // namespace wy
