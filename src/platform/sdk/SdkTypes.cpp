/*
 * Maps the enums shared by the simulated clients to fixed text, parses a connection type back from
 * text, and formats an ad error as one line. The names are string literals, so the returned
 * pointers stay valid for the whole run.
 */
#include "platform/sdk/SdkTypes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/sdk/Task.h"

namespace wy::sdk {

const char* Name(TaskStatus status) {
    switch (status) {
        case TaskStatus::Pending:
            return "Pending";
        case TaskStatus::Completed:
            return "Completed";
        case TaskStatus::Faulted:
            return "Faulted";
        case TaskStatus::Canceled:
            return "Canceled";
    }
    return "Pending";
}

const char* Name(Internet internet) {
    switch (internet) {
        case Internet::Wifi:
            return "Wifi";
        case Internet::Carrier:
            return "Carrier";
        case Internet::None:
            return "None";
    }
    return "None";
}

bool ParseInternet(std::string_view text, Internet& out) {
    std::string lower(text);
    // Bytes go through unsigned char because std::tolower is undefined for negative values other
    // than EOF. "WiFi" becomes "wifi" and matches.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "wifi") {
        out = Internet::Wifi;
    } else if (lower == "carrier") {
        out = Internet::Carrier;
    } else if (lower == "none") {
        out = Internet::None;
    } else {
        // out is left untouched here, so a caller's default survives a failed parse.
        return false;
    }
    return true;
}

std::string AdError::ToString() const {
    return fmt::format("Code: {}, Message: {}, Domain: {}", code, message, domain);
}

}  // namespace wy::sdk
