/*
 * Fetches one address with libcurl and turns the outcome into a response or a readable error.
 * HttpGet sets up a handle whose callbacks share one Transfer on its stack: one gathers the body
 * up to the cap, one picks out Retry-After and one watches the cancel flag. RedactUrl is separate
 * and only edits text.
 */
#include "platform/sdk/HttpGet.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

namespace wy::sdk {

namespace {

struct Transfer {
    std::string body;
    size_t cap = 0;
    bool overCap = false;
    std::optional<long> retryAfter;
    const std::atomic<bool>* cancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The whole chunk is refused when it would pass the cap: with a cap of 100 and 90 bytes held,
    // 10 more fit but 11 abort the transfer.
    if (t->body.size() + n > t->cap) {
        t->overCap = true;
        return 0;  // aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        t->retryAfter.reset();  // a new response (after a redirect) starts its own headers
    } else if (line.size() > 12) {
        // The name with its colon is 12 characters, and at least one more must follow. It is
        // compared in lower case because header names ignore case.
        std::string name(line.substr(0, 12));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "retry-after:") {
            auto value = line.substr(12);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            long seconds = 0;
            // Only whole seconds are read: "120" gives 120, while the date form or an overflowing
            // number is an error and leaves the value unset. One day is the ceiling, so 100000
            // becomes 86400.
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && seconds >= 0) t->retryAfter = std::min(seconds, 86400L);
        }
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResponse HttpGet(const std::string& url, const HttpLimits& limits,
                     const std::atomic<bool>* cancel) {
    GlobalInit();
    HttpResponse response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "the HTTP client could not start";
        return response;
    }
    Transfer t;
    t.cap = limits.maxBodyBytes;
    t.cancel = cancel;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Keeps libcurl from using signals for its time-outs, which do not mix with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // This can refuse a body by its announced length before it is downloaded; OnBody enforces the
    // cap when no length is given.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "wreckyard-sdk/1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress callbacks are off by default; without this line OnProgress would not run and cancel
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // A complete HTTP answer counts as transport success, a 404 or 500 included, so callers have
    // to look at status as well.
    if (rc == CURLE_OK) {
        response.transportOk = true;
        response.status = status;
        response.body = std::move(t.body);
        response.retryAfterS = t.retryAfter;
        return response;
    }
    // An abort from OnBody arrives as a plain write error, so the flag is tested first. On failure
    // the bytes received so far are dropped and status stays 0.
    if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
        response.error = fmt::format("the body is larger than {} bytes", limits.maxBodyBytes);
    } else if (rc == CURLE_TOO_MANY_REDIRECTS) {
        response.error = fmt::format("more than {} redirects", limits.maxRedirects);
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        response.error = "no answer within the time-out";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "cancelled";
    } else {
        response.error = curl_easy_strerror(rc);
    }
    return response;
}

std::string RedactUrl(const std::string& url) {
    const auto cut = url.find_first_of("?#");
    std::string out = cut == std::string::npos ? url : url.substr(0, cut);
    // Credentials in the authority part stay out of logs too.
    const auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        const auto authorityEnd = out.find('/', scheme + 3);
        // Takes the last @ up to the end of the authority, so one in the path is left alone. With
        // an https scheme found at 5 and the @ at 15, the 15 - 5 - 2 = 8 characters from 8 on are
        // erased, the @ among them.
        const auto at =
            out.rfind('@', authorityEnd == std::string::npos ? out.size() : authorityEnd);
        if (at != std::string::npos && at > scheme) out.erase(scheme + 3, at - scheme - 2);
    }
    return out;
}

}  // namespace wy::sdk
