#pragma once
// A bounded HTTP(S) GET over libcurl for the services that really go to the network. Only http
// and https are allowed (also for redirects); the connect and total time-outs, the redirect
// limit and the body cap always hold, so a hostile or dead server cannot hang or flood the game.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

namespace wy::sdk {

struct HttpLimits {
    long connectTimeoutMs = 2000;
    long totalTimeoutMs = 5000;
    size_t maxBodyBytes = 1 << 20;
    long maxRedirects = 3;
};

struct HttpResponse {
    bool transportOk = false;  // a response arrived within the limits
    long status = 0;
    std::string body;
    std::string error;  // why the transport failed
    std::optional<long> retryAfterS;
};

// Blocks the calling thread; `cancel` (when given) aborts the transfer once it is set.
HttpResponse HttpGet(const std::string& url, const HttpLimits& limits,
                     const std::atomic<bool>* cancel = nullptr);

// The address without its query and fragment, for log lines (a query may carry keys).
std::string RedactUrl(const std::string& url);

}  // namespace wy::sdk
