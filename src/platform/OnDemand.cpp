/*
 * Tries the candidate file names in order on the first lookup, then resolves symbols through the
 * kept handle; one mutex serves every instance.
 */
#include "platform/OnDemand.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/Log.h"

namespace wy {

namespace {
std::mutex g_openMutex;
}  // namespace

void* OnDemandLibrary::Find(const char* name) {
    std::lock_guard lock(g_openMutex);
    if (!tried_) {
        // Set before the attempts, so after a failure later lookups return null without calling
        // dlopen again.
        tried_ = true;
        std::string errors;
        for (const char* const* n = names_; *n && !handle_; ++n) {
            handle_ = dlopen(*n, RTLD_NOW | RTLD_LOCAL);
            if (!handle_) errors += std::string(errors.empty() ? "" : "; ") + dlerror();
        }
        if (!handle_) Log::Error("Cannot load " + std::string(names_[0]) + ": " + errors);
    }
    return handle_ ? dlsym(handle_, name) : nullptr;
}

bool OnDemandLibrary::IsOpen() const {
    std::lock_guard lock(g_openMutex);
    return handle_ != nullptr;
}

}  // namespace wy
