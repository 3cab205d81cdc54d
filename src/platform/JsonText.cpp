/*
 * Turns text or a file into a JsonParse, reporting failure as a message instead of an exception
 * for the cases caught here. ReadJsonFile checks existence, reads through ReadTextFile and hands
 * the text to ParseJsonText, stopping at the first step that fails.
 */
#include "platform/JsonText.h"

#include <system_error>

#include "platform/FileIO.h"

namespace wy {

JsonParse ParseJsonText(std::string_view text) {
    JsonParse r;
    try {
        r.value = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message already holds "line L, column C: reason"; keep that part.
        std::string what = e.what();
        size_t at = what.find("line ");
        // Without a line in the message, the byte offset from the exception stands in for the
        // position.
        r.error = at == std::string::npos ? "byte " + std::to_string(e.byte) + ": " + what
                                          : what.substr(at);
    }
    return r;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error,
                                        size_t maxBytes) {
    try {
        return ReadFileText(file, maxBytes);
    } catch (const FileTooLarge&) {
        if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
    } catch (const std::system_error& e) {
        // EINVAL is how a pipe, a device or a folder is refused.
        if (error)
            *error =
                e.code() == std::errc::invalid_argument ? "not a regular file" : e.code().message();
    }
    return std::nullopt;
}

JsonParse ReadJsonFile(const std::filesystem::path& file, bool* missing, size_t maxBytes) {
    std::error_code ec;
    // The error_code form does not throw; a failed status check yields false, so such a path is
    // also reported as missing.
    const bool exists = std::filesystem::exists(file, ec);
    if (missing) *missing = !exists;
    if (!exists) return JsonParse{std::nullopt, "not found", false};
    std::string error;
    auto text = ReadTextFile(file, &error, maxBytes);
    if (!text) return JsonParse{std::nullopt, error, true};
    return ParseJsonText(*text);
}

}  // namespace wy
