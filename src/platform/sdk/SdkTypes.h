#pragma once
// Types shared by the simulated clients.

#include <string>
#include <string_view>

namespace wy::sdk {

// How the device reaches the internet.
enum class Internet { Wifi, Carrier, None };
const char* Name(Internet internet);
// "wifi", "carrier", "none" (any case); false for anything else.
bool ParseInternet(std::string_view text, Internet& out);

// Error object of an ad network: an integer code and a message; `domain` names the client.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain;
    std::string ToString() const;
};

}  // namespace wy::sdk
