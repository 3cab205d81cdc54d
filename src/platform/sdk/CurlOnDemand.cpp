// The HTTP client functions of libcurl the game calls, opened on first use (see
// platform/OnDemand.h): only a remote configuration fetched over HTTP needs them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>

#include "platform/OnDemand.h"

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {
const char* const kCurlNames[] = {"libcurl.so.4", "libcurl.so", nullptr};
wy::OnDemandLibrary g_curl(kCurlNames);
}  // namespace

WY_ON_DEMAND(g_curl, CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
WY_ON_DEMAND(g_curl, CURL*, curl_easy_init, (void), (), nullptr)
WY_ON_DEMAND(g_curl, CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
WY_ON_DEMAND_VOID(g_curl, curl_easy_cleanup, (CURL * curl), (curl))
WY_ON_DEMAND(g_curl, const char*, curl_easy_strerror, (CURLcode code), (code),
             "the curl library is not installed")

// The two variadic ones take one argument, whose type the option's number range gives. Their
// last named parameter is an int-sized enum, which va_start takes as the int it is passed as.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static auto* real =
        reinterpret_cast<CURLcode (*)(CURL*, CURLoption, ...)>(g_curl.Find("curl_easy_setopt"));
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = real(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = real(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = real(curl, option, va_arg(args, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = real(curl, option, va_arg(args, curl_off_t));
    } else {
        rc = real(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return rc;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static auto* real =
        reinterpret_cast<CURLcode (*)(CURL*, CURLINFO, ...)>(g_curl.Find("curl_easy_getinfo"));
    if (!real) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    const CURLcode rc = real(curl, info, va_arg(args, void*));
    va_end(args);
    return rc;
}
